#pragma once

#include <cstdint>

namespace Engine::Core
{

// The source of wall and monotonic time behind Clock; tests install a ManualClock.
class IClockProvider
{
  public:
    virtual ~IClockProvider() = default;
    // UTC wall time in DateTime ticks (100 ns since 0001-01-01).
    virtual int64_t UtcNowTicks() const = 0;
    // Monotonic time in nanoseconds from an arbitrary origin; never goes back.
    virtual int64_t MonotonicNanoseconds() const = 0;
};

} // namespace Engine::Core
