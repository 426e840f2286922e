/*
 * Drives the level tool's pipeline from text to files: a list is parsed into entries, a profile is
 * loaded from JSON, a level is generated from profile, seed and level number, and the result is
 * printed as JSON or baked into a folder. Tests of small cases write their own profiles into a
 * scratch folder, while the others use the shipped list, profiles and library catalog. The profile
 * types have to be registered before a profile is loaded, which the fixture does. The library
 * catalog is process-wide state, so the test that registers it also resets it.
 */
#include "apps/leveltool/LevelBaker.h"
#include "apps/leveltool/LevelJsonPrinter.h"
#include "apps/leveltool/ProfileLoader.h"

#include "game/board/LibraryCatalogRegistry.h"
#include "game/levels/LevelBakeUtility.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace QLX::LevelTool;
using Engine::IO::File;
using Engine::IO::Path;

namespace
{

// Gives each test a scratch folder named after the test, so files such as p.json, written by
// several of them, do not collide.
class LevelToolTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Comes first because the loader is called with type names such as
        // QLX.Runtime.LevelGenProfile and has to find them known.
        QLX::Runtime::LevelGenProfile::RegisterTypes();
        _root = std::filesystem::temp_directory_path() /
                ("qlx_tool_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reaches TearDown, so its leftovers go first; an old file in
        // the output folder could otherwise change what a bake test sees.
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
    }
    void TearDown() override { std::filesystem::remove_all(_root); }
    std::string At(const std::string& name) const { return (_root / name).string(); }

    std::filesystem::path _root;
};

} // namespace

TEST_F(LevelToolTest, ProfilesReadOnlyWhatDiffersFromTheDefaults)
{
    // Mixes the accepted forms: primaryRule is given by name and secondaryRule by number, where 3
    // reads as Volumes. timeQuantization names only y, so x must keep its default of 15 while y
    // becomes 240.
    File::WriteAllText(At("p.json"), R"({"$type": "QLX.Runtime.LevelGenProfile", "shelves": 3,
        "primaryRule": "Genre", "secondaryRule": 3, "lockedBooksPercent": 0.25, "randomizeColorPalette": true,
        "timeQuantization": {"y": 240}, "runeNumeralStyle": "RomanLower"})");
    const auto profile = ProfileLoader::Load(At("p.json"));
    EXPECT_EQ(profile->shelves, 3);
    EXPECT_EQ(profile->primaryRule, QLX::Runtime::RuleId::Genre);
    EXPECT_EQ(profile->secondaryRule, QLX::Runtime::RuleId::Volumes);
    EXPECT_EQ(profile->lockedBooksPercent, 0.25f);
    EXPECT_TRUE(profile->randomizeColorPalette);
    EXPECT_EQ(profile->timeQuantization.x, 15);
    EXPECT_EQ(profile->timeQuantization.y, 240);
    EXPECT_EQ(profile->runeNumeralStyle, QLX::Runtime::TargetNumeralStyle::RomanLower);
    // Not mentioned in the JSON, so this is the default coming through.
    EXPECT_EQ(profile->misplacementsMax, 8);

    // Shipped profiles are found by their Resources path.
    EXPECT_EQ(ProfileLoader::Load("LevelGen/Shipped/Level17_GenresThreeShelves")->shelves, 3);

    // A file that exists but declares another type is reported with the same exception as a path
    // that leads nowhere, so callers have one error to handle.
    File::WriteAllText(At("other.json"), R"({"$type": "Something.Else"})");
    EXPECT_THROW(ProfileLoader::Load(At("other.json")), Engine::Core::FileNotFoundError);
    EXPECT_THROW(ProfileLoader::Load("LevelGen/NoSuchProfile"), Engine::Core::FileNotFoundError);
}

