#pragma once

#include "platform/playgames/PlayGamesClientConfiguration.h"
#include "platform/playgames/PlayGamesPlatform.h"

namespace Engine::PlayGames
{

// Entry points of the Google Play Games plugin stand-in. On the desktop the plugin is unavailable unless a test
// scripts it (PlayGamesStandIn::SetAvailable): sign-ins then fail with InternalError and codes are empty.
class PlayGames
{
  public:
    static void SetDebugLog(bool enabled);
    static void Activate();
    static bool IsActivated();
    static PlayGamesPlatform& Instance();
    static bool WebClientIdInitialized();
    static bool HasClientConfiguration();
    // NotSupportedError when the plugin shape has no client configuration.
    static void InitializeInstance(const PlayGamesClientConfiguration& configuration);
};

} // namespace Engine::PlayGames
