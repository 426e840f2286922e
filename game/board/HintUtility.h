#pragma once

#include "game/board/BoardGrid.h"
#include "game/board/HintSuggestion.h"

#include <cstdint>
#include <span>

namespace QLX::Runtime
{

// The hint search: the first misplaced slot and where its book belongs. It knows nothing of locked books or
// blocked slots.
class HintUtility
{
  public:
    // False with (0, 0) when the working state already equals the goal layout.
    static bool TryFindSuggestion(const BoardGrid& grid, HintSuggestion& suggestion);
    // First slot of the layout holding the book; -1 when none.
    static int32_t FindSlot(std::span<const int32_t> layout, int32_t bookId);
};

} // namespace QLX::Runtime
