/*
 * Drives the book interaction of a whole board scene through simulated mouse and touch input and
 * checks the result in the layout, the book views and the log. A press turns into a tap, which
 * selects or swaps, or into a drag, which ends in a swap or a return to the anchor. Refused swaps
 * raise an event with a reason, while smart-swap vetoes stay silent. A solved board or an expired
 * timer locks input for good. A test builds its level before it touches the interaction, since the
 * scene objects come from that build.
 */
#include "InteractionFixture.h"

#include "platform/input/Action.h"
#include "platform/math/Bounds.h"
#include "platform/math/Ray.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <cmath>

using namespace QLX::Runtime;
using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Reason = BoardController::SwapFailureReason;

namespace
{
// Log text by which the tests tell that the drop effects were played. How often it is logged
// matters too: one drop logs it once.
constexpr const char* kDropEffects = "[Playe EFFECT]";

using Layout12 = std::vector<int32_t>;
using TestLayouts::OneSwapAway;
using TestLayouts::TwoSwapsAway;

// A book does not rest exactly on its anchor: its own offsets are applied to the anchor pose
// first, and the position is compared with that result to within 0.001. Rotation is not compared.
// A slot without an anchor gives false.
bool AtAnchor(BoardView& view, BookView& book, int32_t slot)
{
    Engine::World::Transform* anchor = nullptr;
    if (!view.TryGetAnchor(slot, anchor))
        return false;
    Vector3 position = anchor->Position();
    Engine::Math::Quaternion rotation = anchor->Rotation();
    book.ApplyAnchorOffsets(position, rotation);
    return Vector3::Distance(book.Transform().Position(), position) < 1e-3f;
}
} // namespace

TEST_F(InteractionTest, TheSceneWiresTheInteractionToTheBoardAndTheInputActions)
{
    Build(Level(OneSwapAway()));
    EXPECT_EQ(interaction->boardController.Get(), stage.Controller);
    EXPECT_EQ(interaction->loader.Get(), stage.Loader);
    EXPECT_EQ(interaction->boardView.Get(), stage.View);
    EXPECT_EQ(interaction->timer.Get(), hudTimer);
    ASSERT_NE(input, nullptr);
    EXPECT_NE(input->gameplayActions.Get(), nullptr);
    EXPECT_NE(input->Point(), nullptr);
    EXPECT_EQ(interaction->gameplayInput.Get(), input);
    // Polling is the path taken without input actions. The drag tests depend on it being off,
    // because nothing drags in that mode.
    EXPECT_FALSE(interaction->UsesLegacyPolling());
    EXPECT_FALSE(interaction->IsInputLocked());
}

// A press becomes a drag after 0.08 s held or once it has moved 8 pixels; a release before both is a tap.
TEST_F(InteractionTest, PromotionTable)
{
    struct Row
    {
        const char* name;
        int heldFrames;
        float movePixels;
        bool drags;
    };
    // Frames are 1/60 s: 4 frames = 0.067 s, 6 frames = 0.1 s.
    const Row rows[] = {
        {"quick still tap", 2, 0.0f, false},
        {"held 0.067 s", 4, 0.0f, false},
        {"held 0.1 s", 6, 0.0f, true},
        {"moved 5 px at once", 1, 5.0f, false},
        {"moved 7.9 px at once", 1, 7.9f, false},
        {"moved 8 px at once", 1, 8.0f, true},
        {"moved 20 px at once", 1, 20.0f, true},
    };
    for (const Row& row : rows)
    {
        // Each row gets a new scene, so a selection or drag left by one row cannot affect the
        // next.
        SCOPED_TRACE(row.name);
        Build(Level(OneSwapAway()));
        const Vector2 at = ScreenOf(2);
        MouseDown(at);
        if (row.movePixels > 0.0f)
            MouseTo(at + Vector2(row.movePixels, 0.0f));
        // The move counts as one of the held frames. A row with a move and 1 held frame therefore
        // steps 0 more, and its drag can come from distance alone, as 1/60 s is far below 0.08 s.
        host.Step(std::max(0, row.heldFrames - (row.movePixels > 0.0f ? 1 : 0)));
        EXPECT_EQ(interaction->IsDragging(), row.drags);
        // A drag is put down where it covers no other book.
        if (row.drags)
            MouseTo(at + Vector2(0.0f, 700.0f));
        MouseUp();
        EXPECT_FALSE(interaction->IsDragging());
        // A tap selects the book; a drag that lands nowhere else clears the selection.
        EXPECT_EQ(interaction->Selected() != nullptr, !row.drags);
        // Holds for both outcomes: a single tap moves nothing, and a drag released over no book
        // puts its book back.
        EXPECT_EQ(Layout(), OneSwapAway());
    }
}

