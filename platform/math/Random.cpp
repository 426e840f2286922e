/*
 * Serves random numbers from one process-wide generator behind a mutex. Range and Value draw
 * through NextBits, which locks for a single step, while Seed replaces the whole state under the
 * same lock. A repeatable sequence therefore also depends on the order in which threads draw.
 */
#include "platform/math/Random.h"

#include <sys/random.h>

#include <chrono>
#include <mutex>

namespace Engine::Math
{
namespace
{
// xoshiro256** seeded through SplitMix64.
struct Generator
{
    std::mutex mutex;
    uint64_t state[4] = {};

    // Advances the caller's x, so successive calls yield different words.
    static uint64_t SplitMix(uint64_t& x)
    {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    // The mixing is one-to-one and x differs each time, so at most one word can be zero; an
    // all-zero state would produce zeros forever.
    void SeedWith(uint64_t seed)
    {
        for (uint64_t& word : state)
            word = SplitMix(seed);
    }

    // Changes the state without locking; the caller must hold the mutex.
    uint64_t Next()
    {
        uint64_t result = Rotl(state[1] * 5, 7) * 9;
        uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = Rotl(state[3], 45);
        return result;
    }

    Generator()
    {
        uint64_t seed = 0;
        if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
            seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        SeedWith(seed);
    }
};

Generator& TheGenerator()
{
    // Never deleted, so it remains usable while other static objects are destroyed.
    static Generator* generator = new Generator();
    return *generator;
}

uint64_t NextBits()
{
    Generator& generator = TheGenerator();
    std::lock_guard lock(generator.mutex);
    return generator.Next();
}
} // namespace

int Random::Range(int minInclusive, int maxExclusive)
{
    // Returns without drawing, so the sequence does not advance.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(minInclusive));
    // Range(-2, 3) has span 5, so remainders 0 to 4 map to -2 to 2.
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(NextBits() % span));
}

float Random::Range(float min, float max)
{
    return min + (max - min) * Value();
}

float Random::Value()
{
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    auto bits = static_cast<uint32_t>(NextBits() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

void Random::Seed(uint64_t seed)
{
    Generator& generator = TheGenerator();
    std::lock_guard lock(generator.mutex);
    generator.SeedWith(seed);
}

} // namespace Engine::Math
