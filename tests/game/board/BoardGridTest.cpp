/*
 * Tests the book layout of a board at two levels. The state holds a catalog and a layout of book
 * ids by slot, and is tested for argument checks, copying, swapping and cloning. The grid works on
 * top of a start state and a separate working state: swaps change the working one and raise an
 * event, and a reset replaces it with a fresh one equal to the start. Layouts are compared as
 * plain vectors throughout.
 */
#include "game/board/BoardGrid.h"

#include "platform/core/Errors.h"
#include "tests/game/board/BoardTestBooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using namespace BoardTestBooks;

namespace
{

// Returns a copy, so a result can be compared with a plain vector and does not change with later
// swaps.
std::vector<int32_t> LayoutOf(const BoardState& state)
{
    return {state.Layout().begin(), state.Layout().end()};
}

} // namespace

TEST(BoardState, ConstructionChecksInOrder)
{
    const BoardDimensions dims(1, 1, 3);
    const auto catalog = Numbered({Book(0), Book(1), Book(2)});
    struct Case
    {
        const char* name;
        std::optional<std::vector<BookMeta>> catalog;
        std::optional<std::vector<int32_t>> layout;
        std::string param;
        std::string message;
        bool isNull;
    };
    // The first entry lacks both arrays and must report the catalog, which shows that it is
    // checked before the layout. The short layout has 2 ids for 3 slots and must raise an
    // ArgumentError that is not the null kind.
    const Case cases[] = {
        {"no catalog", std::nullopt, std::nullopt, "catalog", "", true},
        {"no layout", catalog, std::nullopt, "layout", "", true},
        {"short layout", catalog, std::vector<int32_t>{0, 1}, "layout", "Layout size does not match board dimensions.",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            BoardState state(dims, c.catalog, c.layout);
            FAIL() << "no error";
        }
        catch (const Engine::Core::ArgumentError& error)
        {
            EXPECT_EQ(error.ParamName(), c.param);
            EXPECT_EQ(error.Message().rfind(c.message, 0), 0u) << error.Message();
            EXPECT_EQ(dynamic_cast<const Engine::Core::ArgumentNullError*>(&error) != nullptr, c.isNull);
        }
    }
}

TEST(BoardState, CopiesItsArraysAndReadsBooks)
{
    std::vector<BookMeta> catalog = Numbered({Book(5), Book(6), Book(7), Book(8)});
    std::vector<int32_t> layout{3, 2, 1, 0};
    // Each shelf has one row of two, so (1, 0, 1) is slot 1 * 2 + 1 = 3, which holds id 0. The
    // edits to the caller's vectors below would turn the first id into 0 and the color of id 3
    // into 99 if the state shared them.
    BoardState state(BoardDimensions(2, 1, 2), catalog, layout);
    catalog[3].ColorIndex = 99;
    layout[0] = 0;
    EXPECT_EQ(state.GetBookId(0, 0, 0), 3);
    EXPECT_EQ(state.GetBookId(1, 0, 1), 0);
    EXPECT_EQ(state.GetMetaById(3).ColorIndex, 8);
    // The catalog has 4 entries, so 4 is the first id past the end.
    EXPECT_THROW((void)state.GetMetaById(4), Engine::Core::ArgumentOutOfRangeError);
    EXPECT_THROW((void)state.GetMetaById(-1), Engine::Core::ArgumentOutOfRangeError);
}

