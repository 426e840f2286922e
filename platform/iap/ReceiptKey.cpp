/*
 * Resolves the receipt signing key by passing the setting, the environment variable's name and the
 * key file path to IO::SecretKey.
 */
#include "platform/iap/ReceiptKey.h"

#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/SecretKey.h"

namespace Engine::Iap
{

std::string ReceiptKey::KeyFilePath()
{
    return IO::Path::Combine(IO::Paths::PersistentData(), "Secrets/iap_receipt.key");
}

std::string ReceiptKey::Resolve(const std::string& setting)
{
    return IO::SecretKey::Resolve(setting, EnvironmentVariable, KeyFilePath());
}

} // namespace Engine::Iap
