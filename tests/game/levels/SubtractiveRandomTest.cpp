#include "game/levels/SubtractiveRandom.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using QLX::Runtime::SubtractiveRandom;

namespace
{

std::vector<int32_t> RawValues(int32_t seed, int count)
{
    SubtractiveRandom random(seed);
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.NextRaw());
    return values;
}

} // namespace

// Pinned values of the classic subtractive generator: levels shipped years ago must keep their seeds.
TEST(SubtractiveRandom, ReproducesTheReferenceSequence)
{
    const std::vector<int32_t> seedZero{1559595546, 1755192844, 1649316166, 1198642031, 442452829,
                                        1200195957, 1945678308, 949569752,  2099272109, 587775847};
    EXPECT_EQ(RawValues(0, 10), seedZero);
    EXPECT_EQ(RawValues(1, 1), std::vector<int32_t>{534011718});
}

TEST(SubtractiveRandom, NegativeSeedsSeedLikeTheirAbsoluteValue)
{
    EXPECT_EQ(RawValues(5, 20), RawValues(-5, 20));
    EXPECT_EQ(RawValues(INT32_MIN, 20), RawValues(INT32_MAX, 20));
    EXPECT_NE(RawValues(5, 20), RawValues(6, 20));
}

TEST(SubtractiveRandom, LargeSeedsWrapInsteadOfOverflowing)
{
    // Seeds above the generator's constant make the mixing passes wrap; the sequence must still be in range.
    for (int32_t seed : {161803399, 2000000000, INT32_MAX, -2000000000})
    {
        for (int32_t value : RawValues(seed, 200))
        {
            EXPECT_GE(value, 0);
            EXPECT_LT(value, INT32_MAX);
        }
    }
}

TEST(SubtractiveRandom, NextStaysInsideItsRange)
{
    SubtractiveRandom random(42);
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t a = random.Next(7);
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 7);
        const int32_t b = random.Next(-3, 4);
        EXPECT_GE(b, -3);
        EXPECT_LT(b, 4);
        const double d = random.NextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    EXPECT_EQ(random.Next(0), 0);
    EXPECT_EQ(random.Next(5, 5), 5);
}

TEST(SubtractiveRandom, WideRangesUseTwoRawValues)
{
    SubtractiveRandom wide(7);
    SubtractiveRandom reference(7);
    const int32_t value = wide.Next(INT32_MIN, INT32_MAX);
    // Both raw draws are consumed, so the next values line up with the reference after two draws.
    reference.NextRaw();
    reference.NextRaw();
    EXPECT_EQ(wide.NextRaw(), reference.NextRaw());
    (void)value;
}

TEST(SubtractiveRandom, MinimumAboveMaximumIsAnArgumentError)
{
    SubtractiveRandom random(1);
    EXPECT_THROW(random.Next(9, 8), Engine::Core::ArgumentError);
    EXPECT_THROW(random.Next(-1), Engine::Core::ArgumentError);
}

TEST(SubtractiveRandom, DerivedSeedsMultiplyAndXorWithWrapping)
{
    EXPECT_EQ(SubtractiveRandom::DeriveSeed(1000, 101), (1000 * 397) ^ 101);
    EXPECT_EQ(SubtractiveRandom::DeriveSeed(-7, 104), (-7 * 397) ^ 104);
    // 2^31 / 397 overflows: the product wraps in 32 bits.
    const uint32_t wrapped = static_cast<uint32_t>(INT32_MAX) * 397u;
    EXPECT_EQ(SubtractiveRandom::DeriveSeed(INT32_MAX, 103), static_cast<int32_t>(wrapped ^ 103u));
}
