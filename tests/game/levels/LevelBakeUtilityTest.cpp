/*
 * Exercises the saving, loading, naming and listing of level files on a real temporary folder. A
 * generated level becomes a blob, TrySave turns it into a file under a composed or cleaned name,
 * and TryLoad reads it back into a blob and a runtime config, refusing damaged content. Failures
 * come back as false with a message, and an existing file must survive a refused or broken save.
 */
#include "game/levels/LevelBakeUtility.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/MemoryStream.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace QLX::Runtime;
using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;

namespace
{

// Gives each test an empty folder of its own and makes it the persistent data folder, which is
// where saves go when no folder is named.
class LevelBakeUtilityTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The test's name is part of the path, so two tests never share a folder. Removing it
        // first clears what an aborted run may have left behind.
        _root = std::filesystem::temp_directory_path() /
                ("qlx_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
        Engine::IO::Paths::SetPersistentDataOverride(_root.string());
    }

    void TearDown() override
    {
        Engine::IO::Paths::ResetOverrides();
        std::filesystem::remove_all(_root);
    }

    std::string Folder(const std::string& name) const { return (_root / name).string(); }

    // Generates a real level from a default profile. The config is passed as a plain pointer and
    // lives until the function returns, after the blob has been made.
    static LevelBlobStatic SampleBlob(int32_t levelNumber)
    {
        LevelGenProfile profile;
        const auto config = LevelGenerator::Generate(levelNumber, &profile);
        return LevelBakeUtility::CreateBlob(config.get(), levelNumber);
    }

    std::filesystem::path _root;
};

} // namespace

// Three digits are a minimum and not a limit: 7 becomes 007, while 1234 stays whole. Numbers below
// 1 are raised to 1, so scene 0 with level -3 gives 001 and 001. Without a scene argument the
// scene is 1.
TEST(LevelBakeUtilityNames, FileNamesAreComposedWithThreeDigitsAtLeast)
{
    struct Case
    {
        int32_t scene;
        int32_t level;
        const char* expected;
    };
    const Case cases[] = {{2, 7, "SCENA_002_LEVEL_007.qlx"},
                          {1, 1234, "SCENA_001_LEVEL_1234.qlx"},
                          {0, -3, "SCENA_001_LEVEL_001.qlx"},
                          {999, 999, "SCENA_999_LEVEL_999.qlx"}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelBakeUtility::ComposeFileName(c.scene, c.level), c.expected);
    EXPECT_EQ(LevelBakeUtility::ComposeFileName(5), "SCENA_001_LEVEL_005.qlx");
}

