/*
 * Signs a player in through the Google Play Games plugin and turns the plugin's local user into
 * the identity the rest of the program sees. Sign-in and token requests follow one path: settings
 * check, lazy initialization, a plugin callback turned into an awaitable, then a hop to the main
 * thread before shared state is touched. The token path needs an authenticated session, so sign-in
 * has to come first. Sign-in failures are thrown, while refused token requests come back as an
 * empty code.
 */
#include "framework/playgames/GooglePlayGamesAuth.h"

#include "framework/core/EventBus.h"
#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/AuthTrace.h"
#include "framework/services/auth/AvatarCache.h"
#include "platform/app/App.h"
#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/playgames/PlayGames.h"
#include "platform/render/Texture.h"

#include <atomic>
#include <coroutine>

namespace DIVovoziDozo::Services::Auth
{

using Engine::PlayGames::PlayGames;
using Engine::PlayGames::SignInStatus;
using Engine::World::CancellationToken;
using Engine::World::Task;
using Engine::World::TaskCompletionSource;

namespace
{

// Shared by the whole process rather than held per instance, so the loader is registered once
// however many services are built.
std::atomic<bool> g_avatarLoaderRegistered{false};

// The plugin calls back on a thread of its own choosing. Whatever follows a callback touches the identity, the
// bus and the avatar binding's images, so it resumes on the main thread first; on the main thread already, it goes
// on at once.
struct ResumeOnMainThread
{
    bool await_ready() const noexcept { return Engine::World::MainThread::IsMainThread(); }
    void await_suspend(std::coroutine_handle<> frame) const
    {
        // Just the handle is captured; the frame it names stays suspended until the posted call
        // resumes it.
        Engine::World::MainThread::Post([frame] { frame.resume(); });
    }
    void await_resume() const noexcept {}
};

// Releases a cancellation registration on every way out.
class RegistrationScope
{
  public:
    explicit RegistrationScope(Engine::World::CancellationTokenRegistration registration)
        : _registration(std::move(registration))
    {
    }
    ~RegistrationScope() { _registration.Dispose(); }
    // Not copyable, since a copy would dispose of the same registration a second time.
    RegistrationScope(const RegistrationScope&) = delete;
    RegistrationScope& operator=(const RegistrationScope&) = delete;

