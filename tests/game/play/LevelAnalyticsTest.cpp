/*
 * Checks the result event that LevelAnalyticsTracker sends when a level ends, using an analytics
 * service that keeps what it receives. Build authors a scene, Start pushes a level and runs one
 * frame to open a run, and then a Notify call or the expired countdown ends it. A run reports only
 * its first end; pushing another level opens a new one. Because Build fills the component
 * pointers, it has to come before Start and before any use of the tracker.
 */
#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/play/ScoringConfig.h"
#include "game/play/ScoringService.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/analytics/IAnalyticsService.h"

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <map>
#include <variant>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using DIVovoziDozo::Services::Analytics::AnalyticsParameters;
using DIVovoziDozo::Services::Analytics::AnalyticsValue;
using DIVovoziDozo::Services::Analytics::IAnalyticsService;
using Engine::Core::LogType;
using Engine::World::SceneObject;

class RecordingAnalytics : public IAnalyticsService
{
  public:
    struct Sent
    {
        std::string name;
        AnalyticsParameters parameters;
    };

    std::string ProviderName() const override { return "Recording"; }
    bool IsAvailable() const override { return true; }
    bool IsInitialized() const override { return true; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override { co_return; }
    // Parameters are copied, with null kept as an empty list. The event is stored before the
    // answer is given, so a refused event can still be examined.
    bool SendEvent(const std::string& eventName, const AnalyticsParameters* parameters) override
    {
        events.push_back({eventName, parameters ? *parameters : AnalyticsParameters{}});
        return accept;
    }

    std::vector<Sent> events;
    bool accept = true;
};

class LevelAnalyticsTest : public PlaySceneTest
{
  protected:
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        analytics = std::make_shared<RecordingAnalytics>();
        DIVovoziDozo::ServicesLocator::Register<IAnalyticsService>(analytics);
        // Tests run as a release build unless they say otherwise, so a tracker limited to release
        // builds sends too.
        Engine::App::App::SetDebugBuildOverride(false);
    }

    void TearDown() override
    {
        DIVovoziDozo::ServicesLocator::Unregister<IAnalyticsService>();
        // An empty optional removes the override, so the setting does not leak into later tests.
        Engine::App::App::SetDebugBuildOverride(std::nullopt);
        PlaySceneTest::TearDown();
    }

    // Puts the components together by hand, without a driver. With releaseOnly false the tracker
    // sends in development builds too; with withScoring false there is no scoring service, and the
    // star budgets are missing from the event.
    void Build(bool releaseOnly = false, bool withScoring = true)
    {
        LoadScene(
            [this, releaseOnly, withScoring]
            {
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                auto& canvas = SceneObject::Create("Canvas");
                canvas.AddComponent<Engine::UI::Canvas>();
                timer = SceneObject::Create("Timer", canvas).AddComponent<HUDTimer>();
                tracker = SceneObject::Create("Tracker", canvas).AddComponent<LevelAnalyticsTracker>();
                tracker->sendInReleaseOnly = releaseOnly;
                // The service is given the address of the fixture's config. As a member it
                // outlives the scene, which is taken down in TearDown before members are
                // destroyed.
                if (withScoring)
                    SceneObject::Create("ScoringService").AddComponent<ScoringService>()->Configure(&config);
            });
    }

    // The step lets the new level take effect and already counts as played time, which is why a
    // ten second run reports about 17 ms more. Calling this again opens a new run.
    void Start(std::shared_ptr<const LevelRuntimeConfig> level)
    {
        LevelRuntimeLoader::PushPreview(std::move(level));
        host.Step();
    }

    // Looks up values by name in the latest event; without an event the map is empty. Reading a
    // missing name with [] adds a default value, so absence has to be tested with count.
    std::map<std::string, AnalyticsValue::Storage> Last() const
    {
        std::map<std::string, AnalyticsValue::Storage> values;
        if (!analytics->events.empty())
        {
            for (const auto& [name, value] : analytics->events.back().parameters)
                values[name] = value.Value();
        }
        return values;
    }

    // Keeps the order in which the parameters were sent, which the sorted map from Last loses.
    static std::vector<std::string> Names(const AnalyticsParameters& parameters)
    {
        std::vector<std::string> names;
        for (const auto& entry : parameters)
            names.push_back(entry.first);
        return names;
    }

