#include "platform/core/Clock.h"

#include <chrono>
#include <mutex>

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
        auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(since);
        return ticks.count() + DateTime::UnixEpochTicks;
    }

    int64_t MonotonicNanoseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

struct ClockState
{
    std::mutex mutex;
    std::shared_ptr<IClockProvider> system = std::make_shared<SystemClock>();
    std::shared_ptr<IClockProvider> current = system;
};

ClockState& State()
{
    static ClockState* state = new ClockState();
    return *state;
}

std::shared_ptr<IClockProvider> Current()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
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

void Clock::SetProvider(std::shared_ptr<IClockProvider> provider)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.current = provider ? std::move(provider) : state.system;
}

std::shared_ptr<IClockProvider> Clock::Provider()
{
    return Current();
}

} // namespace Engine::Core
