/*
 * Checks tweens of vectors, colours and rotations, easing by curves, and shakes, using plain
 * variables as targets and no engine loop. Getter and setter lambdas connect a variable to its
 * tween, and the setters of the rotation and shake tests also record how far the value travelled.
 * Time is pushed in by hand, starting with a zero-length frame that reads the start value.
 * Rotation tests add up small angle changes, since a single orientation can't show how many turns
 * were made.
 */
#include "platform/math/Random.h"
#include "platform/math/Scalar.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Tween;
using Engine::Math::Color;
using Engine::Math::Curve;
using Engine::Math::Quaternion;
using Engine::Math::Vector3;

namespace
{

class TweenTargets : public ::testing::Test
{
  protected:
    // Removes tweens that still refer to locals of the finished test, so the next test's updates
    // can't step them.
    void TearDown() override { Tweens::KillAll(); }
    static void Frame(float dt) { Tweens::Update(dt, dt); }
};

TEST_F(TweenTargets, VectorsAndColoursInterpolateEachComponent)
{
    Vector3 position(1.0f, 2.0f, 3.0f);
    Color colour(1.0f, 0.0f, 0.0f, 0.0f);
    Tweens::To([&] { return position; }, [&](const Vector3& v) { position = v; }, Vector3(3.0f, 2.0f, -1.0f), 1.0f)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return colour; }, [&](const Color& c) { colour = c; }, Color(0.0f, 1.0f, 0.0f, 1.0f), 1.0f)
        .SetEase(Ease::Linear);
    Frame(0.0f);
    // A quarter of the way: x goes from 1 towards 3 and reads 1.5, z from 3 towards -1 and reads
    // 2. Y has equal ends and must not move.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(position.x, 1.5f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 2.0f);
    EXPECT_FLOAT_EQ(colour.r, 0.75f);
    EXPECT_FLOAT_EQ(colour.g, 0.25f);
    EXPECT_FLOAT_EQ(colour.a, 0.25f);
}

TEST_F(TweenTargets, RelativeMovesOffsetTheStart)
{
    Vector3 position(1.0f, 1.0f, 1.0f);
    // The end value is added to the start, so y goes from 1 to 3, and the zero components leave x
    // and z where they were.
    Tweens::To([&] { return position; }, [&](const Vector3& v) { position = v; }, Vector3(0.0f, 2.0f, 0.0f), 1.0f)
        .SetRelative()
        .SetEase(Ease::Linear);
    Frame(0.0f);
    Frame(1.0f);
    EXPECT_FLOAT_EQ(position.y, 3.0f);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
}

// Angle of the rotation about Z, in degrees (-180, 180].
float ZAngle(const Quaternion& q)
{
    // Follows where the rotation sends the X axis. This gives the angle only for turns about Z,
    // which keep that axis in the XY plane.
    const Vector3 right = q * Vector3::Right();
    return std::atan2(right.y, right.x) * 180.0f / 3.14159265f;
}

TEST_F(TweenTargets, RotationsTurnTheShortWayOrBeyond360)
{
    struct Case
    {
        float startZ;
        float endZ;
        RotateMode mode;
        bool relative;
        float at;
        float expectedZ; // as an angle about Z in (-180, 180]
        float degreesTurned;
    };
    // From 10 to 350, Fast takes the short way of -20 degrees and is at 0 halfway. FastBeyond360
    // keeps the full +340 and is at 10 + 170 = 180. A relative turn of 360 makes a whole turn even
    // in Fast mode, though it ends on the orientation it began with.
    const Case cases[] = {
        {10.0f, 350.0f, RotateMode::Fast, false, 0.5f, 0.0f, -20.0f},
        {10.0f, 350.0f, RotateMode::FastBeyond360, false, 0.5f, 180.0f, 340.0f},
        {0.0f, 720.0f, RotateMode::FastBeyond360, false, 0.125f, 90.0f, 720.0f},
        {0.0f, 360.0f, RotateMode::Fast, true, 0.25f, 90.0f, 360.0f},
    };
    for (const auto& c : cases)
    {
        Quaternion rotation = Quaternion::Euler(0.0f, 0.0f, c.startZ);
        float turned = 0.0f;
        float last = ZAngle(rotation);
        Tween t = Tweens::ToRotation([&] { return rotation; },
                                     [&](const Quaternion& q)
                                     {
                                         rotation = q;
                                         const float now = ZAngle(q);
                                         // The difference is taken the short way round, so the sum
                                         // is right only while one step turns less than 180
                                         // degrees. The fastest case turns 720 degrees in 1 s, or
                                         // 45 a step.
                                         turned += Engine::Math::DeltaAngle(last, now);
                                         last = now;
                                     },
                                     Vector3(0.0f, 0.0f, c.endZ), 1.0f, c.mode)
                      .SetEase(Ease::Linear)
                      .SetRelative(c.relative);
        Frame(0.0f);
        // The step is 1/16 s, which a float holds exactly, so the sum doesn't drift; 0.5 s takes
        // eight steps. The small margin guards the comparison at the end.
        for (float time = 0.0f; time < c.at - 1e-6f; time += 0.0625f)
        {
            Frame(0.0625f);
        }
        // Compares through an angle difference, because 180 and -180 are the same orientation but
        // far apart as numbers.
        EXPECT_NEAR(Engine::Math::DeltaAngle(ZAngle(rotation), c.expectedZ), 0.0f, 1e-2f)
            << c.startZ << " -> " << c.endZ;
        // Runs until auto-kill ends the tween, so the total covers the whole turn.
        while (t.IsActive())
        {
            Frame(0.0625f);
        }
        EXPECT_NEAR(turned, c.degreesTurned, 0.5f) << c.startZ << " -> " << c.endZ;
    }
}

