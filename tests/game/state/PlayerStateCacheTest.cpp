/*
 * Drives the player state cache through refreshes, server answers and local changes against a
 * simulated cloud that can be slow, fail or lose answers. A refresh passes a gate one at a time,
 * asks for what the cache lacks, and sets the online flag that later refreshes go by. Server
 * answers are cleaned on the way in and copied to a local mirror, while local deltas change only
 * the cache in memory. The cache is static state shared by all tests, so each builds a new
 * StateTestWorld before touching it.
 */
#include "StateTestWorld.h"

#include "game/state/PlayerStateLocalMirror.h"
#include "platform/cloud/Auth.h"
#include "platform/engine/CancellationTokenSource.h"

#include <functional>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::CloudOperation;
using Engine::Cloud::Fault;
using Engine::Core::Log;
using Engine::Core::LogType;

// Starts a refresh with a token that never cancels. The task is returned without being driven, so
// a test can overlap several before running any.
Engine::World::Task<bool> Refresh(std::vector<int32_t> ids, bool summary = true, bool force = false)
{
    return PlayerStateCache::RefreshAsync(std::move(ids), summary, {}, force);
}

// One starting state, one refresh, and the request it must lead to.
struct RefreshCase
{
    const char* name;
    // Brings the cache into the state the case starts from.
    std::function<void(StateTestWorld&)> arrange;
    // The ids as the caller passes them, which may include repeats and numbers that are not
    // levels.
    std::vector<int32_t> ids;
    bool includeSummary;
    bool force;
    // Calls of "GetPlayerState" the refresh makes, and the levelIds and summary flag it asks for when it calls.
    int calls;
    // The JSON array exactly as it stands in the request, since it is pasted into the expected
    // payload. It is not looked at when calls is 0.
    std::string askedIds;
    bool askedSummary;
    bool result;
};

// A failed ASSERT ends only this helper, not the test that called it, and it needs a function
// returning void.
void RefreshOnline(StateTestWorld& world, std::vector<int32_t> ids = {})
{
    ASSERT_TRUE(world.Run(Refresh(std::move(ids))));
    ASSERT_TRUE(PlayerStateCache::IsOnline());
}

