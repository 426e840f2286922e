/*
 * Tests how LevelProgressRuntime gathers results, coins and booster changes into one pending
 * match, shows them in PlayerStateCache and sends them with FlushPendingMatchAsync. The first
 * recorded change opens a match id; a successful flush closes it, while a failed one keeps the id
 * and the changes for the next attempt. The server applies an id once, which is what makes
 * resending after a lost answer harmless. Changes made during a flight stay out of that request:
 * they move to a new match if it succeeds and join the kept one if it fails. The runtime and the
 * cache are reached through static calls, so a test builds its world before touching them.
 */
#include "StateTestWorld.h"

#include "game/levels/LevelBakeUtility.h"
#include "game/state/LevelProgressStore.h"

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::CloudOperation;
using Engine::Cloud::Fault;
using Engine::Core::Log;
using QLX::Runtime::LevelProgressRuntime;

using Pending = LevelProgressRuntime::PendingProgressState;

// A signed-in player whose cache has been refreshed once, playing level 1 (which pays up to 50 coins with 3 stars).
class RuntimeWorld : public StateTestWorld
{
  public:
    // Refreshes first because a result reported without cached state triggers a fetch of its own,
    // which would blur the tests. EXPECT is used since the ASSERT macros cannot appear in a
    // constructor.
    RuntimeWorld()
    {
        EXPECT_TRUE(Run(PlayerStateCache::RefreshAsync({1, 2}, true)));
        // Results are credited to the pending level; with level 0 they would be dropped.
        LevelProgressRuntime::SetPendingLevel(1);
    }

    // Reads the id from the last payload line, so the capture must have been opened before the
    // flush. Gives an empty string when no flush was captured.
    std::string MatchIdOfLastFlush(const Log::ScopedCapture& log) const
    {
        const auto payloads = PayloadsOf(log, "ApplyMatchDeltas");
        if (payloads.empty())
            return {};
        return Engine::IO::JsonValue::Parse(payloads.back()).Get("matchId").AsString();
    }
};

// 32 lower-case hexadecimal digits in groups of 8-4-4-4-12.
bool IsMatchId(const std::string& id)
{
    // 32 digits and 4 dashes make 36 characters.
    if (id.size() != 36)
        return false;
    for (size_t i = 0; i < id.size(); ++i)
    {
        // The dashes follow from the group lengths: 8, then 8 + 1 + 4 = 13, then 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        // A dash position must hold a dash, and any other position a digit or a to f; upper-case
        // letters are rejected.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TEST(LevelProgressRuntime, LevelAndRoomContext)
{
    StateTestWorld world;
    // Starts at -1 so that the zeros expected below prove that the failed call writes its outputs.
    int32_t start = -1;
    int32_t end = -1;
    EXPECT_FALSE(LevelProgressRuntime::TryGetRoomBounds(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);

    // One usable entry and three that must be filtered out: a blank file name, level 0 and a
    // negative level.
    const std::map<int32_t, std::string> files{{10, "A.qlx"}, {11, "  "}, {0, "zero.qlx"}, {-3, "neg.qlx"}};
    // The first argument, 0, is raised to 1, as the composed name for level 12 shows.
    LevelProgressRuntime::SetRoomContext(0, 10, 19, &files);
    EXPECT_TRUE(LevelProgressRuntime::TryGetRoomBounds(start, end));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 19);
    EXPECT_EQ(LevelProgressRuntime::RoomLevelFiles(), (std::map<int32_t, std::string>{{10, "A.qlx"}}));
    EXPECT_EQ(LevelProgressRuntime::ResolveRoomLevelFileName(10), "A.qlx");
    // Level 12 lies within the room but has no listed file, so its name is composed instead.
    EXPECT_EQ(LevelProgressRuntime::ResolveRoomLevelFileName(12),
              QLX::Runtime::LevelBakeUtility::ComposeFileName(1, 12));
    // Level 0 yields no name, neither the one listed in the map nor a composed one.
    EXPECT_EQ(LevelProgressRuntime::ResolveRoomLevelFileName(0), "");

    // A start after the end makes the bounds unavailable, yet the 3 still takes effect in composed
    // names, and the null map clears the files of the previous context.
    LevelProgressRuntime::SetRoomContext(3, 25, 20, nullptr);
    EXPECT_FALSE(LevelProgressRuntime::TryGetRoomBounds(start, end));
    EXPECT_EQ(LevelProgressRuntime::ResolveRoomLevelFileName(21),
              QLX::Runtime::LevelBakeUtility::ComposeFileName(3, 21));
    EXPECT_TRUE(LevelProgressRuntime::RoomLevelFiles().empty());

    Log::ScopedCapture log;
    LevelProgressRuntime::SetEnvironmentId("  LIBRARY_ATTIC ");
    EXPECT_EQ(LevelProgressRuntime::CurrentEnvironmentId(), "LIBRARY_ATTIC");
    EXPECT_TRUE(log.Contains("[ENV_LIB] SetEnvironmentId='LIBRARY_ATTIC'."));
    // Stored unchanged, without a clamp to 0.
    LevelProgressRuntime::SetPendingLevel(-4);
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), -4);
}

