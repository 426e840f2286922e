/*
 * Checks the daily reward calendar on plain records and fixed dates, without a server or a real
 * clock. A DailyCycle holds only the cycle length; RollOver and AdvanceOneDay change the record
 * passed in, while View and CheckClaim judge it against a given day. UtcDate supplies the strict
 * parsing and day arithmetic.
 */
#include "server/DailyCycle.h"

#include <gtest/gtest.h>

namespace QLX::Server
{
namespace
{

// The text must be a valid date, because the parse result is dereferenced unchecked.
UtcDate Day(const char* text)
{
    return *UtcDate::Parse(text);
}

TEST(DailyCycle, UnreadableStoredDatesAreRepairedNotTrusted)
{
    const DailyCycle cycle(8);
    // Month 13 makes the start date unreadable, so the claims counted from it are dropped too.
    DailyRecord record{"2024-13-01", "garbage", 3, 0b1111, "x"};
    EXPECT_TRUE(cycle.RollOver(record, Day("2024-03-10")));
    EXPECT_EQ(record.cycleStartDateUtc, "");
    EXPECT_EQ(record.claimMask, 0);
    EXPECT_EQ(record.lastClaimDayIndex, -1);
    EXPECT_EQ(record.lastPopupSeenDateUtc, "");
    // A claim date that cannot be read counts as today, so it cannot open a second claim.
    EXPECT_EQ(record.lastClaimDateUtc, "2024-03-10");
    EXPECT_FALSE(cycle.View(record, Day("2024-03-10")).canClaimToday);
    EXPECT_TRUE(cycle.View(record, Day("2024-03-11")).canClaimToday);
}

TEST(DailyCycle, ClockBeforeTheCycleStartAllowsNoClaim)
{
    const DailyCycle cycle(8);
    const DailyRecord record{"2024-03-10", "2024-03-10", 0, 1, ""};
    const DailyView view = cycle.View(record, Day("2024-03-05"));
    EXPECT_FALSE(view.canClaimToday);
    EXPECT_EQ(cycle.CheckClaim(record, Day("2024-03-05"), 0), DailyCycle::kReasonAlreadyClaimed);
}

TEST(DailyCycle, AdvanceOneDayMovesEveryDateBack)
{
    const DailyCycle cycle(8);
    DailyRecord record{"2024-03-01", "2024-03-02", 1, 3, "2024-03-02"};
    cycle.AdvanceOneDay(record);
    EXPECT_EQ(record.cycleStartDateUtc, "2024-02-29");
    EXPECT_EQ(record.lastClaimDateUtc, "2024-03-01");
    EXPECT_EQ(record.lastPopupSeenDateUtc, "2024-03-01");
}

// Each day needs its own bit in the claim mask.
TEST(DailyCycle, LengthIsKeptWithinTheMaskWidth)
{
    EXPECT_EQ(DailyCycle(0).CycleLength(), 1);
    EXPECT_EQ(DailyCycle(64).CycleLength(), 31);
}

TEST(UtcDate, ParsesOnlyStrictRealDates)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // Only zero-padded, ten-character dates pass, and leap years count.
    const Case cases[] = {{"2024-02-29", true},  {"2023-02-29", false}, {"2024-2-29", false},  {"2024-02-29 ", false},
                          {"0000-01-01", false}, {"9999-12-31", true},  {"2024-00-10", false}, {"", false},
                          {"+024-01-01", false}, {"2024-04-31", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto date = UtcDate::Parse(c.text);
        EXPECT_EQ(date.has_value(), c.valid);
        if (date)
        {
            EXPECT_EQ(date->ToString(), c.text);
        }
    }
}

TEST(UtcDate, DayOfUnixSecondsIsUtc)
{
    EXPECT_EQ(UtcDate::FromUnixSeconds(0).ToString(), "1970-01-01");
    // One second before the epoch must round down to the previous day, not towards zero.
    EXPECT_EQ(UtcDate::FromUnixSeconds(-1).ToString(), "1969-12-31");
    EXPECT_EQ(UtcDate::FromUnixSeconds(1710115199).ToString(), "2024-03-10");
    EXPECT_EQ(UtcDate::FromUnixSeconds(1710115200).ToString(), "2024-03-11");
    // Two days, because 2024 has a 29 February.
    EXPECT_EQ(Day("2024-03-01").DaysSince(Day("2024-02-28")), 2);
}

} // namespace
} // namespace QLX::Server
