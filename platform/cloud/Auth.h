#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <string>

namespace Engine::Cloud
{

// Sign-in of the embedded cloud. Failures are AuthenticationError (codes in AuthenticationErrorCodes) or
// RequestFailedError. A Google Play Games code must be one the Play Games stand-in issued (its signature checks)
// and not redeemed before, else AuthenticationError(InvalidParameters); its account is the one it was issued for.
// The iOS game service's account is its team player id.
class Auth
{
  public:
    static bool IsSignedIn();
    // Empty while signed out.
    static std::string PlayerId();
    // A stored session (from an earlier sign-in) exists on this device.
    static bool SessionTokenExists();

    // The stored session's player, else a new player.
    static World::Task<> SignInAnonymouslyAsync();
    static World::Task<> SignInWithGooglePlayGamesAsync(const std::string& authCode);
    static World::Task<> LinkWithGooglePlayGamesAsync(const std::string& authCode);
    static World::Task<> SignInWithIosGameServiceAsync(const std::string& signature, const std::string& teamPlayerId,
                                                       const std::string& publicKeyUrl, const std::string& salt,
                                                       std::uint64_t timestamp);
    static World::Task<> LinkWithIosGameServiceAsync(const std::string& signature, const std::string& teamPlayerId,
                                                     const std::string& publicKeyUrl, const std::string& salt,
                                                     std::uint64_t timestamp);

    // Ends the session; with clearCredentials the stored session token goes too (the next anonymous sign-in makes a
    // new player).
    static void SignOut(bool clearCredentials = false);
    // Signed out only: forgets the stored session. While signed in: AuthenticationError(ClientInvalidUserState).
    static void ClearSessionToken();

    // How many accounts of one provider a player may link (1 by default).
    static void SetLinkLimitPerProvider(int limit);

    // Raised on the main thread when a sign-in completes and when the player signs out.
    static Core::Event<> SignedIn;
    static Core::Event<> SignedOut;
};

} // namespace Engine::Cloud
