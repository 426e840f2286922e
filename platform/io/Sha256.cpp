/*
 * Computes SHA-256 through OpenSSL's one-shot digest call; the text overload views its characters
 * as bytes and forwards to the span overload.
 */
#include "platform/io/Sha256.h"

#include "platform/core/Errors.h"

#include <openssl/evp.h>

namespace Engine::IO
{

Sha256Digest Sha256(std::span<const std::uint8_t> bytes)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    // A digest of any length but 32 also throws, so no partly filled array is returned.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
    {
        throw Core::InvalidOperationError("SHA-256 is not available from libcrypto.");
    }
    return digest;
}

Sha256Digest Sha256(std::string_view text)
{
    return Sha256(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace Engine::IO
