/*
 * Checks what the server accepts from a client that reports match results, and what it answers. A
 * payload goes through ApplyMatchDeltas under a match id, the server limits coins, boosters and
 * level results to what its rules allow, and the answer is compared with a later read of the
 * stored state. A table covers the rules for single and repeated matches, and separate tests cover
 * daily limits, testers, separate players, malformed payloads and the store file. A match id is
 * remembered per player, so sending it again applies only what changed.
 */
#include "ServerHarness.h"
#include "server/PlayerStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <vector>

namespace QLX::Server::Testing
{
namespace
{

using nlohmann::json;

// Starting wallet of a new player (economy.json): 100 coins and one of each booster.
constexpr int kStartCoins = 100;

TEST(GameServer, FirstCallOfANewPlayerAnswersTheStartingState)
{
    ServerHarness h;
    // The list mixes a duplicate, zero, a negative id and 5000, which lies outside the known
    // levels, so only 1 and 3 remain.
    const json state = h.State("p1", {3, 0, -2, 3, 5000, 1});

    EXPECT_EQ(state["wallet"], (json{{"coins", 100}, {"timeExtend", 1}, {"timeStop", 1}, {"autoShelf", 1}}));
    EXPECT_EQ(state["progressSummary"],
              (json{{"totalStars", 0}, {"lastSelectedLevelId", 1}, {"lastCompletedLevelId", 0}, {"version", 0}}));
    // Known ids above 0 only, each once, with 0 for a level never played.
    EXPECT_EQ(state["levels"], (json{{"1", 0}, {"3", 0}}));
    EXPECT_EQ(state["levelBestCoins"], (json{{"1", 0}, {"3", 0}}));
    const json& daily = state["daily"];
    EXPECT_EQ(daily["cycleLength"], 8);
    EXPECT_EQ(daily["claimableDayIndex"], 0);
    EXPECT_EQ(daily["canClaimToday"], true);
    // Minus one stands for no claim yet, because 0 is a real day index.
    EXPECT_EQ(daily["lastClaimDayIndex"], -1);
    EXPECT_EQ(daily["cycleStartDateUtc"], "");
}

TEST(GameServer, StateAnswerKeepsTheRecordMemberOrder)
{
    ServerHarness h;
    h.State();
    // Checked on the raw text, because nlohmann::json sorts object keys when it parses and the
    // order would be lost.
    EXPECT_EQ(h.lastAnswer.json.substr(0, 11), "{\"wallet\":{");
    EXPECT_NE(h.lastAnswer.json.find("\"wallet\":{\"coins\":100,\"timeExtend\":1,\"timeStop\":1,\"autoShelf\":1}"),
              std::string::npos);
    EXPECT_LT(h.lastAnswer.json.find("\"progressSummary\""), h.lastAnswer.json.find("\"levels\""));
    EXPECT_LT(h.lastAnswer.json.find("\"levelBestCoins\""), h.lastAnswer.json.find("\"daily\""));
}

TEST(GameServer, SummaryIsLeftOutWhenNotAskedFor)
{
    ServerHarness h;
    const json state = h.Call("GetPlayerState", {{"levelIds", json::array()}, {"includeProgressSummary", false}});
    EXPECT_FALSE(state.contains("progressSummary"));
    EXPECT_TRUE(state.contains("wallet"));
    EXPECT_TRUE(state.contains("daily"));
}

// The calls go to one server in order, and the expected values describe the answer to the last of
// them.
struct MatchCase
{
    const char* name;
    // A payload states the totals of its match, not an increase. Sending 50 and then 80 under one
    // id pays 30 more, while 50 and then 20 takes 30 back.
    std::vector<json> calls;
    // The whole wallet, starting coins included. A match may pay at most twice the improvement in
    // best coins plus 5: a first 50 on level 1 allows 2 * 50 + 5 = 105, a best of 20 allows 45,
    // and a replay without improvement allows 5.
    int coins;
    // A new player owns one. Spending three leaves zero, and a positive delta is ignored.
    int timeExtend;
    json levels;
    // Capped by the stars reported with it: one star on level 1 is worth 15, so a claimed 500 is
    // stored as 15. A lower result later does not replace a higher one.
    json bestCoins;
};

// Level 1 pays up to 50 coins (3 stars), level 2 up to 30 (2 stars); a match may add 5 floor-tap coins.
const std::vector<MatchCase> kMatchCases = {
    {"first result pays its improvement",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)})},
     kStartCoins + 50,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"a repeated match id is applied once",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)}),
      ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)})},
     kStartCoins + 50,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"a grown payload under the same id applies only the difference",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)}),
      ServerHarness::Match("m1", 80, {ServerHarness::Level(1, 3, 50), ServerHarness::Level(2, 2, 30)})},
     kStartCoins + 80,
     1,
     {{"1", 3}, {"2", 2}},
     {{"1", 50}, {"2", 30}}},
    {"a grown payload that spent coins takes them off",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)}),
      ServerHarness::Match("m1", 20, {ServerHarness::Level(1, 3, 50)})},
     kStartCoins + 20,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"the rewarded double is within the bound",
     {ServerHarness::Match("m1", 100, {ServerHarness::Level(1, 3, 50)})},
     kStartCoins + 100,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"coins beyond what the levels pay are clamped",
     {ServerHarness::Match("m1", 100000, {ServerHarness::Level(1, 3, 50)})},
     kStartCoins + 100 + 5,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"best coins above the win value for the stars are clamped",
     {ServerHarness::Match("m1", 0, {ServerHarness::Level(1, 1, 500)})},
     kStartCoins,
     1,
     {{"1", 1}},
     {{"1", 15}}},
    {"stars are clamped to three",
     {ServerHarness::Match("m1", 0, {ServerHarness::Level(1, 7, 50)})},
     kStartCoins,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"results are never lowered",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)}),
      ServerHarness::Match("m2", 0, {ServerHarness::Level(1, 1, 15)})},
     kStartCoins + 50,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"a replay without improvement pays only the floor allowance",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)}),
      ServerHarness::Match("m2", 50, {ServerHarness::Level(1, 3, 50)})},
     kStartCoins + 50 + 5,
     1,
     {{"1", 3}},
     {{"1", 50}}},
    {"unknown level ids are ignored",
     {ServerHarness::Match(
         "m1", 0,
         {ServerHarness::Level(0, 3, 50), ServerHarness::Level(-4, 3, 50), ServerHarness::Level(5000, 3, 50)})},
     kStartCoins,
     1,
     json::object(),
     json::object()},
    {"spending coins never goes below zero", {ServerHarness::Match("m1", -500)}, 0, 1, json::object(), json::object()},
    {"boosters are spent down to zero only",
     {ServerHarness::Match("m1", 0, json::array(), {{{"id", "TIME_EXTEND"}, {"delta", -3}}})},
     kStartCoins,
     0,
     json::object(),
     json::object()},
    {"boosters are never gained through a match",
     {ServerHarness::Match("m1", 0, json::array(),
                           {{{"id", "TIME_EXTEND"}, {"delta", 5}}, {{"id", "GOLD_BAR"}, {"delta", 9}}})},
     kStartCoins,
     1,
     json::object(),
     json::object()},
    {"a resent booster spend is applied once",
     {ServerHarness::Match("m1", 0, json::array(), {{{"id", "TIME_EXTEND"}, {"delta", -1}}}),
      ServerHarness::Match("m1", 0, json::array(), {{{"id", "TIME_EXTEND"}, {"delta", -1}}})},
     kStartCoins,
     0,
     json::object(),
     json::object()},
    {"the same level twice in one request merges by maximum",
     {ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 20), ServerHarness::Level(1, 1, 15)})},
     kStartCoins + 40 + 5,
     1,
     {{"1", 3}},
     {{"1", 20}}},
};

