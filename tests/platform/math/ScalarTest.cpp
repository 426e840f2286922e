/*
 * Pins down the scalar helpers at the inputs where plausible implementations differ: ties in
 * rounding, signed zero, denormals, empty ranges, wraparound and steps that reach past their
 * target. Most tests compare plain return values; the SmoothDamp test instead feeds each result
 * into the next call, as a frame loop would.
 */
#include "platform/math/Scalar.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Engine::Math;

TEST(Scalar, RoundToIntIsHalfToEven)
{
    struct Case
    {
        float value;
        int expected;
    };
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The last value is a real tie as
    // well, because a float near one million still holds halves exactly.
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2},   {-0.5f, 0}, {-1.5f, -2},           {-2.5f, -2},
                          {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {0.0f, 0},  {1e6f + 0.5f, 1000000}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
        EXPECT_EQ(Round(c.value), static_cast<float>(c.expected)) << c.value;
    }
    // Truncating towards zero would give 0 here; floor must go down to -1.
    EXPECT_EQ(FloorToInt(-0.5f), -1);
    EXPECT_EQ(CeilToInt(-0.5f), 0);
}

TEST(Scalar, ApproximatelyUsesRelativeToleranceAndDenormals)
{
    struct Case
    {
        float a;
        float b;
        bool expected;
    };
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The rows bracket the relative tolerance: a gap of 0.5 at one million (5e-7) passes, while
    // 1e-5 at one fails. Near zero an absolute floor of a few denormals takes over. Infinity minus
    // infinity is NaN, so the last row cannot pass on a difference test alone.
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0000001f, true},       // one ulp apart
        {1.0f, 1.00001f, false},        // FLT_EPSILON-style tests would call this equal; we do not
        {1000000.0f, 1000000.5f, true}, // relative tolerance scales with magnitude
        {1000000.0f, 1000010.0f, false},
        {0.0f, 7.0f * tiny, true}, // within 8 denormals
        {0.0f, 9.0f * tiny, false},
        {0.0f, 1e-7f, false},
        {-0.0f, 0.0f, true},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(SmallestPositive, tiny);
}

TEST(Scalar, ClampLerpAndInverseLerp)
{
    EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(-3, 0, 10), 0);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
    EXPECT_EQ(InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // An empty range would divide zero by zero; the result is defined as 0.
    EXPECT_EQ(InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(Scalar, RepeatPingPongAndDeltaAngle)
{
    EXPECT_FLOAT_EQ(Repeat(5.5f, 2.0f), 1.5f);
    // A negative input wraps upwards, -0.5 + 2 = 1.5, where fmod would keep the sign.
    EXPECT_FLOAT_EQ(Repeat(-0.5f, 2.0f), 1.5f);
    // The wave has a period of 4 here: it climbs to 2, then falls, so 3 gives 1 and 4 is back at
    // 0.
    EXPECT_FLOAT_EQ(PingPong(3.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(PingPong(1.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(PingPong(4.0f, 2.0f), 0.0f);
    // The raw difference of -340 wraps to 20, the shorter way round. A half turn is reported as
    // +180, also after an extra full turn.
    EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(0.0f, 540.0f), 180.0f);
}

TEST(Scalar, SignOfZeroIsPositive)
{
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.0f), 1.0f);
    EXPECT_EQ(Sign(-2.0f), -1.0f);
}

TEST(Scalar, SmoothDampApproachesWithoutOvershoot)
{
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    for (int i = 0; i < 200; ++i)
    {
        value = SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
        // Each step may only move towards 10 and never past it; the 200 frames span over three
        // seconds against a smoothing time of 0.3.
        EXPECT_GE(value, previous);
        EXPECT_LE(value, 10.0f);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    // The speed limit holds.
    float limited = 0.0f;
    float limitedVelocity = 0.0f;
    // A limit of 0.1 per second over a step of one second allows a travel of 0.1, although the
    // target is 100 away.
    limited = SmoothDamp(limited, 100.0f, limitedVelocity, 0.1f, 1.0f, 0.1f);
    EXPECT_LE(limited, 0.1f + 1e-4f);
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 2.0f), 1.0f);
}
