#pragma once

#include <functional>
#include <memory>

namespace DIVovoziDozo::Services::Auth
{

class AndroidAuthSettings;
class AuthPlatformSettings;
class IAuthService;

// Picks the sign-in service at start-up: Google Play Games when it can be made and says it is available (through
// its factory, else found by module and type name), otherwise the guest account.
class AuthServiceRegistrar
{
  public:
    static constexpr const char* GooglePlayGamesModule = "DIVovoziDozo.Services.GooglePlayGames";
    static constexpr const char* GooglePlayGamesTypeName = "DIVovoziDozo.Services.Auth.GooglePlayGamesAuth";

    // Settings may be null.
    using GooglePlayGamesFactory = std::function<std::shared_ptr<IAuthService>(const AndroidAuthSettings*)>;

    // Replaces any earlier factory.
    static void RegisterGooglePlayGamesAuthFactory(GooglePlayGamesFactory factory);
    // Registers an IAuthService when none is; never fails for missing settings (null: no settings asset). An error
    // thrown by a registered factory itself reaches the caller.
    static void EnsureRegistered(const AuthPlatformSettings* settings);

    // Forgets the factory (per-test reset).
    static void ResetForTests();

  private:
    static std::shared_ptr<IAuthService> CreateGooglePlayGames(const AndroidAuthSettings* settings);
    static std::shared_ptr<IAuthService> CreateGooglePlayGamesByName(const AndroidAuthSettings* settings);
};

} // namespace DIVovoziDozo::Services::Auth