TEST_F(InteractionTest, ADragIsLiftedEnlargedAndFollowsThePointerInTheSameFrame)
{
    Build(Level(OneSwapAway()));
    BookView* book = Book(2);
    const Vector3 restScale = book->Transform().LocalScale();
    const Vector3 restPosition = book->Transform().Position();
    const Vector2 start = ScreenOf(2);
    MouseDown(start);
    // Six frames are 0.1 s, past the 0.08 s limit, so the drag begins without any movement and the
    // start point stays the true pick-up point.
    host.Step(6);
    ASSERT_TRUE(interaction->IsDragging());
    EXPECT_EQ(interaction->DraggedBook(), book);
    EXPECT_TRUE(book->IsDragging());
    EXPECT_GT(book->Transform().LocalScale().x, restScale.x);

    // The book sits at a fixed offset from where the pointer's ray meets the drag plane: moved with the pointer in
    // the very frame the pointer moved.
    Engine::World::Transform* anchor = nullptr;
    ASSERT_TRUE(stage.View->TryGetAnchor(2, anchor));
    auto* camera = Engine::Render::Camera::Main();
    // Finds where the pointer's ray crosses the plane through slot 2's anchor, facing along the
    // anchor's forward axis. A ray point is origin + direction * t, and t is the anchor's distance
    // from the origin along the normal divided by the direction's share of that normal.
    auto planeHit = [&](Vector2 pointer)
    {
        Vector3 normal = anchor->Forward();
        if (Vector3::Dot(normal, camera->Transform().Forward()) > 0.0f)
            normal = -normal;
        const Engine::Math::Ray ray = camera->ScreenRay(pointer);
        const float t = Vector3::Dot(anchor->Position() - ray.Origin(), normal) / Vector3::Dot(ray.Direction(), normal);
        return ray.Origin() + ray.Direction() * t;
    };
    // The offset held from the pick-up, lifted along the anchor's up axis and moved by the drag depth along its
    // forward axis.
    const Vector3 expected = restPosition - planeHit(start) + anchor->Up() * 0.04f + anchor->Forward() * -1.0f;
    // Each move is measured from the start point, not from the one before, so the pointer jumps
    // back and forth. A book that trailed behind or added up rounding would not keep the same
    // offset.
    const Vector2 moves[] = {{30, 10}, {80, 40}, {-60, 120}, {5, -30}};
    for (size_t i = 0; i < std::size(moves); ++i)
    {
        const Vector2 pointer = start + moves[i];
        MouseTo(pointer);
        // No extra frame is stepped between the move and this reading, so a book that followed one
        // frame late would fail.
        const Vector3 offset = book->Transform().Position() - planeHit(pointer);
        EXPECT_LT(Vector3::Distance(offset, expected), 1e-3f) << "move " << i;
    }
    MouseUp();
}

TEST_F(InteractionTest, DropOnAnOverlappedBookSwapsAndBothEndOnTheirAnchors)
{
    Build(Level(OneSwapAway()));
    // The views are fetched before the drop because they change slots in it: the first goes from 0
    // to 1, the second from 1 to 0.
    BookView* first = Book(0);
    BookView* second = Book(1);
    int failures = 0;
    interaction->SwapFailed.Add([&](Reason) { ++failures; });
    DragMouse(ScreenOf(0), ScreenOf(1));
    // The start layout has 6 in slot 0 and 0 in slot 6. Exchanging slots 0 and 1 moves the 6 to
    // slot 1 and the 1 to slot 0.
    EXPECT_EQ(Layout(), (Layout12{1, 6, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11}));
    // The layout is right straight after the drop, but the poses are compared only after another
    // second of host time.
    host.Advance(1.0);
    EXPECT_EQ(first->SlotIndex(), 1);
    EXPECT_EQ(second->SlotIndex(), 0);
    EXPECT_TRUE(AtAnchor(*stage.View, *first, 1));
    EXPECT_TRUE(AtAnchor(*stage.View, *second, 0));
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(Logged(kDropEffects));
}