TEST_F(LevelToolTest, ListLinesNameAFileAProfileAndASeed)
{
    // Covers what the parser skips: a comment line, an empty line, repeated spaces and a note
    // after the seed.
    const auto entries = LevelBaker::ParseList("# shipped\n\nSCENA_001_LEVEL_004.qlx  LevelGen/A  -12 # note\n"
                                               "Custom.qlx LevelGen/B 7\n",
                                               "list");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fileName, "SCENA_001_LEVEL_004.qlx");
    EXPECT_EQ(entries[0].profile, "LevelGen/A");
    EXPECT_EQ(entries[0].seed, -12);
    // The level number comes from the file name here: the entry is first in the list, yet gets 4
    // from LEVEL_004.
    EXPECT_EQ(entries[0].levelNumber, 4);
    // Custom.qlx carries no number, so its place among the entries counts: it is the second entry
    // and gets 2, although it stands on the fourth line of the text.
    EXPECT_EQ(entries[1].levelNumber, 2);

    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case bad[] = {
        {"A.qlx LevelGen/A\n", "list:1: expected 'file-name profile seed'."},
        {"\nA.qlx LevelGen/A 99999999999\n", "list:2: seed '99999999999' is not a 32-bit integer."},
        {"A.txt LevelGen/A 1\n", "list:1: 'A.txt' is not a plain .qlx file name."},
        {"../A.qlx LevelGen/A 1\n", "list:1: '../A.qlx' is not a plain .qlx file name."},
        {"A.qlx P 1\nA.qlx P 2\n", "list:2: 'A.qlx' is listed twice."},
    };
    for (const Case& c : bad)
    {
        try
        {
            LevelBaker::ParseList(c.text, "list");
            // Reached only when the bad text was accepted without an exception.
            ADD_FAILURE() << c.text;
        }
        catch (const Engine::Core::FormatError& e)
        {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(LevelToolTest, PrintedJsonHasEveryFieldInFileOrder)
{
    File::WriteAllText(At("p.json"), R"({"shelves": 2, "lockedBooksPercent": 0.2})");
    // The arguments after the profile are the seed, 5, and the level number, 3; they differ so
    // that the checks below would notice a swap.
    const QLX::Runtime::LevelBlobStatic blob = LevelBaker::Generate(At("p.json"), 5, 3);
    const Engine::IO::JsonValue json = Engine::IO::JsonValue::Parse(LevelJsonPrinter::ToJson(blob));
    std::vector<std::string> keys;
    for (const auto& member : json.Members())
        keys.push_back(member.first);
    // Comparing whole vectors checks the order as well as the names, so a new, renamed or moved
    // field has to be entered here too.
    EXPECT_EQ(keys, (std::vector<std::string>{"Version",
                                              "LevelNumber",
                                              "Seed",
                                              "LibraryId",
                                              "Shelves",
                                              "RowsPerShelf",
                                              "Columns",
                                              "ColumnsPerShelf",
                                              "LogicalBandsPerShelf",
                                              "PrimaryRule",
                                              "SecondaryRule",
                                              "TimeSeconds",
                                              "Disorder",
                                              "QoL",
                                              "EstimatedMinSwaps",
                                              "Catalog",
                                              "Visuals",
                                              "StartLayout",
                                              "GoalLayout",
                                              "LockedBooks",
                                              "BlockedSlots"}));
    EXPECT_EQ(json.Get("LevelNumber").AsInt32(), 3);
    EXPECT_EQ(json.Get("Seed").AsInt32(), 5);
    EXPECT_EQ(json.Get("Catalog").Size(), blob.Catalog.size());
    // The member counts of nested objects catch a field added to or dropped from the printer
    // without listing each name.
    EXPECT_EQ(json.Get("Catalog").At(0).Members().size(), 16u);
    EXPECT_EQ(json.Get("Disorder").Members().size(), 5u);
    EXPECT_EQ(json.Get("Visuals").At(0).Get("Overlays").At(0).Members().size(), 8u);
}

TEST_F(LevelToolTest, BakeWritesTheSetAndItsManifestAndDropsStaleLevels)
{
    File::WriteAllText(At("a.json"), R"({"shelves": 2})");
    File::WriteAllText(At("b.json"), R"({"shelves": 3, "primaryRule": "ImageMosaic", "secondaryRule": "None"})");
    const std::string out = At("Levels");
    Engine::IO::Directory::Create(out);
    // No list entry names this file, so the bake has to remove it from a folder that already
    // exists.
    File::WriteAllText(Path::Combine(out, "SCENA_001_LEVEL_099.qlx"), "stale");
    const auto entries = LevelBaker::ParseList(
        "SCENA_001_LEVEL_002.qlx " + At("b") + ".json 2\nSCENA_001_LEVEL_001.qlx " + At("a.json") + " 1\n", "list");
    LevelBaker::Bake(entries, out);
    // The manifest follows the list, not the alphabet: level 2 is listed first and stays first.
    EXPECT_EQ(File::ReadAllText(Path::Combine(out, "levels_manifest.txt")),
              "SCENA_001_LEVEL_002.qlx\nSCENA_001_LEVEL_001.qlx\n");
    EXPECT_FALSE(File::Exists(Path::Combine(out, "SCENA_001_LEVEL_099.qlx")));

    std::optional<QLX::Runtime::LevelBlobStatic> blob;
    std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> config;
    std::string error;
    ASSERT_TRUE(
        QLX::Runtime::LevelBakeUtility::TryLoad(Path::Combine(out, "SCENA_001_LEVEL_002.qlx"), blob, config, error))
        << error;
    // Number, seed and shelves together show that the file was built from its own list line:
    // b.json with seed 2.
    EXPECT_EQ(blob->LevelNumber, 2);
    EXPECT_EQ(blob->Seed, 2);
    EXPECT_EQ(blob->Shelves, 3);

    // Baking again gives the same bytes.
    const auto before = File::ReadAllBytes(Path::Combine(out, "SCENA_001_LEVEL_001.qlx"));
    // The second bake runs over the first one's output, so it also covers replacing existing
    // files.
    LevelBaker::Bake(entries, out);
    EXPECT_EQ(File::ReadAllBytes(Path::Combine(out, "SCENA_001_LEVEL_001.qlx")), before);
}

TEST_F(LevelToolTest, AProfileWithAnUnknownRuleNumberIsRefusedNamingTheFileAndField)
{
    File::WriteAllText(At("p.json"), R"({"$type": "QLX.Runtime.LevelGenProfile", "primaryRule": 99,
        "secondaryRule": 3, "runeNumeralStyle": 7})");
    // Has to exist before the load, since the errors are logged during it.
    Engine::Core::Log::ScopedCapture capture;
    const auto profile = ProfileLoader::Load(At("p.json"));
    // The defaults stay, so no level is ever baked with a rule 99.
    EXPECT_EQ(profile->primaryRule, QLX::Runtime::RuleId::Language);
    // One refused field does not discard the rest: the valid 3 beside it is still applied.
    EXPECT_EQ(profile->secondaryRule, QLX::Runtime::RuleId::Volumes);
    EXPECT_EQ(profile->runeNumeralStyle, QLX::Runtime::LevelGenProfile().runeNumeralStyle);
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Error, "field 'primaryRule' should be a member of "
                                                               "QLX.Runtime.RuleId but is 99"));
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Error, "field 'runeNumeralStyle'"));
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Error, At("p.json")));
}

