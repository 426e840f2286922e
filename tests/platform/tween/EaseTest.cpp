/*
 * Checks the easing curves by comparing Eases::Evaluate with a table of known values, then testing
 * both ends of every curve. The optional third argument depends on the ease: overshoot for the
 * Back curves, number of flashes for Flash.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::Tween::Ease;
using Engine::Tween::Eases;

namespace
{

struct Sample
{
    Ease ease;
    float t;
    float expected;
};

// Reference values computed from the closed forms (Back with overshoot 1.70158).
const Sample kSamples[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InOutCubic, 0.75f, 0.9375f},
    {Ease::InSine, 0.5f, 0.29289322f},
    {Ease::OutSine, 0.5f, 0.70710678f},
    {Ease::InOutSine, 0.25f, 0.14644661f},
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    // OutBack rises above 1 before settling.
    {Ease::OutBack, 0.7f, 1.0801995f},
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutCirc, 0.5f, 0.8660254f},
    // Flash with 3 flashes: 0.5 - 0.5 cos(3 pi t).
    {Ease::Flash, 1.0f / 6.0f, 0.5f},
    {Ease::Flash, 1.0f / 3.0f, 1.0f},
    {Ease::Flash, 2.0f / 3.0f, 0.0f},
};

// The table relies on the default third argument. InOutQuad at 0.25 is 2 x 0.25 squared = 0.125,
// and at 0.75 it mirrors to 1 - 0.125 = 0.875.
TEST(Eases, SampledValuesMatchTheClosedForms)
{
    for (const auto& s : kSamples)
    {
        EXPECT_NEAR(Eases::Evaluate(s.ease, s.t), s.expected, 2e-6f)
            << "ease " << static_cast<int>(s.ease) << " at " << s.t;
    }
}

// The ends must be exact, with no tolerance: 2^(10(t - 1)) alone would leave InExpo near 0.001 at
// 0.
TEST(Eases, EveryEaseStartsAtZeroAndEndsAtOne)
{
    // Relies on Linear being the first enumerator and Flash the last, with no gaps; an ease added
    // after Flash would go untested.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::Flash); ++e)
    {
        const auto ease = static_cast<Ease>(e);
        EXPECT_EQ(Eases::Evaluate(ease, 0.0f), 0.0f) << e;
        EXPECT_EQ(Eases::Evaluate(ease, 1.0f), 1.0f) << e;
    }
}

// At t 1 the curve is 0.5 - 0.5 cos(n pi): 0 for 2 flashes and 1 for 5.
TEST(Eases, FlashWithAnEvenCountEndsOnTheStart)
{
    EXPECT_EQ(Eases::Evaluate(Ease::Flash, 1.0f, 2.0f), 0.0f);
    EXPECT_EQ(Eases::Evaluate(Ease::Flash, 1.0f, 5.0f), 1.0f);
    EXPECT_NEAR(Eases::Evaluate(Ease::Flash, 0.25f, 2.0f), 0.5f, 1e-6f);
}

TEST(Eases, BackOvershootIsAdjustable)
{
    // Overshoot 0 turns InBack into InCubic.
    EXPECT_NEAR(Eases::Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    // A larger overshoot dips deeper: about -0.162 with 3, against -0.080 by default.
    EXPECT_LT(Eases::Evaluate(Ease::InBack, 0.3f, 3.0f), Eases::Evaluate(Ease::InBack, 0.3f));
}

} // namespace
