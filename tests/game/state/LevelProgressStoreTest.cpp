/*
 * Plants raw JSON text in the preferences, runs it through the progress store's loads and saves,
 * and checks both the returned record and the text left behind. The local-only load cleans what
 * the device holds, while the full load lays the cached cloud state over it and may write the
 * result back. Saves merge into the stored payload unless told to replace its levels. Each test
 * sets up its own StateTestWorld first, since preferences, sign-in and the player cache are shared
 * state, and drives tasks to their end with world.Run.
 */
#include "StateTestWorld.h"

#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateLocalMirror.h"
#include "platform/cloud/Auth.h"
#include "platform/engine/CancellationTokenSource.h"

#include <sys/stat.h>

#include <functional>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Prefs::Preferences;
using QLX::Runtime::EnvironmentStarsEntry;
using QLX::Runtime::LevelProgressData;
using QLX::Runtime::LevelProgressEntry;
using QLX::Runtime::LevelProgressStore;

// Writes the text past the store's own cleaning and commits it, so that a load meets exactly what
// the test planted.
void Store(const std::string& text)
{
    Preferences::SetString(LevelProgressStore::PayloadKey, text);
    Preferences::Save();
}

// Returns the raw text rather than a reloaded record, so a rewrite that would read back as the
// same record still shows.
std::string Stored()
{
    return Preferences::GetString(LevelProgressStore::PayloadKey);
}

