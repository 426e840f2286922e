/*
 * Tests the board view from the outside: levels are pushed through the loader, swaps are raised on
 * the controller's event, and the tests then read occupants, anchors, materials and log messages.
 * They follow a level from the choice of library and anchors, through placing and colouring the
 * books, to swaps with or without a queued animation. Others cover a library that can't be found,
 * repeated level changes, the order in which components are enabled, and finding a slot from
 * dragged bounds. Animations and deferred destruction advance by stepping frames, so a test that
 * depends on them must call Step before checking.
 */
#include "BoardViewFixture.h"

#include "game/board/BookView.h"
#include "game/board/GameMasterSettings.h"
#include "game/board/LibraryFrameMarker.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/board/ShelfTagView.h"
#include "game/board/content/BoardStage.h"

#include "platform/assets/Asset.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QLX::Runtime;
using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Math::Vector3;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{

// Like the fixture's two-by-four level, but with a choice of library and primary rule. The books
// carry colour, language and genre alike, so changing the rule needs no other books.
std::shared_ptr<const LevelRuntimeConfig> TwoByFour(const std::string& library = "LIBRARY_SMALL",
                                                    RuleId primary = RuleId::ColorPalette)
{
    return BoardViewTest::Level(BoardDimensions(2, 1, 4), primary, RuleId::None, library,
                                BoardViewTest::Books(8, [](int i) { return i / 4; }));
}

// Compares axis by axis, for poses that went through transforms and may carry rounding errors.
bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// A missing anchor is recorded as a failure and the origin is returned, so the test goes on
// instead of dereferencing null.
Vector3 AnchorPosition(const BoardView& view, int32_t slot)
{
    Engine::World::Transform* anchor = nullptr;
    EXPECT_TRUE(view.TryGetAnchor(slot, anchor));
    return anchor != nullptr ? anchor->Position() : Vector3();
}

size_t LiveObjects()
{
    return Engine::World::FindAll<Engine::World::Transform>(Inactive::Include).size();
}

} // namespace

// The start layout is the identity, so slot, book id and index in the loop all coincide.
TEST_F(BoardViewTest, ShowsOneBookPerSlotStandingOnItsAnchor)
{
    BuildBoard();
    Show(TwoByFour());
    ASSERT_EQ(view->Occupants().size(), 8u);
    EXPECT_EQ(view->ActiveLibraryId(), "LIBRARY_SMALL");
    EXPECT_FALSE(view->UsesProceduralAnchors());
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        BookView* book = view->GetOccupant(slot);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->SlotIndex(), slot);
        EXPECT_EQ(book->BookId(), slot);
        EXPECT_TRUE(Near(book->Transform().Position(), AnchorPosition(*view, slot)));
    }
}

// Only the id is left empty; the 24 books fit the default library's own anchors, as the last check
// confirms.
TEST_F(BoardViewTest, AnEmptyLibraryIdShowsTheDefaultLibrary)
{
    BuildBoard();
    Show(Level(BoardDimensions(3, 1, 8), RuleId::ColorPalette, RuleId::None, "",
               Books(24, [](int i) { return i / 8; })));
    EXPECT_EQ(view->ActiveLibraryId(), "LIBRARY_DEFAULT");
    ASSERT_NE(view->LibraryInstance(), nullptr);
    EXPECT_EQ(view->LibraryInstance()->Name(), "LIBRARY_DEFAULT_Runtime");
    EXPECT_FALSE(view->UsesProceduralAnchors());
}

// Covers a change of rows without a change of library: the library object is kept while its
// anchors are made anew.
TEST_F(BoardViewTest, TheSameLibraryTwiceKeepsTheInstanceAndRebuildsAnchorsForTheNewRows)
{
    BuildBoard();
    Show(TwoByFour());
    SceneObject* first = view->LibraryInstance();
    // Copied as a value, because the anchors are rebuilt by the next level.
    const Vector3 oneRow = AnchorPosition(*view, 0);
    Show(Level(BoardDimensions(2, 2, 4), RuleId::ColorPalette, RuleId::None, "LIBRARY_SMALL",
               Books(16, [](int i) { return i / 8; })));
    EXPECT_EQ(view->LibraryInstance(), first);
    ASSERT_EQ(view->Occupants().size(), 16u);
    EXPECT_FALSE(view->UsesProceduralAnchors());
    // Two rows share the compartment, spread around the single row's place.
    EXPECT_LT(AnchorPosition(*view, 1).y, AnchorPosition(*view, 5).y);
    // Slots 1 and 5 are the same column of shelf 0, in rows 0 and 1, since a row has four columns.
    // Row 0 ends up below the former single row and row 1 above it.
    EXPECT_LT(AnchorPosition(*view, 1).y, oneRow.y);
    EXPECT_GT(AnchorPosition(*view, 5).y, oneRow.y);
}

