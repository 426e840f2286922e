/*
 * Lets tests script the plugin: setters write the shared state the platform calls read, and
 * getters return the counts and values those calls left behind. Most switches are read again when
 * queued work runs, but a sign-in outcome is taken at the call and must be set before it.
 */
#include "platform/playgames/PlayGamesStandIn.h"

#include "platform/playgames/detail/PlayGamesState.h"

namespace Engine::PlayGames
{

void PlayGamesStandIn::SetAvailable(bool available)
{
    detail::State().Available = available;
}

void PlayGamesStandIn::SetAuthenticated(bool authenticated)
{
    // Sets the flag directly, with no sign-in counted and no check that a user exists.
    detail::State().Authenticated = authenticated;
}

void PlayGamesStandIn::SetAutomaticOutcome(std::optional<SignInStatus> status)
{
    detail::State().Automatic = status;
}

void PlayGamesStandIn::SetManualOutcome(std::optional<SignInStatus> status)
{
    detail::State().Manual = status;
}

void PlayGamesStandIn::SetUser(std::optional<LocalUser> user)
{
    detail::State().User = std::move(user);
}

void PlayGamesStandIn::SetServerCodeAccount(std::string accountId)
{
    detail::State().CodeAccount = std::move(accountId);
    // Restarts the count, so issued codes are counted from the last time the account was set.
    detail::State().NextCode = 1;
}

void PlayGamesStandIn::SetAuthCodeKey(std::string key)
{
    detail::SetAuthCodeKeySetting(std::move(key));
}

int PlayGamesStandIn::ServerCodesIssued()
{
    // NextCode is the number of the coming code: starting from 1, it stands at 4 after three
    // codes, which gives 3.
    return detail::State().NextCode - 1;
}

void PlayGamesStandIn::SetServerCodeAnswers(bool answers)
{
    // With false, a signed-in player's new request gets no callback at all, rather than an empty
    // code.
    detail::State().CodesAnswer = answers;
}

void PlayGamesStandIn::SetWebClientIdInitialized(bool initialized)
{
    detail::State().WebClientId = initialized;
}

void PlayGamesStandIn::SetClientConfigurationPresent(bool present)
{
    detail::State().ClientConfiguration = present;
}

void PlayGamesStandIn::SetDelay(double seconds)
{
    detail::State().Delay = seconds;
}

void PlayGamesStandIn::SetCallbackThread(CallbackThread thread)
{
    detail::State().Thread = thread;
}

int PlayGamesStandIn::ManualSignIns()
{
    return detail::State().ManualCalls;
}

int PlayGamesStandIn::AutomaticSignIns()
{
    return detail::State().AutomaticCalls;
}

std::vector<bool> PlayGamesStandIn::ServerAccessRequests()
{
    return detail::State().AccessRequests;
}

int PlayGamesStandIn::OffMainThreadReads()
{
    return detail::OffMainThreadReads();
}

bool PlayGamesStandIn::DebugLogEnabled()
{
    return detail::State().DebugLog;
}

std::optional<PlayGamesClientConfiguration> PlayGamesStandIn::InitializedConfiguration()
{
    return detail::State().Configuration;
}

void PlayGamesStandIn::ResetForTests()
{
    // Joined before the state is replaced, so no worker is still using it during the assignment.
    detail::JoinWorkers();
    detail::NextGeneration();
    detail::State() = detail::PlayGamesState{};
    // This counter and the key setting have their own accessors, so each is reset separately from
    // the state.
    detail::OffMainThreadReads() = 0;
    detail::SetAuthCodeKeySetting({});
}

} // namespace Engine::PlayGames
