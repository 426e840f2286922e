/*
 * Reads and writes switches in the one shared plugin state and hands out the single platform
 * object. Activation only sets a flag here, and a client configuration is accepted only while the
 * state says the plugin has one.
 */
#include "platform/playgames/PlayGames.h"

#include "platform/core/Errors.h"
#include "platform/playgames/detail/PlayGamesState.h"

namespace Engine::PlayGames
{

void PlayGames::SetDebugLog(bool enabled)
{
    detail::State().DebugLog = enabled;
}

void PlayGames::Activate()
{
    detail::State().Activated = true;
}

bool PlayGames::IsActivated()
{
    return detail::State().Activated;
}

PlayGamesPlatform& PlayGames::Instance()
{
    static PlayGamesPlatform instance;
    return instance;
}

bool PlayGames::WebClientIdInitialized()
{
    return detail::State().WebClientId;
}

bool PlayGames::HasClientConfiguration()
{
    return detail::State().ClientConfiguration;
}

void PlayGames::InitializeInstance(const PlayGamesClientConfiguration& configuration)
{
    if (!HasClientConfiguration())
        throw Core::NotSupportedError("This Play Games plugin has no client configuration.");
    // A later call replaces the configuration stored earlier.
    detail::State().Configuration = configuration;
}

} // namespace Engine::PlayGames