TEST(PlayerStateCache, RefreshAsksOnlyForWhatIsMissingOrStale)
{
    // Ids of 0 or less are dropped throughout: {0, 5, 5, -2, 7} never asks for 0 or -2. A full
    // fetch also removes repeats and asks for [5,7], whereas a fetch of missing levels sends
    // [5,5,7] and leaves out a summary that is already cached.
    const std::vector<RefreshCase> cases = {
        {"empty cache: everything, ids without repeats",
         [](StateTestWorld&) {},
         {0, 5, 5, -2, 7},
         true,
         false,
         1,
         "[5,7]",
         true,
         true},
        {"online, neither level loaded: the missing ids as given",
         [](StateTestWorld& w) { RefreshOnline(w); },
         {0, 5, 5, -2, 7},
         true,
         false,
         1,
         "[5,5,7]",
         false,
         true},
        {"online, both loaded: no call",
         [](StateTestWorld& w) {
             // With 5 and 7 loaded, only 0 and -2 remain, and these must not count as missing or
             // every such refresh would call the server.
             RefreshOnline(w, {5, 7});
         },
         {0, 5, 5, -2, 7},
         true,
         false,
         0,
         "",
         false,
         true},
        {"online, both loaded, forced: every id once",
         [](StateTestWorld& w) {
             // The same state as in the row before, so the force flag alone accounts for the call
             // and for the summary being asked for again.
             RefreshOnline(w, {5, 7});
         },
         {0, 5, 5, -2, 7},
         true,
         true,
         1,
         "[5,7]",
         true,
         true},
        {"online, one loaded: only the other",
         [](StateTestWorld& w) { RefreshOnline(w, {5}); },
         {5, 7},
         true,
         false,
         1,
         "[7]",
         false,
         true},
        {"online without a summary, none asked for: no call",
         [](StateTestWorld& w) { ASSERT_TRUE(w.Run(Refresh({}, false))); },
         {},
         false,
         false,
         0,
         "",
         false,
         true},
        {"online without a summary, summary asked for: a call for it",
         [](StateTestWorld& w) { ASSERT_TRUE(w.Run(Refresh({}, false))); },
         {},
         true,
         false,
         1,
         "[]",
         true,
         true},
        {"offline after a failed call: every id again",
         [](StateTestWorld& w)
         {
             RefreshOnline(w, {5, 7});
             // The fault is used up by one call, the forced refresh below. The refresh under test
             // then reaches a working server.
             CloudFaults::Inject(CloudOperation::Function("GetPlayerState"), Fault::FunctionFailed(500), 1);
             // The refresh yields true although its call failed, because a wallet is cached. The
             // online flag has to be checked separately.
             ASSERT_TRUE(w.Run(Refresh({}, true, true)));
             ASSERT_FALSE(PlayerStateCache::IsOnline());
         },
         {5, 7},
         true,
         false,
         1,
         "[5,7]",
         true,
         true},
        {"hydrated from the mirror: offline, so every id",
         [](StateTestWorld& w)
         {
             RefreshOnline(w, {5, 7});
             // Empties the cache in memory but not the mirror that the refresh wrote, which leaves
             // the state of a restarted app.
             PlayerStateCache::ResetForTests();
             ASSERT_TRUE(PlayerStateCache::TryHydrateFromLocalMirror());
         },
         {5, 7},
         true,
         false,
         1,
         "[5,7]",
         true,
         true},
    };
    for (const RefreshCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps the levels and the online flag of one row out of the
        // next.
        StateTestWorld world;
        c.arrange(world);
        // Starts after arrange, so the payloads of its calls are not captured. The call counter
        // keeps running, which is why its earlier value is subtracted below.
        Log::ScopedCapture log;
        const int before = StateTestWorld::Calls("GetPlayerState");
        EXPECT_EQ(world.Run(Refresh(c.ids, c.includeSummary, c.force)), c.result);
        EXPECT_EQ(StateTestWorld::Calls("GetPlayerState") - before, c.calls);
        const auto payloads = PayloadsOf(log, "GetPlayerState");
        // Has to stop the test on a mismatch, because payloads[0] is read next.
        ASSERT_EQ(payloads.size(), static_cast<size_t>(c.calls));
        if (c.calls == 1)
        {
            // Compared as text, so the order of the ids and of the fields counts too.
            EXPECT_EQ(payloads[0], "{\"levelIds\":" + c.askedIds +
                                       ",\"includeProgressSummary\":" + (c.askedSummary ? "true" : "false") + "}");
        }
        // Holds after every row, including those that start offline: a successful fetch is what
        // brings the cache back online.
        EXPECT_TRUE(PlayerStateCache::IsOnline());
    }
}

TEST(PlayerStateCache, ARefreshWhileSignedOutYieldsFalseAndKeepsTheState)
{
    StateTestWorld world;
    RefreshOnline(world, {1});
    Engine::Cloud::Auth::SignOut();
    const int before = StateTestWorld::Calls("GetPlayerState");
    // False even though a wallet is cached, unlike a call that fails while signed in. Level 1 was
    // already loaded, so the missing sign-in decides, not missing data.
    EXPECT_FALSE(world.Run(Refresh({1})));
    EXPECT_FALSE(PlayerStateCache::IsOnline());
    EXPECT_TRUE(PlayerStateCache::IsReady());
    EXPECT_EQ(PlayerStateCache::GetCoins(), 100);
    // The sign-in is checked before any request goes out.
    EXPECT_EQ(StateTestWorld::Calls("GetPlayerState"), before);
}

TEST(PlayerStateCache, AFailedRefreshYieldsWhetherAWalletIsCachedAndGoesOffline)
{
    StateTestWorld world;
    CloudFaults::SetOffline(true);
    // Nothing is cached yet, so the failed call has no wallet to fall back on and yields false.
    EXPECT_FALSE(world.Run(Refresh({1})));
    EXPECT_FALSE(PlayerStateCache::IsReady());
    CloudFaults::SetOffline(false);
    RefreshOnline(world);
    CloudFaults::SetOffline(true);
    // The same failure now yields true because a wallet is cached. True means that there is a
    // state to show, not that it is fresh.
    EXPECT_TRUE(world.Run(Refresh({1}, true, true)));
    EXPECT_FALSE(PlayerStateCache::IsOnline());
    EXPECT_EQ(PlayerStateCache::GetCoins(), 100);
}