// The view has to look up the library before it gives up the books it is showing.
TEST_F(BoardViewTest, AnUnknownLibraryWarnsAndKeepsThePreviousBooks)
{
    BuildBoard();
    Show(TwoByFour());
    BookView* before = view->GetOccupant(3);
    Log::ScopedCapture capture;
    Show(TwoByFour("LIBRARY_NOWHERE"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[BoardView] Library id 'LIBRARY_NOWHERE' not found in catalog."));
    // Gives a deferred destruction the chance to run, so that books merely marked for removal
    // wouldn't pass as kept.
    Step();
    EXPECT_EQ(view->ActiveLibraryId(), "LIBRARY_SMALL");
    EXPECT_EQ(view->GetOccupant(3), before);
    EXPECT_NE(view->GetOccupant(3), nullptr);
}

// Two shelves of seven need 14 anchors and the library offers 12, so the view replaces them all
// with a computed grid.
TEST_F(BoardViewTest, TooFewAnchorsFallBackToTheProceduralGrid)
{
    BuildBoard();
    // Two shelves of six on a library made for two shelves of six: fourteen slots need more than twelve anchors.
    Log::ScopedCapture capture;
    Show(Level(BoardDimensions(2, 1, 7), RuleId::ColorPalette, RuleId::None, "LIBRARY_TIER02",
               Books(14, [](int i) { return i / 7; })));
    EXPECT_TRUE(capture.Contains(
        LogType::Warning, "[BoardView] Anchor count mismatch (12/14). Generating procedural anchors for shelves=2."));
    ASSERT_TRUE(view->UsesProceduralAnchors());
    // The expected positions are local to the library instance, which makes them independent of
    // where it stands in the world.
    const auto& root = view->LibraryInstance()->Transform();
    struct Case
    {
        int32_t slot;
        Vector3 local;
    };
    // Seven columns are centred on x = 0 with a step of 0.22: column 0 lies at -3 * 0.22 = -0.66
    // and column 3 at 0. Slot 13 is shelf 1, column 6, so x is 0.66 and y is one shelf step of 0.4
    // above 0.1.
    const Case kCases[] = {{0, {-0.66f, 0.1f, 0.0f}}, {3, {0.0f, 0.1f, 0.0f}}, {13, {0.66f, 0.5f, 0.0f}}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.slot);
        EXPECT_TRUE(Near(root.WorldToLocalPoint(AnchorPosition(*view, c.slot)), c.local));
        EXPECT_TRUE(Near(view->GetOccupant(c.slot)->Transform().Position(), AnchorPosition(*view, c.slot)));
    }
}

// The same books are shown under two rules, so the change in colour comes from the rule and not
// from the book data.
TEST_F(BoardViewTest, BooksTakeTheDefaultColourUnlessColourIsARule)
{
    BuildBoard();
    auto palette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    BookColorPalette::Entry fallback;
    ASSERT_TRUE(palette->TryGetDefault(fallback));
    // Reads the colour from the renderer's property block, where it is set per book. It looks up
    // the occupant anew at each call, because showing a level may replace the books.
    auto bodyColour = [&](int32_t slot)
    {
        auto* body = view->GetOccupant(slot)->Object().FindDescendant("Body");
        return body->GetComponent<Engine::Render::MeshRenderer>()->PropertyBlock().GetColor("_BaseColor");
    };
    Show(TwoByFour("LIBRARY_SMALL", RuleId::Language));
    // One slot from each group: with language as the rule, the differing colour index must make no
    // difference.
    for (int32_t slot : {0, 5})
        EXPECT_EQ(bodyColour(slot), fallback.BaseColor()) << slot;
    Show(TwoByFour("LIBRARY_SMALL", RuleId::ColorPalette));
    EXPECT_EQ(bodyColour(0), palette->GetEntry(0).BaseColor());
    // Slot 5 holds book 5, whose group is 5 / 4 = 1.
    EXPECT_EQ(bodyColour(5), palette->GetEntry(1).BaseColor());
}

// A swap uses a queued animation if it names the same two slots, in either order. Otherwise the
// books jump to their anchors and the queue is left as it was.
TEST_F(BoardViewTest, SwapsPlaceAtOnceOrServeTheQueuedAnimation)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> queued;
        std::pair<int32_t, int32_t> swap;
        bool animated;
        size_t leftInQueue;
    };
    const Case kCases[] = {
        {"nothing queued", {}, {3, 5}, false, 0},
        {"same pair", {{3, 5}}, {3, 5}, true, 0},
        {"reversed pair", {{3, 5}}, {5, 3}, true, 0},
        {"other pair stays queued", {{3, 5}}, {2, 4}, false, 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        BuildBoard();
        Show(TwoByFour());
        for (const auto& [a, b] : c.queued)
            view->EnqueueSwapAnimation(a, b, 0.25f, nullptr);
        // Taken before the event, since afterwards the slots answer with the swapped books.
        BookView* fromA = view->GetOccupant(c.swap.first);
        BookView* fromB = view->GetOccupant(c.swap.second);
        const Vector3 startA = fromA->Transform().Position();
        // Raises the event directly instead of asking the controller to swap, so the test looks at
        // the view's reaction alone.
        controller->SwapPerformed.Raise(c.swap.first, c.swap.second);
        // Occupancy changes at once even when the movement is animated; only the position lags
        // behind.
        EXPECT_EQ(view->GetOccupant(c.swap.second), fromA);
        EXPECT_EQ(fromA->SlotIndex(), c.swap.second);
        EXPECT_EQ(fromB->SlotIndex(), c.swap.first);
        EXPECT_EQ(view->PendingSwapAnimations(), c.leftInQueue);
        // No frame has been stepped yet, so an animated book is still at its start and an
        // unanimated one already at its target.
        const bool onAnchorNow = Near(fromA->Transform().Position(), AnchorPosition(*view, c.swap.second));
        EXPECT_EQ(onAnchorNow, !c.animated);
        if (c.animated)
        {
            EXPECT_TRUE(Near(fromA->Transform().Position(), startA));
        }
        // The view's parent is the board root, so this removes controller, loader and view
        // together before the next case builds its own.
        Engine::World::DestroyNow(view->Object().Transform().Parent()->Object());
        Step();
    }
}