TEST(GameServer, ApplyMatchDeltasFollowsTheTrustRules)
{
    for (const auto& c : kMatchCases)
    {
        SCOPED_TRACE(c.name);
        // A new server for each row, because the rows reuse the same match ids and would otherwise
        // count as repeats.
        ServerHarness h;
        json answer;
        for (const auto& call : c.calls)
        {
            answer = h.Call("ApplyMatchDeltas", call);
            ASSERT_EQ(h.lastAnswer.status, FunctionStatus::Ok) << h.lastAnswer.message;
        }
        EXPECT_EQ(answer["wallet"]["coins"], c.coins);
        EXPECT_EQ(answer["wallet"]["timeExtend"], c.timeExtend);
        EXPECT_EQ(answer["levels"], c.levels);
        EXPECT_EQ(answer["levelBestCoins"], c.bestCoins);
        // Every answer carries the whole state, daily cycle included.
        EXPECT_TRUE(answer.contains("progressSummary"));
        EXPECT_TRUE(answer["daily"].contains("claimableDayIndex"));
        // What the server answered is what it keeps.
        EXPECT_EQ(h.State()["wallet"], answer["wallet"]);
    }
}

TEST(GameServer, SummaryFollowsTheStoredLevels)
{
    ServerHarness h;
    h.Call("ApplyMatchDeltas",
           ServerHarness::Match("m1", 0, {ServerHarness::Level(4, 2, 30), ServerHarness::Level(2, 3, 50)}));
    const json summary = h.State()["progressSummary"];
    // Stars add up to 2 + 3. The last completed level is 4 although level 2 comes later in the
    // payload, the selected level is the one after it, and a single applied match raises the
    // version from 0 to 1.
    EXPECT_EQ(summary["totalStars"], 5);
    EXPECT_EQ(summary["lastCompletedLevelId"], 4);
    EXPECT_EQ(summary["lastSelectedLevelId"], 5);
    EXPECT_EQ(summary["version"], 1);
}

