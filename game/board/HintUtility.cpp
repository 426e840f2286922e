/*
 * Compares the working layout with the goal slot by slot and suggests moving the first misplaced
 * book that the goal also holds. Working {0, 2, 1} against goal {0, 1, 2} gives slot 1 to slot 2.
 */
#include "game/board/HintUtility.h"

namespace QLX::Runtime
{

bool HintUtility::TryFindSuggestion(const BoardGrid& grid, HintSuggestion& suggestion)
{
    suggestion = {};
    const auto working = grid.WorkingState()->Layout();
    const auto goal = grid.GoalState()->Layout();
    const size_t count = std::min(working.size(), goal.size());
    for (size_t slot = 0; slot < count; ++slot)
    {
        const int32_t book = working[slot];
        if (book == goal[slot])
        {
            continue;
        }
        // A book absent from the goal has nowhere to go, so the search moves on to the next slot.
        const int32_t target = FindSlot(goal, book);
        if (target < 0)
        {
            continue;
        }
        suggestion = HintSuggestion(static_cast<int32_t>(slot), target);
        return true;
    }
    return false;
}

int32_t HintUtility::FindSlot(std::span<const int32_t> layout, int32_t bookId)
{
    for (size_t slot = 0; slot < layout.size(); ++slot)
    {
        if (layout[slot] == bookId)
        {
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

} // namespace QLX::Runtime