// The arguments of ReportResultAsync are stars, coins to add and best coins. Stars and best coins
// merge by maximum, max(3, 1) = 3 and max(20, 50) = 50, while the coins add up to 20 + 0 = 20.
TEST(LevelProgressRuntime, TwoResultsOfOneLevelTravelAsOneDeltaOfTheBestOfEach)
{
    RuntimeWorld world;
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 20, 20));
    world.Run(LevelProgressRuntime::ReportResultAsync(1, 0, 50));
    EXPECT_EQ(LevelProgressRuntime::PendingProgressDeltas(), (std::map<int32_t, Pending>{{1, {3, 50}}}));
    EXPECT_EQ(LevelProgressRuntime::PendingCoinsDelta(), 20);
    // Shown at once.
    EXPECT_EQ(PlayerStateCache::GetCoins(), 120);
    int32_t value = 0;
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(1, value));
    EXPECT_EQ(value, 3);

    Log::ScopedCapture log;
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    const auto payloads = PayloadsOf(log, "ApplyMatchDeltas");
    ASSERT_EQ(payloads.size(), 1u);
    const std::string id = world.MatchIdOfLastFlush(log);
    EXPECT_TRUE(IsMatchId(id)) << id;
    // Compared as whole text, with the id taken from the same payload, so member order and the
    // empty item list are pinned too.
    EXPECT_EQ(payloads[0], "{\"matchId\":\"" + id +
                               "\",\"coinsDelta\":20,\"itemDeltas\":[],\"progressDelta\":[{\"levelId\":1,\"stars\":3,"
                               "\"bestCoins\":50}]}");
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges());
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), "");
    EXPECT_EQ(world.ServerState().Int("levels.1"), 3);
    EXPECT_EQ(world.ServerState().Int("levelBestCoins.1"), 50);
    // Still 120: the server's answer replaces the coins already shown and does not add the 20
    // again.
    EXPECT_EQ(PlayerStateCache::GetCoins(), 120);
}

TEST(LevelProgressRuntime, AZeroSumBoosterChangeStillCountsAsPending)
{
    RuntimeWorld world;
    // The player owns one booster. The cache falls from 1 to 0 and stops there, while the pending
    // delta goes on to -2.
    LevelProgressRuntime::AddItemDelta("TIME_EXTEND", -1);
    LevelProgressRuntime::AddItemDelta("TIME_EXTEND", -1);
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 0) << "floored in the cache";
    LevelProgressRuntime::AddItemDelta("TIME_EXTEND", 2);
    // -1 - 1 + 2 leaves an entry of 0 in the map, and that entry is what keeps the match pending.
    EXPECT_EQ(LevelProgressRuntime::PendingItemDeltas(), (std::map<std::string, int32_t>{{"TIME_EXTEND", 0}}));
    EXPECT_TRUE(LevelProgressRuntime::HasPendingChanges());

    Log::ScopedCapture log;
    const int before = StateTestWorld::Calls("ApplyMatchDeltas");
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_EQ(StateTestWorld::Calls("ApplyMatchDeltas"), before + 1);
    const auto payloads = PayloadsOf(log, "ApplyMatchDeltas");
    ASSERT_EQ(payloads.size(), 1u);
    // The zero entry is left out of the request, but the call is still made and closes the match.
    EXPECT_NE(payloads[0].find(",\"coinsDelta\":0,\"itemDeltas\":[],\"progressDelta\":[]}"), std::string::npos)
        << payloads[0];
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges());

    // Nothing pending: no call.
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_EQ(StateTestWorld::Calls("ApplyMatchDeltas"), before + 1);
}