// Separators are removed rather than replaced, so "../../etc/passwd" collapses into one name,
// "....etcpasswd", with no folder part left. Outer white space is trimmed, including the non-ASCII
// kind, while inner spaces and accented letters stay.
TEST(LevelBakeUtilityNames, SanitisingKeepsOneSafeNameComponent)
{
    struct Case
    {
        std::string given;
        std::string expected;
    };
    const Case cases[] = {
        {"a/b c ", "ab c"},
        {"   ", ""},
        {"\t\n", ""},
        {"../../etc/passwd", "....etcpasswd"},
        {"/abs/path", "abspath"},
        {std::string("x\0y", 3), "x_y"},
        {"  Level 7  ", "Level 7"},
        {"\xC2\xA0name\xE3\x80\x80", "name"},
        {"livello è", "livello è"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelBakeUtility::SanitizeFileName(c.given), c.expected) << c.given;
}

// A blank name gives an empty path instead of the bare folder, so a caller can tell that no level
// was named.
TEST(LevelBakeUtilityNames, RuntimeLevelPathJoinsTheShippedFolder)
{
    EXPECT_EQ(LevelBakeUtility::ResolveRuntimeLevelPath("  "), "");
    EXPECT_EQ(LevelBakeUtility::ResolveRuntimeLevelPath(""), "");
    EXPECT_EQ(LevelBakeUtility::ResolveRuntimeLevelPath("SCENA_001_LEVEL_002.qlx"),
              Path::Combine(LevelBakeUtility::StreamingDirectory(), "SCENA_001_LEVEL_002.qlx"));
    EXPECT_TRUE(LevelBakeUtility::StreamingDirectory().ends_with("/Levels"));
}

// A name that is empty after cleaning, as "//" is, falls back to the one composed from the blob's
// level number, 42. The extension is added when missing and recognised in any case, so "a.QLX"
// does not get a second one.
TEST_F(LevelBakeUtilityTest, SaveTargetNamesAreResolvedFromTheGivenName)
{
    struct Case
    {
        std::string fileName;
        std::string expected;
    };
    const Case cases[] = {{"", "SCENA_001_LEVEL_042.qlx"},   {"   ", "SCENA_001_LEVEL_042.qlx"},
                          {"Level7", "Level7.qlx"},          {"a.QLX", "a.QLX"},
                          {"//", "SCENA_001_LEVEL_042.qlx"}, {"sub/dir", "subdir.qlx"}};
    LevelBlobStatic blob;
    blob.LevelNumber = 42;
    for (const Case& c : cases)
    {
        EXPECT_EQ(LevelBakeUtility::BuildTargetPath(Folder("EditorLevels"), blob, c.fileName),
                  Path::Combine(Folder("EditorLevels"), c.expected))
            << c.fileName;
    }
    // Nothing has been saved here: building the path is what creates the folder.
    EXPECT_TRUE(Directory::Exists(Folder("EditorLevels")));
}

// Saves with neither a name nor a folder, then loads the file again to show that level number and
// start layout survive the round trip.
TEST_F(LevelBakeUtilityTest, SaveWithoutNameOrFolderWritesTheDefaultFolder)
{
    const LevelBlobStatic blob = SampleBlob(42);
    std::string fullPath;
    std::string error;
    ASSERT_TRUE(LevelBakeUtility::TrySave(&blob, "", false, fullPath, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(fullPath, Path::Combine(Folder("Levels"), "SCENA_001_LEVEL_042.qlx"));
    EXPECT_EQ(LevelBakeUtility::DefaultDirectory(), Folder("Levels"));
    EXPECT_TRUE(File::Exists(fullPath));

    std::optional<LevelBlobStatic> loaded;
    std::shared_ptr<const LevelRuntimeConfig> config;
    ASSERT_TRUE(LevelBakeUtility::TryLoad(fullPath, loaded, config, error)) << error;
    EXPECT_EQ(loaded->LevelNumber, 42);
    EXPECT_EQ(config->StartLayout(), blob.StartLayout);
}

TEST_F(LevelBakeUtilityTest, SaveWithoutOverwriteKeepsTheExistingFile)
{
    const LevelBlobStatic first = SampleBlob(1);
    LevelBlobStatic second = SampleBlob(2);
    // Both blobs need the same number to map to the same file name, while their contents still
    // come from different levels.
    second.LevelNumber = 1;
    std::string path;
    std::string error;
    ASSERT_TRUE(LevelBakeUtility::TrySave(&first, Folder("x"), false, path, error));
    const std::vector<uint8_t> before = File::ReadAllBytes(path);

    EXPECT_FALSE(LevelBakeUtility::TrySave(&second, Folder("x"), false, path, error));
    // The path is filled in even when the save is refused, and the message quotes it.
    EXPECT_EQ(error, "Esiste già un file '" + path + "'.");
    EXPECT_EQ(File::ReadAllBytes(path), before);

    ASSERT_TRUE(LevelBakeUtility::TrySave(&second, Folder("x"), true, path, error));
    EXPECT_NE(File::ReadAllBytes(path), before);
    // The rename leaves no temporary file behind.
    EXPECT_EQ(Directory::GetFiles(Folder("x")).size(), 1u);
}

TEST_F(LevelBakeUtilityTest, SaveFailuresReportTheirMessage)
{
    std::string path;
    std::string error;
    EXPECT_FALSE(LevelBakeUtility::TrySave(nullptr, Folder("x"), true, path, error));
    EXPECT_EQ(error, "Blob nullo.");
    EXPECT_EQ(path, "");

    // A file where the folder should be: the folder cannot be made.
    File::WriteAllText(Folder("blocked"), "not a folder");
    const LevelBlobStatic blob = SampleBlob(3);
    // The reason comes from the failed folder creation, so the test asks only for some message and
    // not for an exact text.
    EXPECT_FALSE(LevelBakeUtility::TrySave(&blob, Folder("blocked"), true, path, error));
    EXPECT_FALSE(error.empty());
}

// Breaks a write halfway and checks that the earlier file is still complete. This holds only if
// the new content goes to a temporary file that replaces the target after it has been written in
// full.
TEST_F(LevelBakeUtilityTest, FailedOverwriteLeavesTheOldFileWhole)
{
    const LevelBlobStatic good = SampleBlob(5);
    std::string path;
    std::string error;
    ASSERT_TRUE(LevelBakeUtility::TrySave(&good, Folder("y"), false, path, error));
    const std::vector<uint8_t> before = File::ReadAllBytes(path);
    // Cap the size of any file this process writes below the size of a level, so the new write fails midway.
    struct rlimit saved
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that TrySave can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit capped = saved;
    // Only the soft limit is lowered. The hard one stays as copied, so the process may raise the
    // soft limit again afterwards.
    capped.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    const LevelBlobStatic other = SampleBlob(6);
    // TrySave writes to path, so the expected target is kept in a separate copy. Its file name is
    // passed explicitly, because level 6 would otherwise get a new file instead of overwriting
    // that of level 5.
    const std::string target = path;
    const bool ok =
        LevelBakeUtility::TrySave(&other, Folder("y"), true, path, error, "", false, Path::GetFileName(target));
    // Limit and handler are restored before the expectations, so that a failing one, or a report
    // file written by the test run, is not held to 64 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(path, target);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(File::ReadAllBytes(target), before);
    EXPECT_EQ(Directory::GetFiles(Folder("y")).size(), 1u);
}

// Goes from no path, to no file, to a file with a wrong header, to a file with no bytes. Blob and
// config must stay empty after the bad header, so that a caller never gets half a result.
TEST_F(LevelBakeUtilityTest, LoadFailuresReportTheirMessage)
{
    std::optional<LevelBlobStatic> blob;
    std::shared_ptr<const LevelRuntimeConfig> config;
    std::string error;

    EXPECT_FALSE(LevelBakeUtility::TryLoad("", blob, config, error));
    EXPECT_EQ(error, "Percorso vuoto.");

    const std::string missing = Folder("nothing.qlx");
    EXPECT_FALSE(LevelBakeUtility::TryLoad(missing, blob, config, error));
    EXPECT_EQ(error, "File non trovato: " + missing);

    const std::string text = Folder("text.qlx");
    File::WriteAllText(text, "this is a text file, not a level");
    EXPECT_FALSE(LevelBakeUtility::TryLoad(text, blob, config, error));
    EXPECT_EQ(error, "Invalid QLX blob header.");
    EXPECT_FALSE(blob.has_value());
    EXPECT_EQ(config, nullptr);

    const std::string empty = Folder("empty.qlx");
    File::WriteAllBytes(empty, {});
    EXPECT_FALSE(LevelBakeUtility::TryLoad(empty, blob, config, error));
    EXPECT_FALSE(error.empty());
}

// Each case damages one field of a valid blob. Catalog ids run from 0 to size - 1, so the size
// itself is the smallest id that is too large, and -1 lies just below the range.
TEST_F(LevelBakeUtilityTest, LoadRefusesLayoutsThatPointOutsideTheCatalog)
{
    struct Case
    {
        const char* name;
        void (*corrupt)(LevelBlobStatic&);
    };
    const Case cases[] = {
        {"start id too large", [](LevelBlobStatic& b) { b.StartLayout[0] = static_cast<int32_t>(b.Catalog.size()); }},
        {"goal id negative", [](LevelBlobStatic& b) { b.GoalLayout[1] = -1; }},
        {"start layout short", [](LevelBlobStatic& b) { b.StartLayout.pop_back(); }},
        {"locked books missing", [](LevelBlobStatic& b) { b.LockedBooks.clear(); }},
        {"blocked slots missing", [](LevelBlobStatic& b) { b.BlockedSlots.clear(); }},
        {"columns per shelf wrong length", [](LevelBlobStatic& b) { b.ColumnsPerShelf = {3}; }},
    };
    for (const Case& c : cases)
    {
        // A new blob is made for each case, so that damage does not add up. Saving has to succeed,
        // since the layout is checked on loading; overwrite is on because all cases share one file
        // name.
        LevelBlobStatic blob = SampleBlob(9);
        c.corrupt(blob);
        std::string path;
        std::string error;
        ASSERT_TRUE(LevelBakeUtility::TrySave(&blob, Folder("bad"), true, path, error));
        std::optional<LevelBlobStatic> loaded;
        std::shared_ptr<const LevelRuntimeConfig> config;
        EXPECT_FALSE(LevelBakeUtility::TryLoad(path, loaded, config, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(loaded.has_value());
        EXPECT_EQ(config, nullptr);
    }
}

// Sorting by plain bytes would put the lower-case name last; ignoring case puts it first. The text
// file and the level inside the subfolder are left out, while the upper-case extension counts.
TEST_F(LevelBakeUtilityTest, ListingIsSortedIgnoringCaseAndKeepsTheLast)
{
    const std::string folder = Folder("list");
    Directory::Create(folder);
    // The files hold a single "x", so the listing has to work from the names without reading any
    // level.
    for (const char* name : {"SCENA_001_LEVEL_003.qlx", "scena_001_level_001.qlx", "SCENA_002_LEVEL_001.QLX",
                             "SCENA_001_LEVEL_002.qlx", "SCENA_001_LEVEL_010.qlx", "notes.txt"})
        File::WriteAllText(Path::Combine(folder, name), "x");
    Directory::Create(Path::Combine(folder, "Exports"));
    File::WriteAllText(Path::Combine(folder, "Exports/SCENA_009_LEVEL_009.qlx"), "x");

    const auto names = [](const std::vector<std::string>& paths)
    {
        std::vector<std::string> out;
        for (const std::string& p : paths)
            out.push_back(Path::GetFileName(p));
        return out;
    };
    EXPECT_EQ(names(LevelBakeUtility::ListSavedLevels(folder, 100)),
              (std::vector<std::string>{"scena_001_level_001.qlx", "SCENA_001_LEVEL_002.qlx", "SCENA_001_LEVEL_003.qlx",
                                        "SCENA_001_LEVEL_010.qlx", "SCENA_002_LEVEL_001.QLX"}));
    // The limit cuts from the front of the sorted list: of five files, 3 keeps the last three,
    // still in ascending order.
    EXPECT_EQ(
        names(LevelBakeUtility::ListSavedLevels(folder, 3)),
        (std::vector<std::string>{"SCENA_001_LEVEL_003.qlx", "SCENA_001_LEVEL_010.qlx", "SCENA_002_LEVEL_001.QLX"}));
    // A limit of zero or less, a missing folder and an empty folder name all give an empty list
    // and not an error.
    EXPECT_TRUE(LevelBakeUtility::ListSavedLevels(folder, 0).empty());
    EXPECT_TRUE(LevelBakeUtility::ListSavedLevels(folder, -1).empty());
    EXPECT_TRUE(LevelBakeUtility::ListSavedLevels(Folder("missing"), 10).empty());
    EXPECT_TRUE(LevelBakeUtility::ListSavedLevels("", 10).empty());
    EXPECT_EQ(LevelBakeUtility::ListSavedLevels(folder, 1).front(), Path::Combine(folder, "SCENA_002_LEVEL_001.QLX"));
}
