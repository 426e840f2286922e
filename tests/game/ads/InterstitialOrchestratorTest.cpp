/*
 * Drives the gate that decides whether an interstitial ad may be shown: a cooldown counted from
 * the last show or the first launch, the removed-ads flag, and one decision at a time. Each test
 * moves the host's clock, asks for a show through a scripted ads service, then checks the
 * placements that reached the service, the stored times and the log lines. The orchestrator and
 * the service locator are static state, so both are reset around each test. Stored times are what
 * carries the cooldown over a restart.
 */
#include "game/ads/InterstitialOrchestrator.h"

#include "ScriptedAdsService.h"
#include "framework/core/ServicesLocator.h"
#include "game/state/LevelProgressStore.h"
#include "platform/app/TestHost.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/engine/AppCallbacks.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scenes.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace QLX::Playground
{
namespace
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Ads::AdsShowResult;
using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::Core::LogType;
using Engine::Prefs::Preferences;
using Testing::ScriptedAdsService;

class InterstitialOrchestratorTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ServicesLocator::ResetForTests();
        InterstitialOrchestrator::ResetForTests();
        Engine::World::Scenes::Register("OrchestratorScene", [](Engine::World::Scene&) {});
        host.Start("OrchestratorScene");
        host.Step();
        // With a result set, a show is answered without further help. Tests that need a show to
        // stay open clear it and call Finish later.
        service->result = AdsShowResult::Completed();
        ServicesLocator::Register<IAdsService>(service);
        // Read just before the orchestrator is made, with no clock movement in between, so this
        // value equals the anchor it stores on its first launch.
        launch = Engine::Core::Clock::UnixSeconds();
        orchestrator = InterstitialOrchestrator::GetOrCreate();
    }
    void TearDown() override
    {
        ServicesLocator::ResetForTests();
        InterstitialOrchestrator::ResetForTests();
    }

    // Runs one decision to its end.
    void Decide(const std::string& context, bool force = false, const std::string& placement = "")
    {
        auto task = orchestrator->TryShowIfDueAsync(context, placement, force);
        host.Step(3);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with its own checks.
        ASSERT_TRUE(task.IsCompleted());
    }
    void Later(double seconds) { host.Clock().AdvanceSeconds(seconds); }
    static void SetAdsRemoved(bool removed)
    {
        // Loads the stored progress first and changes one field, so the save does not wipe the
        // other progress data.
        QLX::Runtime::LevelProgressData data = QLX::Runtime::LevelProgressStore::LoadLocalOnly();
        data.adsRemoved = removed;
        QLX::Runtime::LevelProgressStore::SaveAsync(data);
    }
    // A new launch: the old process is gone, only what reached the disk is left.
    void Relaunch()
    {
        // The old object must be gone before GetOrCreate runs, otherwise that call would hand back
        // the existing instance and nothing would be read from the preferences again.
        Engine::World::Destroy(orchestrator->Object());
        host.Step();
        ASSERT_EQ(InterstitialOrchestrator::Instance(), nullptr);
        Preferences::ResetForTests();
        orchestrator = InterstitialOrchestrator::GetOrCreate();
    }

    Engine::App::TestHost host;
    std::shared_ptr<ScriptedAdsService> service = std::make_shared<ScriptedAdsService>();
    // Not owned here: the component lives on its scene object. Relaunch destroys that object and
    // stores a new pointer, so copies taken earlier must not be used afterwards.
    InterstitialOrchestrator* orchestrator = nullptr;
    std::int64_t launch = 0;
};

