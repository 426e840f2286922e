/*
 * Drives a board controller through whole levels and checks its return values, refusal reasons,
 * layouts, logs and the exact order of its events. A test fills a LevelSpec, which becomes a
 * runtime config and reaches the controller by way of the loader's preview push. The fixture
 * subscribes to the controller before any level starts and appends each event as text to one list,
 * so tests clear that list before the step they want to observe. Swaps, undos, hints, locks and
 * blocked slots then act on the same grid, which makes the order of calls inside a test matter.
 * The undo history is also tested alone, without a scene.
 */
#include "game/board/BoardController.h"

#include "game/board/BoardGrid.h"
#include "game/board/HintSuggestion.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/MoveHistory.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "tests/game/board/BoardSceneFixture.h"
#include "tests/game/board/BoardTestBooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using namespace BoardTestBooks;
using Reason = BoardController::SwapFailureReason;

namespace
{

// Describes a small level, with defaults for what a test does not care about. The number of books
// should equal the slot count of dims, since book i has slot i as its goal.
struct LevelSpec
{
    // Shelves come first and columns last; the product is the slot count, so (3, 1, 2) has six
    // slots.
    BoardDimensions dims{1, 1, 4};
    std::vector<BookMeta> books; // catalog; the goal layout is book i on slot i
    std::vector<int32_t> start;  // empty = goal layout
    RuleId primary = RuleId::ColorPalette;
    RuleId secondary = RuleId::None;
    // In order: smart swap flag, hint budget, undo budget.
    LevelQolSettings qol{false, 0, 0};
    std::vector<int32_t> lockedBooks;  // ids
    std::vector<int32_t> blockedSlots; // slots
};

// Turns the id and slot lists into one flag per book and per slot. The values are used directly as
// indices, so book ids must be below the number of books and slots below TotalSlots().
std::shared_ptr<const LevelRuntimeConfig> MakeConfig(const LevelSpec& spec)
{
    const auto catalog = Numbered(spec.books);
    const size_t books = catalog.size();
    std::vector<bool> locked(books, false);
    for (int32_t id : spec.lockedBooks)
    {
        locked[static_cast<size_t>(id)] = true;
    }
    std::vector<bool> blocked(static_cast<size_t>(spec.dims.TotalSlots()), false);
    for (int32_t slot : spec.blockedSlots)
    {
        blocked[static_cast<size_t>(slot)] = true;
    }
    // An empty start list is replaced by the identity layout, so such a level begins with each
    // book on its goal slot.
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = 1,
        .dimensions = spec.dims,
        .primaryRule = spec.primary,
        .secondaryRule = spec.secondary,
        .timeSeconds = 60,
        .catalog = catalog,
        .startLayout = spec.start.empty() ? Identity(books) : spec.start,
        .goalLayout = Identity(books),
        .visuals = std::vector<BookVisualDescriptor>(books),
        .qolSettings = spec.qol,
        .lockedBooks = locked,
        .blockedSlots = blocked,
    });
}

