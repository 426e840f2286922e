#pragma once

#include "platform/playgames/LocalUser.h"
#include "platform/playgames/SignInStatus.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine::PlayGames
{

// The plugin instance. Callbacks come on the main thread at the earliest on the next frame (or on a worker
// thread when a test asks), never inside the call.
class PlayGamesPlatform
{
  public:
    bool IsAuthenticated() const;
    // The automatic sign-in at start.
    void Authenticate(std::function<void(SignInStatus)> callback);
    // The interactive sign-in.
    void ManuallyAuthenticate(std::function<void(SignInStatus)> callback);
    // A one-time server access code for the signed-in player; empty on failure.
    void RequestServerSideAccess(bool forceRefresh, std::function<void(const std::string&)> callback);
    // None while signed out.
    std::optional<LocalUser> GetLocalUser() const;
};

} // namespace Engine::PlayGames
