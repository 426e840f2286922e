/*
 * Checks the vector types' arithmetic, tolerant equality and text output against small
 * hand-computed values. The equality test matters to the rest, since EXPECT_EQ on vectors goes
 * through that operator and so accepts small rounding errors. Scalar results are compared exactly
 * or with EXPECT_FLOAT_EQ.
 */
#include "platform/core/Format.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include <gtest/gtest.h>

using namespace Engine::Math;
using Engine::Core::Format;

TEST(Vector3, NormalizedOfTinyVectorIsZero)
{
    EXPECT_EQ(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f));
    // The cutoff lies between this length and the 2e-5 below: shorter vectors become zero instead
    // of having their noise blown up to unit length.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector3(2e-5f, 0, 0).Normalized(), Vector3::Right());
    EXPECT_EQ(Vector2(0, 1e-6f).Normalized(), Vector2::Zero());
}

TEST(Vector3, EqualityUsesSquaredDistance)
{
    // A gap of about 9e-6 counts as equal and one of 2e-5 does not, so == is a distance threshold
    // and not a bitwise comparison.
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3.000009f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    EXPECT_TRUE(Vector2(0, 0) != Vector2(0, 1e-4f));
}

TEST(Vector3, CrossFollowsTheLeftHandedAxes)
{
    // Swapping the operands would flip the sign, so the argument order matters.
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)), 32.0f);
}

TEST(Vector3, AngleLerpMoveTowardsAndProjection)
{
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Forward()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1, 0)), 45.0f);
    // A zero vector has no direction; the angle is defined as 0 and must not become NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2(1, 0), Vector2(-1, 0)), 180.0f);
    EXPECT_EQ(Vector3::Lerp(Vector3::Zero(), Vector3(10, 0, 0), 2.0f), Vector3(10, 0, 0));
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::Zero(), Vector3(10, 0, 0), 2.0f), Vector3(20, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(10, 0, 0), 3.0f), Vector3(3, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(1, 0, 0), 3.0f), Vector3(1, 0, 0));
    // The target need not be unit length: the dot product 10 over the squared length 25, times 5,
    // gives 2.
    EXPECT_EQ(Vector3::Project(Vector3(2, 3, 0), Vector3(5, 0, 0)), Vector3(2, 0, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(2, 3, 4), Vector3::Up()), Vector3(2, 0, 4));
    EXPECT_EQ(Vector3(2, 3, 4).Horizontal(), Vector3(2, 0, 4));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 2, 2)), Vector3(2, 4, 6));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector3, FormatsForDiagnostics)
{
    // A small negative that rounds to zero must print without a minus sign.
    EXPECT_EQ(Format("{0}", Vector3(1, 2.5f, -0.001f)), "(1.00, 2.50, 0.00)");
    // The tie 0.25 rounds away from zero to 0.3.
    EXPECT_EQ(Format("{0:F1}", Vector2(0.25f, 1)), "(0.3, 1.0)");
    EXPECT_EQ(Format("{0}", Vector4(1, 2, 3, 4)), "(1.00, 2.00, 3.00, 4.00)");
}

TEST(MathPrinting, FailedChecksShowTheValues)
{
    // Test failures print five decimals, more than the two used by Format, so close values can be
    // told apart.
    EXPECT_EQ(testing::PrintToString(Vector3(1, 2.5f, -3)), "(1.00000, 2.50000, -3.00000)");
    EXPECT_EQ(testing::PrintToString(Vector2(0.25f, 4)), "(0.25000, 4.00000)");
}
