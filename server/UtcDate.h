#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QLX::Server
{

// A UTC calendar date, as the daily-reward cycle counts days. Stored as days since 1970-01-01.
class UtcDate
{
  public:
    UtcDate() = default;

    static UtcDate FromUnixSeconds(int64_t unixSeconds);
    static UtcDate FromDayNumber(int64_t daysSinceEpoch) { return UtcDate(daysSinceEpoch); }
    // Strict "yyyy-MM-dd": four-digit year, two-digit month and day, a real date, nothing else.
    static std::optional<UtcDate> Parse(std::string_view text);

    std::string ToString() const;
    int64_t DayNumber() const { return _days; }
    UtcDate AddDays(int64_t days) const { return UtcDate(_days + days); }
    // Whole days from `earlier` to this date (negative when `earlier` lies after it).
    int64_t DaysSince(UtcDate earlier) const { return _days - earlier._days; }

    auto operator<=>(const UtcDate&) const = default;

  private:
    explicit UtcDate(int64_t days) : _days(days) {}

    int64_t _days = 0;
};

} // namespace QLX::Server