// When the preferences file on disk last changed: a commit rewrites it.
std::pair<int64_t, int64_t> FileStamp()
{
    // The struct keyword is needed because the function of the same name hides the type. The empty
    // braces zero the fields.
    struct stat info
    {
    };
    // A missing file gives {-1, -1}. Two such stamps compare equal, so a caller must rule out -1
    // before taking equal stamps as proof that nothing was written.
    if (::stat(Preferences::CurrentPath().c_str(), &info) != 0)
        return {-1, -1};
    // The nanoseconds are needed to tell apart two commits made within the same second.
    return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// One row of the table below: the planted text, the load to use, and what the record and the log
// must show.
struct LoadCase
{
    const char* name;
    std::string stored;
    // LoadLocalOnly, or LoadAsync without ids while signed out (nothing cached).
    bool async;
    std::function<void(const LevelProgressData&)> check;
    // Defaults to 0, so a row that leaves it out also asserts that its load logs no warning.
    size_t warnings = 0;
};

TEST(LevelProgressStore, StoredPayloadsAreCleanedOnLoad)
{
    const std::vector<LoadCase> cases = {
        {"a level listed twice becomes one entry of the highest values, where it first stood",
         R"({"levels":[{"levelId":2,"stars":1,"bestCoins":0},{"levelId":5,"stars":1,"bestCoins":40},)"
         R"({"levelId":5,"stars":3,"bestCoins":10}]})",
         false,
         [](const LevelProgressData& d)
         {
             // Stars and coins take their maximum separately: {1, 40} and {3, 10} give {3, 40}, a
             // pair that neither entry held. The merged entry keeps the later stars without losing
             // the earlier coins.
             EXPECT_EQ(d.levels, (std::vector<LevelProgressEntry>{{2, 1, 0}, {5, 3, 40}}));
             // The text has no total, so it comes from the merged levels: 1 + 3 = 4. Counting the
             // repeated entry as well would give 5.
             EXPECT_EQ(d.totalStars, 4);
             EXPECT_EQ(d.lastCompletedLevelId, 5);
         }},
        {"environment ids differing in case and blanks merge, spelled as the first, last stars win",
         R"({"environmentStars":[{"envId":"  Reading_Hall ","stars":2},{"envId":"reading_hall","stars":5},)"
         R"({"envId":"   ","stars":9},{"envId":"Attic","stars":-2}]})",
         false,
         [](const LevelProgressData& d)
         {
             // The stars 2 and then 5 leave 5, and here the later value wins rather than the
             // larger. The entry with a blank id is dropped, and -2 stars become 0.
             EXPECT_EQ(d.environmentStars, (std::vector<EnvironmentStarsEntry>{{"Reading_Hall", 5}, {"Attic", 0}}));
             // Lookups trim blanks and ignore case as the merge does, so a caller need not know
             // the stored spelling.
             EXPECT_EQ(d.GetEnvironmentStars(" READING_HALL"), 5);
             EXPECT_EQ(d.GetEnvironmentStars(""), 0);
         }},
        {"out-of-range values read cleaned",
         R"({"lastSelectedLevelId":0,"coins":-20,"totalStars":-4,"lastCompletedLevelId":-1,"timeExtendCount":-1,)"
         R"("timeStopCount":-2,"autoShelfCount":-3,"musicVolume":1.7,"sfxVolume":-0.5,)"
         R"("levels":[{"levelId":3,"stars":7,"bestCoins":-5},{"levelId":0,"stars":3},{"levelId":-2,"stars":3}]})",
         false,
         [](const LevelProgressData& d)
         {
             // Level ids start at 1, so a stored 0 falls back to the first level.
             EXPECT_EQ(d.lastSelectedLevelId, 1);
             EXPECT_EQ(d.coins, 0);
             EXPECT_EQ(d.timeExtendCount + d.timeStopCount + d.autoShelfCount, 0);
             // Seven stars are cut to 3 and negative coins to 0, while entries with the ids 0 and
             // -2 are dropped altogether rather than corrected.
             EXPECT_EQ(d.levels, (std::vector<LevelProgressEntry>{{3, 3, 0}}));
             EXPECT_EQ(d.GetStars(3), 3);
             EXPECT_EQ(d.totalStars, 3);
             EXPECT_EQ(d.lastCompletedLevelId, 3);
             // Volumes are clamped to the range 0 to 1: 1.7 becomes 1 and -0.5 becomes 0.
             EXPECT_EQ(d.musicVolume, 1.0f);
             EXPECT_EQ(d.sfxVolume, 0.0f);
         }},
        {"the local-only load keeps a larger stored total",
         R"({"totalStars":30,"lastCompletedLevelId":40,"levels":[{"levelId":1,"stars":3},{"levelId":2,"stars":3},)"
         R"({"levelId":3,"stars":3},{"levelId":4,"stars":3}]})",
         false,
         [](const LevelProgressData& d)
         {
             // The four levels alone would give 4 * 3 = 12 stars and a last level of 4. The larger
             // stored figures survive, so the level list need not account for the whole total.
             EXPECT_EQ(d.totalStars, 30);
             EXPECT_EQ(d.lastCompletedLevelId, 40);
         }},
        {"the full load without a cached summary recomputes it",
         R"({"totalStars":30,"lastCompletedLevelId":40,"levels":[{"levelId":1,"stars":3},{"levelId":2,"stars":3},)"
         R"({"levelId":3,"stars":3},{"levelId":4,"stars":3}]})",
         true,
         [](const LevelProgressData& d)
         {
             // The same text as in the row before, but here the figures come from the levels
             // alone: 12 stars instead of 30 and level 4 instead of 40.
             EXPECT_EQ(d.totalStars, 12);
             EXPECT_EQ(d.lastCompletedLevelId, 4);
             EXPECT_EQ(d.levels.size(), 4u);
         }},
        {"keys that are missing keep their defaults", R"({"displayName":"Ada"})", false,
         [](const LevelProgressData& d)
         {
             // The text carries no version, so this is the default of the record itself.
             EXPECT_EQ(d.version, 6);
             EXPECT_EQ(d.displayName, "Ada");
             EXPECT_EQ(d.lastSelectedLevelId, 1);
             EXPECT_EQ(d.musicVolume, 1.0f);
             EXPECT_TRUE(d.levels.empty());
         }},
        {"text that is not JSON gives the defaults and one warning", "{levels: oops", false,
         [](const LevelProgressData& d)
         {
             EXPECT_TRUE(d.levels.empty());
             EXPECT_EQ(d.lastSelectedLevelId, 1);
         },
         1},
        {"a JSON text that is no object counts as unreadable too", "[1,2]", false,
         [](const LevelProgressData& d) { EXPECT_TRUE(d.levels.empty()); }, 1},
        {"blank text gives the defaults silently", "   ", false,
         [](const LevelProgressData& d) { EXPECT_EQ(d.coins, 0); }},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StateTestWorld world;
        if (c.async)
            Engine::Cloud::Auth::SignOut();
        Store(c.stored);
        // Capturing starts after the set-up, so that only warnings from the load are counted.
        Log::ScopedCapture log;
        const LevelProgressData data =
            c.async ? world.Run(LevelProgressStore::LoadAsync()) : LevelProgressStore::LoadLocalOnly();
        c.check(data);
        EXPECT_EQ(log.Count(LogType::Warning), c.warnings);
        if (c.warnings > 0)
        {
            // Both rows that expect a warning use LoadLocalOnly, so this wording is shared by the
            // two ways of loading.
            EXPECT_TRUE(log.Contains(LogType::Warning, "[LevelProgressStore] LoadAsync local failed: "));
        }
        // Cleaned and recomputed values live only in the returned record until something saves it.
        EXPECT_EQ(Stored(), c.stored) << "loading alone writes nothing";
    }
}

TEST(LevelProgressStore, AnUnreadablePayloadIsOverwrittenByTheNextSave)
{
    StateTestWorld world;
    Store("not json at all");
    LevelProgressData data = LevelProgressStore::LoadLocalOnly();
    data.SetStars(2, 2);
    // A save merges with what is stored, so it has to get past the unreadable text instead of
    // failing on it.
    world.Run(LevelProgressStore::SaveAsync(data));
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().GetStars(2), 2);
}

