/*
 * Checks the preferences store from memory to disk: typed reads and writes, what a save makes
 * durable, and what happens when the process dies or the file is unusable. The store is static
 * state, so tests follow one cycle: reset, open a path in a temporary folder, change values, save,
 * then reset and open again to read what reached the file. Two tests fork a child and kill it,
 * using a pipe to know how far it got. The damage tests build broken SQLite files by hand and
 * expect each to be set aside and replaced by a working one.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "tests/platform/io/TempFolder.h"

#include <bit>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine::Prefs
{
namespace
{

struct PreferencesFixture : ::testing::Test
{
    PreferencesFixture()
    {
        Preferences::ResetForTests();
        Preferences::Open(path);
    }
    // A destructor body runs before the members are destroyed, so the store is reset while the
    // temporary folder still exists.
    ~PreferencesFixture() override { Preferences::ResetForTests(); }

    // Drops the in-memory state without saving and reads the file again, as a new process would.
    void Reopen()
    {
        Preferences::ResetForTests();
        Preferences::Open(path);
    }

    IO::Testing::TempFolder temp;
    // Built from temp, so it has to be declared after it; both are ready before the constructor
    // body opens the store.
    std::string path = temp / "prefs.sqlite";
};

// A value is returned only by the getter of the type it was written with. Asking for "volume",
// stored as 0.25f, through GetInt gives the caller's default of -1, with no conversion.
TEST_F(PreferencesFixture, ValuesAreTypedAndAnotherTypeReadsAsTheDefault)
{
    Preferences::SetInt("count", 7);
    Preferences::SetFloat("volume", 0.25f);
    Preferences::SetString("locale", "it");
    struct Case
    {
        const char* key;
        std::int32_t asInt;
        float asFloat;
        const char* asString;
    };
    const Case kCases[] = {
        {"count", 7, -1.0f, "def"},
        {"volume", -1, 0.25f, "def"},
        {"locale", -1, -1.0f, "it"},
        {"missing", -1, -1.0f, "def"},
    };
    // The first pass reads values just set, and the save and reopen at its end make the second
    // pass read them from the file. Both have to agree, so the stored type must survive as well as
    // the value.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(c.key) + (pass == 0 ? " in memory" : " after reopening"));
            EXPECT_EQ(Preferences::GetInt(c.key, -1), c.asInt);
            EXPECT_EQ(Preferences::GetFloat(c.key, -1.0f), c.asFloat);
            EXPECT_EQ(Preferences::GetString(c.key, "def"), c.asString);
        }
        EXPECT_TRUE(Preferences::HasKey("count")) << "a getter of another type leaves the key alone";
        Preferences::Save();
        Reopen();
    }
    // Without a default argument, a missing key reads as zero or as an empty string.
    EXPECT_EQ(Preferences::GetInt("missing"), 0);
    EXPECT_EQ(Preferences::GetString("missing"), "");
}

// Covers both sides of a save: a write with no save is gone after reopening, and later writes do
// not leak into a state already saved. Coins is saved as 5, then set to 6 in memory only, and
// reads 5 again.
TEST_F(PreferencesFixture, WritesAreVisibleAtOnceButDurableOnlyAfterSave)
{
    Preferences::SetString("guest", "id-1");
    EXPECT_EQ(Preferences::GetString("guest"), "id-1");
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("guest")) << "unsaved writes are lost";

    Preferences::SetString("guest", "id-1");
    Preferences::SetInt("coins", 5);
    Preferences::Save();
    Preferences::SetInt("coins", 6);
    Preferences::SetString("guest", "changed");
    Reopen();
    EXPECT_EQ(Preferences::GetString("guest"), "id-1");
    EXPECT_EQ(Preferences::GetInt("coins"), 5);
}

TEST_F(PreferencesFixture, DeletionsAreSavedLikeWrites)
{
    Preferences::SetInt("a", 1);
    Preferences::SetInt("b", 2);
    Preferences::SetInt("c", 3);
    Preferences::Save();
    Preferences::DeleteKey("a");
    // Deleting a key that does not exist is harmless and must not spoil the save that carries the
    // real deletion.
    Preferences::DeleteKey("never-there");
    EXPECT_FALSE(Preferences::HasKey("a"));
    Preferences::Save();
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("b"), 2);

    // The clearing and the write after it go into the same save, so their order matters: "b" and
    // "c" must go while "after" stays. Applying the clearing last would lose it.
    Preferences::DeleteAll();
    Preferences::SetInt("after", 9);
    Preferences::Save();
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    EXPECT_EQ(Preferences::GetInt("after"), 9);

    // Three changes to one key before a single save: the last one wins. A leftover deletion would
    // make the key vanish instead of reading 2.
    Preferences::SetInt("d", 1);
    Preferences::DeleteKey("d");
    Preferences::SetInt("d", 2);
    Preferences::Save();
    Reopen();
    EXPECT_EQ(Preferences::GetInt("d"), 2);
}

TEST_F(PreferencesFixture, KeysAndTextsAreStoredVerbatim)
{
    // Each key is awkward in its own way: SQL text, an empty string, an embedded zero byte,
    // multi-byte UTF-8, a path. The explicit length of 7 keeps the bytes after the zero, which a
    // plain literal would cut off. Keys therefore have to be passed to SQLite as data with a
    // length, not as SQL or C strings.
    const std::string kKeys[] = {
        "QLX.LevelProgress.PayloadV1", "player/abc-123/seen",          "'; DROP TABLE prefs; --", "",
        std::string("nul\0key", 7),    "caf\xC3\xA9 \xF0\x9F\x98\x80", "../../etc/passwd",
    };
    for (const auto& key : kKeys)
    {
        Preferences::SetString(key, "value of " + key);
    }
    // Long enough to outgrow a single database page, with a zero byte near the end, so the full
    // length of 100004 bytes has to be kept.
    Preferences::SetString("payload", std::string(100000, 'x') + std::string("\0end", 4));
    Preferences::Save();
    Reopen();
    for (const auto& key : kKeys)
    {
        EXPECT_EQ(Preferences::GetString(key), "value of " + key) << key;
    }
    EXPECT_EQ(Preferences::GetString("payload"), std::string(100000, 'x') + std::string("\0end", 4));
    EXPECT_FALSE(IO::File::Exists(temp / "etc/passwd"));
}

// Compares bits, because == would accept 0.0 for -0.0 and would reject a NaN even when it came
// back intact.
TEST_F(PreferencesFixture, FloatsAndIntsSurviveBitExactly)
{
    const float kFloats[] = {0.1f,
                             -0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity(),
                             std::bit_cast<float>(0x7FC12345u)};
    for (std::size_t i = 0; i < std::size(kFloats); ++i)
    {
        Preferences::SetFloat("f" + std::to_string(i), kFloats[i]);
    }
    Preferences::SetInt("min", std::numeric_limits<std::int32_t>::min());
    Preferences::SetInt("max", std::numeric_limits<std::int32_t>::max());
    Preferences::Save();
    Reopen();
    for (std::size_t i = 0; i < std::size(kFloats); ++i)
    {
        // The default of 5.0 is not among the test values, so a lost key cannot pass as a stored
        // one.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(Preferences::GetFloat("f" + std::to_string(i), 5.0f)),
                  std::bit_cast<std::uint32_t>(kFloats[i]))
            << i;
    }
    EXPECT_EQ(Preferences::GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Preferences::GetInt("max"), std::numeric_limits<std::int32_t>::max());
}

// No path is opened here: the first access opens the default store on its own, so the folder
// override has to be in place before it.
TEST(Preferences, TheDefaultStoreLivesInTheDataFolder)
{
    IO::Testing::TempFolder temp;
    IO::Paths::SetPersistentDataOverride(temp.Path());
    Preferences::ResetForTests();
    Preferences::SetInt("x", 1);
    Preferences::Save();
    EXPECT_EQ(Preferences::CurrentPath(), temp / "prefs.sqlite");
    EXPECT_TRUE(IO::File::Exists(temp / "prefs.sqlite"));
    Preferences::ResetForTests();
    // After the reset this read is the first access, so the value must come from the file in the
    // overridden folder.
    EXPECT_EQ(Preferences::GetInt("x"), 1);
    Preferences::ResetForTests();
    IO::Paths::ResetOverrides();
}

// Reads one line from the child's pipe; empty at end of file.
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    // Reads a byte at a time so that nothing past the newline is consumed; the next call then
    // starts at the next report. A partial line at end of file is returned as it is.
    while (::read(fd, &c, 1) == 1)
    {
        if (c == '\n')
        {
            return line;
        }
        line += c;
    }
    return line;
}

// Runs in the forked child. A failed or short write ends it through _exit, which skips the exit
// handlers and buffered output inherited from the test process. The parent then sees the pipe
// close instead of waiting for a report.
void Report(int fd, const std::string& text)
{
    const std::string line = text + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    {
        ::_exit(3);
    }
}

TEST_F(PreferencesFixture, AProcessKilledAfterSaveLeavesExactlyTheSavedState)
{
    Preferences::SetInt("old", 1);
    Preferences::Save();
    // Resets the store before the fork: an SQLite connection must not be carried into a child
    // process, so each side opens its own.
    Preferences::ResetForTests();

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        Preferences::Open(path);
        Preferences::SetInt("level", 4);
        Preferences::SetString("name", "saved");
        Preferences::DeleteKey("old");
        // The last save in the child. Everything after it changes memory only and must leave no
        // trace in the file.
        Preferences::Save();
        Preferences::SetInt("level", 5);
        Preferences::SetString("unsaved", "x");
        Preferences::DeleteKey("name");
        Preferences::DeleteAll();
        // Tells the parent that all the unsaved changes have been made, so the kill cannot come
        // too early to test them.
        Report(channel[1], "written");
        for (;;)
        {
            ::pause();
        }
    }
    ::close(channel[1]);
    // The parent has closed its copy of the write end, so if the child dies early this read
    // returns an empty line and fails instead of blocking.
    EXPECT_EQ(ReadLine(channel[0]), "written");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(channel[0]);

    // SIGKILL cannot be caught, so the child had no chance to save on exit. What is read here is
    // the state of its last save: level 4 rather than 5, and "name" still present.
    Reopen();
    EXPECT_EQ(Preferences::GetInt("level"), 4);
    EXPECT_EQ(Preferences::GetString("name"), "saved");
    EXPECT_FALSE(Preferences::HasKey("old"));
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
}

// Every save rewrites all the keys with one generation number, so a half-applied save would show
// as keys from different generations.
TEST_F(PreferencesFixture, AProcessKilledDuringSaveLeavesOneWholeSavedState)
{
    constexpr int kKeys = 200;
    Preferences::ResetForTests();
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        Preferences::Open(path);
        // Makes each save about 400 KB, 200 keys of 2000 bytes, so that writing takes long enough
        // for a kill to land inside it.
        const std::string filler(2000, 'f');
        for (int generation = 1;; ++generation)
        {
            for (int k = 0; k < kKeys; ++k)
            {
                Preferences::SetString("k" + std::to_string(k), std::to_string(generation) + filler);
            }
            Preferences::SetInt("generation", generation);
            Preferences::Save();
            // Sent only after the save returned, so a reported generation is one that must survive
            // the kill.
            Report(channel[1], std::to_string(generation));
        }
    }
    ::close(channel[1]);
    // Let a few saves complete, then kill while the child is in the middle of the next ones.
    int reported = 0;
    while (reported < 3)
    {
        const std::string line = ReadLine(channel[0]);
        ASSERT_FALSE(line.empty()) << "the child stopped";
        reported = std::stoi(line);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(channel[0]);

    Reopen();
    const int generation = Preferences::GetInt("generation");
    // The file cannot be older than the last report. It can be one newer, because the child may be
    // killed after the next save is complete but before its report is read: after reading 3, both
    // 3 and 4 are valid.
    EXPECT_TRUE(generation == reported || generation == reported + 1) << generation << " vs " << reported;
    const std::string expected = std::to_string(generation) + std::string(2000, 'f');
    // All keys must match the generation stored with them, whichever of the two it is.
    for (int k = 0; k < kKeys; ++k)
    {
        ASSERT_EQ(Preferences::GetString("k" + std::to_string(k)), expected) << "key " << k << " is torn";
    }
}

// Fills `path` with a real preferences database holding one value, then damages it as the case says.
void MakeDatabase(const std::string& path)
{
    Preferences::ResetForTests();
    Preferences::Open(path);
    // Gives about 60,000 bytes of values, so the damage done later, at most up to offset 16384,
    // falls on existing content and does not just extend the file. It also includes "key1", which
    // must be gone after the replacement.
    for (int i = 0; i < 300; ++i)
    {
        Preferences::SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
    Preferences::Save();
    Preferences::ResetForTests();
}

// Opens for update, which keeps the file's length and all other bytes; a plain write mode would
// empty it first.
void Overwrite(const std::string& path, long offset, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, offset, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Uses the table name of the store with other columns, so a check of the name alone would accept
// it.
void ForeignSchema(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, something BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A database holding exactly the SQL given, as another program (or a crafted file) might leave it.
std::function<void(const std::string&)> DatabaseOf(std::string sql)
{
    // Captures the SQL by value, because the returned function runs long after this call has
    // ended.
    return [sql](const std::string& path)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
}

// Cases append one extra object to this table, so that the addition is the only reason to refuse
// the file.
constexpr const char* kOwnTable = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";

// For each kind of damage, opening must log an error naming the path, move the file aside with its
// bytes unchanged, and leave an empty store that can save. Each case has its own folder, so the
// moved files of one case cannot be counted in another.
TEST(Preferences, ADamagedDatabaseIsMovedAsideLoggedAndReplaced)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> damage;
    };
    const Case kCases[] = {
        {"not a database", [](const std::string& p) { IO::File::WriteAllText(p, std::string(5000, 'Z')); }},
        {"damaged header",
         [](const std::string& p)
         {
             MakeDatabase(p);
             // These 16 bytes cover exactly the identifying string at the start of an SQLite file,
             // while the pages behind it stay intact.
             Overwrite(p, 0, "garbage garbage!");
         }},
        {"damaged pages",
         [](const std::string& p)
         {
             MakeDatabase(p);
             // Starts after the first 4096 bytes, so the header stays valid and the damage only
             // shows when later content is read.
             Overwrite(p, 4096, std::string(3 * 4096, '\x5A'));
         }},
        {"foreign table layout", ForeignSchema},
        // Reading this view never ends: the store must refuse it by its schema, before any read.
        {"view over an endless query",
         DatabaseOf("CREATE VIEW prefs(key, type, value) AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                    "FROM r) SELECT n, 0, n FROM r;")},
        // Every save would fail.
        {"check constraint",
         DatabaseOf("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value CHECK (type < "
                    "0));")},
        // Every save would vanish.
        {"trigger", DatabaseOf(std::string(kOwnTable) +
                               "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;")},
        {"extra table", DatabaseOf(std::string(kOwnTable) + "CREATE TABLE other (x);")},
        {"extra index", DatabaseOf(std::string(kOwnTable) + "CREATE INDEX by_type ON prefs (type);")},
        // Reads well, but its header's write version forbids every save.
        {"header forbids writing",
         [](const std::string& p)
         {
             MakeDatabase(p);
             // Byte 18 of the header is the write version, and SQLite treats a value above 2 as
             // read-only. The read version in the next byte is untouched, so reading still works.
             Overwrite(p, 18, std::string(1, '\x0B'));
         }},
        // Page headers whose sizes make SQLite report running out of memory (a file the fuzzer found).
        {"page header sizes past any allocation",
         [](const std::string& p)
         {
             IO::File::WriteAllBytes(p, IO::File::ReadAllBytes(std::string(QLX_FUZZ_CRASHES) +
                                                               "/preferences/page_header_out_of_memory.sqlite"));
         }},
        // A key renamed in the table but not in its index: the quick check passes it, every save then fails.
        {"index disagrees with its table",
         [](const std::string& p)
         {
             IO::File::WriteAllBytes(p, IO::File::ReadAllBytes(std::string(QLX_FUZZ_CRASHES) +
                                                               "/preferences/index_disagrees_with_table.sqlite"));
         }},
        {"oversized value", DatabaseOf(std::string(kOwnTable) +
                                       "INSERT INTO prefs VALUES ('key1', 2, CAST(zeroblob(17000000) AS TEXT));")},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        IO::Testing::TempFolder temp;
        const std::string path = temp / "prefs.sqlite";
        c.damage(path);
        // Taken before opening, because the store is expected to move this file and put a new one
        // in its place.
        const auto damagedBytes = IO::File::ReadAllBytes(path);
        // SQLite looks for a rollback journal under this name, so one left behind could be applied
        // to the new database.
        IO::File::WriteAllText(path + "-journal", "stale journal");

        // Capturing has to start before the open, which is where the damage is reported.
        Core::Log::ScopedCapture log;
        Preferences::ResetForTests();
        Preferences::Open(path);
        EXPECT_TRUE(log.Contains(Core::LogType::Error, "damaged"));
        EXPECT_TRUE(log.Contains(Core::LogType::Error, path));
        EXPECT_FALSE(Preferences::HasKey("key1"));

        std::vector<std::string> aside;
        // A journal may have been moved along with the database under a matching name, so it is
        // filtered out before counting.
        for (const auto& file : IO::Directory::GetFiles(temp.Path(), "prefs.sqlite.corrupt-*"))
        {
            if (!file.ends_with("-journal"))
            {
                aside.push_back(file);
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(IO::File::ReadAllBytes(aside[0]), damagedBytes);
        // SQLite may discard a journal it cannot use; either way it must not sit beside the new database.
        EXPECT_FALSE(IO::File::Exists(path + "-journal") &&
                     IO::File::ReadAllText(path + "-journal") == "stale journal");
        // What follows the prefix has to be a non-empty run of digits.
        const std::string stamp = IO::Path::GetFileName(aside[0]).substr(std::string("prefs.sqlite.corrupt-").size());
        EXPECT_FALSE(stamp.empty());
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;

        Preferences::SetInt("fresh", 1);
        Preferences::Save();
        Preferences::ResetForTests();
        Preferences::Open(path);
        EXPECT_EQ(Preferences::GetInt("fresh"), 1) << "the new database works";
        // Resets the store before the temporary folder of this case goes out of scope.
        Preferences::ResetForTests();
    }
}

// A save is all or nothing: "first" is short enough to store, but it shares a save with a value of
// 17,825,792 bytes that is refused, so neither key is in the file afterwards.
TEST_F(PreferencesFixture, AValueTooLongToStoreFailsTheSaveAndWritesNothingElse)
{
    Preferences::SetString("first", "kept");
    Preferences::SetString("second", std::string(17 * 1024 * 1024, 'x'));
    Core::Log::ScopedCapture log;
    Preferences::Save();
    EXPECT_TRUE(log.Contains(Core::LogType::Error, "longer than"));
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("first"));
    EXPECT_FALSE(Preferences::HasKey("second"));
}

// The parent of the path is an ordinary file, so no database can be created there. Values then
// live in memory only, and reads still return them.
TEST(Preferences, AnUnopenableStoreIsLoggedAndStillServesReads)
{
    IO::Testing::TempFolder temp;
    IO::File::WriteAllText(temp / "file", "x");
    Core::Log::ScopedCapture log;
    Preferences::ResetForTests();
    Preferences::Open(temp / "file/prefs.sqlite");
    Preferences::SetInt("k", 3);
    EXPECT_EQ(Preferences::GetInt("k"), 3);
    Preferences::Save();
    EXPECT_GE(log.Count(Core::LogType::Error), 1u);
    // The file in the way is not the store's own, so it must be neither moved aside nor
    // overwritten.
    EXPECT_EQ(IO::File::ReadAllText(temp / "file"), "x");
    Preferences::ResetForTests();
}

} // namespace
} // namespace Engine::Prefs
