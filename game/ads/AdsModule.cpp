/*
 * Registers the ads components under their text names, each with a factory and Component as its
 * base, adds the check scene, and hooks ResetStatics into the test host so that state shared
 * across the process does not leak from one test to the next.
 */
#include "game/ads/AdsModule.h"

#include "game/ads/AdsBannerAnchor.h"
#include "game/ads/AdsCheckScene.h"
#include "game/ads/AdsVantorInputBlocker.h"
#include "game/ads/InterstitialOrchestrator.h"
#include "game/ads/PlexoAdsService.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "platform/app/TestHost.h"
#include "platform/core/TypeRegistry.h"

namespace QLX::Playground
{

void AdsModule::RegisterTypes()
{
    using Engine::Core::TypeRegistry;
    TypeRegistry::Register<RewardedAdButton>("QLX.Playground.RewardedAdButton", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<AdsCheckController>("QLX.Playground.AdsCheckController", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    AdsCheckScene::Register();
    TypeRegistry::Register<AdsBannerAnchor>("QLX.Playground.AdsBannerAnchor", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<InterstitialOrchestrator>("QLX.Playground.InterstitialOrchestrator", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<RewardedGateButton>("QLX.Playground.RewardedGateButton", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    // A new static in this area needs its reset in ResetStatics, since this is the one hook the
    // module adds.
    Engine::App::TestHost::AddResetHook(ModuleName, &AdsModule::ResetStatics);
}

void AdsModule::ResetStatics()
{
    AdsVantorInputBlocker::ResetForTests();
    // Null takes away an observer a test may have left, which could otherwise outlive the objects
    // it refers to.
    PlexoAdsService::SetHandlerObserverForTests(nullptr);
    InterstitialOrchestrator::ResetForTests();
}

} // namespace QLX::Playground
