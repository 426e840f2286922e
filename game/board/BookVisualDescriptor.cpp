/*
 * Stores a book's template id with an immutable, shared overlay list that is never null. Both
 * constructors use one common empty list when there are no overlays, which saves an allocation per
 * plain book.
 */
#include "game/board/BookVisualDescriptor.h"

#include <algorithm>
#include <utility>

namespace QLX::Runtime
{

namespace
{

const std::shared_ptr<const std::vector<BookOverlayRequest>>& SharedEmptyOverlays()
{
    static const auto empty = std::make_shared<const std::vector<BookOverlayRequest>>();
    return empty;
}

} // namespace

BookVisualDescriptor::BookVisualDescriptor() : _overlays(SharedEmptyOverlays()) {}

BookVisualDescriptor::BookVisualDescriptor(std::string bookPrefabId, std::vector<BookOverlayRequest> overlays)
    : _bookPrefabId(std::move(bookPrefabId))
{
    _overlays = overlays.empty() ? SharedEmptyOverlays()
                                 : std::make_shared<const std::vector<BookOverlayRequest>>(std::move(overlays));
}

// Compares overlay contents in order, so separately built lists can be equal, while the same
// overlays in another order are not.
bool BookVisualDescriptor::operator==(const BookVisualDescriptor& other) const
{
    return _bookPrefabId == other._bookPrefabId && std::ranges::equal(Overlays(), other.Overlays());
}

} // namespace QLX::Runtime