TEST(GameServer, FloorTapCoinsAreLimitedPerDay)
{
    // Sixty different matches ask for one coin each. All are within the allowance of their match,
    // so it is the daily limit of 50 that stops the last ten. The ids must differ, since a
    // repeated id with the same total would pay nothing.
    ServerHarness h;
    for (int i = 0; i < 60; ++i)
        h.Call("ApplyMatchDeltas", ServerHarness::Match("tap-" + std::to_string(i), 1));
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 50);
    h.AdvanceDays(1);
    h.Call("ApplyMatchDeltas", ServerHarness::Match("tap-next-day", 1));
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 51);
}

TEST(GameServer, FloorTapCoinsAreCountedPerMatchId)
{
    ServerHarness h;
    // Twelve sends of one match, each stating five more coins: the allowance is paid once.
    for (int send = 1; send <= 12; ++send)
        h.Call("ApplyMatchDeltas", ServerHarness::Match("taps", 5 * send));
    // The totals climb from 5 to 60, yet only the first 5 are paid.
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 5);
    // A match paid part of its allowance may take the rest, never more.
    h.Call("ApplyMatchDeltas", ServerHarness::Match("part", 2));
    h.Call("ApplyMatchDeltas", ServerHarness::Match("part", 9));
    // The second match is paid 2 and then 3 more, which fills its own allowance of 5.
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 10);
    // Level pay (up to twice the level's coins) is not floor-tap: beside it a match still earns its allowance once.
    h.Call("ApplyMatchDeltas", ServerHarness::Match("win", 55, json::array({ServerHarness::Level(1, 3, 50)})));
    // The level pays nothing new on these sends, so of the 15 or more extra coins they state only
    // the allowance of 5 is granted. It was still unspent, because the first 55 fitted within
    // twice the level's 50.
    for (int send = 0; send < 3; ++send)
        h.Call("ApplyMatchDeltas",
               ServerHarness::Match("win", 70 + send, json::array({ServerHarness::Level(1, 3, 50)})));
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 10 + 55 + 5);
}

TEST(GameServer, AStoreWrittenBeforeMatchesCountedFloorCoinsStillOpens)
{
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "/old-store-" + std::to_string(::getpid()) + ".sqlite";
    // A file left by an earlier run would make CREATE TABLE fail.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Builds the matches table without a column for floor coins and puts one row in it.
    // PlayerStore has to add the column when it opens the file and keep the row.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE matches(player_id TEXT NOT NULL, match_id TEXT NOT NULL, coins INTEGER NOT "
                           "NULL, time_extend INTEGER NOT NULL, time_stop INTEGER NOT NULL, auto_shelf INTEGER NOT "
                           "NULL, updated_unix INTEGER NOT NULL, PRIMARY KEY(player_id, match_id));"
                           "INSERT INTO matches VALUES('p1', 'old', 5, 0, 0, 0, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The raw connection is closed before PlayerStore opens the same file.
    sqlite3_close(db);
    {
        // The inner scope destroys this store before the file is opened again and finally removed.
        PlayerStore store(path);
        const MatchLedger old = store.LoadMatch("p1", "old");
        EXPECT_TRUE(old.known);
        EXPECT_EQ(old.coins, 5);
        // A row from before the column reads as zero floor coins.
        EXPECT_EQ(old.floorCoins, 0);
        store.SaveMatch("p1", "new", MatchLedger{true, 3, 0, 0, 0, 3}, 2);
        EXPECT_EQ(store.LoadMatch("p1", "new").floorCoins, 3);
    }
    // Opening it again finds the column in place.
    EXPECT_NO_THROW(PlayerStore{path});
    std::remove(path.c_str());
}

