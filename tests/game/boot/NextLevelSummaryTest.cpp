/*
 * Wins level 1 in a built gameplay scene, presses Next and checks the pre-level summary that comes
 * up, then what its Play and Back buttons do. The fixture clears the saved and static progress,
 * gives the room three levels and the player a wallet, and records scene requests. A test first
 * calls BuildScene, which fills the component pointers, and then WinLevelOneAndPressNext, which
 * uses them. Results are read back from the scene by object path and from the static progress,
 * wallet and scene-flow state.
 */
#include "../play/PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/boot/GameScenes.h"
#include "game/endscreen/EndScreenController.h"
#include "game/endscreen/EndScreenModule.h"
#include "game/play/ScoringConfig.h"
#include "game/play/ScoringService.h"
#include "game/rooms/PreLevelSummaryView.h"
#include "game/rooms/content/RoomScene.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/assets/Asset.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <map>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using DIVovoziDozo::SceneFlow::AppState;
using Engine::World::SceneObject;

// Where the popup sits when the popup manager shows it. Without a manager the clone hangs under
// CanvasPopUp instead, so that test spells out its own path.
constexpr const char* kSummary = "UICoreRoot/PopupCanvas/Popups/PreLevelSummaryPopup(Clone)";

// The end screen of the gameplay scene with the game's own composition behind Next: the room's pre-level summary
// popup, shown by the popup manager of the interface root over the won level.
class NextLevelSummaryTest : public PlaySceneTest
{
  protected:
    // The resets come first, so the room and the wallet set further down are the state each test
    // starts from, whatever an earlier test left in the static stores.
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        Engine::Prefs::Preferences::DeleteAll();
        PlayerStateCache::ResetForTests();
        LevelProgressRuntime::ResetForTests();
        RoomScene::Register();
        GameScenes::Register();
        // This is a reference to the services in use, so the assignment below replaces the
        // interstitial in place and leaves the other services as they are. The replacement
        // completes at once, so Next never waits for an ad.
        auto& services = EndScreenController::CurrentServices();
        services.showInterstitial = [](const std::string&, const std::string&, bool)
        { return Engine::World::Task<>::CompletedTask(); };
        // The handler captures the fixture, so the token must be given back in TearDown before the
        // fixture is destroyed.
        transitions = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
            [this](const DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent& e)
            { requested.push_back(e.TargetState()); });
        // Level 2 is the expected next level. Level 3 is there so that moving on twice by mistake
        // would show a "3" instead of running out of levels.
        const std::map<int32_t, std::string> files = {
            {1, "SCENA_001_LEVEL_001.qlx"}, {2, "SCENA_001_LEVEL_002.qlx"}, {3, "SCENA_001_LEVEL_003.qlx"}};
        LevelProgressRuntime::SetRoomContext(1, 1, 3, &files);
        // The player starts with 100 coins. The tests expect 150 after the win, so the win pays
        // 50, and a second payment would show as 200.
        ApplyMatchDeltasResponse answer;
        answer.wallet = CloudWallet{100, 2, 1, 0};
        PlayerStateCache::ApplyMatchResponse(answer);
    }

    // The subscription goes first because its handler writes into this fixture. The static
    // services and stores are cleared before the base fixture tears down the scene, so nothing set
    // here reaches the next test.
    void TearDown() override
    {
        DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(transitions);
        EndScreenController::SetServices({});
        PlayerStateCache::ResetForTests();
        LevelProgressRuntime::ResetForTests();
        Engine::Prefs::Preferences::DeleteAll();
        PlaySceneTest::TearDown();
    }

    // The flag decides whether an interface root with a popup manager exists, and with that where
    // the summary is shown: under that root, or on the level's own popup canvas.
    void BuildScene(bool withPopupManager)
    {
        scoring = Engine::Assets::Asset::Create<ScoringConfig>();
        LoadScene(
            [this, withPopupManager]
            {
                if (withPopupManager)
                {
                    SceneObject& ui = SceneObject::Create("UICoreRoot");
                    // Kept inactive until the navigator and the popup manager are assigned, so the
                    // root goes live with both references in place.
                    ui.SetActive(false);
                    auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
                    root->_screenNavigator = ui.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
                    root->_popupManager = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
                    ui.SetActive(true);
                }
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                SceneObject::Create("ScoringService").AddComponent<ScoringService>();
                auto& hud = Canvas("CanvasHUD", 0);
                auto& runtime = SceneObject::Create("RuntimeUI", hud);
                Engine::UI::UiRect::Ensure(runtime).StretchToFill();
                timer = SceneObject::Create("Timer", runtime).AddComponent<HUDTimer>();
                // Order 10 against the HUD's 0 puts the popups in front of the HUD.
                auto& popups = Canvas("CanvasPopUp", 10);
                const EndScreenModule::Built built = EndScreenModule::Build(runtime, popups);
                screen = built.endScreen;
                screen->scoringConfig = scoring;
                // No test here looks at the jingle, the shelf wave or the flying coins, so they
                // are left out of the win.
                screen->playResultJingle = false;
                screen->playVictoryShelfWave = false;
                screen->coinPrefab = nullptr;
                // Binding comes last, as the board, the loader and the timer must exist by then.
                // The board's evaluation is what the tests raise to win.
                screen->BindRuntime(board, loader, timer, nullptr);
            });
    }

    static SceneObject& Canvas(const char* name, int order)
    {
        auto& object = SceneObject::Create(name);
        object.AddComponent<Engine::UI::Canvas>()->SetSortingOrder(order);
        object.AddComponent<Engine::UI::UiRaycaster>();
        return object;
    }

    // Level 1 of the room won quickly, then Next.
    void WinLevelOneAndPressNext()
    {
        // The pending level is set before the preview is pushed, and the step after it gives the
        // loader a frame to take the level. The win is raised straight on the board's event, with
        // no pieces placed. The last advance leaves time for all that happens between the press
        // and the summary.
        LevelProgressRuntime::SetPendingLevel(1);
        LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None));
        host.Step();
        host.Advance(5.0);
        board->BoardEvaluated.Raise(BoardValidationResult(true, true, {}));
        host.Step();
        screen->victoryNextButton->Press();
        host.Advance(3.0);
    }

    // Null when the object or its button is missing, so callers assert the result before pressing.
    static Engine::UI::Button* Button(const std::string& path)
    {
        SceneObject* object = Engine::World::FindObject(path);
        return object != nullptr ? object->GetComponent<Engine::UI::Button>() : nullptr;
    }

    static std::string Text(const std::string& path)
    {
        SceneObject* object = Engine::World::FindObject(path);
        auto* label = object != nullptr ? object->GetComponent<Engine::UI::RichTextLabel>() : nullptr;
        return label != nullptr ? label->Text() : "<none>";
    }

    Engine::Assets::AssetRef<ScoringConfig> scoring;
    // These point at components owned by the scene. They are null until BuildScene has run.
    BoardController* board = nullptr;
    LevelRuntimeLoader* loader = nullptr;
    HUDTimer* timer = nullptr;
    EndScreenController* screen = nullptr;
    Engine::Core::Subscription transitions;
    std::vector<AppState> requested;
};