    std::shared_ptr<RecordingAnalytics> analytics;
    ScoringConfig config;
    BoardController* board = nullptr;
    LevelRuntimeLoader* loader = nullptr;
    HUDTimer* timer = nullptr;
    LevelAnalyticsTracker* tracker = nullptr;
};

using Storage = AnalyticsValue::Storage;

// The value has exactly this kind and this value.
template <class T> bool Is(const Storage& value, const T& expected)
{
    // get_if yields null when another type is held, so nothing is converted: an integer 0 does not
    // pass for 0.0f.
    const T* held = std::get_if<T>(&value);
    return held != nullptr && *held == expected;
}

TEST_F(LevelAnalyticsTest, AWinCarriesEveryFieldInOrderWithTypedValues)
{
    // Set before the level starts, so the run itself carries number 7. A later test covers a
    // number that arrives only afterwards.
    LevelProgressRuntime::SetPendingLevel(7);
    Build();
    Start(MakeLevel(RuleId::ColorPalette, RuleId::HeightOrder, 2, false, 3, 120));
    board->SwapCountChanged.Raise(9);
    tracker->NotifySwapFailed();
    tracker->NotifySwapFailed();
    tracker->NotifyBoosterUsed(LevelAnalyticsTracker::Booster::TimeStop);
    tracker->NotifyRewardedAdCompleted();
    host.Advance(10.0, 0.125);
    Engine::Core::Log::ScopedCapture log;
    // Five stars are passed in but the event must say 3, the upper limit. The 45 coins go through
    // unchanged.
    tracker->NotifyVictoryRewardsPersisted(5, 45);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "Level_Result");
    const std::vector<std::string> order = {"level_id",
                                            "result",
                                            "duration_ms",
                                            "stars",
                                            "moves_used",
                                            "errors_count",
                                            "coins_delta",
                                            "booster_time_extend_used",
                                            "booster_time_pause_used",
                                            "auto_shelf_used",
                                            "ads_rewarded_used",
                                            "time_system_version",
                                            "level_batch_version",
                                            "primary_rule",
                                            "secondary_rule",
                                            "shelves",
                                            "rows_per_shelf",
                                            "groups_per_shelf",
                                            "time_allocated_s",
                                            "estimated_min_swaps",
                                            "star3_budget_s",
                                            "star2_budget_s"};
    EXPECT_EQ(Names(analytics->events[0].parameters), order);
    auto v = Last();
    EXPECT_TRUE(Is(v["level_id"], int32_t{7})) << "level_id";
    EXPECT_TRUE(Is(v["result"], std::string("win"))) << "result";
    // Ten seconds and the first frame of the level.
    ASSERT_TRUE(std::holds_alternative<int32_t>(v["duration_ms"]));
    // Remaining time is a float, so the sum of 10000 ms and the first frame may be off by one
    // after rounding.
    EXPECT_NEAR(std::get<int32_t>(v["duration_ms"]), 10017, 1);
    EXPECT_TRUE(Is(v["stars"], int32_t{3})) << "stars";
    EXPECT_TRUE(Is(v["moves_used"], int32_t{9})) << "moves_used";
    EXPECT_TRUE(Is(v["errors_count"], int32_t{2})) << "errors_count";
    EXPECT_TRUE(Is(v["coins_delta"], int32_t{45})) << "coins_delta";
    EXPECT_TRUE(Is(v["booster_time_extend_used"], int32_t{0})) << "booster_time_extend_used";
    // The booster reported as TimeStop goes out under a name with time_pause. The other two
    // booster fields stay 0.
    EXPECT_TRUE(Is(v["booster_time_pause_used"], int32_t{1})) << "booster_time_pause_used";
    EXPECT_TRUE(Is(v["auto_shelf_used"], int32_t{0})) << "auto_shelf_used";
    EXPECT_TRUE(Is(v["ads_rewarded_used"], int32_t{1})) << "ads_rewarded_used";
    EXPECT_TRUE(Is(v["time_system_version"], std::string("combo_swap_target_v5_2026_03_12"))) << "time_system_version";
    EXPECT_TRUE(Is(v["primary_rule"], std::string("ColorPalette"))) << "primary_rule";
    EXPECT_TRUE(Is(v["secondary_rule"], std::string("HeightOrder"))) << "secondary_rule";
    EXPECT_TRUE(Is(v["shelves"], int32_t{3})) << "shelves";
    EXPECT_TRUE(Is(v["rows_per_shelf"], int32_t{1})) << "rows_per_shelf";
    EXPECT_TRUE(Is(v["groups_per_shelf"], int32_t{2})) << "groups_per_shelf";
    EXPECT_TRUE(Is(v["time_allocated_s"], int32_t{120})) << "time_allocated_s";
    EXPECT_TRUE(Is(v["estimated_min_swaps"], 0.0f)) << "estimated_min_swaps";
    // Both follow from 120 seconds: 120 x (1 - 0.5) = 60 and 120 x (1 - 0.25) = 90, the same sums
    // that DurationAndBudgets checks.
    EXPECT_TRUE(Is(v["star3_budget_s"], 60.0f)) << "star3_budget_s";
    EXPECT_TRUE(Is(v["star2_budget_s"], 90.0f)) << "star2_budget_s";
    EXPECT_TRUE(log.Contains(LogType::Log, "[LEVEL RESULT] event='Level_Result' result='win' sent=True level_id=7 "
                                           "coins_delta=45 provider='Recording' available=True initialized=True"));
}

