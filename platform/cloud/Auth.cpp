/*
 * Signs players in and out of the embedded cloud and links outside accounts to them. Public
 * methods check that the cloud is initialised and schedule the work; the helpers above them do it.
 * New sessions go through OpenSession, while an anonymous sign-in first tries to resume the one
 * kept on the device. The session state lives in three places that must agree: the database (hash
 * of the token), the device (the token) and the runtime (the current session). Failures of user
 * state or credentials are thrown as AuthenticationError.
 */
#include "platform/cloud/Auth.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/detail/CloudRuntime.h"
#include "platform/cloud/detail/DeviceSession.h"
#include "platform/cloud/detail/ProjectState.h"
#include "platform/cloud/detail/RandomIds.h"
#include "platform/core/Log.h"
#include "platform/io/Hex.h"
#include "platform/io/Sha256.h"
#include "platform/playgames/ServerAuthCode.h"

namespace Engine::Cloud
{

Core::Event<> Auth::SignedIn;
Core::Event<> Auth::SignedOut;

namespace
{

using detail::CloudRuntime;

// Provider names are stored with each link and used to look it up, so changing one would orphan
// existing links.
constexpr const char* kGooglePlayGames = "google-play-games";
constexpr const char* kIosGameService = "apple-game-center";

// The database is given this hash for both session tokens and auth codes, so each lookup must hash
// the same way as the store did.
std::string TokenHash(const std::string& token)
{
    return IO::Hex::Lower(IO::Sha256(std::string_view(token)));
}

// True for empty text too, since nothing but whitespace is found in it.
bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// An exception from a handler is logged here, so it does not undo or fail a sign-in or sign-out
// that has already taken effect.
void RaiseLogged(const Core::Event<>& event)
{
    event.RaiseCatching(
        [](std::exception_ptr error)
        {
            // An exception_ptr can only be inspected by rethrowing it.
            try
            {
                std::rethrow_exception(error);
            }
            catch (const std::exception& e)
            {
                Core::Log::Exception(e);
            }
        },
        false);
}

void RequireSignedOut()
{
    if (CloudRuntime::Instance().CurrentSession().signedIn)
        throw AuthenticationError(AuthenticationErrorCodes::ClientInvalidUserState, "The player is already signed in.");
}

// A new session for the player: stored (as a hash) by the service, the token on the device.
void OpenSession(const std::string& playerId, const char* how)
{
    CloudRuntime& runtime = CloudRuntime::Instance();
    const std::string environment = runtime.Environment();
    const std::string token = detail::RandomIds::SessionToken();
    // The service learns of the token before the device keeps it, so a failure here leaves no
    // token on the device that the service has never seen.
    runtime.Database().StoreSession(environment, TokenHash(token), playerId, CloudRuntime::NowMilliseconds());
    detail::DeviceSession::Write(environment, token);
    runtime.SetSession({true, playerId, token});
    Core::Log::Info(std::string("[Cloud] Signed in ") + how + " playerId=" + playerId);
    // Raised last, so handlers already see IsSignedIn as true and can read PlayerId.
    RaiseLogged(Auth::SignedIn);
}

// Signs in the player linked to the account, or creates one on first use. A second sign-in with
// the same provider and account in the same environment therefore finds the same player.
void SignInExternal(const std::string& provider, const std::string& accountId)
{
    RequireSignedOut();
    CloudRuntime& runtime = CloudRuntime::Instance();
    auto& database = runtime.Database();
    const std::string environment = runtime.Environment();
    std::string player;
    if (const auto linked = database.LinkedPlayer(environment, provider, accountId))
    {
        player = *linked;
    }
    else
    {
        // Player and link are committed together; otherwise a failure between the two would leave
        // a player that the account cannot reach.
        detail::SqliteTransaction transaction(database.Sql());
        player = database.CreatePlayer(environment, CloudRuntime::NowMilliseconds());
        database.AddLink(environment, provider, accountId, player);
        transaction.Commit();
    }
    OpenSession(player, ("with " + provider).c_str());
}

void RequireSession()
{
    if (!CloudRuntime::Instance().CurrentSession().signedIn)
        throw AuthenticationError(AuthenticationErrorCodes::ClientNoActiveSession,
                                  "Linking an account needs a signed-in player.");
}

// Adds the account to the signed-in player. Linking an account the player already has does
// nothing, and one that belongs to another player is refused rather than moved.
void LinkExternal(const std::string& provider, const std::string& accountId)
{
    RequireSession();
    CloudRuntime& runtime = CloudRuntime::Instance();
    const auto session = runtime.CurrentSession();
    // The player comes from the session token through the runtime, not from the id held in the
    // session.
    const std::string player = runtime.AuthorisedPlayer(session.token);
    auto& database = runtime.Database();
    const std::string environment = runtime.Environment();
    // Checked before the limit, so repeating an existing link succeeds even when the player is at
    // the limit.
    if (const auto linked = database.LinkedPlayer(environment, provider, accountId))
    {
        if (*linked == player)
            return;
        throw AuthenticationError(AuthenticationErrorCodes::AccountAlreadyLinked,
                                  "The " + provider + " account is already linked to another player.");
    }
    // The limit counts accounts of this provider alone: with a limit of 1 and one account linked,
    // 1 >= 1 refuses a second.
    if (static_cast<int>(database.LinkedAccounts(environment, player, provider).size()) >=
        detail::ProjectState::Instance().LinkLimit())
        throw AuthenticationError(AuthenticationErrorCodes::AccountLinkLimitExceeded,
                                  "The player cannot link another " + provider + " account.");
    database.AddLink(environment, provider, accountId, player);
    Core::Log::Info("[Cloud] Linked " + provider + " to playerId=" + player);
}

// Checks only that each text has a visible character and that the timestamp is not zero.
void RequireIosCredentials(const std::string& signature, const std::string& teamPlayerId,
                           const std::string& publicKeyUrl, const std::string& salt, std::uint64_t timestamp)
{
    if (IsBlank(signature) || IsBlank(teamPlayerId) || IsBlank(publicKeyUrl) || IsBlank(salt) || timestamp == 0)
        throw AuthenticationError(AuthenticationErrorCodes::InvalidParameters,
                                  "The game service credentials are incomplete.");
}

// A Play Games code proves who signs in only when Play Games issued it and nobody redeemed it before: a code naming
// an account in clear, a forged signature or a replayed code opens nothing.
std::string RedeemPlayGamesCode(const std::string& authCode)
{
    if (IsBlank(authCode))
        throw AuthenticationError(AuthenticationErrorCodes::InvalidParameters, "The auth code is empty.");
    const std::optional<std::string> account = PlayGames::ServerAuthCode::Verify(authCode);
    if (!account)
        throw AuthenticationError(AuthenticationErrorCodes::InvalidParameters, "The auth code is not valid.");
    CloudRuntime& runtime = CloudRuntime::Instance();
    // Redeeming records the hash of the code for this environment and reports false for one
    // already recorded. It comes after Verify, so an invalid code is never recorded.
    if (!runtime.Database().RedeemAuthCode(runtime.Environment(), TokenHash(authCode), CloudRuntime::NowMilliseconds()))
        throw AuthenticationError(AuthenticationErrorCodes::InvalidParameters, "The auth code was already used.");
    return *account;
}

} // namespace

bool Auth::IsSignedIn()
{
    return CloudRuntime::Instance().CurrentSession().signedIn;
}

// Empty when nobody is signed in, whatever id the session holds.
std::string Auth::PlayerId()
{
    const auto session = CloudRuntime::Instance().CurrentSession();
    return session.signedIn ? session.playerId : std::string();
}

// Looks at the device only; the service may no longer know the token. False before the cloud is
// initialised, as there is no environment to look in yet.
bool Auth::SessionTokenExists()
{
    CloudRuntime& runtime = CloudRuntime::Instance();
    return runtime.IsInitialized() && detail::DeviceSession::Exists(runtime.Environment());
}

// Resumes the stored session when there is one, whichever way it was first opened, so the result
// can be a player with linked accounts.
World::Task<> Auth::SignInAnonymouslyAsync()
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    return CloudRuntime::Instance().Schedule<void>(
        CloudOperation::SignInAnonymously,
        []
        {
            RequireSignedOut();
            CloudRuntime& runtime = CloudRuntime::Instance();
            const std::string environment = runtime.Environment();
            auto& database = runtime.Database();
            if (const auto token = detail::DeviceSession::Read(environment))
            {
                // A token the service does not recognise falls through to a new player, whose
                // token is then written to the device.
                if (const auto player = database.SessionPlayer(environment, TokenHash(*token)))
                {
                    // The stored token is kept in use, so nothing is written to the database or
                    // the device on this path.
                    runtime.SetSession({true, *player, *token});
                    Core::Log::Info("[Cloud] Signed in with the stored session playerId=" + *player);
                    RaiseLogged(SignedIn);
                    return;
                }
            }
            OpenSession(database.CreatePlayer(environment, CloudRuntime::NowMilliseconds()),
                        "anonymously as a new player");
        });
}

