#pragma once

#include "platform/core/TimeSpan.h"

#include <cstdint>

namespace Engine::Core
{

// Measures elapsed time on Clock's monotonic time (so a ManualClock drives it in tests).
class Stopwatch
{
  public:
    static Stopwatch StartNew();

    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool IsRunning() const { return _running; }

    TimeSpan Elapsed() const;
    int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;

  private:
    int64_t ElapsedNanoseconds() const;

    bool _running = false;
    int64_t _startNanoseconds = 0;
    int64_t _accumulatedNanoseconds = 0;
};

} // namespace Engine::Core