TEST_F(LevelAnalyticsTest, ALossAndAQuitPayNothingAndTheFirstEndWins)
{
    Build();
    Start(MakeLevel(RuleId::Language, RuleId::None, 1, false, 2, 20));
    // One second more than the level allows, so the countdown runs out and the loss is reported
    // without a Notify call. The duration stays at exactly 20000 ms because time after the end
    // does not count.
    host.Advance(21.0, 0.125);
    ASSERT_EQ(analytics->events.size(), 1u);
    auto v = Last();
    EXPECT_TRUE(Is(v["result"], std::string("lose"))) << "result";
    EXPECT_TRUE(Is(v["stars"], int32_t{0})) << "stars";
    EXPECT_TRUE(Is(v["coins_delta"], int32_t{0})) << "coins_delta";
    EXPECT_TRUE(Is(v["duration_ms"], int32_t{20000})) << "duration_ms";
    EXPECT_TRUE(Is(v["secondary_rule"], std::string("None"))) << "secondary_rule";
    // Later ends of the same run are ignored; a new level starts a new run.
    tracker->NotifyQuit();
    tracker->NotifyVictoryReplayRequested(3, 50);
    EXPECT_EQ(analytics->events.size(), 1u);
    Start(MakeLevel(RuleId::Language, RuleId::None, 1, false, 2, 20));
    tracker->NotifyQuit();
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_TRUE(Is(Last()["result"], std::string("quit"))) << "result";
    EXPECT_TRUE(Is(Last()["moves_used"], int32_t{0})) << "moves_used";
}

TEST_F(LevelAnalyticsTest, AWinThenAReplaySendsOneWin)
{
    Build();
    Start(MakeLevel(RuleId::Language, RuleId::None));
    // A negative coin change is reported as 0. The replay request that follows brings other stars
    // and coins, and the values checked below show that it did not replace the first end.
    tracker->NotifyVictoryRewardsPersisted(2, -4);
    tracker->NotifyVictoryReplayRequested(3, 50);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_TRUE(Is(Last()["stars"], int32_t{2})) << "stars";
    EXPECT_TRUE(Is(Last()["coins_delta"], int32_t{0})) << "coins_delta";
}

TEST_F(LevelAnalyticsTest, DevelopmentBuildsSendNothingByDefault)
{
    // Replaces the release setting made in SetUp. Together with a tracker limited to release
    // builds this must suppress both the event and its log line.
    Engine::App::App::SetDebugBuildOverride(true);
    Build(true);
    Start(MakeLevel(RuleId::Language, RuleId::None));
    Engine::Core::Log::ScopedCapture log;
    tracker->NotifyQuit();
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_FALSE(log.Contains("[LEVEL RESULT]"));
    EXPECT_FALSE(tracker->Active());
    // Sent is true although nothing went out: it marks the run as settled. The replay request
    // below therefore finds no open run and sends nothing either.
    EXPECT_TRUE(tracker->Sent());
    tracker->NotifyVictoryReplayRequested(3, 10);
    EXPECT_TRUE(analytics->events.empty());
}

