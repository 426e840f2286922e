/*
 * Answers time queries through a replaceable provider. Each query takes a copy of the current
 * provider pointer under a mutex and calls it after the lock is released. Wall time comes back as
 * ticks in UTC, from which DateTime derives local and Unix time.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <fstream>
#include <mutex>

#include <time.h>

namespace Engine::Core
{
namespace
{
class SystemClock final : public IClockProvider
{
  public:
    int64_t UtcNowTicks() const override
    {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        // One tick is 100 ns. The system clock counts from 1970, so UnixEpochTicks moves the count
        // to DateTime's own epoch.
        auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(since);
        return ticks.count() + DateTime::UnixEpochTicks;
    }

    int64_t MonotonicNanoseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    int64_t SinceBootNanoseconds() const override
    {
        timespec now{};
        // CLOCK_BOOTTIME includes time spent suspended. The fallback steady clock leaves that out
        // on Linux.
        if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
            return MonotonicNanoseconds();
        return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    std::string BootId() const override
    {
        // Read once: it changes only when the machine starts again.
        static const std::string id = []
        {
            // If the file cannot be read, the line stays empty and that empty id is kept for the
            // life of the process.
            std::ifstream file("/proc/sys/kernel/random/boot_id");
            std::string line;
            std::getline(file, line);
            return line;
        }();
        return id;
    }
};

struct ClockState
{
    std::mutex mutex;
    // Must be declared before current, whose initializer copies it.
    std::shared_ptr<IClockProvider> system = std::make_shared<SystemClock>();
    std::shared_ptr<IClockProvider> current = system;
};

ClockState& State()
{
    // Never deleted, so code running during static destruction can still ask for the time.
    static ClockState* state = new ClockState();
    return *state;
}

std::shared_ptr<IClockProvider> Current()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    // The returned copy keeps the provider alive for the caller even if SetProvider replaces it
    // meanwhile.
    return state.current;
}
} // namespace

DateTime Clock::UtcNow()
{
    return DateTime(Current()->UtcNowTicks(), DateTimeKind::Utc);
}

DateTime Clock::Now()
{
    return UtcNow().ToLocalTime();
}

int64_t Clock::UnixSeconds()
{
    return UtcNow().ToUnixSeconds();
}

int64_t Clock::UnixMilliseconds()
{
    return UtcNow().ToUnixMilliseconds();
}

DateTime Clock::LocalFromUnixSeconds(int64_t seconds)
{
    return DateTime::FromUnixSeconds(seconds).ToLocalTime();
}

int64_t Clock::MonotonicNanoseconds()
{
    return Current()->MonotonicNanoseconds();
}

double Clock::MonotonicSeconds()
{
    return static_cast<double>(MonotonicNanoseconds()) / 1e9;
}

int64_t Clock::SinceBootNanoseconds()
{
    return Current()->SinceBootNanoseconds();
}

std::string Clock::BootId()
{
    return Current()->BootId();
}

void Clock::SetProvider(std::shared_ptr<IClockProvider> provider)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    // The replaced provider may be destroyed here with the mutex held, so its destructor must not
    // call Clock.
    state.current = provider ? std::move(provider) : state.system;
}

std::shared_ptr<IClockProvider> Clock::Provider()
{
    return Current();
}

} // namespace Engine::Core
