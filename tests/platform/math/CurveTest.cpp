/*
 * Compares curve values with results that can be worked out by hand, checks the field list that
 * describes a curve, and tests the bounds of the random ranges. Random keeps one shared state, so
 * seeding it again replays the same sequence.
 */
#include "platform/math/Curve.h"
#include "platform/core/Fields.h"
#include "platform/math/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace Engine::Math;

TEST(Curve, EaseInOutIsSmoothstepOnTheUnitSquare)
{
    Curve curve = Curve::EaseInOut(0, 0, 1, 1);
    // For t = 0.25 the formula gives 0.1875 - 0.03125 = 0.15625.
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f) << t;
    // Clamped outside the keys.
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 1.0f);
}

TEST(Curve, LinearScaledRangesAndSteps)
{
    // The arguments are start time, start value, end time and end value. The slope is 10 / 2 = 5,
    // so time 2.5 gives 10 + 0.5 * 5 = 12.5.
    Curve linear = Curve::Linear(2, 10, 4, 20);
    EXPECT_NEAR(linear.Evaluate(3), 15.0f, 1e-5f);
    EXPECT_NEAR(linear.Evaluate(2.5f), 12.5f, 1e-5f);
    Curve eased = Curve::EaseInOut(0, 1, 2, 0);
    EXPECT_NEAR(eased.Evaluate(1), 0.5f, 1e-6f);
    // An infinite outgoing tangent holds the key's value up to the next key, so 0.5 still gives 1.
    Curve steps({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5, 0, 0}});
    EXPECT_EQ(steps.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(Curve().Evaluate(3), 0.0f);
    // Keys given out of order are sorted by time. AddKey returns the index of the new key: 0.5
    // falls between 0 and 1, so it is 1.
    Curve unsorted({{1, 2, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(unsorted.Keys().front().time, 0.0f);
    EXPECT_EQ(unsorted.AddKey(0.5f, 1.0f), 1u);
}

TEST(Curve, HasAFieldListForSerialisers)
{
    const auto& fields = Curve::Fields();
    ASSERT_EQ(fields.Count(), 1u);
    EXPECT_EQ(fields.All()[0].Name(), "keys");
    EXPECT_EQ(fields.All()[0].Kind(), Engine::Core::FieldKind::List);
    EXPECT_EQ(Engine::Core::FieldKindOf<Curve>::value, Engine::Core::FieldKind::Curve);
    EXPECT_EQ(Keyframe::Fields().Find("outTangent")->Kind(), Engine::Core::FieldKind::Float);
}

TEST(Random, SeededRangesAreRepeatableAndInBounds)
{
    Random::Seed(42);
    int first[5];
    for (int& value : first)
        value = Random::Range(0, 100);
    Random::Seed(42);
    for (int value : first)
        EXPECT_EQ(Random::Range(0, 100), value);

    EXPECT_EQ(Random::Range(5, 5), 5);
    // A reversed range gives its first argument, just as an empty one does.
    EXPECT_EQ(Random::Range(5, 3), 5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
    {
        int value = Random::Range(-2, 3);
        EXPECT_GE(value, -2);
        EXPECT_LT(value, 3);
        seen.insert(value);
        float f = Random::Range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
        float unit = Random::Value();
        EXPECT_GE(unit, 0.0f);
        EXPECT_LE(unit, 1.0f);
    }
    // The upper int bound is excluded, so -2 to 3 can give -2, -1, 0, 1 and 2. The float ranges
    // may reach their upper bound.
    EXPECT_EQ(seen.size(), 5u);
    // The whole int span works without overflow.
    for (int i = 0; i < 100; ++i)
    {
        // The width of this range is 4294967295, which does not fit in an int.
        int value = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(value, std::numeric_limits<int>::max());
    }
}
