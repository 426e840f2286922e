#pragma once

#include <cstdint>
#include <vector>

#include "game/board/BoardDimensions.h"
#include "game/board/BookMeta.h"
#include "game/levels/SubtractiveRandom.h"

namespace QLX::Runtime
{
class LevelGenProfile;
}

namespace QLX::Runtime::detail
{

// The working values of one generation, shared by its steps.
struct LevelGenContext
{
    const LevelGenProfile& profile;
    BoardDimensions shape;
    int32_t bands = 1;
    std::vector<BookMeta> catalog;
    std::vector<int32_t> goal;
    std::vector<int32_t> start;
    SubtractiveRandom& random;
    int32_t misplacements = 0;
    int32_t cycles = 0;
    int32_t minSwaps = 0;
    int32_t decoys = 0;
    // Scratch list of one row's slots, reused by every row cycle of this generation.
    std::vector<int32_t> rowSlots = {};

    int32_t SlotCount() const { return static_cast<int32_t>(start.size()); }
};

} // namespace QLX::Runtime::detail