TEST_F(InterstitialOrchestratorTest, TheFirstInterstitialComesAFullCooldownAfterTheFirstLaunch)
{
    EXPECT_EQ(orchestrator->CooldownSeconds(), 300);
    EXPECT_EQ(Preferences::GetString(InterstitialOrchestrator::EligibilityAnchorUtcKey), std::to_string(launch));
    EXPECT_EQ(Preferences::GetString(InterstitialOrchestrator::LastShownUtcKey), "");
    // 100 of the 300 seconds have passed, which gives the 200 seconds remaining in the log line.
    // No show has happened, so the count runs from the anchor.
    Later(100);
    Engine::Core::Log::ScopedCapture log;
    Decide("level_end");
    EXPECT_TRUE(log.Contains("[InterstitialOrchestrator] Skip context='level_end' reason='cooldown(200s_remaining)' "
                             "force=False snapshot=last_shown_utc=0;eligibility_anchor_utc=" +
                             std::to_string(launch) +
                             ";cooldown_active=True;cooldown_remaining=200;cooldown_seconds=300."));
    EXPECT_TRUE(service->interstitialPlacements.empty());

    // 100 + 200 makes exactly 300 seconds, so the cooldown is over at its boundary and not one
    // second later. The spaces around the placement are trimmed before it is logged or passed on.
    Later(200);
    Decide("level_end", false, "  end_screen ");
    EXPECT_TRUE(
        log.Contains("[InterstitialOrchestrator] Attempt context='level_end' placement='end_screen' force=False"));
    EXPECT_EQ(service->interstitialPlacements, std::vector<std::string>{"end_screen"});
    EXPECT_TRUE(
        log.Contains("[InterstitialOrchestrator] Interstitial shown context='level_end' placement='end_screen'"));
}

TEST_F(InterstitialOrchestratorTest, AForcedCallSkipsTheCooldown)
{
    std::string reason;
    // No time has passed since launch, so the plain call is refused and only the forced one gets
    // through, with its own reason text.
    EXPECT_FALSE(orchestrator->EvaluateEligibility(false, reason));
    EXPECT_TRUE(orchestrator->EvaluateEligibility(true, reason));
    EXPECT_EQ(reason, "forced_environment_complete");
    Engine::Core::Log::ScopedCapture log;
    Decide("environment_complete_return_to_main", true);
    EXPECT_TRUE(log.Contains("Attempt context='environment_complete_return_to_main' placement='<default>' force=True"));
    // The log writes '<default>' for a blank placement, but the service still receives the empty
    // string and picks the placement itself.
    EXPECT_EQ(service->interstitialPlacements, std::vector<std::string>{""});
}

TEST_F(InterstitialOrchestratorTest, OnlyASuccessfulShowMovesTheCooldown)
{
    Later(400);
    service->result = AdsShowResult::NotReady("Interstitial ad not ready.");
    {
        Engine::Core::Log::ScopedCapture log;
        Decide("level_end");
        EXPECT_TRUE(log.Contains("Show failed context='level_end' placement='<default>' status=NotReady "
                                 "message='Interstitial ad not ready.'"));
    }
    // A failed show leaves both stored times alone, so the next attempt may follow at once. The
    // second Decide below depends on that.
    EXPECT_EQ(Preferences::GetString(InterstitialOrchestrator::LastShownUtcKey), "");
    EXPECT_EQ(Preferences::GetString(InterstitialOrchestrator::EligibilityAnchorUtcKey), std::to_string(launch));

    service->result = AdsShowResult::Completed();
    Decide("level_end");
    const std::int64_t shown = Engine::Core::Clock::UnixSeconds();
    EXPECT_EQ(Preferences::GetString(InterstitialOrchestrator::LastShownUtcKey), std::to_string(shown));
    EXPECT_EQ(Preferences::GetString(InterstitialOrchestrator::EligibilityAnchorUtcKey), std::to_string(shown));
    // One second of the 300 is still left. The size of 2 counts the failed attempt and the
    // completed one; the third call never reaches the service.
    Later(299);
    Decide("level_end");
    EXPECT_EQ(service->interstitialPlacements.size(), 2u) << "the next call inside the cooldown skips";
}

