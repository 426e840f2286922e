/*
 * Plays levels to their end in a hosted scene and checks when the watcher lets the player return
 * to the menu. An end, by solving or by time-out, opens the return; a request uses it up, and a
 * request without it logs a warning and leaves the scene alone. The remaining tests cover how a
 * scene name is resolved from a flow table or a fallback, and the back handler that loads such a
 * scene. Loads are queued, so the active scene is checked after a host step.
 */
#include "LevelToolsFixture.h"

#include "game/levels/BackToMainHandler.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/levels/SceneFlowSceneReference.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "platform/assets/Asset.h"
#include "platform/core/Log.h"

using namespace LevelToolsFixture;
using DIVovoziDozo::SceneFlow::AppState;
using DIVovoziDozo::SceneFlow::SceneFlowConfig;
using DIVovoziDozo::SceneFlow::SceneFlowStateDefinition;
using Engine::Core::Log;
using Engine::Core::LogType;
using QLX::Playground::BackToMainHandler;
using QLX::Playground::RuntimeLevelPlaybackWatcher;
using QLX::Playground::SceneFlowSceneReference;

namespace
{

constexpr const char* kEarly = "[RuntimeLevelPlaybackWatcher] Return requested before result was available.";

// Creates the watcher in the callback that fills the level scene, so that it looks up its board
// and timer by itself, without a call to Initialize.
class PlaybackWatcherTest : public LevelToolsTest
{
  protected:
    void SetUp() override
    {
        LevelToolsTest::SetUp();
        LoadLevelScene(
            []
            {
                auto& object = Engine::World::SceneObject::Create("RuntimeLevelPlaybackWatcher");
                object.AddComponent<RuntimeLevelPlaybackWatcher>();
            });
        watcher = Engine::World::FindFirst<RuntimeLevelPlaybackWatcher>();
        ASSERT_NE(watcher, nullptr);
    }

    // Asks for the return and steps a frame so that a queued load happens.
    void Request()
    {
        watcher->RequestReturnToMenu();
        host.Step();
    }

    // Belongs to its scene object, so no test touches it after a return has loaded another scene.
    RuntimeLevelPlaybackWatcher* watcher = nullptr;
};

// Makes a table with a single state. Asking it for a different state is how the tests reach the
// fallback.
Engine::Assets::AssetRef<SceneFlowConfig> MakeTable(AppState state, const std::string& sceneName)
{
    auto table = Engine::Assets::Asset::Create<SceneFlowConfig>();
    SceneFlowStateDefinition definition;
    definition.state = state;
    definition.sceneName = sceneName;
    table->SetStates({definition});
    return table;
}

} // namespace

TEST_F(PlaybackWatcherTest, FindsTheBoardAndTimerOfTheScene)
{
    EXPECT_EQ(watcher->boardController.Get(), board);
    EXPECT_EQ(watcher->timer.Get(), timer);
}

TEST_F(PlaybackWatcherTest, EarlyRequestWarnsThenReturnsOnceAfterTheEndThenWarnsAgain)
{
    LevelRuntimeLoader::PushPreview(MakeLevel());
    Log::ScopedCapture capture;
    Request();
    EXPECT_TRUE(capture.Contains(LogType::Warning, kEarly));
    EXPECT_EQ(ActiveScene(), "ToolsLevelScene");

    ASSERT_TRUE(Solve());
    // Drops the warning of the early request, which would otherwise fail the check below.
    capture.Clear();
    Request();
    EXPECT_FALSE(capture.Contains(LogType::Warning, kEarly));
    EXPECT_EQ(ActiveScene(), "ConfigPlayground");
}

TEST_F(PlaybackWatcherTest, SecondRequestBeforeANewEndWarns)
{
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());
    // No frame is stepped between the two requests: the first one closes the return at once, not
    // when the scene load happens. The capture starts after it, so the one warning counted belongs
    // to the second request.
    watcher->RequestReturnToMenu();
    Log::ScopedCapture capture;
    watcher->RequestReturnToMenu();
    EXPECT_TRUE(capture.Contains(LogType::Warning, kEarly));
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
}

TEST_F(PlaybackWatcherTest, UnsolvedEvaluationKeepsTheReturnClosed)
{
    LevelRuntimeLoader::PushPreview(MakeLevel());
    BoardValidationResult result;
    // The swap is accepted and the board evaluated, but the result is unsolved. An evaluation
    // alone must not count as an end.
    ASSERT_TRUE(board->TrySwap(0, 1, result));
    ASSERT_FALSE(result.IsSolved());
    EXPECT_FALSE(watcher->ReturnAvailable());
}

TEST_F(PlaybackWatcherTest, TimeOutOpensTheReturnAndAResetClosesIt)
{
    LevelRecipe recipe;
    recipe.timeSeconds = 2;
    LevelRuntimeLoader::PushPreview(MakeLevel(recipe));
    // Half a second past the 2 second limit, so the timer has certainly run out.
    host.Advance(2.5);
    ASSERT_TRUE(watcher->ReturnAvailable());
    watcher->ResetReturnAvailability();
    Log::ScopedCapture capture;
    Request();
    EXPECT_TRUE(capture.Contains(LogType::Warning, kEarly));
    EXPECT_EQ(ActiveScene(), "ToolsLevelScene");
}

