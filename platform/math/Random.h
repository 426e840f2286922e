#pragma once

#include <cstdint>

namespace Engine::Math
{

// The shared random generator of the engine (not the level generator's own seeded one). Seeded from the OS at
// start; Seed(n) makes it repeatable for tests. Thread-safe.
class Random
{
  public:
    // [minInclusive, maxExclusive); maxExclusive <= minInclusive gives minInclusive. 64-bit arithmetic, so the
    // full int range works.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    static float Range(float min, float max);
    // [0, 1], both ends included.
    static float Value();
    static void Seed(uint64_t seed);
};

} // namespace Engine::Math
