/*
 * Exercises the daily reward functions through the server's named calls, with JSON payloads in and
 * JSON answers out. A ServerHarness keeps the player state between calls and has a clock that
 * moves only by AdvanceDays, so a test claims, moves the date and claims again. A table covers the
 * claim rules, and separate tests cover the reward answer, the popup mark and the two functions
 * kept for testers. In a new harness the date is 2024-03-10.
 */
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace QLX::Server::Testing
{
namespace
{

using nlohmann::json;

json Claim(int day, int multiplier = 1)
{
    return {{"requestedDayIndex", day}, {"multiplier", multiplier}};
}

// One claim attempt. The clock moves by advanceDays, counted from the step before, and only then
// is the claim sent.
struct Step
{
    int advanceDays;
    int day;
    int multiplier;
    bool success;
    const char* reason;
};

// The steps share one player, and the expected values below describe the answer to the last step.
struct DailyCase
{
    const char* name;
    std::vector<Step> steps;
    int coins;
    int timeExtend;
    // One bit per day index: claims on days 0 and 2 give 1 + 4 = 5, and the skipped day 1 puts 2
    // into missedMask.
    int claimMask;
    int missedMask;
    // Counts days since the cycle began and stays on a day after it is claimed; canClaimToday
    // tells the two apart. After 8 days the cycle of length 8 is over, so the index is 0 again.
    int claimableDay;
    bool canClaimToday;
};

// Day rewards (daily-rewards.json): day 0 25 coins, day 1 one time extend, day 2 50 coins, day 7 200 coins + one
// of each booster. A new player has 100 coins and one of each booster.
const std::vector<DailyCase> kDailyCases = {
    {"claim on the right day", {{0, 0, 1, true, ""}}, 125, 1, 1, 0, 0, false},
    {"claim of the wrong day", {{0, 1, 1, false, "wrong_day"}}, 100, 1, 0, 0, 0, true},
    {"second claim the same day",
     {{0, 0, 1, true, ""}, {0, 0, 1, false, "already_claimed_today"}},
     125,
     1,
     1,
     0,
     0,
     false},
    {"doubled claim", {{0, 0, 2, true, ""}}, 150, 1, 1, 0, 0, false},
    {"consecutive days", {{0, 0, 1, true, ""}, {1, 1, 1, true, ""}}, 125, 2, 3, 0, 1, false},
    {"after a missed day", {{0, 0, 1, true, ""}, {2, 2, 1, true, ""}}, 175, 1, 5, 2, 2, false},
    {"the missed day itself cannot be claimed later",
     {{0, 0, 1, true, ""}, {2, 1, 1, false, "wrong_day"}},
     125,
     1,
     1,
     2,
     2,
     true},
    {"a cycle that ran its length starts afresh", {{0, 0, 1, true, ""}, {8, 0, 1, true, ""}}, 150, 1, 1, 0, 0, false},
};

TEST(GameServer, ClaimDailyRewardFollowsTheCycle)
{
    for (const auto& c : kDailyCases)
    {
        SCOPED_TRACE(c.name);
        // A new server for each row, so that no claim or date carries over.
        ServerHarness h;
        json answer;
        for (const auto& step : c.steps)
        {
            h.AdvanceDays(step.advanceDays);
            answer = h.Call("ClaimDailyReward", Claim(step.day, step.multiplier));
            ASSERT_EQ(h.lastAnswer.status, FunctionStatus::Ok) << h.lastAnswer.message;
            EXPECT_EQ(answer["success"], step.success);
            EXPECT_EQ(answer["reason"], step.reason);
            // A refusal is still a successful call: the status is Ok, and only the missing reward
            // and the reason show it.
            EXPECT_EQ(answer.contains("reward"), step.success);
        }
        // A refused claim still carries the current wallet and daily state.
        EXPECT_EQ(answer["wallet"]["coins"], c.coins);
        EXPECT_EQ(answer["wallet"]["timeExtend"], c.timeExtend);
        const json& daily = answer["daily"];
        EXPECT_EQ(daily["claimMask"], c.claimMask);
        EXPECT_EQ(daily["visibleClaimMask"], c.claimMask);
        EXPECT_EQ(daily["missedMask"], c.missedMask);
        EXPECT_EQ(daily["visibleMissedMask"], c.missedMask);
        EXPECT_EQ(daily["claimableDayIndex"], c.claimableDay);
        EXPECT_EQ(daily["canClaimToday"], c.canClaimToday);
        EXPECT_EQ(h.State()["daily"], daily);
    }
}

TEST(GameServer, ClaimAnswersTheGrantAndTheDates)
{
    ServerHarness h;
    h.Call("ClaimDailyReward", Claim(0));
    h.AdvanceDays(1);
    // A multiplier of 7 is cut to 2, so the single time extend of day 1 is granted twice.
    const json answer = h.Call("ClaimDailyReward", Claim(1, 7));
    EXPECT_EQ(answer["reward"], (json{{"dayIndex", 1},
                                      {"multiplier", 2},
                                      {"coinsDelta", 0},
                                      {"timeExtendDelta", 2},
                                      {"timeStopDelta", 0},
                                      {"autoShelfDelta", 0}}));
    // The cycle keeps the date of its first claim; only the last claim date moves on.
    EXPECT_EQ(answer["daily"]["cycleStartDateUtc"], "2024-03-10");
    EXPECT_EQ(answer["daily"]["lastClaimDateUtc"], "2024-03-11");
    EXPECT_EQ(answer["daily"]["lastClaimDayIndex"], 1);
}

TEST(GameServer, MarkDailyPopupSeenIsIdempotent)
{
    ServerHarness h;
    const json first = h.Call("MarkDailyPopupSeen", json::object());
    const json second = h.Call("MarkDailyPopupSeen", json::object());
    EXPECT_EQ(first["daily"]["lastPopupSeenDateUtc"], "2024-03-10");
    EXPECT_EQ(first, second);
    // Marking the popup leaves the progress version alone.
    EXPECT_EQ(h.State()["progressSummary"]["version"], 0);
}

TEST(GameServer, DebugAdvanceDailyDayNeedsATester)
{
    ServerHarness h;
    h.Call("ClaimDailyReward", Claim(0));
    h.Call("DebugAdvanceDailyDay", json::object());
    EXPECT_EQ(h.lastAnswer.status, FunctionStatus::Error);
    EXPECT_EQ(h.lastAnswer.errorStatus, 403);

    // The flag makes the caller a tester. The harness clock stays put, so it is the debug call
    // alone that makes day 1 claimable.
    ServerHarness dev(true);
    dev.Call("ClaimDailyReward", Claim(0));
    const json answer = dev.Call("DebugAdvanceDailyDay", json::object());
    EXPECT_EQ(answer["daily"]["claimableDayIndex"], 1);
    EXPECT_EQ(answer["daily"]["canClaimToday"], true);
    EXPECT_EQ(dev.Call("ClaimDailyReward", Claim(1))["success"], true);
}

TEST(GameServer, ResetProgressNeedsATesterAndKeepsTheWallet)
{
    ServerHarness h;
    h.Call("ResetProgress", json());
    EXPECT_EQ(h.lastAnswer.errorStatus, 403);

    ServerHarness dev(true);
    dev.Call("ApplyMatchDeltas",
             ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50), ServerHarness::Level(2, 1, 15)}));
    dev.Call("ClaimDailyReward", Claim(0));
    const json answer = dev.Call("ResetProgress", json());
    ASSERT_EQ(dev.lastAnswer.status, FunctionStatus::Ok);
    // Starting coins, match pay and the day 0 reward all survive the reset.
    EXPECT_EQ(answer["wallet"]["coins"], 100 + 50 + 25);
    // The levels it cleared come back as zeros so a cache that merges answers forgets them.
    EXPECT_EQ(answer["levels"], (json{{"1", 0}, {"2", 0}}));
    EXPECT_EQ(answer["levelBestCoins"], (json{{"1", 0}, {"2", 0}}));
    EXPECT_EQ(answer["progressSummary"]["totalStars"], 0);
    EXPECT_EQ(answer["progressSummary"]["lastCompletedLevelId"], 0);
    EXPECT_EQ(answer["daily"]["claimMask"], 0);
    EXPECT_EQ(answer["daily"]["canClaimToday"], false); // still one claim per UTC day
    // A replayed level pays again after a reset.
    const json replay = dev.Call("ApplyMatchDeltas", ServerHarness::Match("m2", 50, {ServerHarness::Level(1, 3, 50)}));
    EXPECT_EQ(replay["wallet"]["coins"], 100 + 50 + 25 + 50);
}

} // namespace
} // namespace QLX::Server::Testing
