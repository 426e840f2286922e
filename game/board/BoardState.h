#pragma once

#include "game/board/BoardDimensions.h"
#include "game/board/BookMeta.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace QLX::Runtime
{

// The contents of a board: a private copy of the catalog (book id to attributes) and of a layout (slot index to
// book id). It changes only through Swap.
class BoardState final
{
  public:
    // Absent arrays raise null-argument errors; a layout whose length differs from TotalSlots is refused. Book ids
    // are not checked here: GetMetaById reports a bad one when it is used.
    BoardState(BoardDimensions dimensions, std::optional<std::vector<BookMeta>> catalog,
               std::optional<std::vector<int32_t>> layout);

    const BoardDimensions& Dimensions() const { return _dimensions; }
    // Slot index to book id. Readers only: the board changes through Swap.
    std::span<int32_t> Layout() { return _layout; }
    std::span<const int32_t> Layout() const { return _layout; }
    std::span<const BookMeta> Catalog() const { return _catalog; }

    const BookMeta& GetMetaById(int32_t bookId) const;
    int32_t GetBookId(int32_t shelf, int32_t row, int32_t column) const;
    // Exchanges the book ids of two slots; the same index twice changes nothing.
    void Swap(int32_t indexA, int32_t indexB);
    std::shared_ptr<BoardState> Clone() const;

  private:
    std::vector<BookMeta> _catalog;
    std::vector<int32_t> _layout;
    BoardDimensions _dimensions;
};

} // namespace QLX::Runtime
