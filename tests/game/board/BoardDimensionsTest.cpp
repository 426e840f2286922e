/*
 * Checks how a board shape turns a shelf, row and column into one flat slot index and back, both
 * with one column count for the whole board and with a count per shelf. A shared helper converts
 * each table entry in both directions, so the two conversions are held to the same numbers. The
 * remaining tests pin the copying of the per-shelf list, the order in which constructor arguments
 * are checked, and which parameter an error names.
 */
#include "game/board/BoardDimensions.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace QLX::Runtime;

namespace
{

struct SlotCase
{
    int shelf;
    int row;
    int column;
    int index;
};

// The outputs start at -1 because many cases expect 0, so a coordinate that ToCoordinates left
// unwritten would show up. The trace names the slot, since failures from different cases report
// the same lines here.
void ExpectRoundTrip(const BoardDimensions& dims, const SlotCase& c)
{
    SCOPED_TRACE("slot " + std::to_string(c.index));
    EXPECT_EQ(dims.ToIndex(c.shelf, c.row, c.column), c.index);
    int shelf = -1;
    int row = -1;
    int column = -1;
    dims.ToCoordinates(c.index, shelf, row, column);
    EXPECT_EQ(shelf, c.shelf);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
}

} // namespace

TEST(BoardDimensions, UniformSlotArithmeticRunsShelfRowColumn)
{
    const BoardDimensions dims(2, 2, 4);
    EXPECT_EQ(dims.TotalSlots(), 16);
    EXPECT_EQ(dims.SlotsPerShelf(), 8);
    EXPECT_FALSE(dims.HasVariableColumns());
    EXPECT_TRUE(dims.ColumnsPerShelf().empty());
    // With 8 slots per shelf and 4 per row the index is shelf * 8 + row * 4 + column, so {1, 1, 3}
    // gives 8 + 4 + 3 = 15, the last slot.
    const SlotCase cases[] = {{0, 0, 0, 0}, {0, 0, 3, 3}, {0, 1, 0, 4}, {1, 0, 0, 8}, {1, 0, 3, 11}, {1, 1, 3, 15}};
    for (const auto& c : cases)
    {
        ExpectRoundTrip(dims, c);
    }
}

TEST(BoardDimensions, PerShelfColumnsRaiseZeroAndComputeOffsets)
{
    // The middle shelf asks for 0 columns and is raised to 1. With 2 rows the shelves hold 6, 2
    // and 10 slots, 18 in all. The uniform 7 plays no part in that total.
    const BoardDimensions dims(3, 2, 7, std::vector<int32_t>{3, 0, 5});
    EXPECT_TRUE(dims.HasVariableColumns());
    EXPECT_EQ(std::vector<int32_t>(dims.ColumnsPerShelf().begin(), dims.ColumnsPerShelf().end()),
              (std::vector<int32_t>{3, 1, 5}));
    EXPECT_EQ(dims.TotalSlots(), 18);
    // The uniform column count still defines SlotsPerShelf.
    EXPECT_EQ(dims.SlotsPerShelf(), 14);
    EXPECT_EQ(dims.GetColumns(1), 1);
    // Shelves start at offsets 0, 6 and 8, and the row step is the shelf's own column count: {2,
    // 1, 4} is 8 + 1 * 5 + 4 = 17.
    const SlotCase cases[] = {{0, 0, 0, 0}, {0, 1, 2, 5}, {1, 0, 0, 6}, {1, 1, 0, 7}, {2, 0, 0, 8}, {2, 1, 4, 17}};
    for (const auto& c : cases)
    {
        ExpectRoundTrip(dims, c);
    }
}

TEST(BoardDimensions, PerShelfArrayIsCopied)
{
    // Changing the caller's vector after construction must not reach the dimensions. The total of
    // 5 is 2 + 3 columns on one row each, read from a copy.
    std::vector<int32_t> columns{2, 3};
    const BoardDimensions dims(2, 1, 9, columns);
    columns[0] = 40;
    EXPECT_EQ(dims.GetColumns(0), 2);
    const BoardDimensions copy = dims;
    EXPECT_EQ(copy.TotalSlots(), 5);
    EXPECT_TRUE(copy == dims);
}

