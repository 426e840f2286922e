#include "InteractionFixture.h"

#include "game/board/GameMasterSettings.h"

#include "platform/math/Bounds.h"

#include <cmath>

using namespace QLX::Runtime;
using Engine::Math::Vector2;
using Engine::Math::Vector3;

namespace
{

// The identity layout of a board, with its first two books exchanged so it is not solved.
std::vector<int32_t> NearlySorted(int32_t count)
{
    std::vector<int32_t> layout(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        layout[static_cast<size_t>(i)] = i;
    std::swap(layout[0], layout[static_cast<size_t>(count - 1)]);
    return layout;
}

} // namespace

class CameraScrollTest : public InteractionTest
{
  protected:
    void BuildShelves(int32_t shelves, int32_t columns)
    {
        Build(Level(NearlySorted(shelves * columns), shelves, columns));
        camera = Engine::Render::Camera::Main();
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(stage.View->TryGetBoardBounds(bounds));
    }

    // The height the middle of the view looks at, at the board's depth.
    float LookHeight() const
    {
        const Vector3 forward = camera->Transform().Forward();
        const float depth = Vector3::Dot(bounds.center - camera->Transform().Position(), forward);
        return camera->Transform().Position().y + (camera->Orthographic() ? 0.0f : forward.y * depth);
    }

    float VisibleHeight() const
    {
        if (camera->Orthographic())
            return 2.0f * camera->OrthographicSize();
        const float depth = Vector3::Dot(bounds.center - camera->Transform().Position(), camera->Transform().Forward());
        return 2.0f * depth * std::tan(camera->FieldOfView() * 0.5f * 3.14159265f / 180.0f);
    }