// Frames of 1/60 s are used here in place of the fixture's 1/8 s, which would cover a quarter
// second in two steps.
TEST_F(BoardViewTest, AQuarterSecondAnimationEndsOnTheAnchorsAndCallsBack)
{
    BuildBoard();
    Show(TwoByFour());
    int calls = 0;
    int framesToLand = 0;
    Step(1, 1.0 / 60.0);
    view->EnqueueSwapAnimation(1, 6, 0.25f, [&] { ++calls; });
    BookView* book = view->GetOccupant(1);
    controller->SwapPerformed.Raise(1, 6);
    // The limit of 100 frames ends the loop if the callback doesn't come, and the check on calls
    // then fails.
    while (calls == 0 && framesToLand < 100)
    {
        Step(1, 1.0 / 60.0);
        ++framesToLand;
    }
    EXPECT_EQ(calls, 1);
    // 0.25 s at 60 frames per second is 15 frames. Two more are allowed for rounding and for the
    // frame in which the animation starts.
    EXPECT_GE(framesToLand, 15);
    EXPECT_LE(framesToLand, 17);
    // Compared exactly, not with Near: the last frame must put the book on the anchor itself, not
    // on an interpolated value close to it.
    EXPECT_EQ(book->Transform().Position(), AnchorPosition(*view, 6));
}

