#pragma once

#include <array>
#include <cstdint>

namespace QLX::Runtime
{

// Knuth's subtractive generator in the exact form levels were seeded with: a seed must give the same level on
// every device and build, so every step wraps in 32-bit two's complement and samples are taken in double.
class SubtractiveRandom
{
  public:
    explicit SubtractiveRandom(int32_t seed);

    // A value in [0, max); max must not be negative.
    int32_t Next(int32_t max);
    // A value in [min, max); an ArgumentError when min > max.
    int32_t Next(int32_t min, int32_t max);
    // A value in [0, 1).
    double NextDouble();
    // A raw value in [0, 2147483647).
    int32_t NextRaw();

    // (seed x 397) XOR salt in wrapping arithmetic: the seed of the generators that must not disturb the main one.
    static int32_t DeriveSeed(int32_t seed, int32_t salt);

  private:
    double Sample();
    double SampleForLargeRange();

    std::array<int32_t, 56> _seedArray{};
    int32_t _p = 0;
    int32_t _q = 21;
};

} // namespace QLX::Runtime
