/*
 * Checks when board input is blocked and what blocking does to a selection or drag in progress.
 * Named locks are taken and released by id, a permanent lock stands apart from them, and a paused
 * countdown holds input back without any lock. The tests build a stage through the fixture, change
 * the lock state and then click or drag with the synthetic mouse; whether a book becomes selected
 * shows if input got through.
 */
#include "InteractionFixture.h"

using namespace QLX::Runtime;
using Engine::Math::Vector2;
using TestLayouts::OneSwapAway;
using TestLayouts::TwoSwapsAway;

TEST_F(InteractionTest, LockIdsCountUpAndInputWaitsForTheLastRelease)
{
    Build(Level(TwoSwapsAway()));
    EXPECT_EQ(interaction->DescribeInputLocks(), "<none>");
    const int32_t first = interaction->AcquireInputLock("TimeStop");
    const int32_t second = interaction->AcquireInputLock("   ");
    const int32_t third = interaction->AcquireInputLock("");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
    // Names that are empty or only spaces are listed as "unspecified", and the list keeps the
    // order in which the locks were taken.
    EXPECT_EQ(interaction->DescribeInputLocks(), "#1:TimeStop,#2:unspecified,#3:unspecified");
    EXPECT_TRUE(interaction->IsInputLocked());
    EXPECT_FALSE(interaction->ShouldProcessInput());

    // Unknown ids, zero and negatives change nothing.
    interaction->ReleaseInputLock(0);
    interaction->ReleaseInputLock(-2);
    interaction->ReleaseInputLock(42);
    EXPECT_EQ(interaction->InputLocks().size(), 3u);

    interaction->ReleaseInputLock(first);
    interaction->ReleaseInputLock(second);
    // Two of three locks are gone, but the last one still swallows the click. The same click after
    // its release selects the book.
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), nullptr);
    interaction->ReleaseInputLock(third);
    EXPECT_FALSE(interaction->IsInputLocked());
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), Book(0));

    // Ids are never reused.
    EXPECT_EQ(interaction->AcquireInputLock("AutoShelf"), 4);
}

TEST_F(InteractionTest, TheFirstLockCancelsADragAndTheSelectionAndASecondChangesNothingMore)
{
    Build(Level(TwoSwapsAway()));
    Click(ScreenOf(1));
    ASSERT_EQ(interaction->Selected(), Book(1));
    BookView* book = Book(2);
    const auto rest = book->Transform().Position();
    MouseDown(ScreenOf(2));
    // The button is held for several frames before the pointer moves, so that the press turns into
    // a drag.
    host.Step(6);
    MouseTo(ScreenOf(2) + Vector2(60.0f, 90.0f));
    ASSERT_TRUE(interaction->IsDragging());
    interaction->AcquireInputLock("AutoShelf");
    EXPECT_FALSE(interaction->IsDragging());
    EXPECT_FALSE(interaction->IsPointerDown());
    EXPECT_EQ(interaction->Selected(), nullptr);
    // Cancelling puts the dragged book back where it rested, within a small tolerance for float
    // error.
    EXPECT_LT(Engine::Math::Vector3::Distance(book->Transform().Position(), rest), 1e-3f);
    interaction->AcquireInputLock("AutoShelf");
    // The button is physically still down when the lock comes. Its late release must not count as
    // a drop, so the layout stays as it was.
    MouseUp();
    EXPECT_EQ(Layout(), TwoSwapsAway());
    EXPECT_FALSE(Logged("[Playe EFFECT]"));
}

TEST_F(InteractionTest, ThePermanentLockDropsNamedLocksWhichDoNotComeBack)
{
    Build(Level(TwoSwapsAway()));
    interaction->AcquireInputLock("TimeStop");
    interaction->AcquireInputLock("AutoShelf");
    interaction->SetPermanentInputLock(true);
    EXPECT_TRUE(interaction->InputLocks().empty());
    EXPECT_TRUE(interaction->IsInputLocked());
    // The named locks were discarded when the permanent one was set, not put aside. Lifting it
    // therefore frees input at once, and their holders have nothing left to release.
    interaction->SetPermanentInputLock(false);
    EXPECT_FALSE(interaction->IsInputLocked());
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), Book(0));
}

TEST_F(InteractionTest, ANewLevelAndReEnablingDropEveryLock)
{
    Build(Level(TwoSwapsAway()));
    interaction->AcquireInputLock("AutoShelf");
    interaction->SetPermanentInputLock(true);
    LevelRuntimeLoader::PushPreview(Level(OneSwapAway()));
    // The pushed level replaces the board and has to clear both kinds of lock, so a lock its
    // holder never released cannot block the next level.
    host.Step(2);
    EXPECT_FALSE(interaction->IsInputLocked());

    interaction->AcquireInputLock("AutoShelf");
    interaction->SetEnabled(false);
    interaction->SetEnabled(true);
    EXPECT_FALSE(interaction->IsInputLocked());
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), Book(0));
}

TEST_F(InteractionTest, TheTimeStopGateOpensOnlyForTimeStopLocksWithScrolling)
{
    Build(Level(TwoSwapsAway()));
    std::string reason;
    // A two-shelf board fits the screen: no scrolling.
    ASSERT_FALSE(interaction->ScrollEnabled());
    EXPECT_FALSE(interaction->TryGetTimeStopFreePanGate(reason));
    // A refused gate also reports its reason, and here scrolling is the condition that fails.
    EXPECT_EQ(reason, "scroll_disabled");
}

TEST_F(InteractionTest, APausedCountdownStopsInputWithoutALock)
{
    Build(Level(TwoSwapsAway()));
    hudTimer->Pause();
    EXPECT_FALSE(interaction->IsInputLocked());
    // The two queries differ on purpose: IsInputLocked knows only about locks, while
    // ShouldProcessInput also takes the countdown into account.
    EXPECT_FALSE(interaction->ShouldProcessInput());
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), nullptr);
    hudTimer->Resume();
    Click(ScreenOf(0));
    EXPECT_EQ(interaction->Selected(), Book(0));
}
