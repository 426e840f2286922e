/*
 * Implements calendar dates and times on top of a count of 100 ns ticks since 0001-01-01, plus a
 * kind that says whether they are UTC or local. Calendar fields are computed on demand: ticks
 * become a day number, which the civil-date helpers turn into year, month and day; construction
 * from fields goes the other way. Conversions between UTC and local time use the system zone's
 * offset and clamp at the ends of the range, whereas arithmetic throws there. Formatting walks a
 * pattern one run of letters at a time, and exact parsing does the same with fewer tokens.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Engine::Core
{
namespace
{
// Days from 0001-01-01, where ticks start, to 1970-01-01, where the civil-date helpers start.
constexpr int64_t kDaysTo1970 = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Years are counted from March so that the leap day falls at the end; January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // An era is 400 years. Subtracting 399 first makes the truncating division round down for
    // negative years: -1 gives era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Zero-based day of the March-based year. 1 March gives (0 + 2) / 5 + 0 = 0, and 1 April gives
    // (153 + 2) / 5 + 0 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For 1970-01-01
    // the year is 1969, so era is 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 =
    // 0.
    return era * 146097 + doe - 719468;
}

struct Civil
{
    int year;
    int month;
    int day;
};

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras.
Civil CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399; without the final correction it would reach 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 30 gives 152 / 153 = 0, still March, and day 31 gives 157
    // / 153 = 1, April.
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

int64_t TicksOfDate(int year, int month, int day)
{
    return (DaysFromCivil(year, month, day) + kDaysTo1970) * TimeSpan::TicksPerDay;
}

Civil CivilOf(int64_t ticks)
{
    // Truncating division finds the right day only because ticks are not negative.
    return CivilFromDays(ticks / TimeSpan::TicksPerDay - kDaysTo1970);
}

int64_t CheckedTicks(int64_t ticks)
{
    if (ticks < 0 || ticks > DateTime::MaxTicks)
        throw ArgumentOutOfRangeError("ticks",
                                      "The added or subtracted value results in an un-representable DateTime.");
    return ticks;
}

// Rounds towards negative infinity, where plain division rounds towards zero: -1 by 10 gives -1,
// not 0. Times before 1970 and negative month counts depend on this.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Seconds east of UTC of the system time zone at the given Unix time.
long LocalOffsetSeconds(int64_t unixSeconds)
{
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // A time that cannot be converted is treated as UTC. Otherwise tm_gmtoff already includes
    // daylight saving.
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

// Indexed by month minus one. The English names are fixed, so output does not follow the process
// locale.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Indexed by DayOfWeek, so Sunday must stay at 0.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Pads with zeros but never cuts: at width 2, 5 becomes "05" and 123 stays "123". A minus sign is
// not counted in the width.
void AppendPadded(std::string& out, int64_t value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

std::string_view StandardPattern(char letter)
{
    switch (letter)
    {
    case 'd':
        return "MM/dd/yyyy";
    case 'g':
        return "MM/dd/yyyy HH:mm";
    case 'G':
        return "MM/dd/yyyy HH:mm:ss";
    case 's':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't':
        return "HH:mm";
    case 'T':
        return "HH:mm:ss";
    case 'u':
        return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'o':
    case 'O':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    // An empty pattern tells ToString that the letter is unknown.
    default:
        return {};
    }
}

size_t RunLength(std::string_view format, size_t i)
{
    size_t n = 1;
    while (i + n < format.size() && format[i + n] == format[i])
        ++n;
    return n;
}

void AppendOffset(std::string& out, const DateTime& value)
{
    if (value.Kind() == DateTimeKind::Utc)
    {
        out += 'Z';
        return;
    }
    if (value.Kind() != DateTimeKind::Local)
        return;
    // ToUnixSeconds first converts the local reading to UTC, because the offset lookup needs a
    // real instant. An offset of -12600 seconds is written as -03:30.
    long offset = LocalOffsetSeconds(value.ToUnixSeconds());
    out += offset < 0 ? '-' : '+';
    long magnitude = offset < 0 ? -offset : offset;
    AppendPadded(out, magnitude / 3600, 2);
    out += ':';
    AppendPadded(out, (magnitude / 60) % 60, 2);
}

void AppendToken(std::string& out, const DateTime& value, char letter, size_t count)
{
    switch (letter)
    {
    case 'y':
        // One or two letters keep the last two digits of the year: 2005 gives "5" for y and "05"
        // for yy. Longer runs print the full year.
        if (count <= 2)
            AppendPadded(out, value.Year() % 100, static_cast<int>(count));
        else
            AppendPadded(out, value.Year(), static_cast<int>(count));
        return;
    case 'M':
        if (count <= 2)
            AppendPadded(out, value.Month(), static_cast<int>(count));
        else if (count == 3)
            out += std::string_view(kMonthNames[value.Month() - 1]).substr(0, 3);
        else
            out += kMonthNames[value.Month() - 1];
        return;
    case 'd':
        if (count <= 2)
            AppendPadded(out, value.Day(), static_cast<int>(count));
        else if (count == 3)
            out += std::string_view(kDayNames[static_cast<int>(value.DayOfWeek())]).substr(0, 3);
        else
            out += kDayNames[static_cast<int>(value.DayOfWeek())];
        return;
    case 'H':
        AppendPadded(out, value.Hour(), static_cast<int>(std::min<size_t>(count, 2)));
        return;
    case 'h':
    {
        // Hours 0 and 12 both appear as 12, and 13 appears as 1.
        int hour = value.Hour() % 12;
        AppendPadded(out, hour == 0 ? 12 : hour, static_cast<int>(std::min<size_t>(count, 2)));
        return;
    }
    case 'm':
        AppendPadded(out, value.Minute(), static_cast<int>(std::min<size_t>(count, 2)));
        return;
    case 's':
        AppendPadded(out, value.Second(), static_cast<int>(std::min<size_t>(count, 2)));
        return;
    case 'f':
    {
        if (count > 7)
            throw FormatError("Input string was not in a correct format.");
        // Surplus digits are cut, not rounded. With fff, a fraction of 1234567 ticks loses four
        // digits and prints 123; padding keeps leading zeros, so 50 ms prints 050.
        int64_t fraction = value.Ticks() % TimeSpan::TicksPerSecond;
        for (size_t k = count; k < 7; ++k)
            fraction /= 10;
        AppendPadded(out, fraction, static_cast<int>(count));
        return;
    }
    case 't':
        out += value.Hour() < 12 ? (count == 1 ? "A" : "AM") : (count == 1 ? "P" : "PM");
        return;
    case 'K':
        AppendOffset(out, value);
        return;
    default:
        out.append(count, letter);
        return;
    }
}

// Reads exactly count ASCII digits and refuses signs and spaces. The position moves only on
// success, but value may already have changed on failure.
bool ReadDigits(std::string_view text, size_t& i, size_t count, int& value)
{
    if (i + count > text.size())
        return false;
    value = 0;
    for (size_t k = 0; k < count; ++k)
    {
        char c = text[i + k];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    i += count;
    return true;
}
} // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : _ticks(ticks), _kind(kind)
{
    if (ticks < 0 || ticks > MaxTicks)
        throw ArgumentOutOfRangeError("ticks", "Ticks must be between DateTime.MinValue.Ticks and "
                                               "DateTime.MaxValue.Ticks.");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : _kind(kind)
{
    if (year < 1 || year > 9999)
        throw ArgumentOutOfRangeError("year", "Year must be between 1 and 9999.");
    if (month < 1 || month > 12)
        throw ArgumentOutOfRangeError("month", "Month must be between one and twelve.");
    // Must follow the month check, since DaysInMonth throws its own error for a bad month.
    if (day < 1 || day > DaysInMonth(year, month))
        throw ArgumentOutOfRangeError("day", "Day must be between 1 and the number of days in the month.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeError("hour", "Hour, Minute, and Second parameters describe an un-representable "
                                              "DateTime.");
    if (millisecond < 0 || millisecond > 999)
        throw ArgumentOutOfRangeError("millisecond", "Millisecond must be between 0 and 999.");
    _ticks = TicksOfDate(year, month, day) + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
             second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromUnixSeconds(int64_t seconds)
{
    // The limits are the first second of year 1 and the last of year 9999. Checking before the
    // multiplication keeps the product from overflowing.
    if (seconds < -62'135'596'800 || seconds > 253'402'300'799)
        throw ArgumentOutOfRangeError("seconds", "Valid values are between -62135596800 and 253402300799, inclusive.");
    return DateTime(seconds * TimeSpan::TicksPerSecond + UnixEpochTicks, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds)
{
    if (milliseconds < -62'135'596'800'000 || milliseconds > 253'402'300'799'999)
        throw ArgumentOutOfRangeError("milliseconds",
                                      "Valid values are between -62135596800000 and 253402300799999, inclusive.");
    return DateTime(milliseconds * TimeSpan::TicksPerMillisecond + UnixEpochTicks, DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int year)
{
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        throw ArgumentOutOfRangeError("month", "Month must be between one and twelve.");
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DateTime::Year() const
{
    return CivilOf(_ticks).year;
}

int DateTime::Month() const
{
    return CivilOf(_ticks).month;
}

int DateTime::Day() const
{
    return CivilOf(_ticks).day;
}

int DateTime::Hour() const
{
    return static_cast<int>((_ticks / TimeSpan::TicksPerHour) % 24);
}

int DateTime::Minute() const
{
    return static_cast<int>((_ticks / TimeSpan::TicksPerMinute) % 60);
}

int DateTime::Second() const
{
    return static_cast<int>((_ticks / TimeSpan::TicksPerSecond) % 60);
}

int DateTime::Millisecond() const
{
    return static_cast<int>((_ticks / TimeSpan::TicksPerMillisecond) % 1000);
}

DayOfWeek DateTime::DayOfWeek() const
{
    // 0001-01-01 was a Monday.
    return static_cast<Engine::Core::DayOfWeek>((_ticks / TimeSpan::TicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const
{
    Civil civil = CivilOf(_ticks);
    // Counts from 1: 1 February is 31 whole days after 1 January and gives 32.
    return static_cast<int>((_ticks - TicksOfDate(civil.year, 1, 1)) / TimeSpan::TicksPerDay) + 1;
}

DateTime DateTime::Date() const
{
    return DateTime(_ticks - _ticks % TimeSpan::TicksPerDay, _kind);
}

TimeSpan DateTime::TimeOfDay() const
{
    return TimeSpan(_ticks % TimeSpan::TicksPerDay);
}

int64_t DateTime::ToUnixSeconds() const
{
    int64_t utc = _kind == DateTimeKind::Local ? ToUniversalTime().Ticks() : _ticks;
    // Flooring puts a moment half a second before 1970 in second -1, not second 0.
    return FloorDiv(utc - UnixEpochTicks, TimeSpan::TicksPerSecond);
}

int64_t DateTime::ToUnixMilliseconds() const
{
    int64_t utc = _kind == DateTimeKind::Local ? ToUniversalTime().Ticks() : _ticks;
    return FloorDiv(utc - UnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::ToLocalTime() const
{
    if (_kind == DateTimeKind::Local)
        return *this;
    // A value of any kind but Local is read as UTC here.
    int64_t unixSeconds = FloorDiv(_ticks - UnixEpochTicks, TimeSpan::TicksPerSecond);
    int64_t local = _ticks + static_cast<int64_t>(LocalOffsetSeconds(unixSeconds)) * TimeSpan::TicksPerSecond;
    // Near the ends of the range the offset can push the result outside it, so it is clamped where
    // the constructor would throw.
    if (local < 0)
        local = 0;
    if (local > MaxTicks)
        local = MaxTicks;
    return DateTime(local, DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const
{
    if (_kind == DateTimeKind::Utc)
        return *this;
    // The offset in force at the local wall time: guess with the offset at the same reading taken as UTC, then
    // correct once (enough across daylight-saving changes).
    int64_t wallSeconds = FloorDiv(_ticks - UnixEpochTicks, TimeSpan::TicksPerSecond);
    long offset = LocalOffsetSeconds(wallSeconds);
    // Take a zone at +1 that moves to +2 at 01:00 UTC, and a wall time of 01:30 that day. Read as
    // UTC, 01:30 is past the change and suggests +2; looking again at 23:30 UTC the day before
    // gives +1, so the result is 00:30 UTC.
    offset = LocalOffsetSeconds(wallSeconds - offset);
    int64_t utc = _ticks - static_cast<int64_t>(offset) * TimeSpan::TicksPerSecond;
    if (utc < 0)
        utc = 0;
    if (utc > MaxTicks)
        utc = MaxTicks;
    return DateTime(utc, DateTimeKind::Utc);
}

DateTime DateTime::Add(TimeSpan span) const
{
    return AddTicks(span.Ticks());
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    // Compares with the room left instead of the sum, which could overflow. Passing -1 simply
    // makes CheckedTicks throw its usual error.
    if ((ticks > 0 && _ticks > MaxTicks - ticks) || (ticks < 0 && _ticks < -ticks))
        CheckedTicks(-1);
    return DateTime(CheckedTicks(_ticks + ticks), _kind);
}

DateTime DateTime::AddMilliseconds(double value) const
{
    return Add(TimeSpan::FromMilliseconds(value));
}

DateTime DateTime::AddSeconds(double value) const
{
    return Add(TimeSpan::FromSeconds(value));
}

DateTime DateTime::AddMinutes(double value) const
{
    return Add(TimeSpan::FromMinutes(value));
}

DateTime DateTime::AddHours(double value) const
{
    return Add(TimeSpan::FromHours(value));
}

DateTime DateTime::AddDays(double value) const
{
    return Add(TimeSpan::FromDays(value));
}

DateTime DateTime::AddMonths(int months) const
{
    Civil civil = CivilOf(_ticks);
    // Counts months from year 0 with January as 0, so years carry by division. 2024-01-31 plus one
    // month gives 24289, which is year 2024 with remainder 1, so February.
    int64_t total = static_cast<int64_t>(civil.year) * 12 + (civil.month - 1) + months;
    int64_t year = FloorDiv(total, 12);
    int month = static_cast<int>(total - year * 12) + 1;
    if (year < 1 || year > 9999)
        throw ArgumentOutOfRangeError("months", "The added or subtracted value results in an un-representable "
                                                "DateTime.");
    // A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. The time of day is kept.
    int day = std::min(civil.day, DaysInMonth(static_cast<int>(year), month));
    return DateTime(TicksOfDate(static_cast<int>(year), month, day) + _ticks % TimeSpan::TicksPerDay, _kind);
}

DateTime DateTime::AddYears(int years) const
{
    // Keeps years * 12 well inside int; AddMonths then checks the resulting year. Adding one year
    // to 29 February gives 28 February.
    if (years < -10000 || years > 10000)
        throw ArgumentOutOfRangeError("years", "Years value must be between +/-10000.");
    return AddMonths(years * 12);
}

std::string DateTime::ToString(std::string_view format) const
{
    if (format.empty())
        format = "G";
    // A lone letter always names a standard pattern. To use one as a custom token, put a percent
    // sign before it: "d" prints the whole date, "%d" just the day.
    if (format.size() == 1)
    {
        std::string_view standard = StandardPattern(format[0]);
        if (standard.empty())
            throw FormatError("Input string was not in a correct format.");
        format = standard;
    }
    std::string out;
    size_t i = 0;
    while (i < format.size())
    {
        char c = format[i];
        if (c == '\'' || c == '"')
        {
            // Text between matching quotes is copied as it stands, without the quotes, so letters
            // such as T are not taken for tokens.
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos)
                throw FormatError("Cannot find a matching quote character for the character '" + std::string(1, c) +
                                  "'.");
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '\\')
        {
            // The character after a backslash is written literally. A backslash at the very end
            // writes nothing.
            if (i + 1 < format.size())
                out += format[i + 1];
            i += 2;
            continue;
        }
        if (c == '%')
        {
            ++i;
            continue;
        }
        bool isToken = c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 'f' ||
                       c == 't' || c == 'K';
        if (!isToken)
        {
            out += c;
            ++i;
            continue;
        }
        // The whole run is one token, so "dddd" is a day name and not four day numbers.
        size_t count = RunLength(format, i);
        AppendToken(out, *this, c, count);
        i += count;
    }
    return out;
}

// Reads fixed-width fields: yyyy, fff and two letters for the others. Unlike in ToString, quotes,
// backslashes and percent signs are ordinary characters that must appear in the text. The kind is
// attached without converting the time, and result is left alone on failure.
bool DateTime::TryParseExact(std::string_view text, std::string_view format, DateTime& result, DateTimeKind kind)
{
    // Fields missing from the format keep these values, so "09:30" read with "HH:mm" is 09:30 on
    // 0001-01-01.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    size_t t = 0;
    size_t f = 0;
    while (f < format.size())
    {
        char c = format[f];
        bool isToken = c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'f';
        if (!isToken)
        {
            if (t >= text.size() || text[t] != c)
                return false;
            ++t;
            ++f;
            continue;
        }
        size_t count = RunLength(format, f);
        f += count;
        int* target = nullptr;
        size_t expected = 2;
        switch (c)
        {
        case 'y':
            target = &year;
            expected = 4;
            break;
        case 'M':
            target = &month;
            break;
        case 'd':
            target = &day;
            break;
        case 'H':
            target = &hour;
            break;
        case 'm':
            target = &minute;
            break;
        case 's':
            target = &second;
            break;
        case 'f':
            target = &millisecond;
            expected = 3;
            break;
        default:
            return false;
        }
        if (count != expected || !ReadDigits(text, t, count, *target))
            return false;
    }
    // Text left over after the format ends is a mismatch.
    if (t != text.size())
        return false;
    // The month is tested before DaysInMonth is called, which would throw on a bad one. Negative
    // values cannot occur because ReadDigits takes digits only, and three digits keep milliseconds
    // below 1000.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    result = DateTime(year, month, day, hour, minute, second, millisecond, kind);
    return true;
}

DateTime DateTime::ParseExact(std::string_view text, std::string_view format, DateTimeKind kind)
{
    DateTime result;
    if (!TryParseExact(text, format, result, kind))
        throw FormatError("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    return result;
}

void FormatValue(std::string& out, const DateTime& value, std::string_view spec)
{
    out += value.ToString(spec);
}

void FormatValue(std::string& out, const TimeSpan& value, std::string_view)
{
    // The constant form: [-][d.]hh:mm:ss[.fffffff]
    int64_t ticks = value.Ticks();
    if (ticks < 0)
        out += '-';
    // Negating as unsigned also covers the smallest int64_t, whose magnitude does not fit in a
    // signed value.
    uint64_t magnitude = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    uint64_t days = magnitude / TimeSpan::TicksPerDay;
    // Days appear only when there is at least one: 25 hours prints as 1.01:00:00.
    if (days > 0)
    {
        out += std::to_string(days);
        out += '.';
    }
    AppendPadded(out, static_cast<int64_t>((magnitude / TimeSpan::TicksPerHour) % 24), 2);
    out += ':';
    AppendPadded(out, static_cast<int64_t>((magnitude / TimeSpan::TicksPerMinute) % 60), 2);
    out += ':';
    AppendPadded(out, static_cast<int64_t>((magnitude / TimeSpan::TicksPerSecond) % 60), 2);
    uint64_t fraction = magnitude % TimeSpan::TicksPerSecond;
    // A fraction is left out when zero and otherwise takes seven digits: 1.5 seconds prints as
    // 00:00:01.5000000.
    if (fraction != 0)
    {
        out += '.';
        AppendPadded(out, static_cast<int64_t>(fraction), 7);
    }
}

} // namespace Engine::Core