TEST_F(NextLevelSummaryTest, NextOpensTheNextLevelsSummaryOverTheLevelAndItsPlayStartsIt)
{
    BuildScene(true);
    WinLevelOneAndPressNext();
    ASSERT_NE(Engine::World::FindObject(kSummary), nullptr) << "the room's summary popup, through the popup manager";
    const std::string summary = kSummary;
    EXPECT_EQ(Text(summary + "/Panel/Level"), "2");
    EXPECT_EQ(Text(summary + "/Panel/Time"), "30") << "the second shipped level's time limit";
    EXPECT_EQ(Engine::World::FindObject(summary + "/Panel/TimeExtendButton"), nullptr) << "no booster before level 8";
    EXPECT_TRUE(screen->VictoryPopupInstance()->ActiveInHierarchy()) << "the victory stays under the summary";
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150) << "the win was collected before";
    // Showing the summary commits nothing: the level stays 1 and no scene is requested until Play
    // is pressed.
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 1);
    EXPECT_TRUE(requested.empty());

    Engine::UI::Button* play = Button(std::string(kSummary) + "/Panel/PlayButton");
    ASSERT_NE(play, nullptr);
    play->Press();
    host.Advance(1.0);
    EXPECT_EQ(Engine::World::FindObject(kSummary), nullptr) << "the summary closed";
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 2) << "starting the next level moves the level on";
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 2);
    std::shared_ptr<LevelRuntimeConfig> parked;
    // Consuming takes the parked level out of the store. Its limit of 30 matches the time on the
    // summary, so the level shown is the level started.
    ASSERT_TRUE(RuntimeLevelConfigStore::TryConsumeRuntime(parked));
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->TimeSeconds(), 30) << "the next level is parked for the gameplay scene";
    // The request itself names the interlude; the gameplay scene is kept as the pending target for
    // the interlude to go on to.
    EXPECT_EQ(requested, std::vector<AppState>{AppState::Interlude});
    EXPECT_EQ(DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::PendingTarget(), AppState::Gameplay);
}

