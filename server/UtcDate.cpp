/*
 * Converts between Unix seconds, "yyyy-MM-dd" text and a day number, which is all a UtcDate holds.
 * Parse checks the text before converting it to days, and ToString works the calendar date out
 * again.
 */
#include "server/UtcDate.h"

#include <cstdio>

namespace QLX::Server
{
namespace
{

// Proleptic Gregorian conversions (days since 1970-01-01), exact for every year of four digits.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, year of era 369 and day of year 306, so day 135080 of the era; 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    // Division truncates towards zero, so negative days are shifted first to land in the era
    // below.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

bool IsLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table.
unsigned DaysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Does no bounds check of its own: Parse has already fixed the length at 10.
bool ReadDigits(std::string_view text, size_t from, size_t count, unsigned& value)
{
    value = 0;
    for (size_t i = from; i < from + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

UtcDate UtcDate::FromUnixSeconds(int64_t unixSeconds)
{
    int64_t days = unixSeconds / 86400;
    // Rounds down for times before 1970: -1 / 86400 is 0 with remainder -1, so the day becomes -1,
    // which is 1969-12-31.
    if (unixSeconds % 86400 < 0)
        --days;
    return UtcDate(days);
}

std::optional<UtcDate> UtcDate::Parse(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    unsigned y = 0, m = 0, d = 0;
    if (!ReadDigits(text, 0, 4, y) || !ReadDigits(text, 5, 2, m) || !ReadDigits(text, 8, 2, d))
        return std::nullopt;
    // The month is tested before DaysInMonth is reached, which relies on the order of these
    // conditions.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return std::nullopt;
    return UtcDate(DaysFromCivil(y, m, d));
}

std::string UtcDate::ToString() const
{
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(_days, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buffer;
}

} // namespace QLX::Server
