#pragma once

#include "game/board/BookOverlayRequest.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace QLX::Runtime
{

// The look of one book: its template id and its spine overlays. Copies share the overlay array, which never
// changes.
class BookVisualDescriptor
{
  public:
    BookVisualDescriptor();
    BookVisualDescriptor(std::string bookPrefabId, std::vector<BookOverlayRequest> overlays);

    // Id of the book template; "" when none.
    const std::string& BookPrefabId() const { return _bookPrefabId; }
    // Never absent: an empty array given to the constructor is the shared empty array.
    std::span<const BookOverlayRequest> Overlays() const { return {_overlays->data(), _overlays->size()}; }

    bool operator==(const BookVisualDescriptor& other) const;

  private:
    std::string _bookPrefabId;
    std::shared_ptr<const std::vector<BookOverlayRequest>> _overlays;
};

} // namespace QLX::Runtime
