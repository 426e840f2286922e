/*
 * Adds up monotonic time over start and stop spans: finished spans sit in a stored total, and a
 * read adds the span still running.
 */
#include "platform/core/Stopwatch.h"

#include "platform/core/Clock.h"

namespace Engine::Core
{

Stopwatch Stopwatch::StartNew()
{
    Stopwatch stopwatch;
    stopwatch.Start();
    return stopwatch;
}

void Stopwatch::Start()
{
    // A second Start keeps the first start time, so the time already running is not lost.
    if (_running)
        return;
    _startNanoseconds = Clock::MonotonicNanoseconds();
    _running = true;
}

void Stopwatch::Stop()
{
    if (!_running)
        return;
    // Read the total before clearing the flag: the running span is counted only while it is set.
    _accumulatedNanoseconds = ElapsedNanoseconds();
    _running = false;
}

void Stopwatch::Reset()
{
    _running = false;
    _accumulatedNanoseconds = 0;
}

void Stopwatch::Restart()
{
    Reset();
    Start();
}

int64_t Stopwatch::ElapsedNanoseconds() const
{
    if (!_running)
        return _accumulatedNanoseconds;
    int64_t running = Clock::MonotonicNanoseconds() - _startNanoseconds;
    // A clock swapped under a running stopwatch must not make it go backwards.
    return _accumulatedNanoseconds + (running > 0 ? running : 0);
}

TimeSpan Stopwatch::Elapsed() const
{
    // Whole 100 ns units, remainder dropped: 1,550 ns becomes 15.
    return TimeSpan(ElapsedNanoseconds() / 100);
}

int64_t Stopwatch::ElapsedMilliseconds() const
{
    return ElapsedNanoseconds() / 1'000'000;
}

double Stopwatch::ElapsedSeconds() const
{
    return static_cast<double>(ElapsedNanoseconds()) / 1e9;
}

} // namespace Engine::Core
