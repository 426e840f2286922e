#pragma once

#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/IExternalAuthTokenProvider.h"

#include <memory>

namespace Engine::Render
{
class Texture;
}

namespace DIVovoziDozo::Services::Auth
{

// Android sign-in over the Google Play Games plugin: reuses the plugin's session or signs in interactively, builds
// the identity from the plugin's local user, and hands out the server access code for the cloud account. The
// plugin may call back on any thread; everything after a callback (the identity, AuthSignedInEvent, the token)
// runs on the main thread.
class GooglePlayGamesAuth : public IAuthService,
                            public IExternalAuthTokenProvider,
                            public std::enable_shared_from_this<GooglePlayGamesAuth>
{
  public:
    // Null settings: Google Play Games on, every request flag off.
    explicit GooglePlayGamesAuth(const AndroidAuthSettings* settings = nullptr);

    PlayerIdentityPtr Current() const override { return _current; }
    // Logs "GPG IsAvailable check." on every call; true only on Android with the plugin activated.
    bool IsAvailable() override;
    Engine::World::Task<PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken token) override;
    Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken token) override;

    AuthProvider Provider() const override { return AuthProvider::GooglePlayGames; }
    // Refusals give a token with an empty code (IsValid false), never an error; only cancellation fails the task.
    Engine::World::Task<ExternalAuthToken> GetExternalAuthTokenAsync(Engine::World::CancellationToken token) override;

    // The avatar loader registered for Google Play Games: the plugin's current local user's image or avatar.
    static Engine::World::Task<std::shared_ptr<Engine::Render::Texture>>
    LoadGooglePlayAvatarAsync(PlayerIdentityPtr identity, Engine::World::CancellationToken token);

    const AndroidAuthSettings& Settings() const { return _settings; }
    bool IsInitialized() const { return _initialized; }

    // Lets the next instance register the avatar loader again (per-test reset, with AvatarCache's).
    static void ResetForTests();

  private:
    bool EnsureInitialized();
    void ConfigureClient();
    static PlayerIdentityPtr IdentityFromLocalUser();
    static Engine::World::Task<PlayerIdentityPtr> SignInCore(std::shared_ptr<GooglePlayGamesAuth> self,
                                                             Engine::World::CancellationToken token);
    static Engine::World::Task<ExternalAuthToken> TokenCore(std::shared_ptr<GooglePlayGamesAuth> self,
                                                            Engine::World::CancellationToken token);

    AndroidAuthSettings _settings;
    PlayerIdentityPtr _current;
    bool _initialized = false;
};

} // namespace DIVovoziDozo::Services::Auth
