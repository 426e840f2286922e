/*
 * Makes the boot components creatable by name and hangs the boot area's start-up work on the
 * engine's phases. The trace reset and the Google Play Games touch go into the registration phase,
 * the asset warm-up runs before the first scene loads, and the scene-flow log starts after it. A
 * second entry point clears the static state behind these pieces, so one process can go through
 * several boots in tests.
 */
#include "game/boot/GameBootModule.h"

#include "game/boot/BootSupport.h"
#include "game/boot/IntermezzoAutoAdvance.h"
#include "game/boot/NimboBootstrap.h"
#include "game/boot/SceneBootController.h"
#include "game/boot/SceneFlowDebugLogger.h"
#include "game/play/BoostersConfig.h"
#include "game/play/ScoringConfig.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/GameEconomySettings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace QLX::Playground
{

void GameBootModule::RegisterTypes()
{
    ScoringConfig::RegisterType();
    BoostersConfig::RegisterType();
    Engine::Core::TypeRegistry::Register<NimboBootstrap>("QLX.Playground.NimboBootstrap", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::Core::TypeRegistry::Register<SceneBootController>("QLX.Playground.SceneBootController", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::Core::TypeRegistry::Register<IntermezzoAutoAdvance>("QLX.Playground.IntermezzoAutoAdvance", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::Core::TypeRegistry::Register<SceneFlowBootstrapKeeper>("QLX.Playground.SceneFlowBootstrapKeeper",
                                                                   ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::Core::TypeRegistry::Register<DevBootstrapGuard>("QLX.Playground.DevBootstrapGuard", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    using Engine::World::StartupHooks;
    using Engine::World::StartupPhase;
    // The reset sits in the Registration phase and not after the scene load, because components
    // already write marks while the first scene is built, such as AWAKE from NimboBootstrap, and a
    // later reset would wipe them.
    StartupHooks::Register(StartupPhase::Registration, "QLX.Playground.Boot.ResetTrace",
                           &Runtime::BootTraceDiagnostics::ResetState);
    StartupHooks::Register(StartupPhase::Registration, "QLX.Playground.Boot.GpgAuthAnchor",
                           &GpgAuthAnchor::TouchGooglePlayGamesAuth);
    StartupHooks::Register(StartupPhase::BeforeFirstSceneLoad, "QLX.Playground.Boot.RuntimeStartupAssetPreloader",
                           &RuntimeStartupAssetPreloader::Warmup);
    StartupHooks::Register(StartupPhase::AfterFirstSceneLoad, "QLX.Playground.Boot.SceneFlowDebugLogger",
                           &SceneFlowDebugLogger::Initialize);
}

void GameBootModule::ResetStatics()
{
    Runtime::BootTraceDiagnostics::ResetState();
    SceneFlowDebugLogger::ResetForTests();
    GameEconomySettings::ResetForTests();
    GameAdsProductIds::ResetForTests();
    BoostersConfig::ResetForTests();
    // Empties the ads factory and orchestrator provider slots; a function left there by one test
    // would be called by the ads set-up of the next.
    NimboBootstrap::ResetSlotsForTests();
}

} // namespace QLX::Playground