// A match id appears with the first real change; a zero delta, a blank item id or a result without
// a valid level must not create one.
TEST(LevelProgressRuntime, NothingRecordedOpensNoMatch)
{
    RuntimeWorld world;
    LevelProgressRuntime::AddItemDelta("TIME_EXTEND", 0);
    LevelProgressRuntime::AddItemDelta("  ", -1);
    LevelProgressRuntime::AddItemDelta("", 3);
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), "");
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges());

    LevelProgressRuntime::SetPendingLevel(0);
    // With level 0 pending the whole result is ignored, its 50 coins included, so the cache stays
    // at 100.
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 50, 50));
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), "");
    EXPECT_EQ(PlayerStateCache::GetCoins(), 100);

    const int before = StateTestWorld::Calls("ApplyMatchDeltas");
    // Adding 0 coins returns the current balance and skips the flush that other amounts cause.
    EXPECT_EQ(world.Run(LevelProgressRuntime::AddCoinsAsync(0)), 100);
    EXPECT_EQ(StateTestWorld::Calls("ApplyMatchDeltas"), before);
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), "");
}

TEST(LevelProgressRuntime, ASuccessfulFlushClosesTheMatchAndAFailedOneKeepsItsId)
{
    RuntimeWorld world;
    LevelProgressRuntime::AddItemDelta("AUTO_SHELF", -1);
    const std::string first = LevelProgressRuntime::PendingMatchId();
    EXPECT_TRUE(IsMatchId(first)) << first;

    // The fault is used up by one call, so the second flush below reaches the server.
    CloudFaults::Inject(CloudOperation::Function("ApplyMatchDeltas"), Fault::FunctionFailed(500), 1);
    Log::ScopedCapture log;
    EXPECT_FALSE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), first);
    EXPECT_EQ(LevelProgressRuntime::PendingItemDeltas(), (std::map<std::string, int32_t>{{"AUTO_SHELF", -1}}));
    EXPECT_FALSE(LevelProgressRuntime::IsFlushInProgress());
    LevelProgressRuntime::AddItemDelta("TIME_PAUSE", -1);
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), first) << "a later change joins the kept match";

    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // The retry carries the id of the failed attempt, together with the change added in between.
    EXPECT_EQ(world.MatchIdOfLastFlush(log), first);
    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), "");
    // Both boosters drop from 1 to 0, so the retry delivered the old change and the new one.
    // TIME_PAUSE is stored on the server as timeStop.
    EXPECT_EQ(world.ServerState().Int("wallet.autoShelf"), 0);
    EXPECT_EQ(world.ServerState().Int("wallet.timeStop"), 0);

    LevelProgressRuntime::AddItemDelta("TIME_EXTEND", -1);
    const std::string second = LevelProgressRuntime::PendingMatchId();
    EXPECT_TRUE(IsMatchId(second));
    EXPECT_NE(second, first);
}

TEST(LevelProgressRuntime, AnOfflineFlushKeepsTheMatchAndReconnectingAppliesItOnce)
{
    RuntimeWorld world;
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 50, 50));
    CloudFaults::SetOffline(true);
    EXPECT_FALSE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // A second failed attempt must neither drop the match nor give it a new id.
    EXPECT_FALSE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    const std::string id = LevelProgressRuntime::PendingMatchId();
    EXPECT_EQ(LevelProgressRuntime::PendingCoinsDelta(), 50);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150) << "still shown while it waits";

    CloudFaults::SetOffline(false);
    Log::ScopedCapture log;
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_EQ(world.MatchIdOfLastFlush(log), id);
    // Succeeds with nothing to send, so the payload count below stays at 1.
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_EQ(PayloadsOf(log, "ApplyMatchDeltas").size(), 1u);
    EXPECT_EQ(world.Coins(), 150);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    EXPECT_TRUE(PlayerStateCache::IsOnline());
}

