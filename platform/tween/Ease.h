#pragma once

#include <optional>

namespace Engine::Tween
{

enum class Ease
{
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // 0.5 - 0.5 cos(n pi t): n flashes; odd n ends on the end value, even n back on the start value.
    Flash,
};

// Easing functions on normalised time: t in [0, 1] gives the eased progress (0 at the start, 1 at the end for all
// but Flash with an even count; Back and Elastic leave [0, 1] on the way).
class Eases
{
  public:
    static constexpr float DefaultOvershoot = 1.70158f;
    static constexpr int DefaultFlashCount = 3;

    // `param` is the overshoot for Back, the amplitude for Elastic and the flash count for Flash; none takes the
    // ease's default. `period` is the Elastic period in normalised time (0 takes 0.3, or 0.45 for InOut).
    static float Evaluate(Ease ease, float t, std::optional<float> param = std::nullopt, float period = 0.0f);
};

} // namespace Engine::Tween