TEST(LevelProgressStore, SavesMergeLevelsUpwardUnlessAskedToReplaceThem)
{
    StateTestWorld world;
    LevelProgressData data;
    data.levels = {{3, 3, 40}, {4, 1, 5}};
    world.Run(LevelProgressStore::SaveAsync(data));

    LevelProgressData worse;
    worse.levels = {{3, 1, 10}, {6, 2, 0}};
    world.Run(LevelProgressStore::SaveAsync(worse));
    // Level 3 keeps {3, 40} against the weaker {1, 10}, level 4 survives although the second save
    // lacks it, and the new level 6 goes to the end.
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().levels,
              (std::vector<LevelProgressEntry>{{3, 3, 40}, {4, 1, 5}, {6, 2, 0}}));

    // With the last argument true the given list is taken as it stands: level 4 disappears and
    // level 3 falls to one star. The empty braces are a token that never cancels.
    world.Run(LevelProgressStore::SaveAsync(worse, {}, true));
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().levels, (std::vector<LevelProgressEntry>{{3, 1, 10}, {6, 2, 0}}));
}

TEST(LevelProgressStore, ABlankNameKeepsTheStoredOneAndUnchangedDataWritesNothing)
{
    StateTestWorld world;
    LevelProgressData data;
    data.displayName = "Ada";
    data.avatarId = "owl";
    data.levels = {{1, 2, 30}};
    data.environmentStars = {{"Hall", 2}};
    world.Run(LevelProgressStore::SaveAsync(data));

    LevelProgressData later = LevelProgressStore::LoadLocalOnly();
    // A name of blanks and an empty avatar id both count as not given, so a caller without them
    // cannot erase the stored ones.
    later.displayName = "  ";
    later.avatarId.clear();
    world.Run(LevelProgressStore::SaveAsync(later));
    const LevelProgressData reread = LevelProgressStore::LoadLocalOnly();
    EXPECT_EQ(reread.displayName, "Ada");
    EXPECT_EQ(reread.avatarId, "owl");

    // load -> save -> load of unchanged progress leaves the file alone.
    const std::string text = Stored();
    const auto stamp = FileStamp();
    // Without this check, a file that could not be read would make the equal stamps below pass for
    // the wrong reason.
    ASSERT_NE(stamp.first, -1);
    world.Run(LevelProgressStore::SaveAsync(LevelProgressStore::LoadLocalOnly()));
    world.Run(LevelProgressStore::SaveAsync(LevelProgressStore::LoadLocalOnly()));
    // The stamp is compared as well as the text, because rewriting the same text would leave the
    // text check content.
    EXPECT_EQ(FileStamp(), stamp);
    EXPECT_EQ(Stored(), text);

    // The check sees a write even of the same text.
    Preferences::SetString(LevelProgressStore::PayloadKey, text);
    Preferences::Save();
    // Shows that two commits in quick succession do move the stamp, without which the equality
    // above would prove nothing.
    EXPECT_NE(FileStamp(), stamp);

    LevelProgressData changed = LevelProgressStore::LoadLocalOnly();
    // 0.25 has an exact binary form, so the exact comparison after the trip through text can hold.
    changed.musicVolume = 0.25f;
    world.Run(LevelProgressStore::SaveAsync(changed));
    EXPECT_NE(FileStamp(), stamp);
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().musicVolume, 0.25f);
}

