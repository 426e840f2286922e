/*
 * Drives the board with a synthetic mouse instead of calling it directly, so a swap passes through
 * input, interaction and controller before its result is checked. StartLevel loads the scene and
 * fills the three component pointers, which are null until then, so a test calls it first.
 * ScreenOf turns a slot into a screen point for Drag and Click, which step the host between mouse
 * events. The second test checks that the leave popup disables the same interaction and input.
 */
#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardState.h"
#include "game/board/BoardSwapPlan.h"
#include "game/board/BoardView.h"
#include "game/board/BookView.h"
#include "game/board/QLXGameplayInput.h"
#include "game/play/GamePlayScene.h"
#include "game/play/GameplayExitPopup.h"
#include "game/play/LevelAnalyticsTracker.h"

#include "platform/engine/Find.h"
#include "platform/input/SyntheticInput.h"
#include "platform/render/Camera.h"

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Input::SyntheticInput;
using Engine::Math::Vector2;

// A shipped level played in the gameplay scene as a player plays it: the swaps of its shortest solution, made in
// turn by a mouse drag and by two taps, through the real input devices and actions.
class PlayByInputTest : public PlaySceneTest
{
  protected:
    void StartLevel(const std::string& file)
    {
        GamePlayScene::Register();
        std::string error;
        ASSERT_TRUE(GamePlayScene::ParkLevelFile(file, error)) << error;
        Engine::World::Scenes::LoadAsync(GamePlayScene::SceneName, Engine::World::LoadSceneMode::Single);
        // The load is asynchronous, so frames must run before the finds below can see the scene's
        // components.
        host.Step(3);
        host.Advance(0.5);
        interaction = Engine::World::FindFirst<BoardInteractionController>();
        view = Engine::World::FindFirst<BoardView>();
        controller = Engine::World::FindFirst<BoardController>();
        ASSERT_NE(interaction, nullptr);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(controller, nullptr);
    }

    // Aims at the book that is in the slot now, so the point has to be computed again after a
    // swap. The slot must hold a book and the scene must have a main camera.
    Vector2 ScreenOf(int32_t slot) const
    {
        const auto screen =
            Engine::Render::Camera::Main()->WorldToScreen(view->GetOccupant(slot)->GetColliderWorldCenter());
        return Vector2(screen.x, screen.y);
    }

    // Takes 17 frames: one for the press, 15 for the travel and one for the release.
    void Drag(Vector2 from, Vector2 to)
    {
        SyntheticInput::MoveMouse(from.x, from.y);
        SyntheticInput::PressMouse();
        host.Step(1);
        for (int i = 1; i <= 15; ++i)
        {
            // The division is in floats: step 1 lies 1/15 of the way and step 15 at exactly 1, so
            // the pointer has reached the target before the button is released.
            const Vector2 at = Vector2::LerpUnclamped(from, to, i / 15.0f);
            SyntheticInput::MoveMouse(at.x, at.y);
            host.Step(1);
        }
        SyntheticInput::ReleaseMouse();
        host.Step(1);
    }

    // Press and release get a frame each at an unchanged point, which makes this a tap and not a
    // short drag.
    void Click(Vector2 at)
    {
        SyntheticInput::MoveMouse(at.x, at.y);
        SyntheticInput::PressMouse();
        host.Step(1);
        SyntheticInput::ReleaseMouse();
        host.Step(1);
    }

    BoardInteractionController* interaction = nullptr;
    BoardView* view = nullptr;
    BoardController* controller = nullptr;
};

TEST_F(PlayByInputTest, AShippedLevelIsSolvedByDragsAndTapsAndThenLocked)
{
    StartLevel(QLX_STREAMING_ASSETS_DIR "/Levels/SCENA_001_LEVEL_001.qlx");
    // Level play found the interaction through the board's hooks and bound it to the scene's board.
    EXPECT_EQ(interaction->boardController.Get(), controller);
    EXPECT_FALSE(interaction->UsesLegacyPolling());
    EXPECT_EQ(QLXGameplayInput::Instance(), interaction->gameplayInput.Get());
    auto* tracker = Engine::World::FindFirst<LevelAnalyticsTracker>(Engine::World::Inactive::Include);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->interactionController.Get(), interaction);

    std::vector<BoardSwapPlan::Swap> swaps;
    std::string error;
    auto* loader = Engine::World::FindFirst<LevelRuntimeLoader>();
    ASSERT_TRUE(loader != nullptr && loader->CurrentConfig());
    ASSERT_TRUE(BoardSwapPlan::TryPlan(*loader->CurrentConfig(), swaps, error)) << error;
    // Index 0 goes by drag and index 1 by taps, so a plan of one swap would leave the taps
    // untried.
    ASSERT_GE(swaps.size(), 2u);
    for (size_t i = 0; i < swaps.size() && !controller->LastValidation().IsSolved(); ++i)
    {
        const auto [a, b] = swaps[i];
        if (i % 2 == 0)
        {
            Drag(ScreenOf(a), ScreenOf(b));
        }
        else
        {
            Click(ScreenOf(a));
            Click(ScreenOf(b));
        }
        // Time passes before the next ScreenOf, which reads collider positions that the swap has
        // just changed.
        host.Advance(0.6);
    }
    EXPECT_TRUE(controller->LastValidation().IsSolved());
    EXPECT_TRUE(interaction->IsPermanentInputLocked());

    // Nothing moves any more.
    const auto grid = controller->Grid()->WorkingState()->Layout();
    // Copied out before the extra input, so the comparison below has a reference that later moves
    // cannot alter.
    const std::vector<int32_t> solved(grid.begin(), grid.end());
    Drag(ScreenOf(0), ScreenOf(1));
    Click(ScreenOf(2));
    Click(ScreenOf(3));
    const auto after = controller->Grid()->WorkingState()->Layout();
    EXPECT_EQ(std::vector<int32_t>(after.begin(), after.end()), solved);
    // The two taps must not even leave a book selected; an unchanged layout alone would not show
    // that.
    EXPECT_EQ(interaction->Selected(), nullptr);
}

TEST_F(PlayByInputTest, TheLeavePopupPausesTheBoardInteractionAndItsInput)
{
    StartLevel(QLX_STREAMING_ASSETS_DIR "/Levels/SCENA_001_LEVEL_001.qlx");
    auto* opener = Engine::World::FindFirst<GameplayExitPopupOpener>();
    ASSERT_NE(opener, nullptr);
    opener->OpenPopup();
    host.Step(2);
    EXPECT_FALSE(interaction->Enabled());
    EXPECT_FALSE(QLXGameplayInput::Instance()->Enabled());
}

} // namespace
} // namespace QLX::Playground
