/*
 * Maps normalised time to eased progress without keeping any state. Evaluate settles both end
 * points first, then picks a formula by ease; the helpers hold the bounce, elastic and power
 * shapes. Several curves are built from one another by mirroring, and the InOut forms join two
 * half-size curves that meet at 0.5.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace Engine::Tween
{
namespace
{

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

float OutBounce(float t)
{
    if (t < 1.0f / 2.75f)
    {
        return 7.5625f * t * t;
    }
    if (t < 2.0f / 2.75f)
    {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f)
    {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// OutBounce run backwards and flipped: t = 0.5 gives 1 - 0.765625 = 0.234375.
float InBounce(float t)
{
    return 1.0f - OutBounce(1.0f - t);
}

// Amplitude below 1 cannot reach the end value, so it is raised to 1 (the phase shift then is a quarter period).
float ElasticPhase(float& amplitude, float period)
{
    // Amplitude is a reference, so the raised value goes back to the caller, whose formula must
    // use it together with the shift returned here.
    if (amplitude < 1.0f)
    {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    // This shift makes amplitude times the sine equal to 1 in size where the envelope is 1, so the
    // curve meets its end value.
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

float InElastic(float t, float amplitude, float period)
{
    if (t <= 0.0f)
    {
        return 0.0f;
    }
    if (t >= 1.0f)
    {
        return 1.0f;
    }
    // Zero and negative periods take the default, which also keeps the division by p below
    // defined.
    const float p = period > 0.0f ? period : 0.3f;
    const float s = ElasticPhase(amplitude, p);
    const float u = t - 1.0f;
    return -(amplitude * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p));
}

float OutElastic(float t, float amplitude, float period)
{
    if (t <= 0.0f)
    {
        return 0.0f;
    }
    if (t >= 1.0f)
    {
        return 1.0f;
    }
    const float p = period > 0.0f ? period : 0.3f;
    const float s = ElasticPhase(amplitude, p);
    // At t = 0 the sine term is -1, so the curve leaves from 0; the decaying power then settles it
    // towards 1.
    return amplitude * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
}

float InOutElastic(float t, float amplitude, float period)
{
    if (t <= 0.0f)
    {
        return 0.0f;
    }
    if (t >= 1.0f)
    {
        return 1.0f;
    }
    const float p = period > 0.0f ? period : 0.45f;
    const float s = ElasticPhase(amplitude, p);
    // Maps time to -1..1 so that the growing and the decaying half meet at u = 0, where both give
    // 0.5.
    const float u = t * 2.0f - 1.0f;
    if (u < 0.0f)
    {
        return -0.5f * (amplitude * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p));
    }
    return amplitude * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1.0f;
}

float InOutPower(float t, int power)
{
    if (t < 0.5f)
    {
        return 0.5f * std::pow(2.0f * t, static_cast<float>(power));
    }
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, static_cast<float>(power));
}

float OutPower(float t, int power)
{
    return 1.0f - std::pow(1.0f - t, static_cast<float>(power));
}

} // namespace

float Eases::Evaluate(Ease ease, float t, std::optional<float> param, float period)
{
    // Exact end points, so a finished tween lands exactly on its start or end value.
    if (t <= 0.0f)
    {
        return 0.0f;
    }
    if (t >= 1.0f)
    {
        // An even flash count ends back at 0, which is where the cosine below arrives too. Both
        // places round the count, so 2.6 counts as 3 in each.
        if (ease == Ease::Flash)
        {
            const long n = std::lround(param.value_or(static_cast<float>(DefaultFlashCount)));
            return n % 2 == 0 ? 0.0f : 1.0f;
        }
        return 1.0f;
    }
    switch (ease)
    {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
        return std::sin(t * kHalfPi);
    case Ease::InOutSine:
        return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2.0f);
    case Ease::InOutQuad:
        return InOutPower(t, 2);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return OutPower(t, 3);
    case Ease::InOutCubic:
        return InOutPower(t, 3);
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return OutPower(t, 4);
    case Ease::InOutQuart:
        return InOutPower(t, 4);
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        return OutPower(t, 5);
    case Ease::InOutQuint:
        return InOutPower(t, 5);
    case Ease::InExpo:
        // Just after t = 0 the power is about 0.001 rather than 0, so the curve begins with a tiny
        // step.
        return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
        return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f)
        {
            return 0.0f;
        }
        if (t >= 1.0f)
        {
            return 1.0f;
        }
        if (t < 0.5f)
        {
            return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
        }
        return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc:
        // The fmax here and in the other circular eases stops rounding from putting a negative
        // number under the root, which would give NaN.
        return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case Ease::OutCirc:
        return std::sqrt(std::fmax(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
    case Ease::InOutCirc:
        if (t < 0.5f)
        {
            return 0.5f * (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - 4.0f * t * t)));
        }
        return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f))) + 1.0f);
    case Ease::InElastic:
        // Without a param the elastic amplitude is the overshoot default of 1.70158, which is
        // above 1 and so takes the asin branch of ElasticPhase.
        return InElastic(t, param.value_or(DefaultOvershoot), period);
    case Ease::OutElastic:
        return OutElastic(t, param.value_or(DefaultOvershoot), period);
    case Ease::InOutElastic:
        return InOutElastic(t, param.value_or(DefaultOvershoot), period);
    case Ease::InBack:
    {
        const float s = param.value_or(DefaultOvershoot);
        // Negative while t is below s / (s + 1), about 0.63 with the default; this is the pull
        // back before the move.
        return t * t * ((s + 1.0f) * t - s);
    }
    case Ease::OutBack:
    {
        const float s = param.value_or(DefaultOvershoot);
        const float u = t - 1.0f;
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack:
    {
        // Each half is scaled by 0.5, which would shrink the overshoot. The factor makes up for
        // it: 1.70158 becomes about 2.595, and the dip stays near 0.1 as in InBack.
        const float s = param.value_or(DefaultOvershoot) * 1.525f;
        const float u = t * 2.0f;
        if (u < 1.0f)
        {
            return 0.5f * (u * u * ((s + 1.0f) * u - s));
        }
        const float v = u - 2.0f;
        return 0.5f * (v * v * ((s + 1.0f) * v + s) + 2.0f);
    }
    case Ease::InBounce:
        return InBounce(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        if (t < 0.5f)
        {
            return InBounce(t * 2.0f) * 0.5f;
        }
        return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    case Ease::Flash:
    {
        const float n = std::round(param.value_or(static_cast<float>(DefaultFlashCount)));
        // With n = 3 the value is 1 at t = 1/3, 0 at 2/3 and heads for 1 at the end.
        return 0.5f - 0.5f * std::cos(n * kPi * t);
    }
    }
    // Reached for a value that matches no enumerator; it eases linearly.
    return t;
}

} // namespace Engine::Tween