TEST(LevelProgressRuntime, AnAnswerLostAfterTheServerRanItIsResentUnderItsIdAndAppliedOnce)
{
    RuntimeWorld world;
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 50, 50));
    CloudFaults::SetRequestTimeoutSeconds(5);
    // The server applies the request but its answer does not arrive, so the client cannot tell
    // this from a request that was never run.
    CloudFaults::Inject(CloudOperation::Function("ApplyMatchDeltas"), Fault::CarriedOutThenTimeout(), 1);
    // The task is held and not run to its end, so that a second flush can be tried while this one
    // is open.
    const auto lost = LevelProgressRuntime::FlushPendingMatchAsync();
    world.Step(3);
    ASSERT_FALSE(lost.IsCompleted());
    EXPECT_FALSE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync())) << "one flight at a time";
    // Passes the 5 second limit set above, which ends the first flush as failed.
    world.Advance(5.5);
    EXPECT_FALSE(world.Run(lost));
    EXPECT_EQ(world.Coins(), 150) << "the server did take it";
    EXPECT_FALSE(LevelProgressRuntime::IsFlushInProgress()) << "the lost answer does not hold the flush";

    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // A second application would have given 200 coins; 150 shows that the server recognised the
    // repeated id.
    EXPECT_EQ(world.Coins(), 150);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges());
}

TEST(LevelProgressRuntime, ABoosterSpentDuringASlowFlushStaysPendingAloneAndIsSentOnce)
{
    RuntimeWorld world;
    // Two time-extend boosters (100 - 50 coins), so that spending one twice would show on the server.
    PlayerStateCache::ApplyPurchaseResponse(world.Run(CloudCodeApi::PurchaseVirtualAsync("BUY_EXTENDER_TIME")));
    ASSERT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 2);
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 50, 50));
    // Noted before the flight, so that the id opened for the leftover change can be compared with
    // it.
    const std::string sentId = LevelProgressRuntime::PendingMatchId();
    CloudFaults::SetLatencySeconds(CloudOperation::Function("ApplyMatchDeltas"), 2.0);
    Log::ScopedCapture log;
    const auto flight = LevelProgressRuntime::FlushPendingMatchAsync();
    // Two steps are enough to send the request, but not to let its 2 seconds of latency pass.
    world.Step(2);
    ASSERT_TRUE(LevelProgressRuntime::IsFlushInProgress());

    // Recorded while the request is open: the cache shows it at once, but the request already sent
    // must not change.
    LevelProgressRuntime::AddItemDelta("TIME_EXTEND", -1);
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 1);
    const int calls = StateTestWorld::Calls("ApplyMatchDeltas");
    EXPECT_FALSE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_EQ(StateTestWorld::Calls("ApplyMatchDeltas"), calls) << "the second flush sends nothing";

    world.Advance(2.5);
    EXPECT_TRUE(world.Run(flight));
    const auto payloads = PayloadsOf(log, "ApplyMatchDeltas");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].find("TIME_EXTEND"), std::string::npos) << "not part of the request in flight";

    // Only the booster is left, under a new match id, and the cache still shows it spent over the server's answer.
    EXPECT_EQ(LevelProgressRuntime::PendingItemDeltas(), (std::map<std::string, int32_t>{{"TIME_EXTEND", -1}}));
    EXPECT_EQ(LevelProgressRuntime::PendingCoinsDelta(), 0);
    EXPECT_TRUE(LevelProgressRuntime::PendingProgressDeltas().empty());
    EXPECT_TRUE(IsMatchId(LevelProgressRuntime::PendingMatchId()));
    EXPECT_NE(LevelProgressRuntime::PendingMatchId(), sentId);
    // The answer reports 2 boosters, as the server state below confirms; the pending -1 is applied
    // on top of it and gives 1.
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 1);
    // The purchase left 50 coins and the result added 50.
    EXPECT_EQ(PlayerStateCache::GetCoins(), 100);
    EXPECT_EQ(world.ServerState().Int("wallet.timeExtend"), 2);

    CloudFaults::SetLatencySeconds(CloudOperation::Function("ApplyMatchDeltas"), 0);
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges());
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // Three flushes but two payloads: the last one found nothing pending.
    EXPECT_EQ(PayloadsOf(log, "ApplyMatchDeltas").size(), 2u);
    EXPECT_EQ(world.ServerState().Int("wallet.timeExtend"), 1);
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 1);
    EXPECT_EQ(world.Coins(), 100);
}

