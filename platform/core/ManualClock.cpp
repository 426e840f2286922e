/*
 * Keeps wall time in ticks and monotonic time in nanoseconds, both changed only by explicit calls.
 */
#include "platform/core/ManualClock.h"

#include "platform/core/Errors.h"

namespace Engine::Core
{

ManualClock::ManualClock(DateTime utcStart) : _utcTicks(utcStart.ToUniversalTime().Ticks()) {}

void ManualClock::Advance(TimeSpan span)
{
    if (span.Ticks() < 0)
        throw ArgumentOutOfRangeError("span", "A manual clock only moves forward.");
    _utcTicks += span.Ticks();
    // A tick is 100 ns: one second adds 10,000,000 ticks above and 1,000,000,000 ns here.
    _monotonicNanoseconds += span.Ticks() * 100;
}

void ManualClock::AdvanceSeconds(double seconds)
{
    Advance(TimeSpan::FromSeconds(seconds));
}

void ManualClock::SetUtcNow(DateTime utc)
{
    _utcTicks = utc.ToUniversalTime().Ticks();
}

} // namespace Engine::Core
