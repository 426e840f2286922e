/*
 * Checks rotations and 4x4 transforms numerically: each test builds a Quaternion or Matrix4x4,
 * applies it to known vectors and compares the result with values worked out by hand. Angles are
 * in degrees, and the axes follow the left-handed frame fixed by the first test, which the later
 * expectations lean on. Computed vectors go through ExpectNear, while quaternions use their own
 * equality, which treats q and -q as the same rotation.
 */
#include "platform/math/Quaternion.h"
#include "platform/core/Log.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Scalar.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace Engine::Math;

namespace
{
// Compares per component, so a failure names the axis that is off. The default tolerance suits
// vectors of about unit length; angles in degrees need a wider one.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(Quaternion, SingleAxisRotationsInTheLeftHandedFrame)
{
    struct Case
    {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()}, // turning right about up
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},  // pitching down about right
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},      // rolling about forward
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
    };
    for (const auto& c : cases)
        ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
}

TEST(Quaternion, EulerAppliesZThenXThenY)
{
    // Z first: right -> up; X next: up -> forward; Y last: forward -> right.
    Quaternion q = Quaternion::Euler(90, 90, 90);
    // Right ends where it began only if all three turns run in this order, so another order shows
    // up here.
    ExpectNear(q * Vector3::Right(), Vector3::Right());
    // Equals the explicit product Y * X * Z.
    Quaternion explicitOrder = Quaternion::AngleAxis(90, Vector3::Up()) * Quaternion::AngleAxis(90, Vector3::Right()) *
                               Quaternion::AngleAxis(90, Vector3::Forward());
    EXPECT_EQ(q, explicitOrder);
    // The authored camera pose (20, -120, 0): looking down 20 degrees, turned 120 degrees to the left.
    Vector3 forward = Quaternion::Euler(20, -120, 0) * Vector3::Forward();
    // Pitching by 20 gives (0, -sin 20, cos 20). The yaw of -120 then leaves y alone and makes x =
    // -sin 120 * cos 20 and z = cos 120 * cos 20, both negative.
    EXPECT_NEAR(forward.y, -std::sin(20 * Deg2Rad), 1e-5f);
    EXPECT_LT(forward.x, 0.0f);
    EXPECT_LT(forward.z, 0.0f);
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360)
{
    struct Case
    {
        Vector3 input;
        Vector3 expected;
    };
    // Negative inputs come back with 360 added, so -120 becomes 240, and a full turn of 360
    // becomes 0. At a pitch of 90 yaw and roll turn about the same axis, so the split is
    // ambiguous; that row requires the whole turn to be reported as yaw, with roll 0.
    const Case cases[] = {
        {{20, -120, 0}, {20, 240, 0}}, {{-10, 0, 0}, {350, 0, 0}}, {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},  {{0, 360, 0}, {0, 0, 0}},   {{10, 20, -30}, {10, 20, 330}},
        {{90, 30, 0}, {90, 30, 0}},    {{270, 0, 0}, {270, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Vector3 angles = Quaternion::Euler(c.input).EulerAngles();
        ExpectNear(angles, c.expected, 2e-3f);
        // The tolerance above would let a tiny negative angle pass as 0, so the half-open range
        // [0, 360) is checked separately.
        for (float a : {angles.x, angles.y, angles.z})
        {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
}

TEST(Quaternion, LookRotationPointsForwardAlongTheDirection)
{
    // The inputs are deliberately not unit length. The last two are vertical or nearly so, where
    // the direction is almost parallel to up and a cross product with up degenerates.
    Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, 1, 0}, {0, -1, 0.0001f}};
    for (const Vector3& direction : directions)
    {
        Quaternion q = Quaternion::LookRotation(direction);
        ExpectNear(q * Vector3::Forward(), direction.Normalized());
    }
    // Pointing forward correctly still leaves roll free; for a horizontal direction up must stay
    // up.
    Quaternion level = Quaternion::LookRotation(Vector3(1, 0, 1));
    ExpectNear(level * Vector3::Up(), Vector3::Up());
}

TEST(Quaternion, LookRotationOfZeroWarnsAndGivesIdentity)
{
    // The capture has to exist before the call, or the warning would not be counted.
    Engine::Core::Log::ScopedCapture capture;
    Quaternion q = Quaternion::LookRotation(Vector3::Zero());
    EXPECT_EQ(q, Quaternion::Identity());
    EXPECT_EQ(capture.Count(Engine::Core::LogType::Warning), 1u);
}

TEST(Quaternion, AngleSlerpRotateTowardsAndEquality)
{
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // Angles this small collapse to exactly 0: the dot product is cos(0.005 degrees), about 1 -
    // 4e-9.
    EXPECT_EQ(Quaternion::Angle(a, Quaternion::Euler(0, 0.01f, 0)), 0.0f); // |dot| > 0.999999
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
    // Slerp clamps its parameter to 1, and RotateTowards below likewise stops at the target when
    // the step of 200 exceeds the 90 degrees left.
    EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), b);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30.0f)), 30.0f, 1e-3f);
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 200.0f), b);
    // q and -q are the same rotation.
    EXPECT_EQ(b, Quaternion(-b.x, -b.y, -b.z, -b.w));
    EXPECT_FALSE(a == b);
    Quaternion inverse = Quaternion::Inverse(b);
    EXPECT_EQ(b * inverse, Quaternion::Identity());
    ExpectNear(Quaternion::FromToRotation(Vector3::Up(), Vector3::Right()) * Vector3::Up(), Vector3::Right());
    // Opposite vectors have a zero cross product, so the rotation needs some other perpendicular
    // axis; any such axis satisfies this check.
    ExpectNear(Quaternion::FromToRotation(Vector3::Up(), Vector3::Down()) * Vector3::Up(), Vector3::Down());
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(Matrix4x4, TrsInverseAndMultiplies)
{
    Vector3 position(1, 2, 3);
    Quaternion rotation = Quaternion::Euler(0, 90, 0);
    Vector3 scale(2, 2, 2);
    Matrix4x4 trs = Matrix4x4::TRS(position, rotation, scale);
    // Traced: scaling gives (0, 0, 2), the quarter turn about up gives (2, 0, 0), and the
    // translation gives (3, 2, 3). MultiplyVector skips the last step.
    Vector3 point(0, 0, 1);
    // Scale, then rotate, then translate.
    ExpectNear(trs.MultiplyPoint3x4(point), Vector3(3, 2, 3));
    ExpectNear(trs.MultiplyPoint(point), Vector3(3, 2, 3));
    ExpectNear(trs.MultiplyVector(point), Vector3(2, 0, 0));
    ExpectNear(trs.Inverse().MultiplyPoint3x4(Vector3(3, 2, 3)), point);
    Matrix4x4 product = trs * trs.Inverse();
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(product(row, column), row == column ? 1.0f : 0.0f, 1e-5f);
    }
    // A zero scale on one axis makes the matrix singular, and Inverse answers with a
    // default-constructed matrix.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(0, 1, 1)).Inverse(), Matrix4x4());
    // The rotation contributes a factor of 1, so only the scale counts: 2 * 2 * 2.
    EXPECT_NEAR(trs.Determinant(), 8.0f, 1e-4f);
    // A projective matrix divides by w.
    Matrix4x4 projective = Matrix4x4::Identity();
    projective(3, 3) = 2.0f;
    ExpectNear(projective.MultiplyPoint(Vector3(2, 4, 6)), Vector3(1, 2, 3));
}
