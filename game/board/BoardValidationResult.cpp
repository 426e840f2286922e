/*
 * Stores the two board-wide verdicts and the row results.
 */
#include "game/board/BoardValidationResult.h"

#include <utility>

namespace QLX::Runtime
{

BoardValidationResult::BoardValidationResult(bool primaryValid, bool secondaryValid,
                                             std::vector<ShelfValidationResult> shelfResults)
    : _primaryValid(primaryValid), _secondaryValid(secondaryValid)
{
    // An empty list allocates nothing and leaves the pointer null, which ShelfResults reports as
    // an empty span.
    if (!shelfResults.empty())
    {
        _shelfResults = std::make_shared<const std::vector<ShelfValidationResult>>(std::move(shelfResults));
    }
}

// The span borrows the shared array, so it is valid only while some copy of this result is alive.
std::span<const ShelfValidationResult> BoardValidationResult::ShelfResults() const
{
    if (!_shelfResults)
    {
        return {};
    }
    return {_shelfResults->data(), _shelfResults->size()};
}

} // namespace QLX::Runtime
