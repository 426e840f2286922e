#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QLX::Runtime
{

class LevelRuntimeConfig;

// The fewest swaps that turn a start layout into its goal layout (each cycle of misplaced books costs its length
// less one), in the order a player can make them: the developer tools and the scripted runs solve levels with it.
class BoardSwapPlan
{
  public:
    using Swap = std::pair<int32_t, int32_t>;

    // Empty when the layouts differ in size or are not permutations of one another.
    static std::vector<Swap> Plan(const std::vector<int32_t>& start, const std::vector<int32_t>& goal);
    // For a level: false, with the reason, when a swap would move a locked book (it must be unlocked first) or a
    // blocked slot lies on the way. Blocked slots open when their row is solved, so the rows without any are
    // solved first.
    static bool TryPlan(const LevelRuntimeConfig& config, std::vector<Swap>& swaps, std::string& error);
};

} // namespace QLX::Runtime