World::Task<> Auth::SignInWithGooglePlayGamesAsync(const std::string& authCode)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    // The code is captured by value, so the scheduled work does not depend on the caller's string.
    return CloudRuntime::Instance().Schedule<void>(CloudOperation::SignInWithGooglePlayGames,
                                                   [authCode]
                                                   {
                                                       // SignInExternal checks this as well, but only after
                                                       // its arguments are evaluated, when the code would
                                                       // already be spent.
                                                       RequireSignedOut();
                                                       SignInExternal(kGooglePlayGames, RedeemPlayGamesCode(authCode));
                                                   });
}

World::Task<> Auth::LinkWithGooglePlayGamesAsync(const std::string& authCode)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    return CloudRuntime::Instance().Schedule<void>(CloudOperation::LinkWithGooglePlayGames,
                                                   [authCode]
                                                   {
                                                       // No code is spent on a link that cannot happen.
                                                       RequireSession();
                                                       LinkExternal(kGooglePlayGames, RedeemPlayGamesCode(authCode));
                                                   });
}

World::Task<> Auth::SignInWithIosGameServiceAsync(const std::string& signature, const std::string& teamPlayerId,
                                                  const std::string& publicKeyUrl, const std::string& salt,
                                                  std::uint64_t timestamp)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    return CloudRuntime::Instance().Schedule<void>(CloudOperation::SignInWithIosGameService,
                                                   [signature, teamPlayerId, publicKeyUrl, salt, timestamp]
                                                   {
                                                       // Incomplete credentials are reported before the
                                                       // user state is looked at, so they win when both are
                                                       // wrong.
                                                       RequireIosCredentials(signature, teamPlayerId, publicKeyUrl,
                                                                             salt, timestamp);
                                                       SignInExternal(kIosGameService, teamPlayerId);
                                                   });
}

