#pragma once

#include "framework/services/auth/AuthProvider.h"

#include <cstdint>
#include <string>

namespace DIVovoziDozo::Services::Auth
{

// A platform sign-in token handed to the cloud account: for Google Play Games the server access code, for Game
// Center the signature in Token and the four Game Center fields. Run-time values only; never stored or logged.
class ExternalAuthToken
{
  public:
    ExternalAuthToken(AuthProvider provider, std::string token, std::string teamPlayerId = {},
                      std::string publicKeyUrl = {}, std::string salt = {}, std::uint64_t timestamp = 0);

    AuthProvider Provider() const { return _provider; }
    const std::string& Token() const { return _token; }
    const std::string& TeamPlayerId() const { return _teamPlayerId; }
    const std::string& PublicKeyUrl() const { return _publicKeyUrl; }
    const std::string& Salt() const { return _salt; }
    std::uint64_t Timestamp() const { return _timestamp; }

    // A guest never has a valid token, whatever its text.
    bool IsValid() const { return _provider != AuthProvider::Guest && !_token.empty(); }

  private:
    AuthProvider _provider;
    std::string _token;
    std::string _teamPlayerId;
    std::string _publicKeyUrl;
    std::string _salt;
    std::uint64_t _timestamp;
};

} // namespace DIVovoziDozo::Services::Auth