// The room selector composes a shelf's file name from the room's scene number and the level id, seven levels a room.
TEST_F(LevelToolTest, ShippedListFillsFourRoomsOfSevenLevels)
{
    const std::string list = Path::Combine(QLX_ASSETS_DIR, "Resources/LevelGen/shipped_levels.txt");
    const auto entries = LevelBaker::ParseList(File::ReadAllText(list), list);
    ASSERT_EQ(entries.size(), 28u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int32_t level = static_cast<int32_t>(i) + 1;
        // Integer division groups the levels by seven: level 7 gives 6 / 7 + 1 = room 1, level 8
        // gives 7 / 7 + 1 = room 2, and level 28 gives room 4.
        const int32_t room = (level - 1) / 7 + 1;
        EXPECT_EQ(entries[i].fileName, QLX::Runtime::LevelBakeUtility::ComposeFileName(room, level));
        EXPECT_NO_THROW(ProfileLoader::Load(entries[i].profile)) << entries[i].profile;
    }
}

TEST_F(LevelToolTest, ShippedLevelsAreMeasuredOnTheBoardLibraries)
{
    // Must precede the generating calls, whose library ids are checked against the registered
    // catalog: three shelves select LIBRARY_TIER03, two select LIBRARY_TIER02.
    ASSERT_TRUE(LevelBaker::RegisterLibraryCatalog());
    const QLX::Runtime::LevelBlobStatic third =
        LevelBaker::Generate("LevelGen/Shipped/Level17_GenresThreeShelves", 1, 17);
    EXPECT_EQ(third.LibraryId, "LIBRARY_TIER03");
    EXPECT_EQ(third.Shelves, 3);
    const QLX::Runtime::LevelBlobStatic first = LevelBaker::Generate("LevelGen/Shipped/Level01_ColorsIntro", 1, 1);
    EXPECT_EQ(first.LibraryId, "LIBRARY_TIER02");
    EXPECT_EQ(first.Shelves, 2);
    // Clears the registry so that later tests in the same process do not inherit the catalog.
    QLX::Runtime::LibraryCatalogRegistry::ResetState();

    Engine::Core::Log::ScopedCapture capture;
    // A missing catalog is answered with false and a log line rather than an exception, so the
    // caller has to check the result.
    EXPECT_FALSE(LevelBaker::RegisterLibraryCatalog("Catalogs/NoSuchCatalog"));
    EXPECT_TRUE(capture.Contains("[LevelTool] No library catalog at 'Catalogs/NoSuchCatalog'."));
}
