/*
 * Holds the catalog and the layout of one board and guards access to them. The constructor takes
 * over both arrays once their presence and the layout length are checked, after which reads go
 * from slot to book id to attributes. Swap only exchanges entries, so the layout keeps its length.
 */
#include "game/board/BoardState.h"

#include "platform/core/Errors.h"

#include <utility>

namespace QLX::Runtime
{

using Engine::Core::ArgumentError;
using Engine::Core::ArgumentNullError;
using Engine::Core::ArgumentOutOfRangeError;

BoardState::BoardState(BoardDimensions dimensions, std::optional<std::vector<BookMeta>> catalog,
                       std::optional<std::vector<int32_t>> layout)
    : _dimensions(std::move(dimensions))
{
    if (!catalog.has_value())
    {
        throw ArgumentNullError("catalog");
    }
    if (!layout.has_value())
    {
        throw ArgumentNullError("layout");
    }
    if (static_cast<int64_t>(layout->size()) != _dimensions.TotalSlots())
    {
        throw ArgumentError("layout", "Layout size does not match board dimensions.");
    }
    _catalog = std::move(*catalog);
    _layout = std::move(*layout);
}

const BookMeta& BoardState::GetMetaById(int32_t bookId) const
{
    // With 5 books, ids 0 to 4 pass and -1 or 5 throws. The returned reference points into this
    // board's catalog and must not outlive it.
    if (bookId < 0 || static_cast<size_t>(bookId) >= _catalog.size())
    {
        throw ArgumentOutOfRangeError("bookId");
    }
    return _catalog[static_cast<size_t>(bookId)];
}

int32_t BoardState::GetBookId(int32_t shelf, int32_t row, int32_t column) const
{
    return _layout[static_cast<size_t>(_dimensions.ToIndex(shelf, row, column))];
}

void BoardState::Swap(int32_t indexA, int32_t indexB)
{
    // Both indices are checked before anything moves, so a bad one leaves the layout untouched.
    const auto size = static_cast<int64_t>(_layout.size());
    if (indexA < 0 || indexA >= size)
    {
        throw ArgumentOutOfRangeError("indexA");
    }
    if (indexB < 0 || indexB >= size)
    {
        throw ArgumentOutOfRangeError("indexB");
    }
    std::swap(_layout[static_cast<size_t>(indexA)], _layout[static_cast<size_t>(indexB)]);
}

// Copies both arrays and passes them through the constructor's checks again; later swaps on either
// board do not reach the other.
std::shared_ptr<BoardState> BoardState::Clone() const
{
    return std::make_shared<BoardState>(_dimensions, _catalog, _layout);
}

} // namespace QLX::Runtime
