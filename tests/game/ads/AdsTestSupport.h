#pragma once

#include "game/shared/PlexoAdsSettings.h"
#include "platform/ads/AdsStandIn.h"
#include "platform/app/TestHost.h"
#include "platform/engine/Task.h"

#include <gtest/gtest.h>

namespace QLX::Playground::Testing
{

inline PlexoAdsSettings FullAdsSettings(bool verbose = true)
{
    return PlexoAdsSettings("app-key", "rewarded-unit", "interstitial-unit", "banner-unit", "zqtm_android_rewarded",
                            "end_screen", "main_banner", verbose);
}

// One frame, then every SDK event raised on a worker meanwhile is delivered (it reaches the main thread's queue).
inline void StepAds(Engine::App::TestHost& host, double dt = 0.05)
{
    host.Step(1, dt);
    Engine::Ads::AdsStandIn::WaitForCallbacks();
}

inline void AdvanceAds(Engine::App::TestHost& host, double seconds, double dt = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += dt)
        StepAds(host, dt);
}

// Steps frames until the task has finished (at most maxSeconds of game time); the seconds it took.
template <class T>
double StepUntilDone(Engine::App::TestHost& host, const Engine::World::Task<T>& task, double maxSeconds = 120.0,
                     double dt = 0.05)
{
    double elapsed = 0.0;
    while (!task.IsCompleted() && elapsed < maxSeconds)
    {
        StepAds(host, dt);
        elapsed += dt;
    }
    EXPECT_TRUE(task.IsCompleted()) << "still running after " << maxSeconds << " s";
    return elapsed;
}

} // namespace QLX::Playground::Testing
