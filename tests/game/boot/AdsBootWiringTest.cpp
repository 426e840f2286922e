/*
 * Boots a test world with ad ids set on the bootstrap, then checks which ads service ended up
 * registered and what it was given. The placeholder service goes in before the boot, so finding
 * another provider afterwards proves a replacement and not just a first registration.
 */
#include "game/boot/AdsBootWiring.h"

#include "BootTestWorld.h"
#include "framework/services/ads/AdsServiceRegistrar.h"
#include "framework/services/ads/IAdsService.h"
#include "game/ads/InterstitialOrchestrator.h"
#include "game/ads/PlexoAdsService.h"
#include "platform/ads/AdsStandIn.h"

#include <gtest/gtest.h>

namespace QLX::Playground
{
namespace
{

namespace Ads = DIVovoziDozo::Services::Ads;
using Testing::BootTestWorld;

TEST(AdsBootWiring, TheBootRegistersTheAdMediationServiceAndConfiguresTheOrchestrator)
{
    BootTestWorld world;
    InterstitialOrchestrator::ResetForTests();
    InstallAdsIntoBoot();
    // The framework's placeholder, as the core boot leaves it.
    Ads::AdsServiceRegistrar::EnsureRegistered(false);
    world.StartCloudSignedIn();
    NimboBootstrap* boot = world.StartBootstrap(
        [](NimboBootstrap& b)
        {
            // The ids are set in the callback, since the service builds its settings from the
            // bootstrap's fields during the boot.
            b.plexoAppIdAndroid = "app-key";
            b.interstitialAdUnitIdAndroid = "interstitial-unit";
            b.bannerAdUnitIdAndroid = "banner-unit";
        });
    world.Step(10);

    auto ads = BootTestWorld::Registered<Ads::IAdsService>();
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->ProviderName(), "Plexo") << "the placeholder was replaced";
    auto* plexo = dynamic_cast<PlexoAdsService*>(ads.get());
    ASSERT_NE(plexo, nullptr);
    EXPECT_EQ(plexo->Settings(), boot->BuildAdsSettings());
    EXPECT_EQ(plexo->Settings().RewardedAdUnitId, "zqtm_android_rewarded_01");
    EXPECT_TRUE(plexo->IsInitialized()) << "initialised on boot";
    // Exactly one initialisation reaches the platform; a second would mean the boot had wired the
    // service twice.
    EXPECT_EQ(Engine::Ads::AdsStandIn::InitCalls().size(), 1u);

    InterstitialOrchestrator* orchestrator = InterstitialOrchestrator::Instance();
    ASSERT_NE(orchestrator, nullptr);
    EXPECT_EQ(orchestrator->CooldownSeconds(), 90) << "the remote cooldown";
    // The orchestrator is reached through a static instance, so it is dropped here for the tests
    // that follow.
    InterstitialOrchestrator::ResetForTests();
}

} // namespace
} // namespace QLX::Playground