TEST_F(InterstitialOrchestratorTest, TheCooldownHoldsAcrossARestart)
{
    Later(400);
    Decide("level_end");
    const std::int64_t shown = Engine::Core::Clock::UnixSeconds();
    Later(60);
    Engine::Core::Log::ScopedCapture log;
    // The capture is opened before this call because the LoadState line is written while the new
    // instance starts up.
    Relaunch();
    EXPECT_TRUE(log.Contains("[InterstitialOrchestrator] LoadState snapshot=last_shown_utc=" + std::to_string(shown)));
    EXPECT_EQ(orchestrator->LastShownUtcSeconds(), shown);
    std::int64_t remaining = 0;
    EXPECT_TRUE(orchestrator->IsCooldownActive(remaining));
    // The 60 seconds that passed before the restart still count: 300 - 60 = 240.
    EXPECT_EQ(remaining, 240);
    Decide("level_end");
    EXPECT_EQ(service->interstitialPlacements.size(), 1u);
}

TEST_F(InterstitialOrchestratorTest, DamagedStoredTimesCountAsNever)
{
    // One value is not a number and the other is negative; both must read as 0. They are saved
    // first because Relaunch drops whatever has not reached the disk.
    Preferences::SetString(InterstitialOrchestrator::LastShownUtcKey, "soon");
    Preferences::SetString(InterstitialOrchestrator::EligibilityAnchorUtcKey, "-4");
    Preferences::Save();
    // Moves the clock well away from the launch time, so the anchor check below can only pass if a
    // new anchor was taken at the restart.
    Later(1000);
    Relaunch();
    EXPECT_EQ(orchestrator->LastShownUtcSeconds(), 0);
    EXPECT_EQ(orchestrator->EligibilityAnchorUtcSeconds(), Engine::Core::Clock::UnixSeconds())
        << "a lost anchor starts again from now";
}

TEST_F(InterstitialOrchestratorTest, RemoteCooldownValuesAndAClockSetBack)
{
    Engine::Core::Log::ScopedCapture log;
    // A negative value is clamped to 0. That differs from the default of 300, hence changed=True.
    orchestrator->ConfigureCooldown(-5, "remote_config");
    EXPECT_EQ(orchestrator->CooldownSeconds(), 0);
    EXPECT_TRUE(
        log.Contains("[InterstitialOrchestrator] Config source='remote_config' cooldown_seconds=0 changed=True"));
    Decide("a");
    Decide("b");
    EXPECT_EQ(service->interstitialPlacements.size(), 2u) << "a cooldown of 0 lets every call through";

    // Clock set back before the reference: active, with the whole cooldown left (0 here).
    host.Clock().SetUtcNow(Engine::Core::Clock::UtcNow().AddSeconds(-120));
    std::int64_t remaining = -1;
    // Active with 0 seconds remaining is a valid answer, so callers must use the returned bool and
    // not the number. Starting from -1 proves that the 0 was written.
    EXPECT_TRUE(orchestrator->IsCooldownActive(remaining));
    EXPECT_EQ(remaining, 0);
    orchestrator->ConfigureCooldown(90, "remote_config");
    EXPECT_TRUE(orchestrator->IsCooldownActive(remaining));
    // Plain arithmetic would give 90 + 120 = 210 seconds with the clock 120 seconds behind. The
    // remainder is capped at the cooldown, so a clock set back costs at most one full wait.
    EXPECT_EQ(remaining, 90);
    orchestrator->ConfigureCooldown(90, "remote_config");
    EXPECT_TRUE(log.Contains("cooldown_seconds=90 changed=False"));
}

