/*
 * Generates a repeatable number sequence from a 32-bit seed. The constructor fills and mixes a
 * table, and NextRaw walks two indexes around it, storing each result back. The other draws all go
 * through NextRaw, so one added or removed call shifts every later value.
 */
#include "game/levels/SubtractiveRandom.h"

#include "platform/core/Errors.h"

namespace QLX::Runtime
{

namespace
{

constexpr int32_t kMBig = 2147483647;
constexpr int32_t kMSeed = 161803398;

// Signed overflow is undefined in C++, so the arithmetic is done unsigned, where it wraps.
int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

SubtractiveRandom::SubtractiveRandom(int32_t seed)
{
    // INT32_MIN has no positive counterpart and is replaced before negation. Seeds 5 and -5 give
    // the same sequence.
    const int32_t subtraction = seed == INT32_MIN ? kMBig : (seed < 0 ? -seed : seed);
    int32_t mj = WrapSub(kMSeed, subtraction);
    _seedArray[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // 21 and 55 share no factor, so slots 1 to 54 are each filled once: 21, 42, 8 and so on.
        // Slot 0 stays unused.
        const int32_t ii = (21 * i) % 55;
        _seedArray[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0)
            mk = WrapAdd(mk, kMBig);
        mj = _seedArray[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
    {
        for (int32_t i = 1; i < 56; ++i)
        {
            // The partner index stays within 1 to 55: i = 24 gives 55, i = 25 gives 1.
            _seedArray[i] = WrapSub(_seedArray[i], _seedArray[1 + (i + 30) % 55]);
            if (_seedArray[i] < 0)
                _seedArray[i] = WrapAdd(_seedArray[i], kMBig);
        }
    }
    _p = 0;
    _q = 21;
}

int32_t SubtractiveRandom::NextRaw()
{
    // Both indexes advance before use, so the first draw reads slots 1 and 22.
    if (++_p >= 56)
        _p = 1;
    if (++_q >= 56)
        _q = 1;
    int32_t value = WrapSub(_seedArray[_p], _seedArray[_q]);
    // Keeps the result below kMBig, and so Sample below 1.
    if (value == kMBig)
        --value;
    if (value < 0)
        value = WrapAdd(value, kMBig);
    _seedArray[_p] = value;
    return value;
}

double SubtractiveRandom::Sample()
{
    return NextRaw() * (1.0 / kMBig);
}

double SubtractiveRandom::SampleForLargeRange()
{
    int32_t result = NextRaw();
    // The second draw decides only the sign, so a large range costs two draws.
    const bool negative = NextRaw() % 2 == 0;
    if (negative)
        result = -result;
    double d = result;
    // Shifts -(kMBig - 1)..kMBig - 1 to 0..2 * kMBig - 2; the divisor is one larger, which keeps
    // the quotient below 1.
    d += (kMBig - 1);
    d /= 2.0 * static_cast<uint32_t>(kMBig) - 1.0;
    return d;
}

int32_t SubtractiveRandom::Next(int32_t max)
{
    if (max < 0)
        throw Engine::Core::ArgumentOutOfRangeError("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * max);
}

int32_t SubtractiveRandom::Next(int32_t min, int32_t max)
{
    if (min > max)
        throw Engine::Core::ArgumentOutOfRangeError("minValue", "'minValue' cannot be greater than maxValue.");
    // Widened first, because the full int32_t span of 4294967295 does not fit in 32 bits. With min
    // equal to max the result is min, yet a draw is still used.
    const int64_t range = static_cast<int64_t>(max) - min;
    if (range <= kMBig)
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + min;
    const int64_t scaled = static_cast<int64_t>(SampleForLargeRange() * static_cast<double>(range));
    return static_cast<int32_t>(scaled + min);
}

double SubtractiveRandom::NextDouble()
{
    return Sample();
}

int32_t SubtractiveRandom::DeriveSeed(int32_t seed, int32_t salt)
{
    // For example, seed 2 and salt 1 give 794 XOR 1 = 795.
    const uint32_t product = static_cast<uint32_t>(seed) * 397u;
    return static_cast<int32_t>(product ^ static_cast<uint32_t>(salt));
}

} // namespace QLX::Runtime
