#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace QLX::Runtime
{

// The shape of a board: shelves, rows on every shelf, and columns (uniform or per shelf). Slots are numbered shelf
// by shelf, row by row, column by column, so a row is a run of consecutive slot indices. Immutable; copies share
// the two arrays, which nothing changes after construction.
class BoardDimensions
{
  public:
    // A 1 x 1 x 1 board, so that records holding dimensions can be default-constructed before they are filled.
    BoardDimensions();
    BoardDimensions(int32_t shelves, int32_t rowsPerShelf, int32_t columns);
    // An absent array means uniform columns; a given one is copied with every entry raised to at least 1. A shape
    // whose slot count does not fit in 32 bits is refused.
    BoardDimensions(int32_t shelves, int32_t rowsPerShelf, int32_t columns,
                    std::optional<std::vector<int32_t>> columnsPerShelf);

    int32_t Shelves() const { return _shelves; }
    int32_t RowsPerShelf() const { return _rowsPerShelf; }
    int32_t Columns() const { return _columns; }
    // RowsPerShelf x the uniform Columns, also when per-shelf columns are present.
    int32_t SlotsPerShelf() const { return _rowsPerShelf * _columns; }
    int32_t TotalSlots() const;
    bool HasVariableColumns() const { return _columnsPerShelf != nullptr; }
    // The per-shelf columns; empty when uniform.
    std::span<const int32_t> ColumnsPerShelf() const;

    int32_t GetColumns(int32_t shelf) const;
    int32_t ToIndex(int32_t shelf, int32_t row, int32_t column) const;
    void ToCoordinates(int32_t index, int32_t& shelf, int32_t& row, int32_t& column) const;

    // Same shape: shelves, rows, uniform columns and per-shelf columns.
    bool operator==(const BoardDimensions& other) const;

  private:
    std::shared_ptr<const std::vector<int32_t>> _columnsPerShelf;
    // Shelves + 1 entries: the first slot of each shelf, then the total; present exactly with _columnsPerShelf.
    std::shared_ptr<const std::vector<int32_t>> _shelfOffsets;
    int32_t _shelves = 1;
    int32_t _rowsPerShelf = 1;
    int32_t _columns = 1;
};

} // namespace QLX::Runtime
