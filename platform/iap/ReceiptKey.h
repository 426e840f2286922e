#pragma once

#include <string>

namespace Engine::Iap
{

// The receipt signing key: the setting if given, else the environment variable, else the key file in the data
// folder, created on first use with 32 random bytes as hex (mode 0600). Never logged.
class ReceiptKey
{
  public:
    static constexpr const char* EnvironmentVariable = "QLX_IAP_RECEIPT_KEY";

    static std::string Resolve(const std::string& setting);
    // <PersistentData>/Secrets/iap_receipt.key
    static std::string KeyFilePath();
};

} // namespace Engine::Iap