TEST_F(InteractionTest, DropOnNothingReturnsTheBookToItsAnchorWithEffectsAndNoEvent)
{
    Build(Level(OneSwapAway()));
    BookView* book = Book(2);
    int failures = 0;
    interaction->SwapFailed.Add([&](Reason) { ++failures; });
    const Vector2 from = ScreenOf(2);
    // Well above the library, where no book lies.
    DragMouse(from, from + Vector2(0.0f, 600.0f));
    EXPECT_EQ(Layout(), OneSwapAway());
    EXPECT_TRUE(AtAnchor(*stage.View, *book, 2));
    EXPECT_FALSE(book->IsDragging());
    EXPECT_EQ(failures, 0);
    // A drop that changes nothing still plays the effects, and exactly once.
    EXPECT_EQ(CountLogged(kDropEffects), 1);
    EXPECT_EQ(interaction->Selected(), nullptr);
}

TEST_F(InteractionTest, DropIntoABlockedSlotRaisesSwapFailedWithTheReason)
{
    std::vector<bool> blocked(12, false);
    // Slot 3 is the drop target and slot 2 is free, so the reason raised must come from the
    // target.
    blocked[3] = true;
    Build(Level(OneSwapAway(), 2, 6, {}, blocked));
    std::vector<Reason> failures;
    interaction->SwapFailed.Add([&](Reason reason) { failures.push_back(reason); });
    DragMouse(ScreenOf(2), ScreenOf(3));
    EXPECT_EQ(failures, std::vector<Reason>{Reason::SlotBlocked});
    EXPECT_EQ(Layout(), OneSwapAway());
    EXPECT_TRUE(AtAnchor(*stage.View, *Book(2), 2));
}

TEST_F(InteractionTest, EqualOverlapKeepsTheLowerSlotAndOnlyAStrictlyGreaterOneWins)
{
    // An empty layout and a single shelf of four books give a small board for testing the overlap
    // search directly, without a pointer.
    Build(Level({}, 1, 4));
    // Books 1 and 2 at exact places: the box between them covers half of each.
    const Vector3 base = Book(1)->Transform().Position();
    const Engine::Math::Quaternion rotation = Book(1)->Transform().Rotation();
    const Vector3 size = Book(1)->GetColliderBounds().Size();
    Book(1)->SetWorldPose(Vector3(10.0f, base.y, base.z), rotation);
    // The second book is placed exactly one width to the right, so the two touch without a gap. A
    // box of the same size midway between them then overlaps each by half its width.
    Book(2)->SetWorldPose(Vector3(10.0f + size.x, base.y, base.z), rotation);
    const Vector3 c1 = Book(1)->GetColliderBounds().center;
    const Vector3 c2 = Book(2)->GetColliderBounds().center;
    struct Row
    {
        const char* name;
        float x;
        int32_t slot;
    };
    const float mid = (c1.x + c2.x) * 0.5f;
    // Moving the box by a tenth of its width changes the overlap from 0.5 and 0.5 to 0.4 and 0.6,
    // so the larger one wins whatever the slot order. In the even case slot 1 wins over slot 2.
    // Fifty units away nothing is covered and no slot is found.
    const Row rows[] = {
        {"exactly between", mid, 1},
        {"a little towards the right one", mid + size.x * 0.1f, 2},
        {"a little towards the left one", mid - size.x * 0.1f, 1},
        {"over neither", c1.x + 50.0f, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Engine::Math::Bounds dragged(Vector3(row.x, c1.y, c1.z - 1.0f), Book(1)->GetColliderBounds().Size());
        int32_t slot = -1;
        float score = 0.0f;
        const bool found = stage.View->TryResolveSlotFromBounds(dragged, Book(0), slot, score);
        EXPECT_EQ(found ? slot : -1, row.slot);
    }
}

TEST_F(InteractionTest, TheDropTargetIsHighlightedAndHoveredWhileTheBookCoversIt)
{
    Build(Level(OneSwapAway()));
    const Vector2 from = ScreenOf(0);
    const Vector2 over = ScreenOf(1);
    MouseDown(from);
    host.Step(6);
    // The pointer travels in eight equal moves, and the last one, at 8/8, lies exactly on the
    // target. The button stays down so that the target can be read before the drop.
    for (int i = 1; i <= 8; ++i)
        MouseTo(Vector2::LerpUnclamped(from, over, i / 8.0f));
    EXPECT_EQ(interaction->DragTargetSlot(), 1);
    EXPECT_TRUE(Book(1)->IsHighlightActive());
    EXPECT_EQ(interaction->Hovered(), Book(1));
    MouseUp();
    // Releasing must clear the target and its highlight, or the book would stay lit after the drag
    // is over.
    EXPECT_EQ(interaction->DragTargetSlot(), -1);
    EXPECT_FALSE(Book(1)->IsHighlightActive());
}

TEST_F(InteractionTest, TappingSelectsSwapsAndClears)
{
    Build(Level(TwoSwapsAway()));
    Click(ScreenOf(0));
    ASSERT_EQ(interaction->Selected(), Book(0));
    EXPECT_TRUE(Book(0)->IsSelected());
    // A second tap on the selected book clears the selection instead of trying to swap the slot
    // with itself.
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), nullptr);
    EXPECT_FALSE(Book(0)->IsSelected());

    BookView* first = Book(0);
    Click(ScreenOf(0));
    Click(ScreenOf(2));
    // The starting layout has 2 in slot 0 and 6 in slot 2. Exchanging them leaves only slots 0 and
    // 6 wrong, which is the one-swap layout.
    EXPECT_EQ(Layout(), OneSwapAway());
    EXPECT_EQ(interaction->Selected(), nullptr);
    EXPECT_FALSE(first->IsSelected());
}

