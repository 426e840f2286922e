/*
 * Collects sign-in options through chained calls and copies them into a configuration that has
 * getters but no setters.
 */
#include "platform/playgames/PlayGamesClientConfiguration.h"

#include "platform/core/Errors.h"
#include "platform/playgames/PlayGames.h"

namespace Engine::PlayGames
{

PlayGamesClientConfiguration::Builder::Builder()
{
    // Checked at construction, so the request calls and Build need no check of their own.
    if (!PlayGames::HasClientConfiguration())
        throw Core::NotSupportedError("This Play Games plugin has no client configuration.");
}

PlayGamesClientConfiguration::Builder& PlayGamesClientConfiguration::Builder::RequestEmail()
{
    _email = true;
    return *this;
}

PlayGamesClientConfiguration::Builder& PlayGamesClientConfiguration::Builder::RequestIdToken()
{
    _idToken = true;
    return *this;
}

PlayGamesClientConfiguration::Builder& PlayGamesClientConfiguration::Builder::RequestServerAuthCode(bool forceRefresh)
{
    _serverAuthCode = true;
    // The last call wins: true and then false leaves the refresh off, with the code still
    // requested.
    _forceRefresh = forceRefresh;
    return *this;
}

// Works on a copy, so the builder can be changed and built again without touching earlier results.
PlayGamesClientConfiguration PlayGamesClientConfiguration::Builder::Build() const
{
    PlayGamesClientConfiguration c;
    c._email = _email;
    c._idToken = _idToken;
    c._serverAuthCode = _serverAuthCode;
    c._forceRefresh = _forceRefresh;
    return c;
}

} // namespace Engine::PlayGames