// A loader and a controller on the level object, with every controller event recorded in order.
class ControllerFixture : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        LoadScene(
            [this]
            {
                auto& level = Engine::World::SceneObject::Create("Level");
                loader = level.AddComponent<LevelRuntimeLoader>();
                controller = level.AddComponent<BoardController>();
            });
        // Stops here if the scene callback did not create the controller, since the subscriptions
        // below dereference it.
        ASSERT_NE(controller, nullptr);
        // Subscribing before the first Start is what lets tests see the events raised while a
        // level is being configured.
        controller->BoardEvaluated.Add(
            [this](const BoardValidationResult& r)
            { events.push_back(r.IsSolved() ? "BoardEvaluated(solved)" : "BoardEvaluated"); });
        controller->BoardReset.Add([this] { events.push_back("BoardReset"); });
        controller->SwapPerformed.Add(
            [this](int a, int b)
            { events.push_back("SwapPerformed(" + std::to_string(a) + "," + std::to_string(b) + ")"); });
        controller->HintCountChanged.Add([this](int n)
                                         { events.push_back("HintCountChanged(" + std::to_string(n) + ")"); });
        controller->UndoCountChanged.Add([this](int n)
                                         { events.push_back("UndoCountChanged(" + std::to_string(n) + ")"); });
        controller->SmartSwapStateChanged.Add(
            [this](bool on) { events.push_back(on ? "SmartSwapStateChanged(on)" : "SmartSwapStateChanged(off)"); });
        controller->SwapCountChanged.Add([this](int n)
                                         { events.push_back("SwapCountChanged(" + std::to_string(n) + ")"); });
    }

    // Goes through the loader, not the controller, so the controller has to be enabled to receive
    // the level. The events have been raised by the time this returns.
    void Start(const LevelSpec& spec) { LevelRuntimeLoader::PushPreview(MakeConfig(spec)); }

    // Drops the validation result and hands out the reason only when the caller asks for it.
    bool Swap(int a, int b, Reason* reason = nullptr)
    {
        BoardValidationResult result;
        Reason r = Reason::None;
        const bool ok = controller->TrySwapWithReason(a, b, result, r);
        if (reason != nullptr)
        {
            *reason = r;
        }
        return ok;
    }

    // Index is the slot, value is the book id. Needs a started level, because the grid is
    // dereferenced.
    std::vector<int32_t> Layout() const
    {
        const auto layout = controller->Grid()->WorkingState()->Layout();
        return {layout.begin(), layout.end()};
    }

    LevelRuntimeLoader* loader = nullptr;
    BoardController* controller = nullptr;
    std::vector<std::string> events;
};

// Colours 1 1 2 2: solved as laid out.
LevelSpec TwoPairs()
{
    LevelSpec spec;
    spec.books = {Book(1), Book(1), Book(2), Book(2)};
    return spec;
}

} // namespace

TEST_F(ControllerFixture, LevelStartRaisesItsEventsInOrder)
{
    LevelSpec spec = TwoPairs();
    spec.qol = LevelQolSettings(true, 3, 2);
    Start(spec);
    // The smart swap flag comes before the first evaluation; budgets and the swap count, back at
    // zero, follow it.
    EXPECT_EQ(events, (std::vector<std::string>{"SmartSwapStateChanged(on)", "BoardEvaluated(solved)",
                                                "HintCountChanged(3)", "UndoCountChanged(2)", "SwapCountChanged(0)"}));
    EXPECT_TRUE(controller->SmartSwapEnabled());
    EXPECT_EQ(controller->RemainingHints(), 3);
    EXPECT_EQ(controller->MaxUndo(), 2);
    EXPECT_EQ(controller->RemainingUndo(), 2);

    // The same smart-swap flag again raises nothing.
    events.clear();
    // The flag is still on from the first level, so this start begins directly with the
    // evaluation.
    Start(spec);
    EXPECT_EQ(events.front(), "BoardEvaluated(solved)");
    events.clear();
    controller->SetSmartSwapEnabled(true);
    EXPECT_TRUE(events.empty());
    controller->SetSmartSwapEnabled(false);
    EXPECT_EQ(events, (std::vector<std::string>{"SmartSwapStateChanged(off)"}));
}

TEST_F(ControllerFixture, SuccessfulSwapRaisesCountThenSwapThenEvaluation)
{
    LevelSpec spec = TwoPairs();
    // The colours read 1 2 1 2; swapping slots 1 and 2 gives 1 1 2 2, which is solved.
    spec.start = {0, 2, 1, 3};
    Start(spec);
    EXPECT_FALSE(controller->LastValidation().IsSolved());
    events.clear();
    BoardValidationResult result;
    // Starts with a value other than None, so the check below proves that a successful swap writes
    // the reason.
    Reason reason = Reason::InvalidIndex;
    ASSERT_TRUE(controller->TrySwapWithReason(1, 2, result, reason));
    EXPECT_EQ(reason, Reason::None);
    EXPECT_TRUE(result.IsSolved());
    EXPECT_TRUE(controller->LastValidation().IsSolved());
    EXPECT_EQ(events,
              (std::vector<std::string>{"SwapCountChanged(1)", "SwapPerformed(1,2)", "BoardEvaluated(solved)"}));
    EXPECT_EQ(controller->SwapsPerformed(), 1);
}