TEST_F(InteractionTest, ARefusedTapPairRaisesSwapFailedAndSelectsTheSecondBook)
{
    std::vector<bool> blocked(12, false);
    // The second tap lands on the blocked slot. The swap is refused with a reason, and the
    // selection moves on to the book there.
    blocked[5] = true;
    Build(Level(OneSwapAway(), 2, 6, {}, blocked));
    std::vector<Reason> failures;
    interaction->SwapFailed.Add([&](Reason reason) { failures.push_back(reason); });
    Click(ScreenOf(2));
    Click(ScreenOf(5));
    EXPECT_EQ(failures, std::vector<Reason>{Reason::SlotBlocked});
    EXPECT_EQ(interaction->Selected(), Book(5));
}

TEST_F(InteractionTest, SmartSwapVetoTable)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> layout;
        int32_t a;
        int32_t b;
        bool rejected;
    };
    // Goal: 0..5 | 6..11.
    const Layout12 oneEach = {0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11};
    // The rule shown by the rows: a swap is refused when it touches a row with exactly one wrong
    // slot and leaves that row worse. In oneEach, swapping 0 and 1 takes the first row from 1
    // wrong slot to 3, so it is refused. Swapping 5 and 6 puts both books right, so it passes.
    // Rows with 0 or 2 wrong slots are not protected, even when the swap adds errors.
    const Row rows[] = {
        {"no misplaced book before the swap", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 6, false},
        {"one misplaced, swap within the row spoils it", oneEach, 0, 1, true},
        {"one misplaced, the swap brings the right book", oneEach, 5, 6, false},
        {"two misplaced before the swap", {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 2, false},
        {"two misplaced in the second row", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10}, 6, 7, false},
        {"a cross-shelf swap spoils the row that was one away", oneEach, 0, 7, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Build(Level(row.layout));
        stage.Controller->SetSmartSwapEnabled(true);
        EXPECT_EQ(interaction->ShouldRejectSmartSwap(row.a, row.b), row.rejected);
        // The same pair must pass once the option is off, so the refusal comes from the option and
        // not from the layout.
        stage.Controller->SetSmartSwapEnabled(false);
        EXPECT_FALSE(interaction->ShouldRejectSmartSwap(row.a, row.b));
    }
}

TEST_F(InteractionTest, AVetoedTapPairKeepsTheFirstBookSelectedAndAVetoedDropReturnsSilently)
{
    // Books 5 and 6 exchanged: each row has exactly one misplaced book.
    const Layout12 oneEach = {0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11};
    Build(Level(oneEach));
    stage.Controller->SetSmartSwapEnabled(true);
    int failures = 0;
    interaction->SwapFailed.Add([&](Reason) { ++failures; });
    Click(ScreenOf(0));
    Click(ScreenOf(1));
    EXPECT_EQ(interaction->Selected(), Book(0));
    EXPECT_EQ(Layout(), oneEach);

    // Taps the selected book once more to clear the selection, so the drag that follows starts
    // from a clean state.
    Click(ScreenOf(0));
    DragMouse(ScreenOf(1), ScreenOf(0));
    EXPECT_EQ(Layout(), oneEach);
    EXPECT_TRUE(AtAnchor(*stage.View, *Book(1), 1));
    // Covers both the tap pair and the drop: a veto is not reported as a failed swap.
    EXPECT_EQ(failures, 0);
}