TEST(PlayerStateCache, ASecondRefreshWaitsForTheFirstAndThenFindsNothingToFetch)
{
    StateTestWorld world;
    // One second of delay keeps the first refresh in flight while the second arrives.
    CloudFaults::SetLatencySeconds(CloudOperation::Function("GetPlayerState"), 1.0);
    const auto first = Refresh({1, 2});
    const auto second = Refresh({1, 2});
    world.Step(3);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_EQ(StateTestWorld::Calls("GetPlayerState"), 1) << "the second waits at the gate";
    world.Advance(1.0);
    EXPECT_TRUE(world.Run(first));
    EXPECT_TRUE(world.Run(second));
    // The second looks at the cache again after getting the gate. It finds levels 1 and 2 loaded
    // by the first, so the count stays at 1; deciding before the wait would have cost a second
    // call.
    EXPECT_EQ(StateTestWorld::Calls("GetPlayerState"), 1);
}

TEST(PlayerStateCache, ALostAnswerYieldsTheCachedWalletAndReleasesTheGate)
{
    StateTestWorld world;
    RefreshOnline(world, {1});
    CloudFaults::SetRequestTimeoutSeconds(4);
    // The server carries the request out but its answer never arrives, so the refresh holds the
    // gate until the timeout ends it.
    CloudFaults::Inject(CloudOperation::Function("GetPlayerState"), Fault::CarriedOutThenTimeout(), 1);
    const auto lost = Refresh({1}, true, true);
    const auto next = Refresh({1});
    world.Step(5);
    EXPECT_FALSE(lost.IsCompleted());
    EXPECT_FALSE(next.IsCompleted());
    // 4.5 seconds take the lost call past its timeout of 4.
    world.Advance(4.5);
    EXPECT_TRUE(world.Run(lost)) << "a wallet is cached";
    // The waiting refresh gets the gate, finds the cache offline and asks again.
    EXPECT_TRUE(world.Run(next));
    EXPECT_TRUE(PlayerStateCache::IsOnline());
    // Three calls: the first refresh, the lost one, and the one that had waited. The last is
    // needed although level 1 is loaded, because the timeout took the cache offline.
    EXPECT_EQ(StateTestWorld::Calls("GetPlayerState"), 3);
}

TEST(PlayerStateCache, ACancelledWaitAtTheGateEndsCancelledAndLeavesTheGateWorking)
{
    StateTestWorld world;
    CloudFaults::SetLatencySeconds(CloudOperation::Function("GetPlayerState"), 1.0);
    const auto first = Refresh({1});
    Engine::World::CancellationTokenSource source;
    // Called directly because the Refresh helper offers no way to pass a token.
    const auto waiting = PlayerStateCache::RefreshAsync({1}, true, source.Token(), false);
    // Lets the second refresh reach the gate, so that the cancel below meets it waiting rather
    // than not yet started.
    world.Step(2);
    source.Cancel();
    world.Step(2);
    EXPECT_TRUE(waiting.IsCanceled());
    world.Advance(1.0);
    // Cancelling the waiter must not disturb the refresh that holds the gate.
    EXPECT_TRUE(world.Run(first));
    CloudFaults::SetLatencySeconds(CloudOperation::Function("GetPlayerState"), 0);
    // Level 2 is not loaded, so this refresh has real work to do behind the gate. A cancelled wait
    // that left the gate held would keep it from finishing.
    EXPECT_TRUE(world.Run(Refresh({2})));
}

