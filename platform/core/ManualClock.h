#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/IClockProvider.h"
#include "platform/core/TimeSpan.h"

#include <atomic>
#include <cstdint>

namespace Engine::Core
{

// A clock that moves only when told: Advance moves wall and monotonic time together; SetUtcNow moves the wall
// clock alone (a user changing the device time). Thread-safe.
class ManualClock : public IClockProvider
{
  public:
    explicit ManualClock(DateTime utcStart = DateTime(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));

    int64_t UtcNowTicks() const override { return _utcTicks.load(); }
    int64_t MonotonicNanoseconds() const override { return _monotonicNanoseconds.load(); }

    void Advance(TimeSpan span);
    void AdvanceSeconds(double seconds);
    void SetUtcNow(DateTime utc);

  private:
    std::atomic<int64_t> _utcTicks;
    std::atomic<int64_t> _monotonicNanoseconds{0};
};

} // namespace Engine::Core