// The counterpart of the slow flush that succeeds: here the request fails, so later changes merge
// into the match under its old id.
TEST(LevelProgressRuntime, ChangesRecordedDuringAFailedFlushJoinTheKeptMatch)
{
    RuntimeWorld world;
    world.Run(LevelProgressRuntime::ReportResultAsync(2, 30, 30));
    const std::string id = LevelProgressRuntime::PendingMatchId();
    // The latency keeps the flight open long enough for the changes below to be recorded before
    // the failure arrives.
    CloudFaults::SetLatencySeconds(CloudOperation::Function("ApplyMatchDeltas"), 1.0);
    CloudFaults::Inject(CloudOperation::Function("ApplyMatchDeltas"), Fault::FunctionFailed(500), 1);
    const auto flight = LevelProgressRuntime::FlushPendingMatchAsync();
    world.Step(2);
    LevelProgressRuntime::AddItemDelta("TIME_PAUSE", -1);
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 20, 50));
    world.Advance(1.5);
    EXPECT_FALSE(world.Run(flight));

    EXPECT_EQ(LevelProgressRuntime::PendingMatchId(), id);
    // Coins add up to 30 + 20 = 50, while the level entry takes the better stars and best coins of
    // the two results, 3 and 50.
    EXPECT_EQ(LevelProgressRuntime::PendingCoinsDelta(), 50);
    EXPECT_EQ(LevelProgressRuntime::PendingItemDeltas(), (std::map<std::string, int32_t>{{"TIME_PAUSE", -1}}));
    EXPECT_EQ(LevelProgressRuntime::PendingProgressDeltas(), (std::map<int32_t, Pending>{{1, {3, 50}}}));

    CloudFaults::SetLatencySeconds(CloudOperation::Function("ApplyMatchDeltas"), 0);
    EXPECT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // The start of 100 plus the merged 50, so the failed attempt contributed nothing.
    EXPECT_EQ(world.Coins(), 150);
    EXPECT_EQ(world.ServerState().Int("wallet.timeStop"), 0);
    EXPECT_EQ(world.ServerState().Int("levels.1"), 3);
}

TEST(LevelProgressRuntime, AWorseReplayNeverLowersTheCachedStars)
{
    RuntimeWorld world;
    world.Run(LevelProgressRuntime::ReportResultAsync(3, 50, 50));
    ASSERT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // The summary total is the base for the checks below: level 1 has 3 stars, and there are no
    // others yet.
    ASSERT_EQ(PlayerStateCache::ProgressSummary()->totalStars, 3);

    // A new match replays level 1 with 0 stars: the cache keeps 3 and the total.
    world.Run(LevelProgressRuntime::ReportResultAsync(0, 0, 5));
    int32_t stars = 0;
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(1, stars));
    EXPECT_EQ(stars, 3);
    EXPECT_EQ(PlayerStateCache::ProgressSummary()->totalStars, 3);
    EXPECT_EQ(PlayerStateCache::ProgressSummary()->lastCompletedLevelId, 1);

    // A better result of another level still shows at once.
    LevelProgressRuntime::SetPendingLevel(2);
    world.Run(LevelProgressRuntime::ReportResultAsync(2, 30, 30));
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(2, stars));
    EXPECT_EQ(stars, 2);
    // 3 stars of level 1 plus 2 of level 2; the replay with 0 stars takes nothing away.
    EXPECT_EQ(PlayerStateCache::ProgressSummary()->totalStars, 5);

    ASSERT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    // The server holds to the same rule: the flushed replay does not lower its 3 stars either.
    EXPECT_EQ(world.ServerState().Int("levels.1"), 3);
    EXPECT_EQ(world.ServerState().Int("levels.2"), 2);
}