TEST(PlayerStateCache, OfflineChangesConvergeOnTheServersAnswerOnceOnline)
{
    StateTestWorld world;
    RefreshOnline(world, {1});
    CloudFaults::SetOffline(true);
    const std::map<std::string, int32_t> items{{"TIME_EXTEND", 4}};
    // Applied at once in memory: 100 + 50 = 150 coins and 1 + 4 = 5 TIME_EXTEND, as checked below.
    PlayerStateCache::ApplyLocalWalletDelta(50, &items);
    PlayerStateCache::ApplyLocalProgressDelta(1, 3);
    // The forced refresh fails and must leave the local changes in place while marking the cache
    // offline.
    EXPECT_TRUE(world.Run(Refresh({1}, true, true)));
    EXPECT_FALSE(PlayerStateCache::IsOnline());
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 5);

    CloudFaults::SetOffline(false);
    // No force is needed: being offline is enough to fetch everything again, although level 1 is
    // loaded.
    EXPECT_TRUE(world.Run(Refresh({1})));
    EXPECT_TRUE(PlayerStateCache::IsOnline());
    // The server's wallet replaces the cached one instead of being added to it, so 150 goes back
    // to 100 and the local items disappear.
    EXPECT_EQ(PlayerStateCache::Wallet(), (CloudWallet{100, 1, 1, 1}));
    int32_t stars = -1;
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(1, stars));
    // The server's 0 overwrites the 3 stars set locally. Levels are not merged upward here.
    EXPECT_EQ(stars, 0);
    EXPECT_EQ(PlayerStateCache::ProgressSummary()->totalStars, 0);
    EXPECT_EQ(world.Coins(), 100) << "the optimistic change never reached the server";
}

TEST(PlayerStateCache, AnotherPlayerEmptiesTheCacheAtTheNextRefreshHydrationOrAnswer)
{
    // Three separate ways to notice that the signed-in player has changed. Each has to drop the
    // old state by itself, since an app may take any of them first.
    const std::vector<std::pair<const char*, std::function<void(StateTestWorld&)>>> nextSteps = {
        {"refresh", [](StateTestWorld& w) { ASSERT_TRUE(w.Run(Refresh({}))); }},
        {"hydration", [](StateTestWorld&) { EXPECT_FALSE(PlayerStateCache::TryHydrateFromLocalMirror()); }},
        {"claim answer",
         [](StateTestWorld&)
         {
             ClaimDailyRewardResponse answer;
             answer.wallet = CloudWallet{7, 0, 0, 0};
             PlayerStateCache::ApplyClaimDailyResponse(answer);
         }},
    };
    for (const auto& [name, step] : nextSteps)
    {
        SCOPED_TRACE(name);
        StateTestWorld world;
        // Brings the first player to 100 + 50 = 150 coins, a figure that marks this player's state
        // in the checks below.
        ASSERT_TRUE(world.Run(CloudCodeApi::ApplyMatchDeltasAsync("m-a", 50, {}, {{1, 3, 50}})));
        RefreshOnline(world, {1});
        ASSERT_EQ(PlayerStateCache::GetCoins(), 150);
        const std::string first = PlayerStateCache::CachedPlayerId();

        Engine::Cloud::Auth::SignOut(true);
        // Signed out, the last player's state stays.
        EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
        const std::string second = world.SignInAnonymously();
        // With the same id there would be no switch to test, so the test stops here in that case.
        ASSERT_NE(first, second);
        // Getters alone do not switch.
        EXPECT_EQ(PlayerStateCache::GetCoins(), 150);

        step(world);
        EXPECT_EQ(PlayerStateCache::CachedPlayerId(), second);
        EXPECT_FALSE(PlayerStateCache::IsLevelLoaded(1));
        int32_t stars = 0;
        EXPECT_FALSE(PlayerStateCache::TryGetLevelStars(1, stars));
        // The new balance depends on the step, for example 7 after the claim answer, so the check
        // is only that the first player's 150 is gone.
        EXPECT_NE(PlayerStateCache::GetCoins(), 150);
    }
}

// Parses the text the way a cloud answer is read, so the tests cover reading and cleaning
// together.
ApplyMatchDeltasResponse Answer(const char* json)
{
    return ApplyMatchDeltasResponse::FromCloudAnswer(Engine::IO::JsonValue::Parse(json));
}

