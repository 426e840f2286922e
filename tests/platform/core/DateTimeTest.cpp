/*
 * Pins down dates, clocks and currency digits: tick and Unix conversions, formatting, strict
 * parsing, calendar arithmetic, and the split between wall time and monotonic time. The date tests
 * work on fixed moments and so do not depend on the current time. The clock test swaps the
 * process-wide provider for a manual one and must put the default back before it ends.
 */
#include "platform/core/DateTime.h"
#include "platform/core/Clock.h"
#include "platform/core/Culture.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Stopwatch.h"

#include <gtest/gtest.h>

using namespace Engine::Core;

TEST(DateTime, TicksAndUnixTime)
{
    // A tick is 100 nanoseconds and ticks count from 0001-01-01, so the Unix epoch has a large
    // tick value and one second adds 10,000,000.
    EXPECT_EQ(DateTime::FromUnixSeconds(0).Ticks(), 621355968000000000);
    EXPECT_EQ(DateTime::FromUnixSeconds(1).Ticks(), 621355968000000000 + 10'000'000);
    DateTime moment(2024, 2, 29, 13, 45, 30, 250, DateTimeKind::Utc);
    EXPECT_EQ(moment.ToUnixSeconds(), 1709214330);
    EXPECT_EQ(moment.ToUnixMilliseconds(), 1709214330250);
    EXPECT_EQ(DateTime::FromUnixSeconds(1709214330).ToString("yyyy-MM-dd HH:mm:ss"), "2024-02-29 13:45:30");
    EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(moment.DayOfWeek(), DayOfWeek::Thursday);
    // 31 days of January plus 29 of February make day 60.
    EXPECT_EQ(moment.DayOfYear(), 60);
    EXPECT_EQ(moment.Millisecond(), 250);
}

