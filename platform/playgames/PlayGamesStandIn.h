#pragma once

#include "platform/playgames/LocalUser.h"
#include "platform/playgames/PlayGamesClientConfiguration.h"
#include "platform/playgames/SignInStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine::PlayGames
{

enum class CallbackThread
{
    Main,
    Worker
};

// Test switches of the Play Games stand-in. Defaults: unavailable; once available, the player "gpg-player-1"
// ("Player", no image, no avatar URL) signs in with Success both ways and server codes are signed one-time codes
// for that account (ServerAuthCode), which the cloud stand-in verifies and redeems once.
class PlayGamesStandIn
{
  public:
    static void SetAvailable(bool available);
    static void SetAuthenticated(bool authenticated);
    // None: the plugin never calls back.
    static void SetAutomaticOutcome(std::optional<SignInStatus> status);
    static void SetManualOutcome(std::optional<SignInStatus> status);
    static void SetUser(std::optional<LocalUser> user);
    // Codes are issued for this account; an empty account id gives empty codes.
    static void SetServerCodeAccount(std::string accountId);
    // The code signing key from settings; empty falls back to QLX_PLAYGAMES_AUTH_KEY, then the key file.
    static void SetAuthCodeKey(std::string key);
    // Codes issued so far.
    static int ServerCodesIssued();
    static void SetServerCodeAnswers(bool answers);
    static void SetWebClientIdInitialized(bool initialized);
    static void SetClientConfigurationPresent(bool present);
    static void SetDelay(double seconds);
    static void SetCallbackThread(CallbackThread thread);

    static int ManualSignIns();
    static int AutomaticSignIns();
    static std::vector<bool> ServerAccessRequests();
    static bool DebugLogEnabled();
    // How often the signed-in flag or the local user was read off the main thread.
    static int OffMainThreadReads();
    static std::optional<PlayGamesClientConfiguration> InitializedConfiguration();

    // Restores the defaults and waits for worker threads.
    static void ResetForTests();
};

} // namespace Engine::PlayGames