TEST(PlayerStateCache, AnswersAreCleanedOnTheWayIn)
{
    StateTestWorld world;
    PlayerStateCache::ApplyMatchResponse(
        Answer(R"({"wallet":{"coins":-5,"timeExtend":-1,"timeStop":2,"autoShelf":-9},)"
               R"("progressSummary":{"totalStars":-3,"lastSelectedLevelId":-7,"lastCompletedLevelId":-2,"version":-4},)"
               R"("levels":{"12":5,"x1":2,"-3":2,"4":-1},"levelBestCoins":{"12":-30,"5":40,"1e3":9},)"
               R"("daily":{"cycleLength":0,"claimableDayIndex":-2,"lastClaimDayIndex":-9,"claimMask":6,"missedMask":3,)"
               R"("visibleClaimMask":-1,"visibleMissedMask":7}})"));

    // The fields are coins, timeExtend, timeStop and autoShelf. Negative amounts become 0 and only
    // the valid 2 stays.
    EXPECT_EQ(PlayerStateCache::Wallet(), (CloudWallet{0, 0, 2, 0}));
    EXPECT_EQ(PlayerStateCache::ProgressSummary(), (CloudProgressSummary{0, -7, 0, -4}))
        << "selected level and version are kept as received";
    struct LevelExpect
    {
        int32_t level;
        bool hasStars;
        int32_t stars;
        bool hasCoins;
        int32_t coins;
    };
    // Level 12 has 5 stars cut to 3 and -30 coins raised to 0, and level 4 has -1 stars raised to
    // 0. Key -3 is accepted as it is, and level 5 has coins but no stars.
    for (const LevelExpect& e : std::vector<LevelExpect>{
             {12, true, 3, true, 0}, {4, true, 0, false, 0}, {-3, true, 2, false, 0}, {5, false, 0, true, 40}})
    {
        SCOPED_TRACE(e.level);
        // Starting from -1 shows that the getters write 0 even when they return false, so a caller
        // never keeps an old value.
        int32_t stars = -1;
        int32_t coins = -1;
        EXPECT_EQ(PlayerStateCache::TryGetLevelStars(e.level, stars), e.hasStars);
        EXPECT_EQ(stars, e.stars);
        EXPECT_EQ(PlayerStateCache::TryGetLevelBestCoins(e.level, coins), e.hasCoins);
        EXPECT_EQ(coins, e.coins);
    }
    // Levels 12, 4, -3 and 5 count. Level 5 is among them with nothing but best coins, so stars
    // are not needed for a level to be loaded.
    EXPECT_EQ(PlayerStateCache::LoadedLevelCount(), 4u) << "\"x1\" and \"1e3\" are skipped";

    CloudDailyState daily;
    ASSERT_TRUE(PlayerStateCache::TryGetDaily(daily));
    // A cycle has at least one day, so a length of 0 is raised to 1.
    EXPECT_EQ(daily.cycleLength, 1);
    EXPECT_EQ(daily.claimableDayIndex, 0);
    // The lower limit is -1 here rather than 0, so -9 becomes -1.
    EXPECT_EQ(daily.lastClaimDayIndex, -1);
    EXPECT_EQ(daily.claimMask, 6);
    // The missed mask 3 is binary 011 and the claim mask 6 is 110. The bit they share is gone from
    // the missed mask, which leaves 001, while the claim mask stays as sent.
    EXPECT_EQ(daily.missedMask, 1);
    EXPECT_EQ(daily.visibleClaimMask, 0);
    EXPECT_EQ(daily.visibleMissedMask, 7);
    EXPECT_TRUE(PlayerStateCache::IsOnline());

    // Levels merge: an answer without level 12 keeps it; a later answer for 12 replaces it.
    PlayerStateCache::ApplyMatchResponse(Answer(R"({"levels":{"7":1},"daily":{"cycleLength":8}})"));
    int32_t stars = 0;
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(12, stars));
    EXPECT_EQ(stars, 3);
    PlayerStateCache::ApplyMatchResponse(Answer(R"({"levels":{"12":1}})"));
    EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(12, stars));
    // The later answer wins even though it is lower, 1 against 3.
    EXPECT_EQ(stars, 1);
}