TEST(BoardState, SwapChecksBothIndicesBeforeChanging)
{
    BoardState state(BoardDimensions(1, 1, 5), Numbered({Book(0), Book(1), Book(2), Book(3), Book(4)}), Identity(5));
    // Swapping a slot with itself is accepted here and leaves the layout as it was.
    state.Swap(4, 4);
    EXPECT_EQ(LayoutOf(state), Identity(5));
    state.Swap(0, 4);
    EXPECT_EQ(LayoutOf(state), (std::vector<int32_t>{4, 1, 2, 3, 0}));
    struct Case
    {
        int a;
        int b;
        std::string param;
    };
    // With 5 slots, 5 is the first bad index. Each pair has one bad side, so the parameter named
    // shows which side was refused.
    const Case cases[] = {{-1, 0, "indexA"}, {5, 0, "indexA"}, {0, 5, "indexB"}, {1, -1, "indexB"}};
    for (const Case& c : cases)
    {
        try
        {
            state.Swap(c.a, c.b);
            FAIL() << "no error";
        }
        catch (const Engine::Core::ArgumentOutOfRangeError& error)
        {
            EXPECT_EQ(error.ParamName(), c.param);
        }
    }
    // Still the result of the good swap: a bad second index must be found before the first slot is
    // written.
    EXPECT_EQ(LayoutOf(state), (std::vector<int32_t>{4, 1, 2, 3, 0}));
}

TEST(BoardState, CloneIsIndependent)
{
    BoardState state(BoardDimensions(1, 1, 3), Numbered({Book(0), Book(1), Book(2)}), Identity(3));
    auto clone = state.Clone();
    // Swapping in the clone must leave the original's layout alone, so the two cannot share one
    // array.
    clone->Swap(0, 2);
    EXPECT_EQ(LayoutOf(state), Identity(3));
    EXPECT_EQ(LayoutOf(*clone), (std::vector<int32_t>{2, 1, 0}));
}

TEST(BoardGrid, SwapRaisesOnlyForDifferentSlots)
{
    BoardGrid grid = MakeGrid(BoardDimensions(1, 1, 5), {Book(0), Book(1), Book(2), Book(3), Book(4)});
    std::vector<std::pair<int, int>> swaps;
    grid.SwapPerformed.Add([&](int a, int b) { swaps.emplace_back(a, b); });
    // The grid reports a swap of a slot with itself by returning false and raises no event, so
    // listeners hear of real changes only.
    EXPECT_FALSE(grid.Swap(4, 4));
    EXPECT_TRUE(swaps.empty());
    EXPECT_TRUE(grid.Swap(1, 3));
    EXPECT_EQ(swaps, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(LayoutOf(*grid.WorkingState()), (std::vector<int32_t>{0, 3, 2, 1, 4}));
    // The start state must stay as it was, because Reset goes back to it.
    EXPECT_EQ(LayoutOf(*grid.StartState()), Identity(5));
    // An index out of range fails before anything changes or is raised.
    EXPECT_THROW(grid.Swap(0, 9), Engine::Core::ArgumentOutOfRangeError);
    EXPECT_EQ(swaps.size(), 1u);
}

TEST(BoardGrid, ResetMakesAFreshWorkingState)
{
    BoardGrid grid = MakeGrid(BoardDimensions(1, 1, 3), {Book(0), Book(1), Book(2)});
    int resets = 0;
    grid.ResetPerformed.Add([&] { ++resets; });
    grid.Swap(0, 1);
    // Keeps hold of the old working state across the reset. Reset must put a new object in its
    // place and not rewrite the old one, so a holder still reads the swapped layout {1, 0, 2}.
    auto previous = grid.WorkingState();
    grid.Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_NE(previous, grid.WorkingState());
    EXPECT_EQ(LayoutOf(*grid.WorkingState()), Identity(3));
    EXPECT_EQ(LayoutOf(*previous), (std::vector<int32_t>{1, 0, 2}));
}

TEST(BoardGrid, RefusesMissingStates)
{
    // One valid state fills whichever argument is not null, so each attempt has a single thing
    // wrong and the error must name that argument.
    auto state = std::make_shared<BoardState>(BoardDimensions(1, 1, 1), Numbered({Book(0)}), Identity(1));
    try
    {
        BoardGrid grid(nullptr, state);
        FAIL();
    }
    catch (const Engine::Core::ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "startState");
    }
    try
    {
        BoardGrid grid(state, nullptr);
        FAIL();
    }
    catch (const Engine::Core::ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "goalState");
    }
}
