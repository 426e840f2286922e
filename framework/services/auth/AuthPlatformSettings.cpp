/*
 * Builds the tables that tie text names to the members of the three settings classes. Each table
 * is a function-local static, so it is built once, on the first call, even with several threads,
 * and the returned reference stays valid until program exit.
 */
#include "framework/services/auth/AuthPlatformSettings.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::Services::Auth
{

const Engine::Core::FieldList& AndroidAuthSettings::Fields()
{
    using C = AndroidAuthSettings;
    // The names are plain literals, leading underscore included. Renaming a member does not change
    // its entry, and a new member stays out of the table until it is added here.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("_enableGooglePlayGames", &C::_enableGooglePlayGames)
                                                    .Add("_playGamesApplicationId", &C::_playGamesApplicationId)
                                                    .Add("_webClientId", &C::_webClientId)
                                                    .Add("_requestEmail", &C::_requestEmail)
                                                    .Add("_requestServerAuthCode", &C::_requestServerAuthCode)
                                                    .Add("_forceRefreshAuthCode", &C::_forceRefreshAuthCode)
                                                    .Add("_requestIdToken", &C::_requestIdToken)
                                                    .Add("_enableDebugLogs", &C::_enableDebugLogs);
    return list;
}

const Engine::Core::FieldList& IosAuthSettings::Fields()
{
    using C = IosAuthSettings;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("_enableGameCenter", &C::_enableGameCenter)
                                                    .Add("_appleTeamId", &C::_appleTeamId)
                                                    .Add("_bundleIdentifier", &C::_bundleIdentifier);
    return list;
}

const Engine::Core::FieldList& AuthPlatformSettings::Fields()
{
    using C = AuthPlatformSettings;
    // The names differ from the members here: "Android" leads to _android and "Ios" to _ios, each
    // a settings object with its own table.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>().Add("Android", &C::_android).Add("Ios", &C::_ios);
    return list;
}

} // namespace DIVovoziDozo::Services::Auth