TEST(DateTime, FormatsUsedByTheGame)
{
    DateTime moment(2025, 3, 7, 9, 5, 2, 0, DateTimeKind::Utc);
    struct Case
    {
        const char* format;
        const char* expected;
    };
    // An empty format gives the month-first general form, and "o" writes seven fraction digits
    // with a Z for a UTC moment. Quoted text is copied as it stands, so the letters of 'at' are
    // not read as format specifiers.
    const Case cases[] = {
        {"yyyy-MM-dd", "2025-03-07"},
        {"yyyy-MM-dd HH:mm", "2025-03-07 09:05"},
        {"yyyy-MM-dd HH:mm:ss", "2025-03-07 09:05:02"},
        {"yyyyMMdd_HHmmss", "20250307_090502"},
        {"", "03/07/2025 09:05:02"},
        {"o", "2025-03-07T09:05:02.0000000Z"},
        {"d MMM yyyy 'at' h tt", "7 Mar 2025 at 9 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moment.ToString(c.format), c.expected) << c.format;
    // Everything after the colon in the placeholder is handed on as the date format.
    EXPECT_EQ(Format("run_{0:yyyyMMdd_HHmmss}.zip", moment), "run_20250307_090502.zip");
}

TEST(DateTime, ParseExactIsStrict)
{
    struct Case
    {
        const char* text;
        bool ok;
    };
    // Digit counts and separators must match the pattern exactly, and blanks are not trimmed. The
    // date must also exist: 2023 has no 29 February, April has 30 days, and year 0 is below the
    // range.
    const Case cases[] = {
        {"2024-02-29", true},   {"2023-02-29", false},  {"2024-2-09", false},  {"24-02-09", false},
        {"2024-02-09 ", false}, {" 2024-02-09", false}, {"2024/02/09", false}, {"2024-13-01", false},
        {"0000-01-01", false},  {"2024-00-10", false},  {"2024-04-31", false}, {"", false},
        {"9999-12-31", true},   {"2024-02-0x", false},
    };
    for (const auto& c : cases)
    {
        DateTime parsed;
        EXPECT_EQ(DateTime::TryParseExact(c.text, "yyyy-MM-dd", parsed), c.ok) << c.text;
    }
    DateTime date = DateTime::ParseExact("2024-02-29", "yyyy-MM-dd");
    EXPECT_EQ(date.Year(), 2024);
    EXPECT_EQ(date.Month(), 2);
    EXPECT_EQ(date.Day(), 29);
    EXPECT_THROW(DateTime::ParseExact("2024-02-30", "yyyy-MM-dd"), FormatError);
}

TEST(DateTime, OutOfRangeArgumentsThrowWithTheirNames)
{
    // A plain try block is used because the parameter name has to be read from the error; FAIL is
    // reached only if the constructor did not throw.
    try
    {
        DateTime(0, 1, 1);
        FAIL();
    }
    catch (const ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ(e.ParamName(), "year");
    }
    EXPECT_THROW(DateTime(10000, 1, 1), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2024, 2, 30), ArgumentOutOfRangeError);
    // Both ends of the range are tested: one tick past the maximum or one second before zero
    // throws instead of wrapping round.
    EXPECT_THROW(DateTime(DateTime::MaxTicks).AddTicks(1), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(0).AddSeconds(-1), ArgumentOutOfRangeError);
}

TEST(DateTime, ArithmeticAndCalendar)
{
    DateTime start(2024, 1, 31, 23, 0, 0);
    EXPECT_EQ(start.AddHours(2).ToString("yyyy-MM-dd HH:mm"), "2024-02-01 01:00");
    // February has no 31st, so the day is cut back to the last one, the 29th in 2024.
    EXPECT_EQ(start.AddMonths(1).ToString("yyyy-MM-dd"), "2024-02-29");
    // 2023-01-31 plus 13 months lands in February 2024 and is cut back in the same way.
    EXPECT_EQ(start.AddYears(-1).AddMonths(13).ToString("yyyy-MM-dd"), "2024-02-29");
    EXPECT_EQ((start.AddDays(1.5) - start).TotalHours(), 36.0);
    EXPECT_EQ(start.Date().ToString("HH:mm"), "00:00");
    // A century year is a leap year only when 400 divides it, which holds for 2000 but not for
    // 1900.
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    // 90061.5 seconds are 86400 + 3600 + 60 + 1.5, that is one day, one hour, one minute and 1.5
    // seconds.
    EXPECT_EQ(Format("{0}", TimeSpan::FromSeconds(90061.5)), "1.01:01:01.5000000");
}

TEST(DateTime, LocalRoundTripKeepsTheInstant)
{
    DateTime utc(2024, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc);
    DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    // No local hour is asserted, so the test does not depend on the time zone of the machine.
    EXPECT_EQ(local.ToUniversalTime(), utc);
    EXPECT_EQ(local.ToUnixSeconds(), utc.ToUnixSeconds());
}

TEST(Clock, ManualClockDrivesWallTimeMonotonicTimeAndStopwatches)
{
    auto manual = std::make_shared<ManualClock>(DateTime(2030, 5, 6, 7, 8, 9, 0, DateTimeKind::Utc));
    Clock::SetProvider(manual);
    EXPECT_EQ(Clock::UtcNow().ToString("yyyy-MM-dd HH:mm:ss"), "2030-05-06 07:08:09");
    int64_t unixStart = Clock::UnixSeconds();
    double monotonicStart = Clock::MonotonicSeconds();
    Stopwatch watch = Stopwatch::StartNew();

    manual->AdvanceSeconds(1.75);
    EXPECT_EQ(Clock::UnixSeconds(), unixStart + 1); // fraction truncated
    // 1.75 seconds after a whole second gives 750 milliseconds on top of the next full second.
    EXPECT_EQ(Clock::UnixMilliseconds(), (unixStart + 1) * 1000 + 750);
    EXPECT_DOUBLE_EQ(Clock::MonotonicSeconds() - monotonicStart, 1.75);
    EXPECT_EQ(watch.ElapsedMilliseconds(), 1750);

    watch.Stop();
    manual->AdvanceSeconds(10);
    // A stopped watch holds its 1750 ms while the clock moves on by ten seconds.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 1750);

    // Changing the wall clock moves neither monotonic time nor stopwatches.
    double before = Clock::MonotonicSeconds();
    manual->SetUtcNow(DateTime(2020, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(Clock::UtcNow().Year(), 2020);
    EXPECT_EQ(Clock::MonotonicSeconds(), before);

    // A null provider brings back the system clock. The manual one stands at 2020, so a later year
    // proves the switch.
    Clock::SetProvider(nullptr);
    EXPECT_GT(Clock::UtcNow().Year(), 2020);
}

TEST(Culture, CurrencyDecimalDigitsFromTheIsoTable)
{
    struct Case
    {
        const char* code;
        std::optional<int> digits;
    };
    // Lookup ignores case, as "eur" shows. A code without an entry and text of the wrong length
    // give no value, which callers must keep apart from the 0 digits of JPY.
    const Case cases[] = {{"USD", 2},         {"EUR", 2},
                          {"JPY", 0},         {"KRW", 0},
                          {"KWD", 3},         {"CLF", 4},
                          {"eur", 2},         {"XXX", std::nullopt},
                          {"", std::nullopt}, {"EURO", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(Culture::CurrencyDecimalDigits(c.code), c.digits) << c.code;
}
