#pragma once

#include <cstddef>
#include <string>

namespace Engine::IO
{

// Signing keys of the stand-ins (purchase receipts, Play Games sign-in codes) and the small crypto they need.
// Keys are never built in and never logged.
class SecretKey
{
  public:
    // The setting if given, else the environment variable, else the key file: read when it holds a key, otherwise
    // created with 32 random bytes as hex, mode 0600, in a 0700 folder (two processes creating it at once end up
    // with the same key).
    static std::string Resolve(const std::string& setting, const char* environmentVariable,
                               const std::string& keyFilePath);

    // Lower-case hex HMAC-SHA256 of the data with the key.
    static std::string HmacSha256Hex(const std::string& key, const std::string& data);
    // Compares without an early exit, so timing tells nothing about where two signatures differ.
    static bool ConstantTimeEquals(const std::string& a, const std::string& b);
    // `bytes` cryptographically random bytes as lower-case hex.
    static std::string RandomHex(std::size_t bytes);
};

} // namespace Engine::IO