TEST(GameServer, OrdinaryPlayersCarryAFewLevelsPerMatch)
{
    ServerHarness h;
    json progress = json::array();
    for (int id = 1; id <= 15; ++id)
        progress.push_back(ServerHarness::Level(id, 3, 0));
    // Fifteen levels are sent, but only ten are taken from an ordinary player: 10 * 3 = 30 stars.
    // Level 11 still appears in the answer, with 0.
    const json answer = h.Call("ApplyMatchDeltas", ServerHarness::Match("m1", 0, progress));
    EXPECT_EQ(answer["progressSummary"]["totalStars"], 30);
    EXPECT_EQ(answer["levels"]["10"], 3);
    EXPECT_EQ(answer["levels"]["11"], 0);
}

TEST(GameServer, TestersUnlockEveryLevelInBatchesUnderOneMatchId)
{
    // Testers are free of the ten-level limit. The second batch repeats the match id with other
    // levels, and these must still be stored: 400 levels * 3 stars = 1200.
    ServerHarness h(true);
    for (int batch = 0; batch < 2; ++batch)
    {
        json progress = json::array();
        for (int id = 1 + batch * 200; id <= 200 + batch * 200; ++id)
            progress.push_back(ServerHarness::Level(id, 3, 0));
        h.Call("ApplyMatchDeltas", ServerHarness::Match("unlock-all", 0, progress));
    }
    EXPECT_EQ(h.State()["progressSummary"]["totalStars"], 1200);
    // The developer coin button passes unbounded for testers.
    h.Call("ApplyMatchDeltas", ServerHarness::Match("coins", 100));
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 100);
}

TEST(GameServer, DevelopmentEnvironmentCountsAsTester)
{
    ServerHarness h;
    h.Call("ApplyMatchDeltas", ServerHarness::Match("coins", 100), "p1", "development");
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 100);
    // The environment counts per call: the same player in production gets only 5 of the 100 coins,
    // as a match without levels earns just its allowance.
    h.Call("ApplyMatchDeltas", ServerHarness::Match("coins2", 100), "p1", "production");
    EXPECT_EQ(h.State()["wallet"]["coins"], kStartCoins + 105);
}

TEST(GameServer, OnePlayerCannotSeeOrChangeAnother)
{
    ServerHarness h;
    h.Call("ApplyMatchDeltas", ServerHarness::Match("m1", 50, {ServerHarness::Level(1, 3, 50)}), "alice");
    const json bob = h.State("bob", {1});
    EXPECT_EQ(bob["wallet"]["coins"], kStartCoins);
    EXPECT_EQ(bob["levels"]["1"], 0);
    // The same match id from another player is that player's own match.
    h.Call("ApplyMatchDeltas", ServerHarness::Match("m1", -30), "bob");
    EXPECT_EQ(h.State("alice")["wallet"]["coins"], kStartCoins + 50);
    // Had the id been shared, the step from 50 to -30 would have cost 80 coins and not 30.
    EXPECT_EQ(h.State("bob")["wallet"]["coins"], kStartCoins - 30);
}

TEST(GameServer, MatchWithoutIdIsABadRequest)
{
    ServerHarness h;
    // An id made only of spaces counts as missing.
    h.Call("ApplyMatchDeltas", ServerHarness::Match("   ", 50));
    EXPECT_EQ(h.lastAnswer.status, FunctionStatus::Error);
    EXPECT_EQ(h.lastAnswer.errorStatus, 400);
}

TEST(GameServer, WronglyTypedMembersReadAsDefaults)
{
    ServerHarness h;
    // Wrong types are neither converted nor refused. The text 5000 reads as no coins, a level id
    // given as text reads as no known level, the bare 17 is skipped, and 2.5 stars read as 0, so
    // level 2 is answered but not won.
    const json payload = {{"matchId", "m1"},
                          {"coinsDelta", "5000"},
                          {"itemDeltas", "nope"},
                          {"progressDelta", {{{"levelId", "1"}, {"stars", 3}}, 17, {{"levelId", 2}, {"stars", 2.5}}}},
                          {"extra", {{"deep", true}}}};
    const json answer = h.Call("ApplyMatchDeltas", payload);
    ASSERT_EQ(h.lastAnswer.status, FunctionStatus::Ok);
    EXPECT_EQ(answer["wallet"]["coins"], kStartCoins);
    EXPECT_EQ(answer["levels"], (json{{"2", 0}}));
}

} // namespace
} // namespace QLX::Server::Testing
