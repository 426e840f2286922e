/*
 * Works out the swaps that lead from one layout to another and checks them against a level's
 * locked books and blocked slots. Plan builds the list on a scratch layout, and TryPlan replays
 * that list step by step from the start layout.
 */
#include "game/board/BoardSwapPlan.h"

#include "game/board/LevelRuntimeConfig.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace QLX::Runtime
{

std::vector<BoardSwapPlan::Swap> BoardSwapPlan::Plan(const std::vector<int32_t>& start,
                                                     const std::vector<int32_t>& goal)
{
    std::vector<Swap> swaps;
    if (start.size() != goal.size())
        return swaps;
    // Comparing sorted copies proves that both layouts hold the same ids, so every lookup in
    // slotOf below finds a real slot.
    std::vector<int32_t> sortedStart = start;
    std::vector<int32_t> sortedGoal = goal;
    std::sort(sortedStart.begin(), sortedStart.end());
    std::sort(sortedGoal.begin(), sortedGoal.end());
    if (sortedStart != sortedGoal)
        return swaps;
    std::vector<int32_t> layout = start;
    // Tracks where each book stands now. It keeps one slot per id, so the method counts on ids
    // being distinct.
    std::unordered_map<int32_t, int32_t> slotOf;
    for (size_t i = 0; i < layout.size(); ++i)
        slotOf[layout[i]] = static_cast<int32_t>(i);
    for (size_t i = 0; i < layout.size(); ++i)
    {
        while (layout[i] != goal[i])
        {
            // Bring the book that belongs here from where it stands.
            const int32_t from = slotOf[goal[i]];
            const auto here = static_cast<int32_t>(i);
            // Each swap settles slot i for good. For start 2 0 1 and goal 0 1 2, the swaps are (0,
            // 1) and then (1, 2).
            swaps.emplace_back(here, from);
            std::swap(layout[i], layout[static_cast<size_t>(from)]);
            slotOf[layout[i]] = here;
            slotOf[layout[static_cast<size_t>(from)]] = from;
        }
    }
    return swaps;
}

bool BoardSwapPlan::TryPlan(const LevelRuntimeConfig& config, std::vector<Swap>& swaps, std::string& error)
{
    swaps = Plan(config.StartLayout(), config.GoalLayout());
    const auto& start = config.StartLayout();
    const auto& locked = config.LockedBooks();
    const auto& blocked = config.BlockedSlots();
    std::vector<int32_t> layout = start;
    for (const auto& [a, b] : swaps)
    {
        for (int32_t slot : {a, b})
        {
            // The book is read from the replayed layout, because earlier swaps may have brought
            // another one here. Ids or slots beyond the end of the flag lists count as unlocked
            // and unblocked.
            const int32_t book = layout[static_cast<size_t>(slot)];
            if (book >= 0 && static_cast<size_t>(book) < locked.size() && locked[static_cast<size_t>(book)])
            {
                error = "book " + std::to_string(book) + " is locked";
                return false;
            }
            if (static_cast<size_t>(slot) < blocked.size() && blocked[static_cast<size_t>(slot)])
            {
                error = "slot " + std::to_string(slot) + " is blocked";
                return false;
            }
        }
        std::swap(layout[static_cast<size_t>(a)], layout[static_cast<size_t>(b)]);
    }
    return true;
}

} // namespace QLX::Runtime