TEST(LevelProgressStore, SavingWithACancelledTokenThrowsBeforeTouchingAnything)
{
    StateTestWorld world;
    Store(R"({"coins":5})");
    Engine::World::CancellationTokenSource source;
    source.Cancel();
    LevelProgressData data;
    data.coins = 99;
    // The call is not passed to world.Run: the exception has to leave the call itself instead of
    // waiting in a returned task.
    EXPECT_THROW(LevelProgressStore::SaveAsync(data, source.Token()), Engine::Core::OperationCanceledError);
    EXPECT_EQ(Stored(), R"({"coins":5})");
}

TEST(LevelProgressStore, TheFullLoadLaysTheServerStateOverTheLocalRecordAndSavesIt)
{
    StateTestWorld world;
    // Gives the server its own figures: 100 starting coins + 30 = 130, and level 4 with 2 stars
    // and 30 best coins.
    ASSERT_TRUE(world.Run(CloudCodeApi::ApplyMatchDeltasAsync("m-1", 30, {}, {{4, 2, 30}})));
    // The device claims far more than the server holds; the server's figures win.
    Store(R"({"displayName":"Ada","coins":9999,"timeExtendCount":50,"totalStars":90,)"
          R"("levels":[{"levelId":1,"stars":3,"bestCoins":50},{"levelId":9,"stars":2,"bestCoins":5}]})");

    const LevelProgressData data = world.Run(LevelProgressStore::LoadAsync({4, 5}, {}));
    EXPECT_EQ(data.coins, 130);
    EXPECT_EQ(data.timeExtendCount, 1);
    // Neither the device's claimed 90 nor its levels' 3 + 2 = 5 counts. The total is the server's
    // 2, from level 4 alone.
    EXPECT_EQ(data.totalStars, 2);
    EXPECT_EQ(data.lastCompletedLevelId, 4);
    // Level 5 has neither stars nor coins on the server, and levels not asked for are not in the record.
    EXPECT_EQ(data.levels, (std::vector<LevelProgressEntry>{{4, 2, 30}}));
    // The name is known only to the device, so it has to come through from the local record.
    EXPECT_EQ(data.displayName, "Ada");

    // The stored payload keeps every local level (merged) and takes the server's wallet and totals.
    const LevelProgressData stored = LevelProgressStore::LoadLocalOnly();
    EXPECT_EQ(stored.coins, 130);
    EXPECT_EQ(stored.timeExtendCount, 1);
    // Unlike the returned record, which lists only requested levels, the payload keeps local
    // levels 1 and 9 first and appends level 4. Saving the returned list in place of the merge
    // would lose the device's progress.
    EXPECT_EQ(stored.levels, (std::vector<LevelProgressEntry>{{1, 3, 50}, {9, 2, 5}, {4, 2, 30}}));
    EXPECT_EQ(world.Coins(), 130) << "the device's coins never went up";
}

TEST(LevelProgressStore, TheFullLoadWithNothingCachedReturnsTheLocalRecordAndSavesNothing)
{
    StateTestWorld world;
    Engine::Cloud::Auth::SignOut();
    const std::string text = R"({"coins":12,"levels":[{"levelId":4,"stars":2,"bestCoins":3}]})";
    Store(text);
    const LevelProgressData data = world.Run(LevelProgressStore::LoadAsync({4, 5}, {}));
    // Naming ids makes the list cover just those levels as cached, and nothing is cached. The
    // stored level 4 therefore does not appear, though the coins still come from the local text.
    EXPECT_TRUE(data.levels.empty());
    EXPECT_EQ(data.coins, 12);
    EXPECT_EQ(Stored(), text);
}