TEST_F(ControllerFixture, RefusedSwapsGiveTheirReasons)
{
    BoardValidationResult result;
    Reason reason = Reason::None;
    // No level has been started yet, so there is no grid to swap on.
    EXPECT_FALSE(controller->TrySwapWithReason(0, 1, result, reason));
    EXPECT_EQ(reason, Reason::MissingGridOrValidator);
    EXPECT_TRUE(result.ShelfResults().empty());

    LevelSpec spec;
    spec.dims = BoardDimensions(1, 1, 6);
    spec.books = {Book(1), Book(1), Book(2), Book(2), Book(3), Book(3)};
    spec.start = {0, 2, 1, 3, 5, 4};
    spec.blockedSlots = {4};
    spec.lockedBooks = {3, 5};
    Start(spec);
    struct Case
    {
        int a;
        int b;
        Reason reason;
    };
    // The rows also fix the order of the checks. Slot 4 is blocked and holds locked book 5, yet
    // (4, 3) reports SlotBlocked, so blocked slots are tested before locked books. (4, 4) shows
    // the same check running before the same-slot case, which only (2, 2) reaches. Six slots make
    // 6 the first index out of range.
    const Case cases[] = {
        {-1, 0, Reason::InvalidIndex}, {0, 6, Reason::InvalidIndex},   {4, 4, Reason::SlotBlocked},
        {4, 3, Reason::SlotBlocked},   {0, 4, Reason::SlotBlocked},    {3, 0, Reason::BookLocked},
        {0, 3, Reason::BookLocked},    {2, 2, Reason::SwapNotApplied},
    };
    events.clear();
    for (const Case& c : cases)
    {
        Reason got = Reason::None;
        EXPECT_FALSE(Swap(c.a, c.b, &got)) << c.a << "," << c.b;
        EXPECT_EQ(got, c.reason) << c.a << "," << c.b;
    }
    // A refused swap raises no event, not even an evaluation.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Layout(), (std::vector<int32_t>{0, 2, 1, 3, 5, 4}));
    EXPECT_EQ(controller->SwapsPerformed(), 0);
}

