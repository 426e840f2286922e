#pragma once

#include <cstdint>
#include <string>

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
    // Real time since the machine started, sleep included; nobody can set it. Readings compare across processes
    // only when they report the same non-empty BootId. By default the monotonic time, which compares within one
    // provider only.
    virtual int64_t SinceBootNanoseconds() const { return MonotonicNanoseconds(); }
    virtual std::string BootId() const { return {}; }
};

} // namespace Engine::Core