TEST(LevelProgressStore, RecordHelpersFollowTheirRules)
{
    LevelProgressData data;
    data.SetStars(0, 3);
    data.SetStars(-1, 3);
    EXPECT_TRUE(data.levels.empty());
    data.SetStars(4, 9);
    data.levels[0].bestCoins = 12;
    data.SetStars(4, 1);
    // Setting stars overwrites, even downwards, and leaves the best coins of 12 alone. The rule
    // that values only rise belongs to saving, not to this helper.
    EXPECT_EQ(data.levels, (std::vector<LevelProgressEntry>{{4, 1, 12}}));
    EXPECT_TRUE(data.IsCompleted(4));
    EXPECT_FALSE(data.IsCompleted(5));
    EXPECT_EQ(data.GetBestCoins(4), 12);
    EXPECT_EQ(data.GetBestCoins(0), 0);
    data.SetStars(6, 2);
    EXPECT_EQ(data.totalStars, 3);
    EXPECT_EQ(data.lastCompletedLevelId, 6);
    data.SetStars(6, 0);
    // Zero stars undo the completion of level 6, so the highest completed level falls back to 4.
    EXPECT_EQ(data.lastCompletedLevelId, 4);

    data.SetEnvironmentStars("  ", 4);
    EXPECT_TRUE(data.environmentStars.empty());
    data.SetEnvironmentStars(" attic ", 2);
    data.SetEnvironmentStars("ATTIC", -3);
    // Both calls reach one entry because case and outer blanks are ignored. The later spelling
    // replaces the first, unlike on load, where the first is kept, and -3 stars become 0.
    EXPECT_EQ(data.environmentStars, (std::vector<EnvironmentStarsEntry>{{"ATTIC", 0}}));
}

} // namespace
} // namespace QLX::Playground::Testing

namespace QLX::Playground::Testing
{
namespace
{

// Whatever the device holds under the two keys, reading it never fails: it gives cleaned values or the defaults.
TEST(LevelProgressStore, DamagedStoredTextsReadAsCleanedRecordsOrDefaults)
{
    // The brackets balance, so this text tries deep nesting rather than broken syntax.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // The texts vary the root type, the member types and the numbers: a fractional id, an id
    // beyond 32 bits, and the limits of a 32-bit integer.
    const std::vector<std::string> texts = {
        "null",
        "\"just text\"",
        "42",
        deep,
        "{\"levels\":{}}",
        "{\"levels\":[1,\"a\",null,{},[],{\"levelId\":3.5,\"stars\":2}]}",
        "{\"levels\":[{\"levelId\":99999999999,\"stars\":2}],\"coins\":1e40}",
        "{\"environmentStars\":[{\"envId\":7,\"stars\":\"x\"},{\"envId\":\"A\"}]}",
        "{\"musicVolume\":\"loud\",\"sfxVolume\":null,\"displayName\":[1]}",
        "{\"lastSelectedLevelId\":-2147483648,\"totalStars\":2147483647}",
    };
    // One world serves all the texts, because Store overwrites whatever the round before saved.
    StateTestWorld world;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text.substr(0, 60));
        Store(text);
        const LevelProgressData data = LevelProgressStore::LoadLocalOnly();
        // Only ranges are checked here, since which entries survive differs from text to text.
        for (const auto& entry : data.levels)
        {
            EXPECT_GT(entry.levelId, 0);
            EXPECT_GE(entry.stars, 0);
            EXPECT_LE(entry.stars, 3);
        }
        for (const auto& entry : data.environmentStars)
            EXPECT_FALSE(entry.envId.empty());
        EXPECT_GE(data.lastSelectedLevelId, 1);
        EXPECT_GE(data.musicVolume, 0.0f);
        EXPECT_LE(data.sfxVolume, 1.0f);
        // A save after it stores a clean payload that reads back the same.
        world.Run(LevelProgressStore::SaveAsync(data));
        const LevelProgressData again = LevelProgressStore::LoadLocalOnly();
        EXPECT_EQ(again.levels, data.levels);
        EXPECT_EQ(again.environmentStars, data.environmentStars);

        // The mirror keeps its payload under a key for each player, so the text has to go under
        // the signed-in player's id to be read at all.
        const std::string key = std::string(PlayerStateLocalMirror::PayloadKeyPrefix) + world.player;
        Preferences::SetString(key, text);
        EXPECT_FALSE(PlayerStateCache::TryHydrateFromLocalMirror());
        // A refused hydration must also leave the cache empty, not half filled.
        EXPECT_FALSE(PlayerStateCache::IsReady());
    }
}

} // namespace
} // namespace QLX::Playground::Testing
