/*
 * Holds a duration as one signed 64-bit tick count, from which totals and clock-style components
 * are computed on demand. The From functions taking a double scale by the constants below, and
 * FromTicks takes the count as it is. Copies are independent values, and operators return a new
 * one.
 */
#pragma once

#include <compare>
#include <cstdint>

namespace Engine::Core
{

// A duration in 100-nanosecond ticks.
class TimeSpan
{
  public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    // Explicit, so a bare integer never turns into a duration without the caller saying that it
    // counts ticks.
    constexpr explicit TimeSpan(int64_t ticks) : _ticks(ticks) {}

    static TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // Rounded to the nearest tick.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    constexpr int64_t Ticks() const { return _ticks; }
    // The cast comes before the division so that the fraction survives: 15'000 ticks give 1.5.
    double TotalMilliseconds() const { return static_cast<double>(_ticks) / TicksPerMillisecond; }
    double TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }
    double TotalMinutes() const { return static_cast<double>(_ticks) / TicksPerMinute; }
    double TotalHours() const { return static_cast<double>(_ticks) / TicksPerHour; }
    double TotalDays() const { return static_cast<double>(_ticks) / TicksPerDay; }
    // Components, truncated toward zero like the totals' integer parts.
    int Days() const { return static_cast<int>(_ticks / TicksPerDay); }
    // The remainder takes the sign of the ticks, so a negative span has negative components: -90
    // minutes gives Hours() -1 and Minutes() -30.
    int Hours() const { return static_cast<int>((_ticks / TicksPerHour) % 24); }
    int Minutes() const { return static_cast<int>((_ticks / TicksPerMinute) % 60); }
    int Seconds() const { return static_cast<int>((_ticks / TicksPerSecond) % 60); }
    int Milliseconds() const { return static_cast<int>((_ticks / TicksPerMillisecond) % 1000); }

    constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(_ticks + other._ticks); }
    constexpr TimeSpan operator-(TimeSpan other) const { return TimeSpan(_ticks - other._ticks); }
    constexpr TimeSpan operator-() const { return TimeSpan(-_ticks); }
    // The defaulted comparison orders by tick count and also supplies ==.
    constexpr auto operator<=>(const TimeSpan&) const = default;

  private:
    int64_t _ticks = 0;
};

} // namespace Engine::Core
