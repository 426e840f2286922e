/*
 * Converts fractional milliseconds, seconds, minutes, hours and days to ticks through one shared
 * helper that rounds and range-checks.
 */
#include "platform/core/TimeSpan.h"

#include "platform/core/Errors.h"

#include <cmath>

namespace Engine::Core
{
namespace
{
TimeSpan FromScaled(double value, int64_t scale)
{
    double ticks = std::round(value * static_cast<double>(scale));
    // Written as a negated test so that NaN, which fails both comparisons, throws too. The upper
    // bound is exclusive because 2^63 does not fit in int64_t, while -2^63 does.
    if (!(ticks >= -9.2233720368547758e18 && ticks < 9.2233720368547758e18))
        throw ArgumentOutOfRangeError("value", "TimeSpan overflowed because the duration is too long.");
    return TimeSpan(static_cast<int64_t>(ticks));
}
} // namespace

TimeSpan TimeSpan::FromMilliseconds(double value)
{
    return FromScaled(value, TicksPerMillisecond);
}

TimeSpan TimeSpan::FromSeconds(double value)
{
    return FromScaled(value, TicksPerSecond);
}

TimeSpan TimeSpan::FromMinutes(double value)
{
    return FromScaled(value, TicksPerMinute);
}

TimeSpan TimeSpan::FromHours(double value)
{
    return FromScaled(value, TicksPerHour);
}

TimeSpan TimeSpan::FromDays(double value)
{
    return FromScaled(value, TicksPerDay);
}

} // namespace Engine::Core