TEST_F(LevelAnalyticsTest, ReleaseBuildsSendWithTheDefaultSetting)
{
    // The same tracker setting as in the previous test; only the build kind from SetUp differs, so
    // that alone decides.
    Build(true);
    Start(MakeLevel(RuleId::Language, RuleId::None));
    tracker->NotifyQuit();
    EXPECT_EQ(analytics->events.size(), 1u);
}

TEST_F(LevelAnalyticsTest, ThePendingLevelAtSendingStandsInForARunStartedWithoutOne)
{
    Build();
    Start(MakeLevel(RuleId::Language, RuleId::None));
    // The run began without a number, so the one pending at the moment of sending is used.
    LevelProgressRuntime::SetPendingLevel(12);
    tracker->NotifyQuit();
    EXPECT_TRUE(Is(Last()["level_id"], int32_t{12})) << "level_id";
}

TEST_F(LevelAnalyticsTest, WithoutScoringTheBudgetsAreLeftOutAndWithoutAServiceTheLineSaysSo)
{
    Build(false, false);
    Start(MakeLevel(RuleId::Language, RuleId::None));
    // Taken away while the run is open, so the tracker has to cope with a missing service at
    // sending time. It logs the reason, and level_id is 0 because no level is pending.
    DIVovoziDozo::ServicesLocator::Unregister<IAnalyticsService>();
    Engine::Core::Log::ScopedCapture log;
    tracker->NotifyQuit();
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(log.Contains(LogType::Log, "[LEVEL RESULT] event='Level_Result' result='quit' sent=false level_id=0 "
                                           "coins_delta=0 reason='service_missing'"));
    DIVovoziDozo::ServicesLocator::Register<IAnalyticsService>(analytics);
    Start(MakeLevel(RuleId::Language, RuleId::None));
    analytics->accept = false;
    Engine::Core::Log::ScopedCapture refused;
    tracker->NotifyQuit();
    ASSERT_EQ(analytics->events.size(), 1u);
    // Only the budgets depend on scoring; the rule fields are still there. The event can be read
    // although the service refused it.
    EXPECT_EQ(Last().count("star3_budget_s"), 0u);
    EXPECT_EQ(Last().count("primary_rule"), 1u);
    // Capital F for a refused event, small f for a missing service. The two log lines are written
    // differently, and a search through the logs has to allow for both.
    EXPECT_TRUE(refused.Contains("sent=False"));
}

TEST_F(LevelAnalyticsTest, DurationAndBudgets)
{
    // Time allowed minus time left: (90 - 30.4) x 1000 = 59600. More time left than allowed gives
    // 0, not a negative duration, and a negative allowance also ends at 0.
    EXPECT_EQ(LevelAnalyticsTracker::DurationMilliseconds(90.0f, 30.4f), 59600);
    EXPECT_EQ(LevelAnalyticsTracker::DurationMilliseconds(30.0f, 45.0f), 0);
    EXPECT_EQ(LevelAnalyticsTracker::DurationMilliseconds(-5.0f, -1.0f), 0);
    EXPECT_FLOAT_EQ(LevelAnalyticsTracker::ResolveStarBudgetSeconds(120.0f, 0.5f), 60.0f);
    EXPECT_FLOAT_EQ(LevelAnalyticsTracker::ResolveStarBudgetSeconds(120.0f, 0.25f), 90.0f);
    // A share above 1 would leave a negative budget, 120 x (1 - 1.5) = -60, so the result stops at
    // 0. A negative level time gives 0 as well.
    EXPECT_FLOAT_EQ(LevelAnalyticsTracker::ResolveStarBudgetSeconds(120.0f, 1.5f), 0.0f);
    EXPECT_FLOAT_EQ(LevelAnalyticsTracker::ResolveStarBudgetSeconds(-10.0f, 0.5f), 0.0f);
}

} // namespace
} // namespace QLX::Playground
