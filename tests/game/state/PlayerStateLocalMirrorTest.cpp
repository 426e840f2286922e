/*
 * Checks that a player's cached state survives in the preferences under a key per player and is
 * taken back when it fits that player. Some tests let a server refresh through PlayerStateCache
 * write the copy, others put JSON straight under the payload key, and both read it back through
 * the mirror or the cache. A separate mark per player tells whether a usable copy was ever loaded
 * or saved, so the tests look at it after refusals as well as successes.
 */
#include "StateTestWorld.h"

#include "game/state/PlayerStateLocalMirror.h"

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Prefs::Preferences;

// The id goes in as given, without trimming, so a test that saves under a padded id has to look
// under the trimmed one.
std::string PayloadKey(const std::string& id)
{
    return std::string(PlayerStateLocalMirror::PayloadKeyPrefix) + id;
}

TEST(PlayerStateLocalMirror, TheCacheComesBackAfterARestartThroughTheReopenedPreferencesFile)
{
    StateTestWorld world(DevelopmentServer());
    ASSERT_TRUE(
        world.Run(CloudCodeApi::ApplyMatchDeltasAsync("m-1", 50, {{"TIME_PAUSE", -1}}, {{1, 3, 50}, {2, 1, 15}})));
    ASSERT_TRUE(world.Run(CloudCodeApi::ClaimDailyRewardAsync(0, 1)));
    // Level 3 is asked for though no result was sent for it, so an entry of zero stars and zero
    // coins has to survive the restart too.
    ASSERT_TRUE(world.Run(PlayerStateCache::RefreshAsync({1, 2, 3}, true)));
    const auto wallet = PlayerStateCache::Wallet();
    const auto summary = PlayerStateCache::ProgressSummary();
    const auto daily = PlayerStateCache::Daily();
    // All three must hold a value: two empty optionals compare equal, and the checks after the
    // restart would then pass with nothing restored.
    ASSERT_TRUE(wallet && summary && daily);
    ASSERT_EQ(wallet->timeStop, 0);
    const std::string file = Preferences::CurrentPath();
    ASSERT_FALSE(file.empty());

    // The process ends without another save; the next one opens the same file.
    Preferences::ResetForTests();
    // Dropping the state in memory as well leaves the reopened file as the source of what is
    // checked below.
    PlayerStateCache::ResetForTests();
    Preferences::Open(file);
    EXPECT_TRUE(PlayerStateLocalMirror::IsInitializedForPlayer(world.player));
    EXPECT_FALSE(PlayerStateLocalMirror::IsInitializedForPlayer("someone-else"));

    ASSERT_TRUE(PlayerStateCache::TryHydrateFromLocalMirror());
    // State from the mirror can be read but does not count as online.
    EXPECT_FALSE(PlayerStateCache::IsOnline());
    EXPECT_EQ(PlayerStateCache::Wallet(), wallet);
    EXPECT_EQ(PlayerStateCache::ProgressSummary(), summary);
    EXPECT_EQ(PlayerStateCache::Daily(), daily);
    for (const auto& [level, stars, coins] :
         std::vector<std::tuple<int32_t, int32_t, int32_t>>{{1, 3, 50}, {2, 1, 15}, {3, 0, 0}})
    {
        SCOPED_TRACE(level);
        // Starts at -1 so that the 0 stars expected for level 3 cannot come from a lookup that
        // left the value untouched.
        int32_t value = -1;
        EXPECT_TRUE(PlayerStateCache::TryGetLevelStars(level, value));
        EXPECT_EQ(value, stars);
        EXPECT_TRUE(PlayerStateCache::TryGetLevelBestCoins(level, value));
        EXPECT_EQ(value, coins);
    }
    EXPECT_EQ(PlayerStateCache::LoadedLevelCount(), 3u);
}

TEST(PlayerStateLocalMirror, APayloadOfAnotherPlayerIsRefusedAndMarksNothing)
{
    StateTestWorld world;
    // The JSON is well formed and has a wallet, so the id inside, which differs from the one in
    // the key, is what gets it refused.
    Preferences::SetString(PayloadKey("alice"), R"({"playerId":"bob","wallet":{"coins":5}})");
    PlayerStateSnapshot snapshot;
    // Filled beforehand to show that a refused load empties the caller's snapshot instead of
    // leaving old values in it.
    snapshot.wallet = CloudWallet{1, 1, 1, 1};
    EXPECT_FALSE(PlayerStateLocalMirror::TryLoad("alice", snapshot));
    EXPECT_FALSE(snapshot.wallet);
    EXPECT_FALSE(PlayerStateLocalMirror::IsInitializedForPlayer("alice"));

    Preferences::SetString(PayloadKey("carol"), R"({"playerId":"carol","levels":[]})");
    EXPECT_FALSE(PlayerStateLocalMirror::TryLoad("carol", snapshot)) << "no wallet";
    EXPECT_FALSE(PlayerStateLocalMirror::IsInitializedForPlayer("carol"));
}