TEST(PlayerStateCache, AMatchAnswerWithoutADailyStateKeepsTheCachedOneAndSaysSo)
{
    StateTestWorld world;
    RefreshOnline(world);
    CloudDailyState before;
    ASSERT_TRUE(PlayerStateCache::TryGetDaily(before));
    Log::ScopedCapture log;
    PlayerStateCache::ApplyMatchResponse(Answer(R"({"wallet":{"coins":3},"levels":{"1":2,"2":1}})"));
    // The flags describe the answer itself: it has a wallet and two levels but no summary. The
    // rest of it is still applied, as the 3 coins below show.
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "[PlayerStateCache] ApplyMatchResponse missing daily payload. Keeping cached daily state. "
                             "hasCachedDaily=True hasWalletPayload=True hasSummaryPayload=False levelsCount=2."));
    CloudDailyState after;
    ASSERT_TRUE(PlayerStateCache::TryGetDaily(after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 3);
}

TEST(PlayerStateCache, PurchaseAnswersChangeTheWalletButNotTheOnlineFlag)
{
    StateTestWorld world;
    RefreshOnline(world);
    CloudFaults::SetOffline(true);
    // A forced refresh that fails is how the test gets an offline cache that still holds a wallet.
    ASSERT_TRUE(world.Run(Refresh({}, true, true)));
    ASSERT_FALSE(PlayerStateCache::IsOnline());
    PlayerStateCache::ApplyPurchaseResponse(PurchaseVirtualResponse{CloudWallet{20, 2, 1, 1}});
    EXPECT_EQ(PlayerStateCache::GetCoins(), 20);
    EXPECT_FALSE(PlayerStateCache::IsOnline());
    PlayerStateSnapshot mirrored;
    ASSERT_TRUE(PlayerStateLocalMirror::TryLoad(world.player, mirrored));
    // Reads the mirror directly, because the cache alone could not show that the answer was
    // written there while offline.
    EXPECT_EQ(mirrored.wallet, (CloudWallet{20, 2, 1, 1})) << "every server answer is mirrored";
    PlayerStateCache::ApplyIapResponse(PurchaseIapResponse{});
    EXPECT_EQ(PlayerStateCache::GetCoins(), 20) << "an answer without a wallet is ignored";
    PlayerStateCache::ApplyMarkDailyPopupSeenResponse(MarkDailyPopupSeenResponse{});
    // This answer carries no data, yet it turns the cache online, which the purchase answer did
    // not.
    EXPECT_TRUE(PlayerStateCache::IsOnline());
}