TEST_F(InteractionTest, ASolveByDropFinishesTheDropThenTakesThePermanentLock)
{
    Build(Level(OneSwapAway()));
    // Collects what the interaction reports at the moment the board is found solved, which is
    // still inside the drop. Afterwards these states have changed, so they could not be checked
    // later.
    struct Seen
    {
        bool locked = false;
        bool completing = false;
        bool dragging = false;
        bool effectsBefore = false;
    } seen;
    stage.Controller->BoardEvaluated.Add(
        [&](const BoardValidationResult& result)
        {
            // Evaluations that find the board unsolved are skipped, so they cannot overwrite the
            // values recorded for the solve.
            if (!result.IsSolved())
                return;
            seen.locked = interaction->IsInputLocked();
            seen.completing = interaction->IsCompletingDrag();
            seen.dragging = interaction->IsDragging();
            seen.effectsBefore = Logged(kDropEffects);
        });
    // This lock is given back at once, so the locked state seen later must come from the solve.
    // Slots 0 and 6 hold each other's books, and the drag between them solves the board.
    const int32_t held = interaction->AcquireInputLock("AutoShelf");
    interaction->ReleaseInputLock(held);
    DragMouse(ScreenOf(0), ScreenOf(6));
    // Inside the swap the lock is taken but the drag is still being finished.
    EXPECT_TRUE(seen.locked);
    EXPECT_TRUE(seen.completing);
    EXPECT_TRUE(seen.dragging);
    EXPECT_FALSE(seen.effectsBefore);
    // Right after it: effects played, state cleared, the lock held.
    EXPECT_TRUE(Logged(kDropEffects));
    EXPECT_FALSE(interaction->IsDragging());
    EXPECT_FALSE(interaction->IsCompletingDrag());
    EXPECT_TRUE(interaction->IsPermanentInputLocked());

    // Nothing moves any more.
    host.Advance(1.0);
    // The layout is recorded after the swap has had a second to settle. The drag and the click
    // that follow must then leave both layout and selection untouched.
    const auto solved = Layout();
    DragMouse(ScreenOf(2), ScreenOf(3));
    Click(ScreenOf(4));
    EXPECT_EQ(Layout(), solved);
    EXPECT_EQ(interaction->Selected(), nullptr);
    EXPECT_FALSE(interaction->IsDragging());
}

// The permanent lock is applied after the drop even when the drop processing throws.
TEST_F(InteractionTest, AThrowingDropStillClearsTheCompletingFlagAndAppliesTheDeferredLock)
{
    Build(Level(OneSwapAway()));
    // The listener throws from inside the swap, in the middle of the drop. Clearing the drag state
    // and applying the lock must therefore not depend on the swap returning normally.
    stage.Controller->BoardEvaluated.Add(
        [&](const BoardValidationResult& result)
        {
            if (result.IsSolved())
                throw std::runtime_error("listener failed");
        });
    MouseDown(ScreenOf(0));
    host.Step(6);
    const Vector2 from = ScreenOf(0);
    const Vector2 to = ScreenOf(6);
    for (int i = 1; i <= 8; ++i)
        MouseTo(Vector2::LerpUnclamped(from, to, i / 8.0f));
    // Nothing here catches the exception, so it has to be contained before this call returns, or
    // the checks below would not be reached.
    MouseUp();
    EXPECT_FALSE(interaction->IsCompletingDrag());
    EXPECT_TRUE(interaction->IsPermanentInputLocked());
    EXPECT_FALSE(interaction->IsDragging());
}

TEST_F(InteractionTest, TimerExpiryMidDragReturnsTheBookWithoutEffectsAndLocks)
{
    // The last argument gives the level 2 seconds, and the 2.5 seconds advanced below run past
    // that while the button is still down.
    Build(Level(OneSwapAway(), 2, 6, {}, {}, 2));
    BookView* book = Book(2);
    MouseDown(ScreenOf(2));
    host.Step(6);
    MouseTo(ScreenOf(2) + Vector2(40.0f, 80.0f));
    ASSERT_TRUE(interaction->IsDragging());
    host.Advance(2.5);
    EXPECT_FALSE(interaction->IsDragging());
    EXPECT_TRUE(interaction->IsPermanentInputLocked());
    EXPECT_TRUE(AtAnchor(*stage.View, *book, 2));
    EXPECT_FALSE(book->IsDragging());
    // The release comes after the timer has already ended the drag. It must not count as a drop,
    // so no effects are logged and the layout stays the same.
    MouseUp();
    EXPECT_FALSE(Logged(kDropEffects));
    EXPECT_EQ(Layout(), OneSwapAway());
}