// No level is shown, so the queue works without books. The callback has to run inside the call, as
// no frame is stepped before the check.
TEST_F(BoardViewTest, AZeroDurationAnimationCallsBackAtOnceAndQueuesNothing)
{
    BuildBoard();
    int calls = 0;
    view->EnqueueSwapAnimation(0, 1, 0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view->PendingSwapAnimations(), 0u);
    // Discarding is tested with a real duration, because a zero one wouldn't enter the queue in
    // the first place.
    view->EnqueueSwapAnimation(0, 1, 1.0f, nullptr);
    view->DiscardNextSwapAnimation();
    EXPECT_EQ(view->PendingSwapAnimations(), 0u);
}

TEST_F(BoardViewTest, BookDepthOffsetMovesBooksAlongTheirAnchorsForward)
{
    BuildBoard();
    // Assigned before the level is shown, so the first placement already includes the offset.
    auto settings = Engine::Assets::Asset::Create<GameMasterSettings>();
    settings->bookDepthOffset = 0.05f;
    view->gameMasterSettings = settings;
    Show(TwoByFour());
    Engine::World::Transform* anchor = nullptr;
    ASSERT_TRUE(view->TryGetAnchor(2, anchor));
    const Vector3 expected = anchor->Position() + anchor->Forward() * 0.05f;
    EXPECT_TRUE(Near(view->GetOccupant(2)->Transform().Position(), expected));
    // Animated books land on the same offset pose.
    view->EnqueueSwapAnimation(2, 7, 0.1f, nullptr);
    BookView* book = view->GetOccupant(2);
    controller->SwapPerformed.Raise(2, 7);
    // 20 frames of 1/60 s make about 0.33 s, well past the 0.1 s animation.
    Step(20, 1.0 / 60.0);
    // The same variable now holds the anchor of slot 7, where the book must have landed.
    ASSERT_TRUE(view->TryGetAnchor(7, anchor));
    EXPECT_TRUE(Near(book->Transform().Position(), anchor->Position() + anchor->Forward() * 0.05f));
}

// Follows the bounds through three sources that must agree: the marker in the library, the view's
// frame and the view's board bounds.
TEST_F(BoardViewTest, BoardBoundsAreTheLibraryFrameWhenItHoldsTheAnchors)
{
    BuildBoard();
    Show(TwoByFour());
    Engine::Math::Bounds frame;
    ASSERT_TRUE(view->TryGetLibraryFrameBounds(frame));
    auto* marker = view->LibraryInstance()->GetInChildren<LibraryFrameMarker>(Inactive::Include);
    Engine::Math::Bounds measured;
    ASSERT_TRUE(marker->TryGetBounds(measured));
    EXPECT_EQ(frame, measured);
    Engine::Math::Bounds board;
    ASSERT_TRUE(view->TryGetBoardBounds(board));
    EXPECT_EQ(board, frame);
    EXPECT_GT(frame.Size().y, AnchorPosition(*view, 0).y - AnchorPosition(*view, 7).y);
}

