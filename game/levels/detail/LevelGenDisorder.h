#pragma once

#include <cstdint>
#include <vector>

#include "game/board/BoardDimensions.h"
#include "game/levels/detail/LevelGenContext.h"

namespace QLX::Runtime
{
class LevelGenProfile;
class SubtractiveRandom;
} // namespace QLX::Runtime

namespace QLX::Runtime::detail
{

// Locked books (by book id) and blocked slots (by slot) of a generated level.
struct LockData
{
    std::vector<bool> lockedBooks;
    std::vector<bool> blockedSlots;
};

// Turns the goal layout into a start layout that is a real puzzle, then derives the countdown and the locks.
// Every draw comes from the context's main generator, in a fixed order, so a seed keeps its level.
class LevelGenDisorder
{
  public:
    // Start layout, corrections and final counts (everything before the time limit).
    static void Run(LevelGenContext& ctx);

    static void CreateStartLayoutAdvanced(LevelGenContext& ctx);
    static void CreateStartLayoutBasic(LevelGenContext& ctx);
    static void EnsureLayoutChallenging(LevelGenContext& ctx);
    static void EnsureShelvesNotCompleted(LevelGenContext& ctx);
    static void EnsureMinSwaps(LevelGenContext& ctx, int32_t target);
    static void ReduceCorrectSlots(LevelGenContext& ctx);
    static void Shuffle(LevelGenContext& ctx, int32_t count);
    static void ForceDeshuffle(LevelGenContext& ctx);
    static void ShuffleList(std::vector<int32_t>& list, SubtractiveRandom& random);

    static int32_t CountMisplacements(const std::vector<int32_t>& start, const std::vector<int32_t>& goal);
    // Cycles of length 2 or more of the permutation that sends each book home; minSwaps = sum of (length - 1).
    static int32_t CountCycles(const std::vector<int32_t>& start, const std::vector<int32_t>& goal, int32_t& minSwaps);
    static int32_t CountPrimaryViolations(const LevelGenContext& ctx);
    static bool IsLayoutSolved(const LevelGenContext& ctx);

    static int32_t ComputeTimeSeconds(const LevelGenProfile& profile, float estimatedSwaps);
    static LockData CreateLockData(const BoardDimensions& shape, const std::vector<int32_t>& start,
                                   const std::vector<int32_t>& goal, int32_t bookCount, const LevelGenProfile& profile,
                                   SubtractiveRandom& random);
    // Round half to even, as the level's percentages have always been rounded; NaN or out of range gives INT32_MIN.
    static int32_t RoundToInt(float value);
};

} // namespace QLX::Runtime::detail
