/*
 * Supplies the factory through which the sign-in registrar builds the Google Play Games service
 * behind its interface.
 */
#include "framework/playgames/GooglePlayGamesAuthRegistrar.h"

#include "framework/playgames/GooglePlayGamesAuth.h"
#include "framework/services/auth/AuthServiceRegistrar.h"

namespace DIVovoziDozo::Services::Auth
{

void GooglePlayGamesAuthRegistrar::RegisterFactory()
{
    // A function-local static, so repeated calls pass on the same object.
    static const AuthServiceRegistrar::GooglePlayGamesFactory factory =
        [](const AndroidAuthSettings* settings) -> std::shared_ptr<IAuthService>
    { return std::make_shared<GooglePlayGamesAuth>(settings); };
    AuthServiceRegistrar::RegisterGooglePlayGamesAuthFactory(factory);
}

} // namespace DIVovoziDozo::Services::Auth
