/*
 * Holds one frame clock that BeginFrame advances and the getters read, so deltas, sums and the
 * frame index stay constant between two BeginFrame calls. BeginFrame measures the time since
 * lastSample, stores it raw and as a capped, scaled delta, and adds each to its own sum.
 * RealSinceStart reads the live clock instead.
 */
#include "platform/engine/Time.h"

#include "platform/core/Errors.h"
#include "platform/engine/detail/RealClock.h"

#include <algorithm>
#include <cmath>

namespace Engine::World
{
namespace
{
struct FrameClock
{
    double start = detail::RealNowSeconds();
    // Initialized from start, so it has to be declared after it.
    double lastSample = start;
    double delta = 0;
    double unscaledDelta = 0;
    double gameTime = 0;
    double unscaledGameTime = 0;
    double scale = 1;
    std::int64_t frame = 0;
};

FrameClock& Clock()
{
    static FrameClock clock;
    return clock;
}
} // namespace

float Time::Delta()
{
    return static_cast<float>(Clock().delta);
}

float Time::UnscaledDelta()
{
    return static_cast<float>(Clock().unscaledDelta);
}

float Time::GameTime()
{
    return static_cast<float>(Clock().gameTime);
}

float Time::UnscaledGameTime()
{
    return static_cast<float>(Clock().unscaledGameTime);
}

float Time::RealSinceStart()
{
    return static_cast<float>(RealSinceStartExact());
}

std::int64_t Time::FrameIndex()
{
    return Clock().frame;
}

float Time::TimeScale()
{
    return static_cast<float>(Clock().scale);
}

void Time::SetTimeScale(float scale)
{
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(scale >= 0.0f) || std::isinf(scale))
        throw Core::ArgumentOutOfRangeError("scale", "The time scale must be zero or positive.");
    Clock().scale = scale;
}

double Time::GameTimeExact()
{
    return Clock().gameTime;
}

double Time::UnscaledGameTimeExact()
{
    return Clock().unscaledGameTime;
}

double Time::RealSinceStartExact()
{
    return detail::RealNowSeconds() - Clock().start;
}

void Time::BeginFrame()
{
    FrameClock& c = Clock();
    const double now = detail::RealNowSeconds();
    // A clock reading earlier than the last sample counts as zero time.
    const double real = std::max(0.0, now - c.lastSample);
    c.lastSample = now;
    c.unscaledDelta = real;
    // The cap applies before the scale: a 0.5 s frame at scale 2 gives 1/3 x 2 = 0.667, while
    // unscaledDelta stays 0.5.
    c.delta = std::min(real, kMaxDelta) * c.scale;
    c.gameTime += c.delta;
    c.unscaledGameTime += c.unscaledDelta;
    ++c.frame;
}

void Time::RestartFrameClock()
{
    Clock().lastSample = detail::RealNowSeconds();
}

void Time::ResetForTests()
{
    Clock() = FrameClock();
}

} // namespace Engine::World
