/*
 * Pins the exact text that the gameplay diagnostics write, so that logs stay searchable by it. The
 * first tests build small scenes and compare the descriptions of components, objects and timers,
 * including null and destroyed ones. The later tests capture the log, first around direct trace
 * calls and then around a whole level start, where the driver and the binder emit the traces
 * themselves.
 */
#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/play/GamePlayDriver.h"
#include "game/play/GamePlaySceneBuilder.h"
#include "game/play/GamePlayUIBinder.h"
#include "game/play/PlayDiagnostics.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

#include <string>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Core::LogType;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;

class PlayDiagnosticsTest : public PlaySceneTest
{
  protected:
    static std::string SceneName() { return FindFirst<SceneObject>(Inactive::Include)->Scene().Name(); }
};

TEST_F(PlayDiagnosticsTest, AComponentOrObjectIsDescribedByTypeNameSceneStateAndId)
{
    HUDTimer* timer = nullptr;
    SceneObject* hidden = nullptr;
    // The builder runs while LoadScene steps the host, so both pointers are filled when the call
    // returns. It captures locals by reference and must therefore not run after this test has
    // ended.
    LoadScene(
        [&]
        {
            auto& root = SceneObject::Create("RuntimeUI");
            timer = SceneObject::Create("Timer", root).AddComponent<HUDTimer>();
            hidden = &SceneObject::Create("Hidden Panel", root);
            hidden->SetActive(false);
        });
    ASSERT_NE(timer, nullptr);
    const std::string scene = timer->Object().Scene().Name();
    ASSERT_FALSE(scene.empty());

    struct Row
    {
        std::string described;
        std::string expected;
    };
    // Ids are assigned at run time, so the expected text is put together from the live objects.
    // The null rows need their casts because a bare nullptr would not choose between the component
    // and object overloads. The last three rows hold the driver and the binder to the same wording
    // as PlayDiagnostics.
    const Row rows[] = {
        {PlayDiagnostics::Describe(timer),
         "HUDTimer 'Timer' scene='" + scene + "' active=True id=" + std::to_string(timer->InstanceId())},
        {PlayDiagnostics::Describe(&timer->Object()),
         "SceneObject 'Timer' scene='" + scene + "' active=True id=" + std::to_string(timer->Object().InstanceId())},
        {PlayDiagnostics::Describe(hidden),
         "SceneObject 'Hidden Panel' scene='" + scene + "' active=False id=" + std::to_string(hidden->InstanceId())},
        {PlayDiagnostics::Describe(static_cast<const Engine::World::Component*>(nullptr)), "<null>"},
        {PlayDiagnostics::Describe(static_cast<const SceneObject*>(nullptr)), "<null>"},
        {GamePlayDriver::Describe(timer), PlayDiagnostics::Describe(timer)},
        {GamePlayUIBinder::Describe(timer), PlayDiagnostics::Describe(timer)},
        {GamePlayUIBinder::Describe(hidden), PlayDiagnostics::Describe(hidden)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.described, row.expected);
    // The component and its object are two things with two ids.
    EXPECT_NE(timer->InstanceId(), timer->Object().InstanceId());
}

TEST_F(PlayDiagnosticsTest, ADestroyedObjectReadsAsNone)
{
    HUDTimer* timer = nullptr;
    LoadScene([&] { timer = SceneObject::Create("Timer").AddComponent<HUDTimer>(); });
    // No frame is stepped between this call and the checks, which still go through the raw pointer
    // to reach Object().
    Engine::World::Destroy(timer->Object());
    EXPECT_EQ(PlayDiagnostics::Describe(timer), "<null>");
    EXPECT_EQ(PlayDiagnostics::Describe(&timer->Object()), "<null>");
    EXPECT_EQ(PlayDiagnostics::DescribeTimer(timer), "<null>");
}

TEST_F(PlayDiagnosticsTest, ATimerIsDescribedByItsRunningPausedAndRemainingTime)
{
    HUDTimer* timer = nullptr;
    // Loader, board and timer must all exist before the level is pushed below, since the push is
    // what starts the countdown.
    LoadScene(
        [&]
        {
            auto& level = SceneObject::Create("Level");
            level.AddComponent<LevelRuntimeLoader>();
            level.AddComponent<BoardController>();
            timer = SceneObject::Create("Timer").AddComponent<HUDTimer>();
        });
    EXPECT_EQ(PlayDiagnostics::DescribeTimer(timer), "running=False paused=False remaining=0.00");
    // The level has two shelves, no locked book and a limit of 90 seconds, which is the remaining
    // time expected right after the push.
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 90));
    EXPECT_EQ(GamePlayDriver::DescribeTimer(timer), "running=True paused=False remaining=90.00");
    // Thirty default frames take half a second off the countdown: 90.00 becomes 89.50.
    host.Step(30);
    // Pausing also turns running off, so the two flags swap while the remaining time is kept.
    timer->Pause();
    EXPECT_EQ(GamePlayDriver::DescribeTimer(timer), "running=False paused=True remaining=89.50");
    EXPECT_EQ(GamePlayDriver::DescribeTimer(nullptr), "<null>");
}

