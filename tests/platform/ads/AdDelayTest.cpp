/*
 * Takes one rewarded ad through init, load and show while each answer is held back by a scripted
 * delay. A manual clock and the frame loop advance together, and each stage is checked once
 * shortly before its delay has passed and once after.
 */
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdsStandIn.h"
#include "platform/ads/RewardedAd.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"

#include <gtest/gtest.h>

using namespace Engine::Ads;

namespace
{

// Slow fills and long ads: events wait the scripted real time, measured on the frame loop's clock.
TEST(AdDelay, LoadsAndShowsTakeTheScriptedTime)
{
    auto clock = std::make_shared<Engine::Core::ManualClock>();
    Engine::Core::Clock::SetProvider(clock);
    Engine::World::ResetEngineForTests();
    AdsStandIn::ResetForTests();
    AdsStandIn::SetInitDelay(0.5);
    AdsStandIn::SetLoadDelay(1.0);
    AdsStandIn::SetShowDelay(3.0);
    auto run = [&](double seconds)
    {
        // The small tolerance absorbs rounding: eight additions of 0.1 give slightly less than
        // 0.8, and without it run(0.8) would take a ninth step.
        for (double t = 0; t < seconds - 1e-9; t += 0.1)
        {
            clock->AdvanceSeconds(0.1);
            Engine::World::FrameLoop::RunFrame();
        }
    };
    bool initialised = false;
    AdSdk::InitSucceeded.Add([&] { initialised = true; });
    AdSdk::Init("key");
    run(0.3);
    EXPECT_FALSE(initialised);
    // 0.3 s and 0.4 s add up to 0.7 s, past the 0.5 s init delay.
    run(0.4);
    EXPECT_TRUE(initialised);

    RewardedAd ad("unit");
    bool loaded = false, closed = false;
    ad.Loaded().Add([&] { loaded = true; });
    ad.Closed().Add([&] { closed = true; });
    ad.Load();
    run(0.8);
    EXPECT_FALSE(loaded);
    run(0.4);
    EXPECT_TRUE(loaded);
    ad.Show("p");
    run(2.5);
    EXPECT_FALSE(closed);
    run(0.7);
    EXPECT_TRUE(closed);

    AdsStandIn::ResetForTests();
    Engine::World::ResetEngineForTests();
    Engine::Core::Clock::SetProvider(nullptr);
}

} // namespace