TEST_F(PlaybackWatcherTest, InitializeMovesTheSubscriptionsAndClearsTheFlag)
{
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());
    ASSERT_TRUE(watcher->ReturnAvailable());

    // A second board in the scene: the watcher follows it and no longer the first.
    auto& other = Engine::World::SceneObject::Create("OtherRoot");
    // The second root gets a loader of its own, and the level is pushed again afterwards so that
    // the new board has books to swap.
    other.AddComponent<LevelRuntimeLoader>();
    auto* otherBoard = other.AddComponent<BoardController>();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    // The missing timer is accepted: from here on the second board alone can open the return.
    watcher->Initialize(otherBoard, nullptr, "Main");
    EXPECT_FALSE(watcher->ReturnAvailable());
    EXPECT_EQ(watcher->menuSceneName, "Main");

    // Solve works on the fixture's first board, whose end must now go unnoticed.
    ASSERT_TRUE(Solve());
    EXPECT_FALSE(watcher->ReturnAvailable()) << "the first board is no longer followed";
    BoardValidationResult result;
    // This one swap solves the default level on the second board, and the return then leads to the
    // new menu scene.
    ASSERT_TRUE(otherBoard->TrySwap(3, 4, result));
    ASSERT_TRUE(result.IsSolved());
    Request();
    EXPECT_EQ(ActiveScene(), "Main");
}

TEST_F(PlaybackWatcherTest, DisabledWatcherIgnoresTheEnd)
{
    LevelRuntimeLoader::PushPreview(MakeLevel());
    // Ends that happen while the watcher is disabled are lost: enabling it again does not make up
    // for them.
    watcher->SetEnabled(false);
    ASSERT_TRUE(Solve());
    watcher->SetEnabled(true);
    EXPECT_FALSE(watcher->ReturnAvailable());
}

TEST_F(PlaybackWatcherTest, SceneReferenceResolvesFromTheTableTheSettingsOrTheFallback)
{
    SceneFlowSceneReference reference;
    reference.fallbackSceneName = "Fallback";
    EXPECT_EQ(reference.ResolveSceneName(), "Fallback");

    auto settings = Engine::Assets::Asset::Create<DIVovoziDozo::DIVovoziDozoSettings>();
    DIVovoziDozo::DIVovoziDozoSettings::SetActive(settings.Get());
    EXPECT_EQ(reference.ResolveSceneName(), "Fallback") << "settings without a scene-flow override";

    // The reference's state is not set here, so this match also shows that it starts as Gameplay.
    // A table of its own is used before the fallback.
    auto table = MakeTable(AppState::Gameplay, "FlowGamePlay");
    reference.config = table;
    EXPECT_EQ(reference.ResolveSceneName(), "FlowGamePlay");
    reference.state = AppState::Home;
    EXPECT_EQ(reference.ResolveSceneName(), "Fallback") << "the table does not list Home";
    // The active settings are global and were set from a local asset, so they must be cleared
    // before it goes away and before the next test runs.
    DIVovoziDozo::DIVovoziDozoSettings::SetActive(nullptr);
}

// An empty result comes with a warning, so a caller can recognise the failure by the empty name.
TEST_F(PlaybackWatcherTest, SceneReferenceWithNothingWarnsAndGivesEmpty)
{
    SceneFlowSceneReference reference;
    Log::ScopedCapture capture;
    EXPECT_EQ(reference.ResolveSceneName(), "");
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[SceneFlowSceneReference] Scene not found, fallback is empty."));
}

TEST_F(PlaybackWatcherTest, BackToMainLoadsMainOrTheTablesMainMenuScene)
{
    auto& object = Engine::World::SceneObject::Create("Back");
    auto* back = object.AddComponent<BackToMainHandler>();
    back->OnBackPressed();
    host.Step();
    EXPECT_EQ(ActiveScene(), "Main");

    // A new handler is made because the previous one was in the scene that the load replaced.
    auto& again = Engine::World::SceneObject::Create("Back");
    back = again.AddComponent<BackToMainHandler>();
    back->sceneFlowConfig = MakeTable(AppState::MainMenu, "GamePlay");
    back->OnBackPressed();
    host.Step();
    EXPECT_EQ(ActiveScene(), "GamePlay");

    auto& empty = Engine::World::SceneObject::Create("Back");
    back = empty.AddComponent<BackToMainHandler>();
    // The fallback starts as "Main", as the first part shows, so it has to be emptied to leave no
    // target at all.
    back->fallbackSceneName.clear();
    Log::ScopedCapture capture;
    back->OnBackPressed();
    // The step would carry out a queued load; the scene staying the same shows that none was
    // queued.
    host.Step();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[BackToMainHandler] No target scene resolved."));
    EXPECT_EQ(ActiveScene(), "GamePlay");
}
