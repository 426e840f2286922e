#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/IClockProvider.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Core
{

// Wall and monotonic time through one injectable provider (the system clock unless a test installs another).
class Clock
{
  public:
    static DateTime UtcNow();
    static DateTime Now();
    // Fractions truncated.
    static int64_t UnixSeconds();
    static int64_t UnixMilliseconds();
    static DateTime LocalFromUnixSeconds(int64_t seconds);

    static int64_t MonotonicNanoseconds();
    static double MonotonicSeconds();
    // Real elapsed time since the machine started (sleep included) and the id of that start; see IClockProvider.
    static int64_t SinceBootNanoseconds();
    static std::string BootId();

    // Null restores the system clock.
    static void SetProvider(std::shared_ptr<IClockProvider> provider);
    static std::shared_ptr<IClockProvider> Provider();
};

} // namespace Engine::Core