World::Task<> Auth::LinkWithIosGameServiceAsync(const std::string& signature, const std::string& teamPlayerId,
                                                const std::string& publicKeyUrl, const std::string& salt,
                                                std::uint64_t timestamp)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    return CloudRuntime::Instance().Schedule<void>(CloudOperation::LinkWithIosGameService,
                                                   [signature, teamPlayerId, publicKeyUrl, salt, timestamp]
                                                   {
                                                       RequireIosCredentials(signature, teamPlayerId, publicKeyUrl,
                                                                             salt, timestamp);
                                                       // The team player id is the account id, as in the
                                                       // sign-in, so an account linked here can later sign
                                                       // in to this player.
                                                       LinkExternal(kIosGameService, teamPlayerId);
                                                   });
}

// Ends the current session. Without clearCredentials the token stays on the device and in the
// database, so the next anonymous sign-in returns to the same player; with it, that sign-in
// creates a new one.
void Auth::SignOut(bool clearCredentials)
{
    CloudRuntime& runtime = CloudRuntime::Instance();
    // A copy, because the id and token are still needed after the runtime's session is emptied.
    const auto session = runtime.CurrentSession();
    if (!session.signedIn)
    {
        // Nobody is signed in, but a token from an earlier run may remain; it is cleared without
        // raising SignedOut.
        if (clearCredentials && runtime.IsInitialized())
            ClearSessionToken();
        return;
    }
    // Emptied before the credentials are removed, so the player counts as signed out even if the
    // database call throws.
    runtime.SetSession({});
    if (clearCredentials && runtime.IsInitialized())
    {
        const std::string environment = runtime.Environment();
        runtime.Database().DeleteSession(environment, TokenHash(session.token));
        detail::DeviceSession::Clear(environment);
    }
    Core::Log::Info("[Cloud] Signed out playerId=" + session.playerId +
                    (clearCredentials ? " (credentials cleared)" : ""));
    RaiseLogged(SignedOut);
}

// Forgets the stored session on both sides. It is refused while signed in, since the running
// session would lose the token it relies on; SignOut with clearCredentials covers that case.
void Auth::ClearSessionToken()
{
    CloudRuntime& runtime = CloudRuntime::Instance();
    if (runtime.CurrentSession().signedIn)
        throw AuthenticationError(AuthenticationErrorCodes::ClientInvalidUserState,
                                  "The session token cannot be cleared while signed in.");
    if (!runtime.IsInitialized())
        std::rethrow_exception(CloudRuntime::NotInitializedError());
    const std::string environment = runtime.Environment();
    // The token must be read before the device copy is cleared, as its hash is the key to the
    // database row.
    if (const auto token = detail::DeviceSession::Read(environment))
        runtime.Database().DeleteSession(environment, TokenHash(*token));
    detail::DeviceSession::Clear(environment);
}

// Values below 1 become 1, so 0 or -5 still allow one account per provider. Links that already
// exist are not touched; the limit is read when a new one is made.
void Auth::SetLinkLimitPerProvider(int limit)
{
    auto& project = detail::ProjectState::Instance();
    std::lock_guard lock(project.mutex);
    project.linkLimit = limit < 1 ? 1 : limit;
}

} // namespace Engine::Cloud