TEST(PlayerStateCache, LocalChangesFollowTheirRules)
{
    StateTestWorld world;
    // Without a wallet or summary they change nothing.
    PlayerStateCache::ApplyLocalWalletDelta(10, nullptr);
    PlayerStateCache::ApplyLocalProgressDelta(3, 2);
    EXPECT_FALSE(PlayerStateCache::IsReady());
    // A delta without a summary must not leave a level entry behind either, or a later refresh
    // would take level 3 as loaded.
    EXPECT_FALSE(PlayerStateCache::IsLevelLoaded(3));

    RefreshOnline(world, {3});
    struct Step
    {
        int32_t level;
        int32_t stars;
        int32_t total;
        int32_t lastCompleted;
    };
    // The total moves by the change in one level: level 3 going from 1 to 3 adds 2, and going back
    // to 0 takes 5 down to 2. Repeating {5, 0} changes nothing, and 9 stars count as 3. The last
    // completed level only rises, so it stays at 5 even when level 5 loses its stars.
    for (const Step& s : std::vector<Step>{
             {3, 1, 1, 3}, {3, 3, 3, 3}, {5, 2, 5, 5}, {3, 0, 2, 5}, {5, 0, 0, 5}, {5, 0, 0, 5}, {2, 9, 3, 5}})
    {
        SCOPED_TRACE(std::to_string(s.level) + " -> " + std::to_string(s.stars));
        PlayerStateCache::ApplyLocalProgressDelta(s.level, s.stars);
        EXPECT_EQ(PlayerStateCache::ProgressSummary()->totalStars, s.total);
        EXPECT_EQ(PlayerStateCache::ProgressSummary()->lastCompletedLevelId, s.lastCompleted);
    }

    PlayerStateCache::ApplyLocalBestCoinsDelta(4, 30);
    // Best coins keep the larger value, so 10 does not replace 30.
    PlayerStateCache::ApplyLocalBestCoinsDelta(4, 10);
    PlayerStateCache::ApplyLocalBestCoinsDelta(0, 99);
    // A negative amount is stored as 0 and still creates an entry, whereas level 0 in the line
    // above is ignored.
    PlayerStateCache::ApplyLocalBestCoinsDelta(6, -5);
    int32_t coins = -1;
    EXPECT_TRUE(PlayerStateCache::TryGetLevelBestCoins(4, coins));
    EXPECT_EQ(coins, 30);
    EXPECT_FALSE(PlayerStateCache::TryGetLevelBestCoins(0, coins));
    EXPECT_TRUE(PlayerStateCache::TryGetLevelBestCoins(6, coins));
    EXPECT_EQ(coins, 0);

    const std::map<std::string, int32_t> items{
        {"TIME_EXTEND", -5}, {"TIME_PAUSE", 2}, {"AUTO_SHELF", 1}, {"time_extend", 9}, {"COINS", 9}};
    PlayerStateCache::ApplyLocalWalletDelta(-500, &items);
    // Amounts stop at 0: 100 - 500 coins and 1 - 5 TIME_EXTEND both end there. TIME_PAUSE gives 1
    // + 2 = 3 and AUTO_SHELF 1 + 1 = 2. The keys "time_extend" and "COINS" are ignored, as item
    // names are matched with their exact case.
    EXPECT_EQ(PlayerStateCache::Wallet(), (CloudWallet{0, 0, 3, 2}));
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_PAUSE"), 3);
    EXPECT_EQ(PlayerStateCache::GetItemCount("time_pause"), 0);
    EXPECT_EQ(PlayerStateCache::GetItemCount(""), 0);
    EXPECT_TRUE(PlayerStateCache::IsOnline());

    // None of this reached the mirror.
    PlayerStateSnapshot mirrored;
    ASSERT_TRUE(PlayerStateLocalMirror::TryLoad(world.player, mirrored));
    // Still the wallet from the refresh. After a restart, hydration would therefore bring back the
    // last server state and not these local changes.
    EXPECT_EQ(mirrored.wallet, (CloudWallet{100, 1, 1, 1}));
}

TEST(PlayerStateCache, ResetProgressCacheStartsAFreshPlayerProgress)
{
    StateTestWorld world;
    ASSERT_TRUE(world.Run(CloudCodeApi::ApplyMatchDeltasAsync("m", 50, {}, {{1, 3, 50}})));
    RefreshOnline(world, {1});
    PlayerStateCache::ResetProgressCache(0);
    EXPECT_EQ(PlayerStateCache::LoadedLevelCount(), 0u);
    const auto summary = PlayerStateCache::ProgressSummary();
    ASSERT_TRUE(summary);
    // The 0 passed in is raised to 1, the lowest level id.
    EXPECT_EQ(summary->lastSelectedLevelId, 1);
    EXPECT_EQ(summary->totalStars, 0);
    EXPECT_EQ(summary->lastCompletedLevelId, 0);
    EXPECT_EQ(summary->version, 1) << "the version is kept";
    CloudDailyState daily;
    ASSERT_TRUE(PlayerStateCache::TryGetDaily(daily));
    // The expected daily state differs from a default one in just these three fields, and
    // comparing whole structs shows that nothing else was left over.
    CloudDailyState fresh;
    fresh.lastClaimDayIndex = -1;
    fresh.canClaimToday = true;
    fresh.cycleLength = 8;
    EXPECT_EQ(daily, fresh);
    // Only progress and daily state are reset. The wallet keeps its 100 + 50 coins.
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    EXPECT_TRUE(PlayerStateCache::IsOnline());

    PlayerStateCache::ResetForTests();
    PlayerStateCache::ResetProgressCache(9);
    EXPECT_EQ(PlayerStateCache::ProgressSummary()->lastSelectedLevelId, 9);
    // On an empty cache the reset creates a summary but no wallet, and a summary alone does not
    // make the cache ready.
    EXPECT_FALSE(PlayerStateCache::IsReady());
}

} // namespace
} // namespace QLX::Playground::Testing
