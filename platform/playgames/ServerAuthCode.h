#pragma once

#include <optional>
#include <string>

namespace Engine::PlayGames
{

// The one-time server access codes of the Play Games stand-in, as its server side checks them: the hex of a compact
// JSON payload {"account","nonce","issuedMs"} and the lower-case hex HMAC-SHA256 of that payload with the sign-in
// key, joined by '.'. The key is the setting (PlayGamesStandIn::SetAuthCodeKey), else QLX_PLAYGAMES_AUTH_KEY, else
// <PersistentData>/Secrets/playgames_auth.key (created 0600 on first use). Codes and the key are never logged.
class ServerAuthCode
{
  public:
    static constexpr const char* EnvironmentVariable = "QLX_PLAYGAMES_AUTH_KEY";

    // A fresh code for the account (a new nonce every call).
    static std::string Issue(const std::string& accountId);
    // The account a code was issued for; none when it is malformed or its signature does not match the key. Whether
    // it was already redeemed is the redeeming service's to track (by the code's hash).
    static std::optional<std::string> Verify(const std::string& code);

    static std::string KeyFilePath();
    static std::string Key();
};

} // namespace Engine::PlayGames