    Engine::Render::Camera* camera = nullptr;
    Engine::Math::Bounds bounds;
};

TEST_F(CameraScrollTest, ABoardThatFitsDoesNotScrollAndIsLookedAtInTheMiddle)
{
    BuildShelves(2, 6);
    EXPECT_FALSE(interaction->ScrollEnabled());
    EXPECT_NEAR(LookHeight(), bounds.center.y, 1e-3f);
}

TEST_F(CameraScrollTest, ATallBoardThatFitsGetsTheMinimumTravelAroundItsMiddle)
{
    BuildShelves(4, 7);
    ASSERT_LT(bounds.Size().y + 1.5f, VisibleHeight());
    EXPECT_TRUE(interaction->ScrollEnabled());
    EXPECT_NEAR(interaction->MaxCameraY() - interaction->MinCameraY(), 1.4f, 1e-4f);
    const float middle = (interaction->MaxCameraY() + interaction->MinCameraY()) * 0.5f;
    const float look = LookHeight() - camera->Transform().Position().y;
    EXPECT_NEAR(middle + look, bounds.center.y, 1e-3f);
}

TEST_F(CameraScrollTest, TenShelvesScrollOverTheWholeBoardWithItsMargins)
{
    BuildShelves(10, 12);
    const float overflow = bounds.Size().y + 0.75f + 0.75f - VisibleHeight();
    ASSERT_GT(overflow, 0.0f);
    EXPECT_TRUE(interaction->ScrollEnabled());
    EXPECT_NEAR(interaction->MaxCameraY() - interaction->MinCameraY(), overflow, 2e-3f);
    EXPECT_GE(camera->Transform().Position().y, interaction->MinCameraY() - 1e-4f);
    EXPECT_LE(camera->Transform().Position().y, interaction->MaxCameraY() + 1e-4f);
}

// With an orthographic camera the visible height is twice its size: a board 2 units taller than the view (margins
// included) scrolls 1 unit up and down from its middle.
TEST_F(CameraScrollTest, AnOrthographicCameraScrollsByItsSize)
{
    BuildShelves(10, 12);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize((bounds.Size().y + 1.5f - 2.0f) * 0.5f);
    interaction->RequestScrollBoundsRefresh();
    ASSERT_TRUE(interaction->ScrollEnabled());
    EXPECT_NEAR(interaction->MinCameraY(), bounds.center.y - 1.0f, 1e-3f);
    EXPECT_NEAR(interaction->MaxCameraY(), bounds.center.y + 1.0f, 1e-3f);

    // Taller than the board: ten shelves still get the minimum travel of tall boards around the middle.
    camera->SetOrthographicSize(bounds.Size().y * 2.0f);
    interaction->RequestScrollBoundsRefresh();
    EXPECT_TRUE(interaction->ScrollEnabled());
    EXPECT_NEAR(interaction->MinCameraY(), bounds.center.y - 0.7f, 1e-3f);
    EXPECT_NEAR(interaction->MaxCameraY(), bounds.center.y + 0.7f, 1e-3f);
}

TEST_F(CameraScrollTest, AnOrthographicCameraOverAShortBoardStaysAtItsMiddle)
{
    BuildShelves(2, 6);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(bounds.Size().y * 2.0f);
    interaction->RequestScrollBoundsRefresh();
    EXPECT_FALSE(interaction->ScrollEnabled());
    EXPECT_NEAR(camera->Transform().Position().y, bounds.center.y, 1e-3f);
}

TEST_F(CameraScrollTest, ACameraBehindTheBoardLeavesScrollingOff)
{
    BuildShelves(10, 12);
    Vector3 position = camera->Transform().Position();
    position.z = bounds.center.z + 5.0f;
    camera->Transform().SetPosition(position);
    interaction->RequestScrollBoundsRefresh();
    EXPECT_FALSE(interaction->ScrollEnabled());
}

// A finger slid down 5 % of the screen height in one frame inside a side strip: 6 x (1 + 0.05 x 1.5) = 6.45 units
// per second upwards, and held still afterwards the camera keeps gliding at that speed.
TEST_F(CameraScrollTest, AFreePanInASideStripGlidesAtItsLastSpeed)
{
    BuildShelves(10, 12);
    // Start at the bottom of the range so there is room to go up.
    Vector3 position = camera->Transform().Position();
    position.y = interaction->MinCameraY();
    camera->Transform().SetPosition(position);
    const Vector2 start(30.0f, 1200.0f);
    MouseDown(start);
    ASSERT_TRUE(interaction->IsFreePanning());
    const float before = camera->Transform().Position().y;
    MouseTo(start - Vector2(0.0f, 1920.0f * 0.05f));
    EXPECT_NEAR(interaction->FreeScrollVelocity(), 6.45f, 1e-3f);
    const float afterSlide = camera->Transform().Position().y;
    EXPECT_NEAR(afterSlide - before, 6.45f / 60.0f, 1e-3f);
    host.Step(6);
    EXPECT_NEAR(camera->Transform().Position().y - afterSlide, 6.0f * 6.45f / 60.0f, 2e-3f);
    MouseUp();
    const float released = camera->Transform().Position().y;
    host.Step(6);
    EXPECT_FLOAT_EQ(camera->Transform().Position().y, released);
    EXPECT_EQ(interaction->FreeScrollVelocity(), 0.0f);
}

TEST_F(CameraScrollTest, ADraggedBookHeldInTheTopZoneScrollsUpAndFollowsTheFinger)
{
    BuildShelves(10, 12);
    Vector3 position = camera->Transform().Position();
    position.y = interaction->MinCameraY();
    camera->Transform().SetPosition(position);
    // A book in the middle of the screen.
    int32_t slot = -1;
    for (int32_t s = 0; s < 120 && slot < 0; ++s)
    {
        const Vector2 at = ScreenOf(s);
        if (at.y > 700.0f && at.y < 1100.0f && at.x > 300.0f && at.x < 800.0f)
            slot = s;
    }
    ASSERT_GE(slot, 0);
    BookView* book = Book(slot);
    const Vector2 from = ScreenOf(slot);
    MouseDown(from);
    host.Step(6);
    const Vector2 top(from.x, 1920.0f - 20.0f);
    for (int i = 1; i <= 6; ++i)
        MouseTo(Vector2::LerpUnclamped(from, top, i / 6.0f));
    ASSERT_TRUE(interaction->IsDragging());
    const float cameraBefore = camera->Transform().Position().y;
    const Vector2 screenBefore(camera->WorldToScreen(book->Transform().Position()).x,
                               camera->WorldToScreen(book->Transform().Position()).y);
    host.Step(10);
    const float moved = camera->Transform().Position().y - cameraBefore;
    // Near the edge: almost the full 15 units per second.
    EXPECT_GT(moved, 10.0f * 13.0f / 60.0f);
    EXPECT_LT(moved, 10.0f * 15.0f / 60.0f + 1e-3f);
    const Vector3 screenAfter = camera->WorldToScreen(book->Transform().Position());
    EXPECT_NEAR(screenAfter.y, screenBefore.y, 2.0f);
    MouseUp();
}

TEST_F(CameraScrollTest, TheTimeStopGateTableAndAFullWidthPanWhileTheCountdownIsFrozen)
{
    BuildShelves(10, 12);
    std::string reason;
    EXPECT_FALSE(interaction->TryGetTimeStopFreePanGate(reason));
    EXPECT_EQ(reason, "no_input_locks");
    const int32_t stop = interaction->AcquireInputLock(BoardInteractionController::TimeStopInputLockReason);
    EXPECT_TRUE(interaction->TryGetTimeStopFreePanGate(reason));
    EXPECT_EQ(reason, "ok_timer_not_paused");
    hudTimer->Pause();
    EXPECT_TRUE(interaction->TryGetTimeStopFreePanGate(reason));
    EXPECT_EQ(reason, "ok_timer_paused");

    // A press in the middle of the screen pans; no book is picked.
    Vector3 position = camera->Transform().Position();
    position.y = interaction->MinCameraY();
    camera->Transform().SetPosition(position);
    const float before = position.y;
    MouseDown(Vector2(540.0f, 1000.0f));
    EXPECT_TRUE(interaction->IsFreePanning());
    MouseTo(Vector2(540.0f, 900.0f));
    host.Step(3);
    EXPECT_GT(camera->Transform().Position().y, before);
    EXPECT_FALSE(interaction->IsDragging());
    MouseUp();
    EXPECT_FALSE(interaction->IsFreePanning());

    const int32_t shelf = interaction->AcquireInputLock("AutoShelf");
    EXPECT_FALSE(interaction->TryGetTimeStopFreePanGate(reason));
    EXPECT_EQ(reason, "non_timestop_lock:AutoShelf");
    const float held = camera->Transform().Position().y;
    MouseDown(Vector2(540.0f, 1000.0f));
    MouseTo(Vector2(540.0f, 900.0f));
    host.Step(3);
    MouseUp();
    EXPECT_FLOAT_EQ(camera->Transform().Position().y, held);
    interaction->ReleaseInputLock(shelf);
    interaction->ReleaseInputLock(stop);

    interaction->SetPermanentInputLock(true);
    interaction->AcquireInputLock(BoardInteractionController::TimeStopInputLockReason);
    EXPECT_FALSE(interaction->TryGetTimeStopFreePanGate(reason));
    EXPECT_EQ(reason, "permanent_lock");
}

TEST_F(CameraScrollTest, TheScrollLogAndTheOverlayLabelsFollowTheirFlags)
{
    BuildShelves(10, 12);
    interaction->AcquireInputLock("TimeStop");
    EXPECT_FALSE(Logged("[TimeStopScroll]"));
    interaction->debugTimeStopScroll = true;
    interaction->AcquireInputLock("AutoShelf");
    EXPECT_TRUE(Logged("[TimeStopScroll] AcquireInputLock id=2 reason=AutoShelf | scrollEnabled=True pointerDown=False "
                       "freePan=False dragActive=False timerPaused=False inputLocked=True permanentLock=False "
                       "locks=#1:TimeStop,#2:AutoShelf"));
}

// The stage frames a level once the view has shown it (it may come after the framing's own listener) and the scroll
// range follows: a tall board starts on its top shelves with the top clear of the HUD's top band.
TEST_F(CameraScrollTest, ATallBoardStartsOnItsTopShelvesClearOfTheHud)
{
    for (const auto& [shelves, columns] : {std::pair{3, 7}, std::pair{10, 12}})
    {
        SCOPED_TRACE(shelves);
        BuildShelves(shelves, columns);
        ASSERT_TRUE(stage.View->TryGetBoardBounds(bounds));
        const Vector3 top(bounds.center.x, bounds.Max().y, bounds.Min().z);
        const float topOnScreen = camera->WorldToScreen(top).y;
        // Under the top 12 % of a 1920-pixel screen, and on screen.
        EXPECT_LT(topOnScreen, 1920.0f * 0.88f);
        EXPECT_GT(topOnScreen, 1920.0f * 0.5f);
        if (interaction->ScrollEnabled())
        {
            EXPECT_NEAR(camera->Transform().Position().y, interaction->MaxCameraY(), 0.05f);
        }
    }
}