TEST_F(PlayDiagnosticsTest, TracesCarryTheirPrefixAtInfoLevel)
{
    Engine::Core::Log::ScopedCapture log;
    GamePlayUIBinder::TraceEndScreen("bound");
    GamePlayDriver::TraceEndScreen("pushed");
    GamePlayDriver::TraceTutorial("raised");
    GamePlayDriver::TraceNextLevel("resolved");
    const auto entries = log.Entries();
    // Stops the test on a different count, since the loop below indexes the four expected texts by
    // log entry.
    ASSERT_EQ(entries.size(), 4u);
    const char* const expected[] = {
        "[ENDSCREEN_TLM][GamePlayUIBinder] bound",
        "[ENDSCREEN_TLM][GamePlayDriver] pushed",
        "[TUTORIAL_TLM][GamePlayDriver] raised",
        "[NEXTLEVEL_TLM][GamePlayDriver] resolved",
    };
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].text, expected[i]);
        EXPECT_EQ(entries[i].type, LogType::Log);
    }
}

// The start of a level says what it pushed and raised, and the binder what it bound the end screen to.
TEST_F(PlayDiagnosticsTest, TheStartOfALevelTracesItsSteps)
{
    // The config is stored before the scene loads, because the driver looks for its level as it
    // starts.
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None));
    // Opened before LoadScene, as the expected traces are written while the scene starts.
    Engine::Core::Log::ScopedCapture log;
    LoadScene(
        []
        {
            auto& object = SceneObject::Create("GamePlay");
            // Kept inactive while components are added, so that none of them starts before the
            // binder has its root. Activating the object as the last step starts the builder,
            // binder and driver with everything in place.
            object.SetActive(false);
            object.AddComponent<GamePlaySceneBuilder>();
            auto* binder = object.AddComponent<GamePlayUIBinder>();
            auto& root = SceneObject::Create("RuntimeUI");
            SceneObject::Create("HUDTimer", root).AddComponent<HUDTimer>();
            binder->runtimeSet.root = &root;
            object.AddComponent<GamePlayDriver>();
            object.SetActive(true);
        });
    // The text stops at the seed's label, so the check does not depend on the seed's value.
    EXPECT_TRUE(log.Contains(LogType::Log, "[NEXTLEVEL_TLM][GamePlayDriver] Resolved config seed="));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENDSCREEN_TLM][GamePlayUIBinder] Bound root=SceneObject 'RuntimeUI'"));
    // The scene has a timer under the root but no end screen, so the binder reports one as found
    // and the other as null.
    EXPECT_TRUE(log.Contains(LogType::Log, "endScreen=<null> timer=HUDTimer 'HUDTimer'"));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENDSCREEN_TLM][GamePlayDriver] Pushing config seed="));
    EXPECT_TRUE(log.Contains(LogType::Log, "[TUTORIAL_TLM][GamePlayDriver] Raise gameplay.level.started"));
    // The trigger id carries the level's primary rule in lower case: ColorPalette gives
    // colorpalette.
    EXPECT_TRUE(log.Contains(LogType::Log, "[TUTORIAL_TLM][GamePlayDriver] Raise gameplay.rule.colorpalette"));
}

} // namespace
} // namespace QLX::Playground