  private:
    Engine::World::CancellationTokenRegistration _registration;
};

ExternalAuthToken EmptyToken()
{
    return ExternalAuthToken(AuthProvider::GooglePlayGames, std::string());
}

} // namespace

// The settings are copied, so the caller's object may change or go away later without affecting
// this service.
GooglePlayGamesAuth::GooglePlayGamesAuth(const AndroidAuthSettings* settings)
    : _settings(settings != nullptr ? *settings : AndroidAuthSettings())
{
    // exchange returns the previous value, so if several constructors race here, one of them sees
    // false and registers.
    if (!g_avatarLoaderRegistered.exchange(true))
        AvatarCache::RegisterAvatarLoader(AuthProvider::GooglePlayGames,
                                          &GooglePlayGamesAuth::LoadGooglePlayAvatarAsync);
}

void GooglePlayGamesAuth::ResetForTests()
{
    g_avatarLoaderRegistered = false;
}

bool GooglePlayGamesAuth::IsAvailable()
{
    AuthTrace::Log("GPG IsAvailable check.");
    // Tested before initialization, so that asking with the feature off or on another platform
    // does not activate the plugin.
    if (!_settings.EnableGooglePlayGames() || Engine::App::App::Platform() != Engine::App::AppPlatform::Android)
        return false;
    return EnsureInitialized();
}

// Activates the plugin on first need and remembers success alone: after a failure _initialized
// stays false and the next call tries again. A std::exception from the plugin becomes a logged
// false.
bool GooglePlayGamesAuth::EnsureInitialized()
{
    if (_initialized)
        return true;
    // Repeated here because sign-in and token requests arrive without going through IsAvailable.
    if (Engine::App::App::Platform() != Engine::App::AppPlatform::Android)
        return false;
    try
    {
        // The order counts: the debug switch is set before the other calls run, and the client
        // configuration has to be in place before Activate.
        PlayGames::SetDebugLog(_settings.EnableDebugLogs());
        ConfigureClient();
        PlayGames::Activate();
        _initialized = true;
        AuthTrace::Log("GPG platform initialized (Activate).");
        // Just a warning: the platform stays initialized and the result is still true.
        if (_settings.RequestServerAuthCode() && !PlayGames::WebClientIdInitialized())
            AuthTrace::Warn("GPG WebClientId is not initialized in plugin GameInfo. Run the GPG setup to generate it.");
        return true;
    }
    catch (const std::exception& error)
    {
        AuthTrace::Warn(std::string("GPG initialization failed: ") + error.what());
        return false;
    }
}

void GooglePlayGamesAuth::ConfigureClient()
{
    // Only older plugin versions have an explicit client configuration; the others just activate.
    if (!PlayGames::HasClientConfiguration())
        return;
    Engine::PlayGames::PlayGamesClientConfiguration::Builder builder;
    if (_settings.RequestEmail())
        builder.RequestEmail();
    if (_settings.RequestIdToken())
        builder.RequestIdToken();
    if (_settings.RequestServerAuthCode())
        builder.RequestServerAuthCode(_settings.ForceRefreshAuthCode());
    PlayGames::InitializeInstance(builder.Build());
}

// Throws when the plugin has no local user or one without an id, so an identity built here has a
// non-empty id.
PlayerIdentityPtr GooglePlayGamesAuth::IdentityFromLocalUser()
{
    const auto user = PlayGames::Instance().GetLocalUser();
    if (!user || user->Id.empty())
        throw Engine::Core::InvalidOperationError("Google Play Games user information is not available.");
    // The image's name is the fallback and a non-empty AvatarUrl replaces it, so the identity's
    // avatar text need not be a web address.
    std::string avatarUrl = user->Image ? user->Image->Name() : std::string();
    if (!user->AvatarUrl.empty())
        avatarUrl = user->AvatarUrl;
    const std::string displayName = user->UserName.empty() ? std::string("GPG Player") : user->UserName;
    return std::make_shared<const PlayerIdentity>(user->Id, displayName, avatarUrl, AuthProvider::GooglePlayGames, true,
                                                  user->Image);
}

// shared_from_this needs a shared_ptr that already owns the service, otherwise it throws. The
// pointer is passed by value into the coroutine, which keeps the service alive until the task
// ends.
Task<PlayerIdentityPtr> GooglePlayGamesAuth::SignInAsync(CancellationToken token)
{
    return SignInCore(shared_from_this(), token);
}

// Yields the identity after publishing AuthSignedInEvent, or ends with an error:
// InvalidOperationError when disabled, not initialized or failed, OperationCanceledError when the
// plugin reports Canceled. A token cancelled during the wait surfaces at the co_await.
Task<PlayerIdentityPtr> GooglePlayGamesAuth::SignInCore(std::shared_ptr<GooglePlayGamesAuth> self,
                                                        CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    if (!self->_settings.EnableGooglePlayGames())
    {
        AuthTrace::Warn("GPG sign-in skipped: disabled in settings.");
        throw Engine::Core::InvalidOperationError("Google Play Games auth is disabled in AuthPlatformSettings.");
    }
    if (!self->EnsureInitialized())
    {
        AuthTrace::Warn("GPG sign-in aborted: initialization failed.");
        throw Engine::Core::InvalidOperationError("Google Play Games platform could not be initialised.");
    }
    AuthTrace::Log("GPG sign-in started.");

    // An open plugin session is reused without asking the player again. _current is set before the
    // event goes out, so handlers that read Current() see the new player.
    if (PlayGames::Instance().IsAuthenticated())
    {
        self->_current = IdentityFromLocalUser();
        EventBus::Publish(AuthSignedInEvent(AuthProvider::GooglePlayGames, self->_current));
        AuthTrace::Log("GPG sign-in already authenticated.");
        co_return self->_current;
    }

    SignInStatus status = SignInStatus::InternalError;
    {
        // Both lambdas hold their own copy of the source, so a plugin callback that comes after a
        // cancellation still has something valid to call. The Try forms let the first of result
        // and cancellation win and ignore the other.
        TaskCompletionSource<SignInStatus> source;
        RegistrationScope registration(token.Register([source] { source.TrySetCanceled(); }));
        PlayGames::Instance().ManuallyAuthenticate([source](SignInStatus result) { source.TrySetResult(result); });
        status = co_await source.Task();
    }
    co_await ResumeOnMainThread{};

    if (status == SignInStatus::Success)
    {
        self->_current = IdentityFromLocalUser();
        EventBus::Publish(AuthSignedInEvent(AuthProvider::GooglePlayGames, self->_current));
        AuthTrace::Log("GPG sign-in completed (Success).");
        co_return self->_current;
    }
    // A refusal by the player is reported as a cancellation, so callers can tell it from a
    // failure.
    if (status == SignInStatus::Canceled)
    {
        AuthTrace::Warn("GPG sign-in cancelled by user.");
        throw Engine::Core::OperationCanceledError("Google Play Games sign-in cancelled.");
    }
    const std::string name = Engine::PlayGames::SignInStatusName(status);
    AuthTrace::Warn("GPG sign-in failed with status: " + name + ".");
    throw Engine::Core::InvalidOperationError("Google Play Games sign-in failed (" + name + ").");
}

// Forgets the local identity but leaves the plugin's session open, so a later SignInAsync can find
// it authenticated and return at once. With no current identity there is no event, and the task
// still completes.
Task<> GooglePlayGamesAuth::SignOutAsync(CancellationToken token)
{
    if (token.IsCancellationRequested())
        return Task<>::FromCanceled();
    AuthTrace::Log("GPG sign-out not supported by plugin; clearing local identity only.");
    if (_current)
    {
        // Published before _current is cleared, so handlers can still read who is leaving.
        EventBus::Publish(AuthSignedOutEvent(AuthProvider::GooglePlayGames));
        AuthTrace::Log("GPG sign-out requested.");
    }
    _current = nullptr;
    return Task<>::CompletedTask();
}

Task<ExternalAuthToken> GooglePlayGamesAuth::GetExternalAuthTokenAsync(CancellationToken token)
{
    return TokenCore(shared_from_this(), token);
}

// The refusals share one empty token, so the log is where their causes can be told apart. No
// sign-in is started from here.
Task<ExternalAuthToken> GooglePlayGamesAuth::TokenCore(std::shared_ptr<GooglePlayGamesAuth> self,
                                                       CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    // A reference stays valid across the waits because self keeps the service alive.
    const AndroidAuthSettings& settings = self->_settings;
    if (!settings.EnableGooglePlayGames())
    {
        AuthTrace::Warn("GPG auth code request skipped: disabled in settings.");
        co_return EmptyToken();
    }
    if (!settings.RequestServerAuthCode())
    {
        AuthTrace::Warn("GPG auth code request skipped: RequestServerAuthCode disabled.");
        co_return EmptyToken();
    }
    if (!self->EnsureInitialized())
    {
        AuthTrace::Warn("GPG auth code request aborted: initialization failed.");
        co_return EmptyToken();
    }
    if (!PlayGames::Instance().IsAuthenticated())
    {
        AuthTrace::Warn("GPG auth code request skipped: user is not authenticated. Trigger manual sign-in before "
                        "requesting auth code.");
        co_return EmptyToken();
    }
    // Not a refusal: the request still goes out.
    if (Engine::Core::Strings::IsNullOrWhiteSpace(settings.WebClientId()))
        AuthTrace::Warn("GPG WebClientId is empty; ensure the plugin GameInfo Web Client ID is configured.");

    std::string code;
    {
        TaskCompletionSource<std::string> source;
        RegistrationScope registration(token.Register([source] { source.TrySetCanceled(); }));
        PlayGames::Instance().RequestServerSideAccess(settings.ForceRefreshAuthCode(),
                                                      [source](const std::string& c) { source.TrySetResult(c); });
        code = co_await source.Task();
    }
    co_await ResumeOnMainThread{};

    if (code.empty())
    {
        AuthTrace::Warn("GPG auth code request returned empty response.");
        co_return EmptyToken();
    }
    co_return ExternalAuthToken(AuthProvider::GooglePlayGames, std::move(code));
}

// Tries the image the plugin already holds, then a download, and yields null when neither gives
// one. The identity parameter is unnamed because the look-up goes by the plugin's user.
Task<std::shared_ptr<Engine::Render::Texture>> GooglePlayGamesAuth::LoadGooglePlayAvatarAsync(PlayerIdentityPtr,
                                                                                              CancellationToken token)
{
    const auto user = PlayGames::Instance().GetLocalUser();
    if (!user)
        co_return nullptr;
    if (user->Image)
        co_return user->Image;
    if (user->AvatarUrl.empty())
        co_return nullptr;
    std::shared_ptr<Engine::Render::Texture> texture;
    // A download error ends as a null texture instead of a failed task.
    try
    {
        texture = co_await AvatarCache::DownloadImageAsync(user->AvatarUrl, token);
    }
    catch (const std::exception&)
    {
        texture = nullptr;
    }
    co_return texture;
}

} // namespace DIVovoziDozo::Services::Auth
