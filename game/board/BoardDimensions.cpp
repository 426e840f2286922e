/*
 * Maps a slot's shelf, row and column to one running slot index and back. The constructor checks
 * the shape once and, for per-shelf columns, builds a table of running slot totals; ToIndex adds
 * to a shelf's start in that table and ToCoordinates searches it. With uniform columns there are
 * no tables and both directions are plain arithmetic. Because a shape with more than INT32_MAX
 * slots is refused at construction, the 32-bit products in the lookups cannot overflow.
 */
#include "game/board/BoardDimensions.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <climits>

namespace QLX::Runtime
{

using Engine::Core::ArgumentError;
using Engine::Core::ArgumentOutOfRangeError;

namespace
{

constexpr int64_t kMaxSlots = INT32_MAX;
constexpr const char* kTooManySlots = "The board has more slots than a slot index can address.";

} // namespace

BoardDimensions::BoardDimensions() = default;

BoardDimensions::BoardDimensions(int32_t shelves, int32_t rowsPerShelf, int32_t columns)
    : BoardDimensions(shelves, rowsPerShelf, columns, std::nullopt)
{
}

BoardDimensions::BoardDimensions(int32_t shelves, int32_t rowsPerShelf, int32_t columns,
                                 std::optional<std::vector<int32_t>> columnsPerShelf)
{
    if (shelves <= 0)
    {
        throw ArgumentOutOfRangeError("shelves");
    }
    if (rowsPerShelf <= 0)
    {
        throw ArgumentOutOfRangeError("rowsPerShelf");
    }
    if (columns <= 0)
    {
        throw ArgumentOutOfRangeError("columns");
    }
    // Checked before the loop below indexes the array by shelf; 2 entries for 3 shelves would be
    // read past their end.
    if (columnsPerShelf.has_value() && static_cast<int64_t>(columnsPerShelf->size()) != shelves)
    {
        throw ArgumentError("columnsPerShelf", "Columns-per-shelf array must match number of shelves.");
    }

    _shelves = shelves;
    _rowsPerShelf = rowsPerShelf;
    _columns = columns;
    if (!columnsPerShelf.has_value())
    {
        // Shapes come from shared level files: a slot count beyond 32 bits would wrap every index computed later.
        // Each factor is at most INT32_MAX, so the first product fits in 64 bits; the second is compared by
        // division so that it is never formed when it would not fit.
        const int64_t perShelf = static_cast<int64_t>(rowsPerShelf) * columns;
        // Three shelves of 1000000000 slots are refused: 2147483647 / 1000000000 is 2, and 3 is
        // more than that.
        if (perShelf > kMaxSlots || shelves > kMaxSlots / perShelf)
        {
            throw ArgumentOutOfRangeError("columns", kTooManySlots);
        }
        return;
    }

    // Two rows with columns {3, 4} give the offsets {0, 6, 14}: shelf 1 starts at slot 6 and the
    // last entry is the total.
    std::vector<int32_t> perShelf = std::move(*columnsPerShelf);
    std::vector<int32_t> offsets(static_cast<size_t>(shelves) + 1, 0);
    int64_t total = 0;
    for (int32_t s = 0; s < shelves; ++s)
    {
        perShelf[s] = std::max(perShelf[s], 1);
        total += static_cast<int64_t>(rowsPerShelf) * perShelf[s];
        // Tested after each shelf is added, so the cast below only sees totals that fit.
        if (total > kMaxSlots)
        {
            throw ArgumentOutOfRangeError("columnsPerShelf", kTooManySlots);
        }
        offsets[s + 1] = static_cast<int32_t>(total);
    }
    _columnsPerShelf = std::make_shared<const std::vector<int32_t>>(std::move(perShelf));
    _shelfOffsets = std::make_shared<const std::vector<int32_t>>(std::move(offsets));
}

int32_t BoardDimensions::TotalSlots() const
{
    if (_shelfOffsets)
    {
        return (*_shelfOffsets)[_shelves];
    }
    return _shelves * _rowsPerShelf * _columns;
}

std::span<const int32_t> BoardDimensions::ColumnsPerShelf() const
{
    if (!_columnsPerShelf)
    {
        return {};
    }
    return {_columnsPerShelf->data(), _columnsPerShelf->size()};
}

int32_t BoardDimensions::GetColumns(int32_t shelf) const
{
    if (shelf < 0 || shelf >= _shelves)
    {
        throw ArgumentOutOfRangeError("shelf");
    }
    return _columnsPerShelf ? (*_columnsPerShelf)[shelf] : _columns;
}

int32_t BoardDimensions::ToIndex(int32_t shelf, int32_t row, int32_t column) const
{
    if (shelf < 0 || shelf >= _shelves)
    {
        throw ArgumentOutOfRangeError("shelf");
    }
    if (row < 0 || row >= _rowsPerShelf)
    {
        throw ArgumentOutOfRangeError("row");
    }
    const int32_t columns = GetColumns(shelf);
    if (column < 0 || column >= columns)
    {
        throw ArgumentOutOfRangeError("column");
    }
    if (_shelfOffsets)
    {
        // With offsets {0, 6, 14}, shelf 1, row 1, column 2 of 4 columns is 6 + 1 * 4 + 2 = 12.
        return (*_shelfOffsets)[shelf] + row * columns + column;
    }
    return (shelf * _rowsPerShelf + row) * _columns + column;
}

void BoardDimensions::ToCoordinates(int32_t index, int32_t& shelf, int32_t& row, int32_t& column) const
{
    if (index < 0 || index >= TotalSlots())
    {
        throw ArgumentOutOfRangeError("index");
    }
    if (_shelfOffsets)
    {
        const auto& offsets = *_shelfOffsets;
        int32_t s = 0;
        // Ends on the shelf that contains the index. Index 12 with offsets {0, 6, 14} lands on
        // shelf 1 with 6 left over, which on 4 columns is row 1, column 2.
        while (s < _shelves - 1 && index >= offsets[s + 1])
        {
            ++s;
        }
        const int32_t columns = (*_columnsPerShelf)[s];
        const int32_t within = index - offsets[s];
        shelf = s;
        row = within / columns;
        column = within % columns;
        return;
    }
    const int32_t perShelf = _rowsPerShelf * _columns;
    shelf = index / perShelf;
    const int32_t within = index % perShelf;
    row = within / _columns;
    column = within % _columns;
}

bool BoardDimensions::operator==(const BoardDimensions& other) const
{
    if (_shelves != other._shelves || _rowsPerShelf != other._rowsPerShelf || _columns != other._columns)
    {
        return false;
    }
    // Three uniform columns and a per-shelf list made only of 3s count as different, although both
    // number their slots alike.
    if (HasVariableColumns() != other.HasVariableColumns())
    {
        return false;
    }
    return !HasVariableColumns() || *_columnsPerShelf == *other._columnsPerShelf;
}

} // namespace QLX::Runtime
