/*
 * Runs the whole generator against a registered library catalog, to check which entry it picks and
 * how that entry's shelves shape the board. The fixture registers a template with three shelf
 * objects, and each test fills a catalog whose shelf paths name those objects before it calls
 * Generate. Catalog, templates and scenes live in global registries, so all three are reset after
 * each test. The last two tests separate an entry that cannot be resolved, which falls back, from
 * one that resolves to empty shelves, which throws.
 */
#include "game/levels/LevelGenerator.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;
using Engine::World::SceneObject;

namespace
{

// The path doubles as the id and must equal the name of a child object in the template for the
// shelf to be found.
LibraryPrefabCatalog::ShelfDescriptor Shelf(const std::string& path, float width)
{
    LibraryPrefabCatalog::ShelfDescriptor shelf;
    shelf.Id = path;
    shelf.ShelfPath = path;
    shelf.UsableWidth = width;
    shelf.EdgePaddingOverride = -1.0f;
    return shelf;
}

LibraryPrefabCatalog::Entry Entry(const std::string& id, const std::string& templateName,
                                  std::vector<LibraryPrefabCatalog::ShelfDescriptor> shelves)
{
    LibraryPrefabCatalog::Entry entry;
    entry.Id = id;
    entry.Prefab = Engine::World::TemplateRef(templateName);
    entry.Shelves = std::move(shelves);
    return entry;
}

class LevelGeneratorLibraryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::World::Templates::Register("LIB_THREE_SHELVES",
                                           [](SceneObject& root)
                                           {
                                               for (const char* name : {"Shelf0", "Shelf1", "Shelf2"})
                                                   SceneObject::Create(name, root);
                                           });
        _catalog = Engine::Assets::Asset::Create<LibraryPrefabCatalog>();
    }

    // A catalog left registered would steer later tests in the same process, including those that
    // expect the fallback layout.
    void TearDown() override
    {
        LibraryCatalogRegistry::ResetState();
        Engine::World::Templates::ResetForTests();
        Engine::World::Scenes::ResetForTests();
    }

    void Register(std::vector<LibraryPrefabCatalog::Entry> entries)
    {
        _catalog->SetEntries(std::move(entries));
        LibraryCatalogRegistry::Register(_catalog);
    }

    Engine::Assets::AssetRef<LibraryPrefabCatalog> _catalog;
};

} // namespace

// Four books take 4 x 0.2 + 3 x 0.01 = 0.83, and a fifth would need 1.04. On the 1.3 shelf six
// take 1.25 and a seventh would need 1.46.
TEST_F(LevelGeneratorLibraryTest, MeasuredShelvesGiveTheBoardItsColumns)
{
    // 1.0 wide holds 4 books of 0.2 with 0.01 gaps, 1.3 holds 6.
    Register(
        {Entry("LIBRARY_DEFAULT", "LIB_THREE_SHELVES", {Shelf("Shelf0", 1.0f)}),
         Entry("OAK", "LIB_THREE_SHELVES", {Shelf("Shelf0", 1.0f), Shelf("Shelf1", 1.3f), Shelf("Shelf2", 1.0f)})});
    LevelGenProfile profile;
    // The library overrules this number: OAK has three shelves, so the board gets three. Columns
    // is the widest shelf, 6, while the slots are summed per shelf, 4 + 6 + 4 = 14, and not 3 x 6.
    profile.shelves = 2;
    profile.libraryId = "OAK";
    const auto level = LevelGenerator::Generate(4, &profile);
    EXPECT_EQ(level->LibraryId(), "OAK");
    EXPECT_EQ(level->Dimensions().Shelves(), 3);
    EXPECT_EQ(level->Dimensions().Columns(), 6);
    const auto perShelf = level->Dimensions().ColumnsPerShelf();
    EXPECT_EQ(std::vector<int32_t>(perShelf.begin(), perShelf.end()), (std::vector<int32_t>{4, 6, 4}));
    EXPECT_EQ(level->Dimensions().TotalSlots(), 14);
}

TEST_F(LevelGeneratorLibraryTest, TierThenClosestShelfCount)
{
    Register({Entry("TWO", "LIB_THREE_SHELVES", {Shelf("Shelf0", 1.0f), Shelf("Shelf1", 1.0f)}),
              Entry("LIBRARY_TIER03", "LIB_THREE_SHELVES",
                    {Shelf("Shelf0", 1.3f), Shelf("Shelf1", 1.3f), Shelf("Shelf2", 1.3f)})});
    LevelGenProfile profile;
    profile.shelves = 3;
    EXPECT_EQ(LevelGenerator::Generate(1, &profile)->LibraryId(), "LIBRARY_TIER03");
    // No entry is named LIBRARY_TIER01, so the shelf count decides: TWO is one shelf away from the
    // request, LIBRARY_TIER03 two.
    profile.shelves = 1;
    EXPECT_EQ(LevelGenerator::Generate(1, &profile)->LibraryId(), "TWO");
}

TEST_F(LevelGeneratorLibraryTest, LibraryWithoutUsableEntryFallsBack)
{
    Register({Entry("BROKEN", "NO_SUCH_TEMPLATE", {Shelf("Shelf0", 1.0f)})});
    LevelGenProfile profile;
    profile.shelves = 2;
    profile.libraryId = "BROKEN";
    Engine::Core::Log::ScopedCapture capture;
    const auto level = LevelGenerator::Generate(1, &profile);
    EXPECT_TRUE(
        capture.Contains("[LevelGenerator] Unable to resolve a library entry. Falling back to default layout."));
    // The requested id stays on the level although the layout is the fallback one, with 2 shelves
    // x 6 columns = 12 slots.
    EXPECT_EQ(level->LibraryId(), "BROKEN");
    EXPECT_EQ(level->Dimensions().TotalSlots(), 12);
}

TEST_F(LevelGeneratorLibraryTest, ShelvesThatHoldNothingRefuseTheShape)
{
    // One path names no child of the template, and the other shelf is narrower than a single 0.2
    // book, so neither offers a column.
    Register({Entry("EMPTY", "LIB_THREE_SHELVES", {Shelf("Missing", 1.0f), Shelf("Shelf0", 0.1f)})});
    LevelGenProfile profile;
    profile.libraryId = "EMPTY";
    Engine::Core::Log::ScopedCapture capture;
    try
    {
        LevelGenerator::Generate(1, &profile);
        // FAIL records the failure and returns, so a missing exception cannot slip through as a
        // pass.
        FAIL() << "a library of empty shelves cannot make a board";
    }
    catch (const Engine::Core::ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ(e.ParamName(), "columns");
    }
}
