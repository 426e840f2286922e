/*
 * Registers the home's two components with the type registry, installs the links between home and
 * room, and hooks the main scene's start-up coordinator into the engine's start-up phases.
 */
#include "game/home/HomeModule.h"

#include "game/home/HomeRoomLink.h"
#include "game/home/HomeScreenController.h"
#include "game/home/MainSceneStartupCoordinator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace QLX::Playground
{

namespace
{
constexpr const char* ModuleName = "QLX.Playground.Home";
}

void HomeModule::RegisterTypes()
{
    Engine::Core::TypeRegistry::Register<HomeScreenController>("QLX.Playground.HomeScreenController", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::Core::TypeRegistry::Register<MainSceneStartupCoordinator>("QLX.Playground.MainSceneStartupCoordinator",
                                                                      ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    // Installing assigns whole sets of hooks, so a second call replaces them instead of adding to
    // them.
    HomeRoomLink::Install();
    using Engine::World::StartupHooks;
    using Engine::World::StartupPhase;
    // Both hooks are guarded by their own id, so calling RegisterTypes again does not add them
    // twice. The reset sits in the Registration phase and the bootstrap in AfterFirstSceneLoad;
    // swapping them would let the reset undo the bootstrap.
    if (!StartupHooks::IsRegistered("QLX.Playground.Home.ResetMainStartup"))
        StartupHooks::Register(StartupPhase::Registration, "QLX.Playground.Home.ResetMainStartup",
                               &MainSceneStartupCoordinator::ResetRuntimeBootstrap);
    if (!StartupHooks::IsRegistered("QLX.Playground.Home.MainStartup"))
        StartupHooks::Register(StartupPhase::AfterFirstSceneLoad, "QLX.Playground.Home.MainStartup",
                               &MainSceneStartupCoordinator::RegisterRuntimeBootstrap);
}

} // namespace QLX::Playground
