#pragma once

#include "platform/core/TimeSpan.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Core
{

enum class DateTimeKind
{
    Unspecified,
    Utc,
    Local
};

enum class DayOfWeek
{
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday
};

// A calendar date and time in 100-nanosecond ticks since 0001-01-01 00:00, proleptic Gregorian. Local means the
// system time zone. Equality and order compare ticks only, whatever the kind.
class DateTime
{
  public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Throws ArgumentOutOfRangeError("ticks") outside 0..MaxTicks.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Throws ArgumentOutOfRangeError for a year outside 1..9999 or a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime FromUnixSeconds(int64_t seconds);
    static DateTime FromUnixMilliseconds(int64_t milliseconds);
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    int64_t Ticks() const { return _ticks; }
    DateTimeKind Kind() const { return _kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    Engine::Core::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    DateTime Date() const;
    TimeSpan TimeOfDay() const;

    // Unix time of this instant read as UTC (local values are converted first); fractions truncated.
    int64_t ToUnixSeconds() const;
    int64_t ToUnixMilliseconds() const;
    // Unspecified counts as UTC here and as local in ToUniversalTime, as the game's runtime does.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(_ticks, kind); }

    // All throw ArgumentOutOfRangeError when the result leaves the calendar.
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    // Custom patterns of yyyy, yy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s, f..fffffff, tt, K, quoted literals;
    // the standard letters "d", "g", "G", "s", "t", "T", "u", "o". Empty means "G" ("MM/dd/yyyy HH:mm:ss").
    std::string ToString(std::string_view format = {}) const;
    // Strict: every numeric field must have exactly its pattern's digit count ("yyyy-MM-dd": 4-digit year, 2-digit
    // month and day), the date must exist, and nothing may follow. Supports yyyy, MM, dd, HH, mm, ss, fff and
    // literal characters.
    static bool TryParseExact(std::string_view text, std::string_view format, DateTime& result,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    // Throws FormatError when TryParseExact fails.
    static DateTime ParseExact(std::string_view text, std::string_view format,
                               DateTimeKind kind = DateTimeKind::Unspecified);

    TimeSpan operator-(const DateTime& other) const { return TimeSpan(_ticks - other._ticks); }
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    bool operator==(const DateTime& other) const { return _ticks == other._ticks; }
    auto operator<=>(const DateTime& other) const { return _ticks <=> other._ticks; }

  private:
    int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

void FormatValue(std::string& out, const DateTime& value, std::string_view spec);
void FormatValue(std::string& out, const TimeSpan& value, std::string_view spec);

} // namespace Engine::Core