TEST_F(NextLevelSummaryTest, BackOnTheSummaryLeavesTheLevelAndBringsTheVictoryBack)
{
    BuildScene(true);
    LevelProgressData progress = LevelProgressStore::LoadLocalOnly();
    // Level 1 is saved as the last selection beforehand, so a Back that wrongly moved on would be
    // seen as a 2 in the store.
    progress.lastSelectedLevelId = 1;
    host.Step();
    // The task is held in a local while three frames run, which gives the save time to finish
    // before the level is won.
    auto saving = LevelProgressStore::SaveAsync(progress, Engine::World::CancellationToken(), false);
    host.Step(3);
    WinLevelOneAndPressNext();
    ASSERT_NE(Engine::World::FindObject(kSummary), nullptr);
    // The transition stays pending for as long as the summary is open. Back has to clear it, or a
    // second Next would have no effect.
    EXPECT_TRUE(screen->VictoryNextTransitionPending());

    Engine::UI::Button* back = Button(std::string(kSummary) + "/Panel/BackButton");
    ASSERT_NE(back, nullptr);
    back->Press();
    host.Advance(1.0);
    EXPECT_EQ(Engine::World::FindObject(kSummary), nullptr);
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 1) << "a cancelled summary leaves the level";
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 1);
    EXPECT_FALSE(screen->VictoryNextTransitionPending()) << "the victory buttons work again";
    EXPECT_TRUE(screen->VictoryPopupInstance()->ActiveInHierarchy());
    EXPECT_TRUE(requested.empty());

    // Next again: the same next level, paid once.
    screen->victoryNextButton->Press();
    host.Advance(3.0);
    ASSERT_NE(Engine::World::FindObject(kSummary), nullptr);
    EXPECT_EQ(Text(std::string(kSummary) + "/Panel/Level"), "2") << "not the level after it";
    // Still 100 + 50. The second Next repeats the transition but not the reward.
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 1);
}

TEST_F(NextLevelSummaryTest, WithoutAPopupManagerTheSummaryShowsOnThePopupCanvas)
{
    BuildScene(false);
    WinLevelOneAndPressNext();
    const std::string summary = "CanvasPopUp/PreLevelSummaryPopup(Clone)";
    ASSERT_NE(Engine::World::FindObject(summary), nullptr) << "on the level's popup canvas";
    EXPECT_EQ(Text(summary + "/Panel/Level"), "2");
    // ActiveSelf reads the popup's own flag, so this holds only if the victory popup itself was
    // switched off, not a parent. With a popup manager it stays active under the summary.
    EXPECT_FALSE(screen->VictoryPopupInstance()->ActiveSelf()) << "the victory makes way for it";
    Engine::UI::Button* play = Button(summary + "/Panel/PlayButton");
    ASSERT_NE(play, nullptr);
    play->Press();
    host.Advance(1.0);
    // Play has the same effect on either path: the level moves to 2 and one interlude is
    // requested.
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 2);
    EXPECT_EQ(requested, std::vector<AppState>{AppState::Interlude});
}

} // namespace
} // namespace QLX::Playground
