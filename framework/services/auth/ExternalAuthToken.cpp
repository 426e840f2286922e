/*
 * Fills the token object by moving its by-value string arguments into the fields. Nothing is
 * checked here: an empty token is accepted, and IsValid reports it afterwards.
 */
#include "framework/services/auth/ExternalAuthToken.h"

#include <utility>

namespace DIVovoziDozo::Services::Auth
{

ExternalAuthToken::ExternalAuthToken(AuthProvider provider, std::string token, std::string teamPlayerId,
                                     std::string publicKeyUrl, std::string salt, std::uint64_t timestamp)
    : _provider(provider), _token(std::move(token)), _teamPlayerId(std::move(teamPlayerId)),
      _publicKeyUrl(std::move(publicKeyUrl)), _salt(std::move(salt)), _timestamp(timestamp)
{
}

} // namespace DIVovoziDozo::Services::Auth
