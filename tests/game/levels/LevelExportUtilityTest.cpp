/*
 * Checks the packing of a folder of level files into a zip archive, using real files below a
 * temporary folder. The fixture redirects the persistent data path and installs a manual clock,
 * both of which are global state that it restores afterwards. Tests compose a time-stamped path,
 * pack the folder and then open the archive with libzip to compare entry names. Failures are
 * expected as a false result with a message, and they must leave an earlier archive untouched.
 */
#include "game/levels/LevelExportUtility.h"

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/ManualClock.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;
using QLX::Playground::LevelExportUtility;

namespace
{

// An archive that cannot be opened gives an empty set, so the comparison in the test fails instead
// of crashing. Being a set, the result does not depend on the order in which entries were packed.
std::set<std::string> EntryNames(const std::string& zipPath)
{
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    std::set<std::string> names;
    if (archive == nullptr)
        return names;
    // The names belong to the open archive, so they are copied into the set before zip_close
    // releases them.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.insert(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    zip_close(archive);
    return names;
}

class LevelExportUtilityTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Naming the folder after the running test keeps tests apart, and deleting it first clears
        // what an aborted run left behind.
        _root = std::filesystem::temp_directory_path() /
                ("qlx_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "Levels");
        Engine::IO::Paths::SetPersistentDataOverride(_root.string());
        // Time stands still unless a test advances it, so a path composed now and a name formatted
        // later carry the same stamp.
        _clock = std::make_shared<Engine::Core::ManualClock>();
        Engine::Core::Clock::SetProvider(_clock);
    }

    void TearDown() override
    {
        // Clock and paths are global; left in place, they would carry over into tests that run
        // later in the same process.
        Engine::Core::Clock::SetProvider(nullptr);
        Engine::IO::Paths::ResetOverrides();
        std::filesystem::remove_all(_root);
    }

    std::string Levels() const { return (_root / "Levels").string(); }

    std::filesystem::path _root;
    std::shared_ptr<Engine::Core::ManualClock> _clock;
};

} // namespace

TEST_F(LevelExportUtilityTest, ArchiveHoldsTheTopLevelFilesByName)
{
    File::WriteAllText(Path::Combine(Levels(), "SCENA_001_LEVEL_001.qlx"), "one");
    // The upper-case extension must be picked up too, and the entry name must keep its case.
    File::WriteAllText(Path::Combine(Levels(), "SCENA_001_LEVEL_002.QLX"), "two");
    File::WriteAllText(Path::Combine(Levels(), "notes.txt"), "not a level");
    // The export folder lies inside the packed folder, so a recursive listing would pull its
    // contents into the next archive.
    Directory::Create(Path::Combine(Levels(), "Exports"));
    File::WriteAllText(Path::Combine(Levels(), "Exports/SCENA_009_LEVEL_009.qlx"), "nested");

    const std::string zipPath = LevelExportUtility::ComposeExportPath(Path::Combine(Levels(), "Exports"));
    std::string error;
    ASSERT_TRUE(LevelExportUtility::TryCreateZip(Levels(), zipPath, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(EntryNames(zipPath), (std::set<std::string>{"SCENA_001_LEVEL_001.qlx", "SCENA_001_LEVEL_002.QLX"}));
}

TEST_F(LevelExportUtilityTest, ExportPathIsTimeStampedInLocalTime)
{
    const std::string path = LevelExportUtility::ComposeExportPath(Path::Combine(Levels(), "Exports"));
    EXPECT_EQ(Path::GetFileName(path), "Levels_" + Engine::Core::Clock::Now().ToString("yyyyMMdd_HHmmss") + ".zip");
    // The test did not create this folder itself: composing the path does so.
    EXPECT_TRUE(Directory::Exists(Path::Combine(Levels(), "Exports")));

    // With no folder given, the archive goes to Exports directly below the persistent data folder,
    // not below Levels.
    const std::string fallback = LevelExportUtility::ComposeExportPath("");
    EXPECT_EQ(Path::GetDirectoryName(fallback), (_root / "Exports").string());
}

TEST_F(LevelExportUtilityTest, SameSecondExportReplacesTheArchive)
{
    File::WriteAllText(Path::Combine(Levels(), "a.qlx"), "a");
    const std::string first = LevelExportUtility::ComposeExportPath(Path::Combine(Levels(), "Exports"));
    std::string error;
    ASSERT_TRUE(LevelExportUtility::TryCreateZip(Levels(), first, error));
    File::WriteAllText(Path::Combine(Levels(), "b.qlx"), "b");
    const std::string second = LevelExportUtility::ComposeExportPath(Path::Combine(Levels(), "Exports"));
    // The clock was not advanced, so both exports share a name and the second has to overwrite the
    // first.
    EXPECT_EQ(first, second);
    ASSERT_TRUE(LevelExportUtility::TryCreateZip(Levels(), second, error));
    EXPECT_EQ(EntryNames(second), (std::set<std::string>{"a.qlx", "b.qlx"}));
    // A single file also shows that no temporary archive stays behind in the folder.
    EXPECT_EQ(Directory::GetFiles(Path::Combine(Levels(), "Exports")).size(), 1u);
}

TEST_F(LevelExportUtilityTest, FailuresCarryTheirMessage)
{
    std::string error;
    EXPECT_FALSE(LevelExportUtility::TryCreateZip("", "x.zip", error));
    EXPECT_EQ(error, "Cartella livelli non trovata.");
    // An empty path and a missing folder give the same message.
    EXPECT_FALSE(LevelExportUtility::TryCreateZip(Path::Combine(Levels(), "missing"), "x.zip", error));
    EXPECT_EQ(error, "Cartella livelli non trovata.");

    File::WriteAllText(Path::Combine(Levels(), "readme.txt"), "x");
    const std::string zipPath = Path::Combine(Levels(), "Exports/out.zip");
    EXPECT_FALSE(LevelExportUtility::TryCreateZip(Levels(), zipPath, error));
    EXPECT_EQ(error, "Nessun file .qlx da esportare.");
    // The check for level files must come before any output is created, or an empty archive would
    // be left here.
    EXPECT_FALSE(File::Exists(zipPath));
}

TEST_F(LevelExportUtilityTest, FailedExportKeepsThePreviousArchive)
{
    File::WriteAllText(Path::Combine(Levels(), "a.qlx"), "a");
    // Exports does not exist yet and no path was composed, so packing must create the folder
    // itself.
    const std::string zipPath = Path::Combine(Levels(), "Exports/out.zip");
    std::string error;
    ASSERT_TRUE(LevelExportUtility::TryCreateZip(Levels(), zipPath, error));
    const auto before = File::ReadAllBytes(zipPath);
    // A level file that vanishes between listing and packing cannot be read: the archive is not replaced.
    const std::string dangling = Path::Combine(Levels(), "b.qlx");
    // The link target does not exist: the entry b.qlx is there, but opening it fails. Since a.qlx
    // is still readable, the export can fail with part of its work done.
    std::filesystem::create_symlink(_root / "nowhere.qlx", dangling);
    EXPECT_FALSE(LevelExportUtility::TryCreateZip(Levels(), zipPath, error));
    EXPECT_FALSE(error.empty());
    // Compares the bytes, so an archive rewritten with the same entries would be noticed as well.
    EXPECT_EQ(File::ReadAllBytes(zipPath), before);
}