TEST_F(TweenTargets, IncrementalRelativeSpinKeepsTurning)
{
    Quaternion rotation = Quaternion::Identity();
    float turned = 0.0f;
    float last = 0.0f;
    Tweens::ToRotation([&] { return rotation; },
                       [&](const Quaternion& q)
                       {
                           rotation = q;
                           const float now = ZAngle(q);
                           turned += Engine::Math::DeltaAngle(last, now);
                           last = now;
                       },
                       Vector3(0.0f, 0.0f, 360.0f), 1.0f, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    Frame(0.0f);
    for (int i = 0; i < 40; ++i)
    {
        Frame(0.0625f);
    }
    EXPECT_NEAR(turned, 2.5f * 360.0f, 1.0f);
}

TEST_F(TweenTargets, CurveEasesAndTheDefaultCurve)
{
    struct Case
    {
        Curve curve;
        float at;
        float expected;
    };
    // The default curve at 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, and a curve without
    // keys behaves the same. The last case rises to 2 and so gives 1.0 at its middle: the curve's
    // value is used as it is, not scaled to end at 1.
    const Case cases[] = {
        {Tweens::DefaultEaseCurve(), 0.25f, 0.15625f},
        {Curve(), 0.25f, 0.15625f},
        {Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f), 0.25f, 0.25f},
        {Curve::EaseInOut(0.0f, 0.0f, 1.0f, 2.0f), 0.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        float v = 0.0f;
        Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(c.curve);
        Frame(0.0f);
        Frame(c.at);
        EXPECT_NEAR(v, c.expected, 1e-5f);
        // v goes out of scope with this pass, so the tween must not survive into the next one's
        // frames.
        t.Kill();
    }
}

TEST_F(TweenTargets, ShakesStayWithinStrengthAndEndOnTheStart)
{
    struct Case
    {
        Vector3 strength;
        bool fadeOut;
        ShakeRandomness mode;
    };
    // The second case has zero strength on z, which must stay still, and different limits on x and
    // y, so a mixed-up axis would exceed its limit.
    const Case cases[] = {
        {Vector3(1.0f, 1.0f, 1.0f), true, ShakeRandomness::Full},
        {Vector3(2.0f, 0.5f, 0.0f), false, ShakeRandomness::Harmonic},
    };
    for (const auto& c : cases)
    {
        // A fixed seed makes the random offsets the same on each run.
        Engine::Math::Random::Seed(7);
        const Vector3 start(5.0f, -2.0f, 1.0f);
        Vector3 position = start;
        float maxOffset[3] = {0.0f, 0.0f, 0.0f};
        int completed = 0;
        // The setter keeps the largest offset on each axis, so the limits cover all the positions
        // written and not just the last one.
        Tweens::Shake([&] { return position; },
                      [&](const Vector3& v)
                      {
                          position = v;
                          maxOffset[0] = std::max(maxOffset[0], std::fabs(v.x - start.x));
                          maxOffset[1] = std::max(maxOffset[1], std::fabs(v.y - start.y));
                          maxOffset[2] = std::max(maxOffset[2], std::fabs(v.z - start.z));
                      },
                      0.5f, c.strength, 10, 90.0f, c.fadeOut, c.mode)
            .OnComplete([&] { ++completed; });
        Frame(0.0f);
        // Forty frames at 1/60 s are about 0.67 s, past the 0.5 s duration.
        for (int i = 0; i < 40; ++i)
        {
            Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(completed, 1);
        // Exact equality is meant: the last write has to restore the start, even in the case
        // without fade-out.
        EXPECT_EQ(position.x, start.x);
        EXPECT_EQ(position.y, start.y);
        EXPECT_EQ(position.z, start.z);
        // Without this check, a shake that did nothing would pass the others.
        EXPECT_GT(maxOffset[0], 0.05f) << "it moved";
        EXPECT_LE(maxOffset[0], c.strength.x + 1e-4f);
        EXPECT_LE(maxOffset[1], c.strength.y + 1e-4f);
        EXPECT_LE(maxOffset[2], c.strength.z + 1e-4f);
    }
}

TEST_F(TweenTargets, RotationShakeEndsOnTheStartPose)
{
    Engine::Math::Random::Seed(3);
    const Quaternion start = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    Quaternion rotation = start;
    bool moved = false;
    Tweens::ShakeRotation([&] { return rotation; },
                          [&](const Quaternion& q)
                          {
                              rotation = q;
                              // Latches once the rotation is more than one degree off the start,
                              // so the final check can't pass just because nothing moved.
                              moved = moved || Quaternion::Angle(q, start) > 1.0f;
                          },
                          0.3f, Vector3(0.0f, 0.0f, 15.0f));
    Frame(0.0f);
    // Half a second of frames, longer than the 0.3 s shake.
    for (int i = 0; i < 30; ++i)
    {
        Frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(rotation, start);
}

} // namespace
