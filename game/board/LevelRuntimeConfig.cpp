/*
 * Turns loose level parameters into a read-only config, or throws and makes none. Plain values are
 * taken over in the initializer list, while the arrays are checked inside the by-value parameters
 * and moved into the members only after the last check. The two helpers together prove that a
 * layout is a permutation of the catalog's ids.
 */
#include "game/board/LevelRuntimeConfig.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <utility>

namespace QLX::Runtime
{

using Engine::Core::ArgumentError;
using Engine::Core::ArgumentNullError;

namespace
{

// Accepts ids from 0 to catalogSize - 1, so a catalog of 12 books allows 0 to 11. The negative
// test comes first, so the cast to an unsigned type only sees values it can hold.
void CheckIdsInCatalog(const std::vector<int32_t>& layout, size_t catalogSize, const char* param, const char* message)
{
    for (int32_t id : layout)
    {
        if (id < 0 || static_cast<size_t>(id) >= catalogSize)
        {
            throw ArgumentError(param, message);
        }
    }
}

// Ids are already known to lie inside the catalog.
void CheckPermutation(const std::vector<int32_t>& layout, size_t catalogSize, const char* param, const char* message)
{
    // With equal lengths, ids in range and no repeats, no book can be missing. For three books,
    // {0, 2, 2} fails at the second 2, which also means that 1 was left out.
    if (layout.size() != catalogSize)
    {
        throw ArgumentError(param, message);
    }
    std::vector<bool> seen(catalogSize, false);
    for (int32_t id : layout)
    {
        if (seen[static_cast<size_t>(id)])
        {
            throw ArgumentError(param, message);
        }
        seen[static_cast<size_t>(id)] = true;
    }
}

} // namespace

LevelRuntimeConfig::LevelRuntimeConfig(Params params)
    : _seed(params.seed), _dimensions(std::move(params.dimensions)), _primaryRule(params.primaryRule),
      _secondaryRule(params.secondaryRule), _timeSeconds(params.timeSeconds), _libraryId(std::move(params.libraryId)),
      _disorder(params.disorder), _qol(params.qolSettings), _estimatedMinSwaps(params.estimatedMinSwaps),
      _logicalBandsPerShelf(params.logicalBandsPerShelf < 2 ? 1 : params.logicalBandsPerShelf)
{
    // These refer to the constructor's own copy of the parameters, so the moves at the end empty
    // that copy.
    auto& catalog = params.catalog;
    auto& startLayout = params.startLayout;
    auto& goalLayout = params.goalLayout;
    auto& visuals = params.visuals;
    auto& lockedBooks = params.lockedBooks;
    auto& blockedSlots = params.blockedSlots;
    const auto totalSlots = static_cast<size_t>(_dimensions.TotalSlots());
    // Each optional is tested for presence before it is dereferenced for its size; keep that order
    // when adding an array.
    if (!catalog)
    {
        throw ArgumentNullError("catalog");
    }
    if (!startLayout)
    {
        throw ArgumentNullError("startLayout");
    }
    if (!goalLayout)
    {
        throw ArgumentNullError("goalLayout");
    }
    if (startLayout->size() != totalSlots)
    {
        throw ArgumentError("startLayout", "Start layout size mismatch.");
    }
    if (goalLayout->size() != totalSlots)
    {
        throw ArgumentError("goalLayout", "Goal layout size mismatch.");
    }
    if (catalog->empty())
    {
        throw ArgumentError("catalog", "Catalog cannot be empty.");
    }
    if (!visuals)
    {
        throw ArgumentNullError("visuals");
    }
    if (visuals->size() != catalog->size())
    {
        throw ArgumentError("visuals", "Visual descriptors must align with catalog length.");
    }
    if (!lockedBooks)
    {
        throw ArgumentNullError("lockedBooks");
    }
    if (!blockedSlots)
    {
        throw ArgumentNullError("blockedSlots");
    }
    if (lockedBooks->size() != catalog->size())
    {
        throw ArgumentError("lockedBooks", "Locked books array must match catalog length.");
    }
    if (blockedSlots->size() != totalSlots)
    {
        throw ArgumentError("blockedSlots", "Blocked slots array must match board slots.");
    }
    // The range checks must precede the permutation checks, which use each id as an index into a
    // table of catalog size. Since layouts also match TotalSlots, passing both means there are
    // exactly as many books as slots.
    const size_t books = catalog->size();
    CheckIdsInCatalog(*startLayout, books, "startLayout", "Start layout holds a book id outside the catalog.");
    CheckIdsInCatalog(*goalLayout, books, "goalLayout", "Goal layout holds a book id outside the catalog.");
    CheckPermutation(*startLayout, books, "startLayout", "Start layout must place every catalog book exactly once.");
    CheckPermutation(*goalLayout, books, "goalLayout", "Goal layout must place every catalog book exactly once.");

    _catalog = std::move(*catalog);
    _startLayout = std::move(*startLayout);
    _goalLayout = std::move(*goalLayout);
    _visuals = std::move(*visuals);
    _lockedBooks = std::move(*lockedBooks);
    _blockedSlots = std::move(*blockedSlots);
}

} // namespace QLX::Runtime