// A tag shows the symbol of the book at the column where its band begins. Giving each column its
// own symbol therefore reveals which column a tag was taken from.
TEST_F(BoardViewTest, ShelfTagsFollowTheBandsOfTheFirstRow)
{
    BuildBoard();
    auto overlays = Engine::Assets::Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
    // The expected texture comes from the catalog, so the test depends on the ids and not on
    // particular images.
    auto textureOf = [&](const std::string& id)
    {
        BookOverlayCatalog::Entry entry;
        EXPECT_TRUE(overlays->TryGet(id, entry)) << id;
        return entry.BaseTexture.Get();
    };
    auto shownTexture = [](const ShelfTagView& tag) { return tag.MaterialInstance()->GetTexture("Base_Map"); };
    // Three shelves of seven, each book with its own language symbol (the column's number plus ten per shelf).
    auto languages = Books(21, [](int) { return 0; });
    // Book 9 is column 2 of shelf 1 and gets 9 % 7 + 10 * (9 / 7) = 12.
    for (size_t i = 0; i < languages.size(); ++i)
        languages[i].LanguageIcon = static_cast<int32_t>(i % 7 + 10 * (i / 7));

    struct Case
    {
        const char* name;
        RuleId primary;
        int32_t bands;
        std::vector<int32_t> columns;
    };
    // Seven columns in two bands split four and three, hence starts at 0 and 4. Nine bands are cut
    // down to one per column.
    const Case kCases[] = {
        {"two bands on seven columns", RuleId::Language, 2, {0, 4}},
        {"more bands than columns", RuleId::Language, 9, {0, 1, 2, 3, 4, 5, 6}},
        {"mosaic has no tags", RuleId::ImageMosaic, 1, {}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The same board shows all the cases in turn, so tags left over from the case before would
        // upset the count below.
        Show(Level(BoardDimensions(3, 1, 7), c.primary, RuleId::None, "LIBRARY_TIER03", languages, c.bands));
        const auto& tags = view->ShelfTagViews();
        ASSERT_EQ(tags.size(), c.columns.size() * 3);
        for (size_t shelf = 0; shelf < 3; ++shelf)
            for (size_t k = 0; k < c.columns.size(); ++k)
            {
                // Tags are listed shelf by shelf, then band by band. For shelf 1 and column 4 the
                // icon is 14, and the texture id counts from one: LANGUAGE_15.
                const int icon = c.columns[k] + 10 * static_cast<int>(shelf);
                const std::string id = Engine::Core::Format("LANGUAGE_{0:00}", icon + 1);
                EXPECT_EQ(shownTexture(*tags[shelf * c.columns.size() + k].Get()), textureOf(id)) << id;
            }
    }

    // Colour: the marker's swatch, tinted with the colour of each band.
    auto palette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    // i / 7 + 2 gives the shelves groups 2, 3 and 4, so a tag coloured by shelf index instead of
    // group would fail. With the default of one band, three tags are expected.
    Show(Level(BoardDimensions(3, 1, 7), RuleId::ColorPalette, RuleId::None, "LIBRARY_TIER03",
               Books(21, [](int i) { return i / 7 + 2; })));
    const auto& tags = view->ShelfTagViews();
    ASSERT_EQ(tags.size(), 3u);
    for (size_t shelf = 0; shelf < 3; ++shelf)
    {
        EXPECT_EQ(shownTexture(*tags[shelf].Get()), textureOf("TAG_COLOR"));
        EXPECT_EQ(tags[shelf]->MaterialInstance()->GetColor("_BaseColor"),
                  palette->GetEntry(static_cast<int32_t>(shelf) + 2).BaseColor());
    }
}

// Switches between two libraries with different numbers of books and tags, so whatever a level
// change leaves behind adds up over the rounds.
TEST_F(BoardViewTest, TenLevelsInARowLeaveTheObjectCountUnchanged)
{
    BuildBoard();
    Show(TwoByFour());
    // Lets objects scheduled for destruction disappear before they are counted.
    Step(2);
    const size_t baseline = LiveObjects();
    for (int i = 0; i < 10; ++i)
    {
        // Odd rounds show the two-by-four level, so the last round, 9, ends on the level the
        // baseline was taken with.
        Show(i % 2 == 0 ? Level(BoardDimensions(3, 1, 7), RuleId::Language, RuleId::None, "LIBRARY_TIER03",
                                Books(21, [](int k) { return k / 7; }), 2)
                        : TwoByFour());
        Step(2);
    }
    EXPECT_EQ(LiveObjects(), baseline);
}

// After a failed show the controller's grid has 21 slots and the view 8 books, so slot numbers
// from the one can't be trusted to fit the other.
TEST_F(BoardViewTest, AFailedShowNeverIndexesTheOldBooksWithTheNewGrid)
{
    BuildBoard();
    Show(TwoByFour());
    // The controller takes the twenty-one-slot level; the view cannot show it and keeps its eight books.
    Log::ScopedCapture capture;
    Show(Level(BoardDimensions(3, 1, 7), RuleId::ColorPalette, RuleId::None, "LIBRARY_NOWHERE",
               Books(21, [](int k) { return k / 7; })));
    ASSERT_EQ(view->Occupants().size(), 8u);
    // Both slots lie beyond the eight books. The next line mixes 8, the first slot out of range,
    // with a valid one; both events must be ignored.
    controller->SwapPerformed.Raise(15, 20);
    controller->SwapPerformed.Raise(8, 0);
    BookView* zero = view->GetOccupant(0);
    // A swap within the old books still works, which shows the view is not left disabled.
    controller->SwapPerformed.Raise(0, 1);
    EXPECT_EQ(view->GetOccupant(1), zero);
    // A book destroyed behind the view's back reads as an empty slot.
    Engine::World::Destroy(zero->Object());
    // Destroy is deferred, so the book is gone only after a frame.
    Step();
    BookView* found = nullptr;
    EXPECT_FALSE(view->TryGetBookAtSlot(1, found));
    // Slot 1 is now empty, so the swap moves the book of slot 2 into it and leaves slot 2 empty.
    controller->SwapPerformed.Raise(1, 2);
    EXPECT_EQ(view->GetOccupant(2), nullptr);
    EXPECT_NE(view->GetOccupant(1), nullptr);
    // Nothing is asserted here: highlighting an empty slot and clearing it again just has to run
    // through.
    view->SetHighlight(2);
    view->ClearHighlight();
}

// The loader keeps the pushed level until a board exists. Build must then enable the parts in such
// an order that the grid is ready when the view first asks for it.
TEST_F(BoardViewTest, ALevelPushedBeforeTheStageIsBuiltIsShownWithoutAGridWarning)
{
    Show(TwoByFour());
    Log::ScopedCapture capture;
    const BoardStage::Result stage = BoardStage::Build();
    EXPECT_FALSE(capture.Contains("[BoardView] Grid not ready."));
    ASSERT_EQ(stage.View->Occupants().size(), 8u);
    EXPECT_NE(stage.View->GetOccupant(7), nullptr);
}

TEST_F(BoardViewTest, ALoaderEnabledBeforeItsControllerLeavesTheGridUnbuilt)
{
    // The order the stage avoids: loader, then controller, on an active object with a level already pushed.
    Show(TwoByFour());
    Log::ScopedCapture capture;
    auto& root = SceneObject::Create("LoaderFirst");
    // The root is active, so the loader is enabled as soon as it is added, before there is a
    // controller to receive the level.
    auto* early = root.AddComponent<LevelRuntimeLoader>();
    auto* late = root.AddComponent<BoardController>();
    late->loader = early;
    auto& viewObject = SceneObject::Create("View", root);
    // The view is held back until its catalogs are set, so the warning below concerns the grid and
    // not a missing catalog.
    viewObject.SetActive(false);
    auto* lateView = viewObject.AddComponent<BoardView>();
    lateView->bookCatalog = Engine::Assets::Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
    lateView->overlayCatalog = Engine::Assets::Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
    lateView->libraryCatalog = Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    viewObject.SetActive(true);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[BoardView] Grid not ready."));
}

TEST_F(BoardViewTest, ThePointerFindsTheBookUnderItAndDraggedBoundsTheBookTheyCoverMost)
{
    BuildBoard();
    Show(TwoByFour());
    BookView* target = view->GetOccupant(5);
    // The book's own collider box serves as the dragged box, so the share covered can be worked
    // out from the shift alone.
    const Engine::Math::Bounds box = target->GetColliderBounds();
    // Shifted a quarter of a width towards slot 6: slot 5 is still covered most.
    Engine::Math::Bounds dragged(box.center + Vector3(box.Size().x * 0.25f, 0.0f, -0.5f), box.Size());
    int32_t slot = -1;
    float score = 0.0f;
    // A shift of a quarter width leaves 1 - 0.25 = 0.75 of slot 5 covered. The shift of -0.5 in z
    // doesn't lower the score, so depth is left out of it.
    ASSERT_TRUE(view->TryResolveSlotFromBounds(dragged, nullptr, slot, score));
    EXPECT_EQ(slot, 5);
    EXPECT_NEAR(score, 0.75f, 1e-3f);
    // Passing the book itself excludes it from the search, as is needed while it is being dragged;
    // the next best match is then its neighbour in slot 6.
    ASSERT_TRUE(view->TryResolveSlotFromBounds(dragged, target, slot, score));
    EXPECT_EQ(slot, 6);
    EXPECT_FLOAT_EQ(BoardView::CalculateOverlap(box, box), 1.0f);
}