TEST(BoardDimensions, ConstructionChecksInOrder)
{
    struct Case
    {
        int shelves;
        int rows;
        int columns;
        std::optional<std::vector<int32_t>> perShelf;
        std::string param;
        std::string message;
    };
    // The first entries have several bad values at once, so the parameter named shows which check
    // runs first: {0, 0, 0} reports shelves, {1, 0, 0} reports rowsPerShelf. Among the large
    // shapes, 65536 * 65536 is 2^32, which is 0 in 32 bits, and 4194304 * 2097152 * 2097152 is
    // 2^64, which is 0 in 64 bits. In the last entry 2 rows of 1073741824 columns make 2^31, one
    // more than INT32_MAX.
    const Case cases[] = {
        {0, 0, 0, std::nullopt, "shelves", ""},
        {1, 0, 0, std::nullopt, "rowsPerShelf", ""},
        {1, 1, -2, std::nullopt, "columns", ""},
        {2, 1, 1, std::vector<int32_t>{}, "columnsPerShelf", "Columns-per-shelf array must match number of shelves."},
        {2, 1, 1, std::vector<int32_t>{1, 2, 3}, "columnsPerShelf",
         "Columns-per-shelf array must match number of shelves."},
        // Shapes from shared level files whose slot count would wrap a 32-bit index.
        {65536, 65536, 1, std::nullopt, "columns", ""},
        // Products beyond 64 bits, or wrapping to a small number there, are refused without being formed.
        {INT32_MAX, INT32_MAX, INT32_MAX, std::nullopt, "columns", ""},
        {4194304, 2097152, 2097152, std::nullopt, "columns", ""},
        {2, INT32_MAX, INT32_MAX, std::nullopt, "columns", ""},
        {INT32_MAX, 1, 2, std::nullopt, "columns", ""},
        {2, 2, 1, std::vector<int32_t>{1073741824, 1}, "columnsPerShelf", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.param);
        try
        {
            BoardDimensions dims(c.shelves, c.rows, c.columns, c.perShelf);
            // FAIL returns from the test, so the entries after a shape that was wrongly accepted
            // are not tried.
            FAIL() << "no error";
        }
        catch (const Engine::Core::ArgumentError& error)
        {
            EXPECT_EQ(error.ParamName(), c.param);
            // This is a prefix match: text after the expected message is allowed, and an empty
            // expectation matches any message.
            EXPECT_EQ(error.Message().rfind(c.message, 0), 0u) << error.Message();
            // An empty message also marks the entries that must raise the out-of-range type. The
            // length mismatch must be a different kind of ArgumentError.
            if (c.message.empty())
            {
                EXPECT_NE(dynamic_cast<const Engine::Core::ArgumentOutOfRangeError*>(&error), nullptr);
            }
            else
            {
                EXPECT_EQ(dynamic_cast<const Engine::Core::ArgumentOutOfRangeError*>(&error), nullptr);
            }
        }
    }
}

TEST(BoardDimensions, OutOfRangeQueriesNameTheirParameter)
{
    // The shelves hold 6 and 4 slots, so index 10 is the first one past the end. Column 2 exists
    // on shelf 0 but not on shelf 1, which is why the column case asks shelf 1.
    const BoardDimensions dims(2, 2, 3, std::vector<int32_t>{3, 2});
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::string param;
    };
    int s = 0;
    int r = 0;
    int c = 0;
    const Case cases[] = {
        {"index -1", [&] { dims.ToCoordinates(-1, s, r, c); }, "index"},
        {"index total", [&] { dims.ToCoordinates(dims.TotalSlots(), s, r, c); }, "index"},
        {"GetColumns", [&] { (void)dims.GetColumns(2); }, "shelf"},
        {"ToIndex shelf", [&] { (void)dims.ToIndex(-1, 0, 0); }, "shelf"},
        {"ToIndex row", [&] { (void)dims.ToIndex(0, 2, 0); }, "row"},
        {"ToIndex column of narrow shelf", [&] { (void)dims.ToIndex(1, 0, 2); }, "column"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        try
        {
            k.call();
            FAIL() << "no error";
        }
        catch (const Engine::Core::ArgumentOutOfRangeError& error)
        {
            EXPECT_EQ(error.ParamName(), k.param);
        }
    }
}
