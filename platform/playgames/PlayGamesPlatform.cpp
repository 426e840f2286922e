/*
 * Answers sign-in, access code and local user calls from the shared plugin state. Requests are
 * recorded at the call, then their work is queued through detail::After and reads the state again
 * when it runs, so changes made in between count. Results leave through detail::Callback; with an
 * empty callback the state still changes but nothing is reported.
 */
#include "platform/playgames/PlayGamesPlatform.h"

#include "platform/engine/MainThread.h"
#include "platform/playgames/ServerAuthCode.h"
#include "platform/playgames/detail/PlayGamesState.h"

namespace Engine::PlayGames
{

namespace
{

// Resolves a sign-in on the main thread, then hands the status to the callback on the scripted thread.
void SignIn(std::optional<SignInStatus> scripted, std::function<void(SignInStatus)> callback)
{
    // An available plugin with no scripted outcome stays silent, so nothing is queued. An
    // unavailable one goes on, to report InternalError.
    if (!scripted && detail::State().Available)
        return;
    detail::After(
        [scripted, callback = std::move(callback)]
        {
            detail::PlayGamesState& s = detail::State();
            SignInStatus status = SignInStatus::InternalError;
            if (s.Available)
            {
                // A player already signed in gets Success whatever was scripted. The fallback
                // covers a plugin that became available after the call with no outcome set.
                status = s.Authenticated ? SignInStatus::Success : scripted.value_or(SignInStatus::InternalError);
                if (status == SignInStatus::Success && !s.User)
                    status = SignInStatus::InternalError;
                // Written on failure too, so a signed-in flag with no user behind it is cleared.
                s.Authenticated = status == SignInStatus::Success;
            }
            if (callback)
                detail::Callback([callback, status] { callback(status); });
        });
}

} // namespace

namespace
{
// Only counts the read; the caller still gets its answer on any thread.
void NoteThread()
{
    if (!World::MainThread::IsMainThread())
        ++detail::OffMainThreadReads();
}
} // namespace

bool PlayGamesPlatform::IsAuthenticated() const
{
    NoteThread();
    return detail::State().Available && detail::State().Authenticated;
}

void PlayGamesPlatform::Authenticate(std::function<void(SignInStatus)> callback)
{
    ++detail::State().AutomaticCalls;
    SignIn(detail::State().Automatic, std::move(callback));
}

void PlayGamesPlatform::ManuallyAuthenticate(std::function<void(SignInStatus)> callback)
{
    ++detail::State().ManualCalls;
    SignIn(detail::State().Manual, std::move(callback));
}

void PlayGamesPlatform::RequestServerSideAccess(bool forceRefresh, std::function<void(const std::string&)> callback)
{
    detail::PlayGamesState& s = detail::State();
    s.AccessRequests.push_back(forceRefresh);
    // Silent only for a signed-in player with code answers switched off. Other failures go on and
    // call back with an empty code.
    if (s.Available && s.Authenticated && !s.CodesAnswer)
        return;
    detail::After(
        [callback = std::move(callback)]
        {
            detail::PlayGamesState& st = detail::State();
            std::string code;
            if (st.Available && st.Authenticated && !st.CodeAccount.empty())
            {
                code = ServerAuthCode::Issue(st.CodeAccount);
                ++st.NextCode;
            }
            if (callback)
                detail::Callback([callback, code] { callback(code); });
        });
}

std::optional<LocalUser> PlayGamesPlatform::GetLocalUser() const
{
    NoteThread();
    const detail::PlayGamesState& s = detail::State();
    // The state can hold a user while signed out, so both flags are checked before it is returned.
    if (!s.Available || !s.Authenticated)
        return std::nullopt;
    return s.User;
}

} // namespace Engine::PlayGames