TEST_F(InteractionTest, WithoutInputActionsAPressSelectsOrSwapsOnThePressFrameAndNothingDrags)
{
    Build(Level(TwoSwapsAway()), Options{false, true});
    ASSERT_TRUE(interaction->UsesLegacyPolling());
    MouseDown(ScreenOf(0));
    // Checked before the button is released: in this mode the press itself selects, where the
    // other mode waits for the release to tell a tap from a drag.
    EXPECT_EQ(interaction->Selected(), Book(0));
    // Ten frames and a 50 pixel move pass both drag limits, so the missing drag is due to the mode
    // and not to a short press.
    host.Step(10);
    MouseTo(ScreenOf(0) + Vector2(50.0f, 50.0f));
    EXPECT_FALSE(interaction->IsDragging());
    MouseUp();
    // A new press on another book swaps at once. The release above must have kept the selection
    // for this to work.
    MouseDown(ScreenOf(2));
    EXPECT_EQ(Layout(), OneSwapAway());
    MouseUp();
}

TEST_F(InteractionTest, TouchDragsAndTapsLikeTheMouse)
{
    Build(Level(TwoSwapsAway()));
    using Engine::Input::SyntheticInput;
    const Vector2 a = ScreenOf(0);
    SyntheticInput::BeginTouch(1, a.x, a.y);
    // Each touch event gets a frame of its own. One frame between begin and end is about 0.017 s,
    // short enough to count as a tap.
    host.Step(1);
    SyntheticInput::EndTouch(1, a.x, a.y);
    host.Step(1);
    EXPECT_EQ(interaction->Selected(), Book(0));
    // The mouse clears a selection made by touch, so both kinds of pointer work on the same
    // selection.
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), nullptr);

    // A finger drag of book 0 onto book 2.
    const Vector2 from = ScreenOf(0);
    const Vector2 to = ScreenOf(2);
    SyntheticInput::BeginTouch(2, from.x, from.y);
    host.Step(1);
    // Twelve moves of one frame each take 0.2 s, so the finger is well past the hold limit by the
    // time it reaches slot 2.
    for (int i = 1; i <= 12; ++i)
    {
        const Vector2 at = Vector2::LerpUnclamped(from, to, i / 12.0f);
        SyntheticInput::MoveTouch(2, at.x, at.y);
        host.Step(1);
    }
    EXPECT_TRUE(interaction->IsDragging());
    SyntheticInput::EndTouch(2, to.x, to.y);
    host.Step(1);
    EXPECT_EQ(Layout(), OneSwapAway());
}

// A press on a raycast-target interface graphic lying over the board begins no selection or drag.
TEST_F(InteractionTest, APressOverTheInterfaceDoesNotTouchTheBookBehindIt)
{
    Build(Level(OneSwapAway()));
    auto& eventObject = Engine::World::SceneObject::Create("EventSystem");
    eventObject.AddComponent<Engine::UI::UiEventSystem>();
    auto& canvasObject = Engine::World::SceneObject::Create("HUD");
    canvasObject.AddComponent<Engine::UI::Canvas>();
    canvasObject.AddComponent<Engine::UI::UiRaycaster>();
    auto& buttonObject = Engine::World::SceneObject::Create("Button", canvasObject);
    auto* image = buttonObject.AddComponent<Engine::UI::Image>();
    auto& rect = Engine::UI::UiRect::Ensure(buttonObject);
    const Vector2 over = ScreenOf(2);
    // With both anchors in the same corner, the offset is a distance from that corner. The screen
    // point of slot 2 can then be used directly to lay the graphic over the book.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeOffset({120, 120});
    rect.SetAnchorOffset(over);
    host.Step(2);

    Click(over);
    EXPECT_EQ(interaction->Selected(), nullptr);
    MouseDown(over);
    // Eight frames are about 0.13 s, and the move below is far more than 8 pixels. Either would
    // start a drag on an uncovered book.
    host.Step(8);
    MouseTo(over + Vector2(30.0f, 30.0f));
    EXPECT_FALSE(interaction->IsDragging());
    MouseUp();

    // A graphic that takes no raycasts does not shield the board.
    image->SetTakesRaycasts(false);
    Click(over);
    // The graphic is still in place and the same point is clicked, so only the raycast setting can
    // explain the different result.
    EXPECT_EQ(interaction->Selected(), Book(2));
}
