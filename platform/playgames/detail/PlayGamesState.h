#pragma once

#include "platform/playgames/PlayGamesStandIn.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine::PlayGames::detail
{

struct PlayGamesState
{
    bool Available = false;
    bool Authenticated = false;
    std::optional<SignInStatus> Automatic = SignInStatus::Success;
    std::optional<SignInStatus> Manual = SignInStatus::Success;
    std::optional<LocalUser> User = LocalUser{"gpg-player-1", "Player", nullptr, ""};
    std::string CodeAccount = "gpg-player-1";
    int NextCode = 1;
    bool CodesAnswer = true;
    bool WebClientId = true;
    bool ClientConfiguration = false;
    double Delay = 0.0;
    CallbackThread Thread = CallbackThread::Main;

    bool Activated = false;
    bool DebugLog = false;
    int ManualCalls = 0;
    int AutomaticCalls = 0;
    std::vector<bool> AccessRequests;
    std::optional<PlayGamesClientConfiguration> Configuration;
};

PlayGamesState& State();
// Reads of the signed-in state or the local user made off the main thread (the plugin is not safe there).
std::atomic<int>& OffMainThreadReads();
// The sign-in code key from settings (empty: environment variable, then key file). Kept apart from the scripted
// state, which the worker threads never touch.
std::string AuthCodeKeySetting();
void SetAuthCodeKeySetting(std::string key);

// Runs fn on the main thread after the delay, at the earliest on the next frame; dropped after a reset.
void After(std::function<void()> fn);
// Runs a plugin callback inline (main-thread work) or on a worker thread when scripted so.
void Callback(std::function<void()> fn);
void NextGeneration();
void JoinWorkers();

} // namespace Engine::PlayGames::detail