TEST_F(InterstitialOrchestratorTest, RemovedAdsAreHonouredBeforeAndInsideTheGate)
{
    Later(400);
    // Leaves the first show unanswered, so it keeps the gate while the other calls arrive.
    service->result.reset();
    auto first = orchestrator->TryShowIfDueAsync("first", "", false);
    host.Step();
    ASSERT_EQ(service->interstitialPlacements.size(), 1u);
    auto second = orchestrator->TryShowIfDueAsync("second", "", true);
    host.Step();
    EXPECT_FALSE(second.IsCompleted()) << "waits for the first decision";

    SetAdsRemoved(true);
    Engine::Core::Log::ScopedCapture log;
    // The removed-ads flag is read before the gate and wins over force, so this call ends without
    // a single step of the host.
    auto third = orchestrator->TryShowIfDueAsync("third", "", true);
    EXPECT_TRUE(third.IsCompleted()) << "never waits for the gate";
    EXPECT_TRUE(log.Contains("Skip context='third' reason='ads_removed'"));

    // Frees the gate for the second call, which was let in before the ads were removed. It reads
    // the flag again inside, and being forced it cannot have been stopped by the cooldown.
    service->Finish(AdsShowResult::Completed());
    host.Step(3);
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_TRUE(log.Contains("Skip context='second' reason='ads_removed_in_gate'"));
    EXPECT_EQ(service->interstitialPlacements.size(), 1u);
}

TEST_F(InterstitialOrchestratorTest, TwoCallsAfterTheCooldownShowOnce)
{
    Later(301);
    service->result.reset();
    auto first = orchestrator->TryShowIfDueAsync("first", "", false);
    // Asked for while the cooldown is already over, but judged inside the gate after the first
    // show has moved the reference time. That is why the full 300 seconds remain.
    auto second = orchestrator->TryShowIfDueAsync("second", "", false);
    host.Step();
    service->Finish(AdsShowResult::Completed());
    Engine::Core::Log::ScopedCapture log;
    host.Step(3);
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(service->interstitialPlacements.size(), 1u);
    EXPECT_TRUE(log.Contains("Skip context='second' reason='cooldown(300s_remaining)'"));
}

TEST_F(InterstitialOrchestratorTest, AMissingServiceOrACancellationIsALoggedSkip)
{
    Later(400);
    ServicesLocator::ResetForTests();
    Engine::Core::Log::ScopedCapture log;
    // The cooldown ended long ago at 400 seconds, so the missing service is the only thing left
    // that can cause the skip.
    Decide("no_service", false, " end_screen ");
    EXPECT_TRUE(log.Contains("Skip context='no_service' reason='ads_service_unavailable' placement='end_screen'"));

    ServicesLocator::Register<IAdsService>(service);
    service->result.reset();
    // Makes the scripted show end with a cancellation error. The orchestrator has to catch it, so
    // callers that do not await the task with a handler see a normal end.
    service->cancellationRaises = true;
    Engine::World::CancellationTokenSource cts;
    auto task = orchestrator->TryShowIfDueAsync("cancel", "", false, cts.Token());
    host.Step();
    cts.Cancel();
    host.Step(2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsCompletedSuccessfully()) << "a cancelled show ends the task normally";
    EXPECT_TRUE(log.Contains("[InterstitialOrchestrator] Show cancelled context='cancel'."));
}

TEST_F(InterstitialOrchestratorTest, OneInstanceAndNoneOnceTheAppQuits)
{
    EXPECT_EQ(InterstitialOrchestrator::GetOrCreate(), orchestrator);
    // Held through a Ref, which turns false once its object is destroyed. A plain pointer would
    // dangle after the step in which the second orchestrator removes itself.
    Engine::World::Ref<Engine::World::SceneObject> other = &Engine::World::SceneObject::Create("Second");
    other->AddComponent<InterstitialOrchestrator>();
    host.Step();
    EXPECT_FALSE(other) << "a second orchestrator removes itself";
    EXPECT_EQ(InterstitialOrchestrator::Instance(), orchestrator);
    EXPECT_EQ(orchestrator->Object().Scene(), Engine::World::Scenes::PersistentScene());

    Engine::World::AppCallbacks::SendQuit();
    // Null is a normal answer once the app is quitting, even though an instance existed before, so
    // callers must check the pointer.
    EXPECT_EQ(InterstitialOrchestrator::GetOrCreate(), nullptr);
}

} // namespace
} // namespace QLX::Playground
