/*
 * Makes the sign-in service reachable in two ways: by type name through the type registry, and
 * through a factory handed over by a start-up hook.
 */
#include "framework/playgames/GooglePlayGamesModule.h"

#include "framework/playgames/GooglePlayGamesAuth.h"
#include "framework/playgames/GooglePlayGamesAuthRegistrar.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace DIVovoziDozo::Services::Auth
{

void GooglePlayGamesModule::RegisterTypes()
{
    // A look-up by name depends on this exact string and constructor argument type.
    Engine::Core::TypeRegistry::Register<GooglePlayGamesAuth>("DIVovoziDozo.Services.Auth.GooglePlayGamesAuth",
                                                              ModuleName)
        .Bases<IAuthService, IExternalAuthTokenProvider>()
        .Factory<const AndroidAuthSettings*>();
    // RegisterFactory is passed as a pointer here, not called.
    Engine::World::StartupHooks::Register(Engine::World::StartupPhase::BeforeFirstSceneLoad,
                                          "DIVovoziDozo.Services.Auth.GooglePlayGamesAuthRegistrar.RegisterFactory",
                                          &GooglePlayGamesAuthRegistrar::RegisterFactory);
}

} // namespace DIVovoziDozo::Services::Auth
