#pragma once

#include <cstdint>

namespace QLX::Runtime
{

// How the start layout of a level was disordered; filled by the generator, stored in level files.
struct LevelDisorderSnapshot
{
    LevelDisorderSnapshot() = default;
    LevelDisorderSnapshot(int32_t misplacements, int32_t cycles, int32_t decoys, float lockedBooksPct,
                          float lockedSlotsPct)
        : Misplacements(misplacements), Cycles(cycles), Decoys(decoys), LockedBooksPercentage(lockedBooksPct),
          LockedSlotsPercentage(lockedSlotsPct)
    {
    }

    // Books not on their goal slot.
    int32_t Misplacements = 0;
    // Swap cycles in the start layout.
    int32_t Cycles = 0;
    int32_t Decoys = 0;
    float LockedBooksPercentage = 0.0f;
    // For blocked slots.
    float LockedSlotsPercentage = 0.0f;

    bool operator==(const LevelDisorderSnapshot&) const = default;
};

} // namespace QLX::Runtime