TEST(LevelProgressRuntime, AResultWithoutCachedStateFetchesTheLevelFirst)
{
    // A plain StateTestWorld on purpose: RuntimeWorld would already have filled the cache.
    StateTestWorld world;
    // Sent through the API directly, so the server learns of 50 coins and 3 stars while the cache
    // remains empty.
    ASSERT_TRUE(world.Run(CloudCodeApi::ApplyMatchDeltasAsync("earlier", 50, {}, {{1, 3, 50}})));
    LevelProgressRuntime::SetPendingLevel(1);
    // Opened after that call, so the one GetPlayerState payload found below belongs to the
    // reported result.
    Log::ScopedCapture log;
    world.Run(LevelProgressRuntime::ReportResultAsync(1, 15, 15));
    const auto payloads = PayloadsOf(log, "GetPlayerState");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], R"({"levelIds":[1],"includeProgressSummary":true})");
    int32_t stars = 0;
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(1, stars));
    EXPECT_EQ(stars, 3) << "the server's 3 stars stand against the replay's 1";
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150) << "the fetched wallet does not hold the unsent coins yet";
}

TEST(LevelProgressRuntime, AddingCoinsFlushesAtOnce)
{
    StateTestWorld world;
    LevelProgressRuntime::SetPendingLevel(1);
    // No wallet yet: it is fetched first.
    EXPECT_EQ(world.Run(LevelProgressRuntime::AddCoinsAsync(5)), 105);
    EXPECT_EQ(world.Coins(), 105);
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges());

    // Offline the coins stay pending and shown.
    CloudFaults::SetOffline(true);
    // The flush fails, yet the result is the balance shown to the player, 105 + 3 = 108, not the
    // one the server holds.
    EXPECT_EQ(world.Run(LevelProgressRuntime::AddCoinsAsync(3)), 108);
    EXPECT_EQ(LevelProgressRuntime::PendingCoinsDelta(), 3);
}

TEST(LevelProgressRuntime, TheDevicesStoredCoinsAndProgressNeverTravelUp)
{
    RuntimeWorld world;
    // Plants values on the device that differ from the server's, so that any of them leaking into
    // the cache or a request would stand out.
    Engine::Prefs::Preferences::SetString(QLX::Runtime::LevelProgressStore::PayloadKey,
                                          R"({"coins":9999,"timeExtendCount":40,"levels":[{"levelId":2,"stars":3}]})");
    const auto data = world.Run(QLX::Runtime::LevelProgressStore::LoadAsync());
    // Loading gives the 100 coins of the player's state, not the stored 9999.
    EXPECT_EQ(data.coins, 100);
    world.Run(LevelProgressRuntime::ReportResultAsync(1, 15, 15));
    Log::ScopedCapture log;
    ASSERT_TRUE(world.Run(LevelProgressRuntime::FlushPendingMatchAsync()));
    const auto payloads = PayloadsOf(log, "ApplyMatchDeltas");
    ASSERT_EQ(payloads.size(), 1u);
    const auto sent = Engine::IO::JsonValue::Parse(payloads[0]);
    // The request holds just the reported result: 15 coins, no items and level 1, with no trace of
    // the stored boosters or of level 2.
    EXPECT_EQ(sent.Get("coinsDelta").AsInt32(), 15);
    EXPECT_EQ(sent.Get("itemDeltas").Size(), 0u);
    EXPECT_EQ(sent.Get("progressDelta").ToString(), R"([{"levelId":1,"stars":1,"bestCoins":15}])");
    EXPECT_EQ(world.Coins(), 115);
    // The 3 stars stored on the device for level 2 did not reach the server.
    EXPECT_EQ(world.ServerState().Int("levels.2"), 0);
}

} // namespace
} // namespace QLX::Playground::Testing