TEST_F(ControllerFixture, UndoBudgetsFollowTheLimit)
{
    // Undo runs from the newest swap back. With limit 2, S3 and S2 are reverted and S1 stays,
    // giving {1, 0, 2, 3, 4, 5}; with limit 5 the three recorded swaps run out first. Zero and
    // negative limits allow no undo.
    struct Case
    {
        int undoLimit;
        int successfulUndos;
        std::vector<int32_t> layoutAfter;
    };
    // Swaps S1 (0,1), S2 (2,3), S3 (4,5) from the goal layout.
    const Case cases[] = {
        {0, 0, {1, 0, 3, 2, 5, 4}},
        {-1, 0, {1, 0, 3, 2, 5, 4}},
        {2, 2, {1, 0, 2, 3, 4, 5}},
        {5, 3, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("undo limit " + std::to_string(c.undoLimit));
        LevelSpec spec;
        spec.dims = BoardDimensions(1, 1, 6);
        spec.books = {Book(1), Book(2), Book(3), Book(4), Book(5), Book(6)};
        spec.qol = LevelQolSettings(false, 0, c.undoLimit);
        // The cases share one controller and one event list, so the previous case's events must go
        // before the new level starts.
        events.clear();
        Start(spec);
        // The limit is announced as configured, so -1 appears as UndoCountChanged(-1).
        EXPECT_NE(std::find(events.begin(), events.end(), "UndoCountChanged(" + std::to_string(c.undoLimit) + ")"),
                  events.end());
        ASSERT_TRUE(Swap(0, 1));
        ASSERT_TRUE(Swap(2, 3));
        ASSERT_TRUE(Swap(4, 5));
        int undos = 0;
        BoardValidationResult result;
        // The cap of 10 ends the loop even if the controller never refuses.
        while (undos < 10 && controller->TryUndo(result))
        {
            ++undos;
            // An undo is itself counted as a swap: after three swaps and two undos the count is 5.
            EXPECT_EQ(controller->SwapsPerformed(), 3 + undos);
            EXPECT_EQ(controller->RemainingUndo(), c.undoLimit - undos);
        }
        EXPECT_EQ(undos, c.successfulUndos);
        EXPECT_EQ(controller->UndosUsed(), c.successfulUndos);
        EXPECT_EQ(Layout(), c.layoutAfter);
    }
}

TEST_F(ControllerFixture, UndoRaisesSwapEventsThenEvaluationThenBudget)
{
    LevelSpec spec = TwoPairs();
    spec.qol = LevelQolSettings(false, 0, 2);
    Start(spec);
    ASSERT_TRUE(Swap(1, 2));
    events.clear();
    BoardValidationResult result;
    ASSERT_TRUE(controller->TryUndo(result));
    EXPECT_TRUE(result.IsSolved());
    // The undo swaps the same two slots again, so it raises the usual swap events; its own budget
    // event comes last.
    EXPECT_EQ(events, (std::vector<std::string>{"SwapCountChanged(2)", "SwapPerformed(1,2)", "BoardEvaluated(solved)",
                                                "UndoCountChanged(1)"}));
    // The undo's own swap is not recorded: nothing is left to undo.
    EXPECT_FALSE(controller->TryUndo(result));
    // The refused undo costs nothing: of a budget of 2, only the successful one was spent.
    EXPECT_EQ(controller->RemainingUndo(), 1);
}

TEST_F(ControllerFixture, HintsPointAtTheFirstMisplacedBookAndSpendTheBudget)
{
    LevelSpec spec;
    spec.books = {Book(1), Book(2), Book(3), Book(4)};
    // Slot 0 is right; slot 1 holds book 3, whose goal is slot 3, which gives the hint (1, 3).
    spec.start = {0, 3, 1, 2};
    spec.qol = LevelQolSettings(false, 2, 0);
    spec.lockedBooks = {3};
    Start(spec);
    events.clear();
    HintSuggestion hint;
    ASSERT_TRUE(controller->TryConsumeHint(hint));
    // Locked books are not considered: the hint may point at a move the controller refuses.
    EXPECT_EQ(hint, HintSuggestion(1, 3));
    EXPECT_EQ(events, (std::vector<std::string>{"HintCountChanged(1)"}));
    EXPECT_EQ(controller->HintsConsumed(), 1);
    // Slot 1 holds locked book 3, so the hinted swap would be refused without this.
    ASSERT_TRUE(controller->UnlockBook(3));
    // The layout goes from {0, 3, 1, 2} to {0, 2, 1, 3}, and the next swap completes it.
    ASSERT_TRUE(Swap(1, 3));
    ASSERT_TRUE(Swap(1, 2));
    EXPECT_EQ(Layout(), Identity(4));
    // Solved layout: no hint, budget kept.
    EXPECT_FALSE(controller->TryConsumeHint(hint));
    // A refused hint overwrites the output with (0, 0), so the return value, not the suggestion,
    // tells whether there is a hint.
    EXPECT_EQ(hint, HintSuggestion(0, 0));
    EXPECT_EQ(controller->RemainingHints(), 1);
    // Misplaces two books again so that the last hint can be spent; the refusal after it comes
    // from the empty budget, not from a solved board.
    ASSERT_TRUE(Swap(0, 1));
    ASSERT_TRUE(controller->TryConsumeHint(hint));
    EXPECT_FALSE(controller->TryConsumeHint(hint));
    EXPECT_EQ(controller->RemainingHints(), 0);
}

TEST_F(ControllerFixture, BlockedSlotsOpenWithTheirRow)
{
    LevelSpec spec;
    spec.dims = BoardDimensions(3, 1, 2);
    // Shelf 0 solved at the start, shelves 1 and 2 mixed up.
    spec.books = {Book(1), Book(1), Book(2), Book(2), Book(3), Book(3)};
    // By shelf the colours read 1 1, 2 3 and 2 3; each shelf has one blocked slot.
    spec.start = {0, 1, 2, 4, 3, 5};
    spec.blockedSlots = {1, 2, 5};
    // Starts as true, so the later false can only come from the handler having seen slot 2 open.
    bool blockedDuringEvaluation = true;
    controller->BoardEvaluated.Add([&](const BoardValidationResult&)
                                   { blockedDuringEvaluation = controller->IsSlotBlocked(2); });
    Start(spec);
    // A row valid at the start opens its blocked slot during configuration.
    EXPECT_FALSE(controller->IsSlotBlocked(1));
    EXPECT_TRUE(controller->IsSlotBlocked(2));
    EXPECT_TRUE(controller->IsSlotBlocked(5));
    // Slots 3 and 4 are the unblocked ones of their rows, and this single swap gives both rows one
    // colour each.
    ASSERT_TRUE(Swap(3, 4));
    // Both rows became valid; their slots opened before BoardEvaluated was raised.
    EXPECT_FALSE(blockedDuringEvaluation);
    EXPECT_FALSE(controller->IsSlotBlocked(2));
    EXPECT_FALSE(controller->IsSlotBlocked(5));
    // Swapping a row invalid again does not block it again.
    ASSERT_TRUE(Swap(2, 4));
    EXPECT_FALSE(controller->IsSlotBlocked(2));
    // Only a board reset restores the blocked slots.
    events.clear();
    // The reset restores the start layout and the blocked slots, then evaluates again. Shelf 0 is
    // valid in that layout, so slot 1 opens once more, while 2 and 5 stay blocked.
    controller->ResetBoard();
    EXPECT_EQ(events, (std::vector<std::string>{"BoardReset", "BoardEvaluated"}));
    EXPECT_FALSE(controller->IsSlotBlocked(1));
    EXPECT_TRUE(controller->IsSlotBlocked(2));
    EXPECT_TRUE(controller->IsSlotBlocked(5));
    EXPECT_EQ(Layout(), spec.start);
    // A board reset does not set the swap count back.
    EXPECT_EQ(controller->SwapsPerformed(), 2);
}

TEST_F(ControllerFixture, LockedBooksStayPutUntilUnlocked)
{
    LevelSpec spec;
    spec.books = {Book(1), Book(2), Book(3), Book(4)};
    spec.lockedBooks = {0, 2};
    Start(spec);
    EXPECT_EQ(controller->GetLockedBooksCount(), 2);
    struct Case
    {
        int bookId;
        bool locked;
    };
    // Ids outside the catalog, here -1 and 4, count as not locked.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{-1, false}, Case{4, false}})
    {
        EXPECT_EQ(controller->IsBookLocked(c.bookId), c.locked) << c.bookId;
    }
    Reason reason = Reason::None;
    EXPECT_FALSE(Swap(1, 2, &reason));
    EXPECT_EQ(reason, Reason::BookLocked);
    events.clear();
    EXPECT_TRUE(controller->UnlockBook(2));
    // Unlocking raises no event, so code that displays locks has to ask the controller.
    EXPECT_TRUE(events.empty());
    // False means nothing changed: book 2 is already unlocked, and id 9 is not in the catalog.
    EXPECT_FALSE(controller->UnlockBook(2));
    EXPECT_FALSE(controller->UnlockBook(9));
    EXPECT_EQ(controller->GetLockedBooksCount(), 1);
    EXPECT_TRUE(Swap(1, 2));
    // The lock follows the book, not the slot: book 0 moved nowhere, slot 0 stays locked.
    EXPECT_FALSE(Swap(0, 3, &reason));
    EXPECT_EQ(reason, Reason::BookLocked);
}

TEST_F(ControllerFixture, DisabledControllerIgnoresNewLevelsUntilEnabled)
{
    Start(TwoPairs());
    controller->SetEnabled(false);
    LevelSpec other;
    other.dims = BoardDimensions(1, 1, 2);
    other.books = {Book(1), Book(1)};
    Start(other);
    // The two-slot level did not replace the grid, which still has the four slots of the first
    // level.
    EXPECT_EQ(controller->Grid()->WorkingState()->Dimensions().TotalSlots(), 4);
    controller->SetEnabled(true);
    // The level is pushed again after enabling; the test does not rely on the earlier push being
    // picked up later.
    Start(other);
    EXPECT_EQ(controller->Grid()->WorkingState()->Dimensions().TotalSlots(), 2);
}

TEST_F(ControllerFixture, DebugFlowLogsSwapOutcomes)
{
    Engine::Core::Log::ScopedCapture capture;
    controller->SetDebugBoardFlow(true);
    // Has to come before Start, because the missing grid message needs a controller without a
    // level.
    Swap(0, 1);
    EXPECT_TRUE(capture.Contains("[BoardController] TrySwap ignored (grid/validator missing). a=0 b=1"));
    LevelSpec spec = TwoPairs();
    spec.blockedSlots = {0};
    spec.start = {0, 2, 1, 3};
    Start(spec);
    // The three swaps each take another path: slot 0 is blocked, index 9 is beyond the four slots,
    // and (1, 2) solves the board. The last message reports the secondary rule as fulfilled
    // although the level has none.
    Swap(0, 1);
    Swap(9, 1);
    Swap(1, 2);
    EXPECT_TRUE(capture.Contains("[BoardController] TrySwap blocked. a=0 b=1 reason=SlotBlocked"));
    EXPECT_TRUE(capture.Contains("[BoardController] TrySwap invalid index. a=9 b=1"));
    EXPECT_TRUE(capture.Contains("[BoardController] Swap a=1 b=2 solved=True primary=True secondary=True shelves=1"));
}

TEST_F(ControllerFixture, ValidationSnapshotDescribesEveryRow)
{
    Engine::Core::Log::ScopedCapture capture;
    // Must be set before Start, since the first snapshot is logged during configuration.
    controller->debugValidationDetails = true;
    LevelSpec spec;
    spec.dims = BoardDimensions(1, 1, 3);
    // The third book's values show up as NA in the log, so both rules report MissingData for the
    // row.
    spec.books = {Book(1, 1), Book(1, 2), Unflagged(2, 0)};
    spec.secondary = RuleId::TargetOrder;
    Start(spec);
    // Contains matches part of the text, so whatever follows "library=" is left open.
    EXPECT_TRUE(capture.Contains(
        "[QLX-SESSION-DBG] VALIDATE source=OnLevelConfigured solved=False primaryOk=False secondaryOk=False "
        "rules=ColorPalette->TargetOrder shelves=1 rows=1 bands=1 columnsByShelf=[3] totalSlots=3 "
        "invalidPrimaryRows=1 invalidSecondaryRows=1 seed=1 library="));
    EXPECT_TRUE(
        capture.Contains("[QLX-SESSION-DBG] Shelf=0 Row=0 lineStart=0 columns=3 primaryOk=False secondaryOk=False "
                         "primaryIssue=MissingData secondaryIssue=MissingData bookIds=[0,1,2] primaryValues=[1,1,NA] "
                         "expectedPrimary=[n/a] mosaicIcons=[0,0,0] secondaryValues=[1,2,NA]"));
    // Drops the configuration snapshot, so the match below can only come from the swap.
    capture.Clear();
    Swap(0, 1);
    EXPECT_TRUE(capture.Contains("VALIDATE source=TrySwap swap=0<->1 solved=False"));
}

TEST(MoveHistory, BoundedPushDropsTheOldestEntry)
{
    struct Case
    {
        // Only a positive count limits the history. Zero and negative values keep all entries
        // here, unlike the controller's undo limit, where they allow no undo.
        int maxCount;
        std::vector<MoveHistory::SwapEntry> expected;
    };
    const Case cases[] = {
        {2, {{3, 4}, {5, 6}}},
        {0, {{1, 2}, {3, 4}, {5, 6}}},
        {-1, {{1, 2}, {3, 4}, {5, 6}}},
    };
    for (const Case& c : cases)
    {
        MoveHistory history(32);
        // With a limit of 2, the third push drops {1, 2} and leaves {3, 4} and {5, 6}.
        history.Push(1, 2, c.maxCount);
        history.Push(3, 4, c.maxCount);
        history.Push(5, 6, c.maxCount);
        EXPECT_EQ(history.Entries(), c.expected) << c.maxCount;
        MoveHistory::SwapEntry entry{9, 9};
        // Pop takes the newest entry, so the limit, which drops from the old end, does not change
        // this result.
        ASSERT_TRUE(history.TryPop(entry));
        EXPECT_EQ(entry, (MoveHistory::SwapEntry{5, 6}));
        history.Clear();
        EXPECT_FALSE(history.TryPop(entry));
        // A failed pop resets the output to {0, 0} instead of leaving the {5, 6} from the pop
        // before.
        EXPECT_EQ(entry, (MoveHistory::SwapEntry{0, 0}));
    }
}