TEST(PlayerStateLocalMirror, AMalformedPayloadWarnsOnceAndLoadsNothing)
{
    StateTestWorld world;
    // Cut off inside the wallet object, so parsing fails. It is stored for the signed-in player
    // because hydration looks under that id.
    Preferences::SetString(PayloadKey(world.player), "{\"playerId\":\"" + world.player + "\",\"wallet\":{");
    Log::ScopedCapture log;
    EXPECT_FALSE(PlayerStateCache::TryHydrateFromLocalMirror());
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlayerStateLocalMirror] Failed to load snapshot: "));
    EXPECT_FALSE(PlayerStateCache::IsReady());
    EXPECT_FALSE(PlayerStateLocalMirror::IsInitializedForPlayer(world.player));

    // The next server answer writes a good copy over it.
    ASSERT_TRUE(world.Run(PlayerStateCache::RefreshAsync({}, true)));
    PlayerStateSnapshot snapshot;
    EXPECT_TRUE(PlayerStateLocalMirror::TryLoad(world.player, snapshot));
}

TEST(PlayerStateLocalMirror, StoredEntriesAreCleanedOnLoad)
{
    StateTestWorld world;
    // Level 4's 9 stars are cut to 3, the ids 0 and -4 and the null are dropped, and level 5 ends
    // with the 1 of its second entry. Best coins of -3 become 0, while 20 stays.
    Preferences::SetString(
        PayloadKey("p-1"),
        R"({"playerId":"p-1","savedAtUnix":1,"wallet":{"coins":9},)"
        R"("levels":[{"levelId":4,"stars":9},{"levelId":0,"stars":1},{"levelId":-4,"stars":2},null,{"levelId":5,"stars":2},{"levelId":5,"stars":1}],)"
        R"("levelBestCoins":[{"levelId":4,"value":-3},{"levelId":6,"value":20}]})");
    PlayerStateSnapshot snapshot;
    // Spaces around the id read the trimmed id's key.
    ASSERT_TRUE(PlayerStateLocalMirror::TryLoad("  p-1 ", snapshot));
    EXPECT_EQ(snapshot.levels, (std::map<int32_t, int32_t>{{4, 3}, {5, 1}}));
    EXPECT_EQ(snapshot.levelBestCoins, (std::map<int32_t, int32_t>{{4, 0}, {6, 20}}));
    EXPECT_FALSE(snapshot.progressSummary);
    EXPECT_FALSE(snapshot.daily);
    // No save ran here, so a successful load sets the mark by itself.
    EXPECT_TRUE(PlayerStateLocalMirror::IsInitializedForPlayer("p-1"));
}

TEST(PlayerStateLocalMirror, SavingWithoutAWalletOrIdWritesNothing)
{
    StateTestWorld world;
    PlayerStateSnapshot snapshot;
    snapshot.levels[1] = 3;
    PlayerStateLocalMirror::Save("p-2", snapshot);
    EXPECT_FALSE(Preferences::HasKey(PayloadKey("p-2")));
    EXPECT_FALSE(PlayerStateLocalMirror::IsInitializedForPlayer("p-2"));

    // With a wallet present, the blank id is the one reason left to write nothing.
    snapshot.wallet = CloudWallet{1, 2, 3, 4};
    PlayerStateLocalMirror::Save("   ", snapshot);
    EXPECT_FALSE(Preferences::HasKey(PayloadKey("")));
    EXPECT_FALSE(PlayerStateLocalMirror::IsInitializedForPlayer(" "));
    PlayerStateLocalMirror::MarkInitializedForPlayer("");
    EXPECT_FALSE(Preferences::HasKey(PlayerStateLocalMirror::InitKeyPrefix));

    // Level 1 still has its 3 stars from above. Ids 0 and -1 are left out and 8 stars are cut to
    // 3, so the saved list holds levels 1 and 7.
    snapshot.levels[0] = 2;
    snapshot.levels[-1] = 2;
    snapshot.levels[7] = 8;
    PlayerStateLocalMirror::Save(" p-2 ", snapshot);
    const std::string text = Preferences::GetString(PayloadKey("p-2"));
    const auto payload = Engine::IO::JsonValue::Parse(text);
    EXPECT_EQ(payload.Get("playerId").AsString(), "p-2");
    EXPECT_EQ(payload.Get("savedAtUnix").AsInt64(), Engine::Core::Clock::UnixSeconds());
    EXPECT_FALSE(payload.Contains("progressSummary"));
    // Compared as text, which also fixes the order of the levels and of the fields in each entry.
    EXPECT_EQ(payload.Get("levels").ToString(), R"([{"levelId":1,"stars":3},{"levelId":7,"stars":3}])");
    EXPECT_TRUE(PlayerStateLocalMirror::IsInitializedForPlayer("p-2"));
}

} // namespace
} // namespace QLX::Playground::Testing
