/*
 * Loads the authored catalogs from resources and holds them against the tables and rules kept in
 * code. The library and environment catalogs are compared with the design list and the environment
 * id table, while the book and palette catalogs are checked against expectations written in the
 * tests. The fixture resets the resources around each test, so a test loads its own catalog and
 * shares no state with the others.
 */
#include "game/board/BoardModule.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/ShelfAnchorProvider.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Templates.h"
#include "tests/game/board/BoardSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using Engine::Assets::Resources;
using Engine::Core::Log;
using Engine::Core::LogType;

namespace
{

class AuthoredCatalogs : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        // The base scene support comes up first and the type registration precedes the resource
        // reset and the scene, so both are done before a test body calls Load.
        BoardSceneTest::SetUp();
        BoardModule::RegisterTypes();
        Resources::ResetForTests();
        LoadScene([] {});
    }

    void TearDown() override
    {
        // Undoes the set-up in reverse: resources are reset while the base fixture is still up.
        Resources::ResetForTests();
        BoardSceneTest::TearDown();
    }
};

// Relative luminance of an sRGB colour as authored.
float Luminance(const Engine::Math::Color& c)
{
    // Undoes the sRGB transfer curve, which is a straight line near black and a power curve above
    // it; an authored 0.5 becomes about 0.214.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

} // namespace

TEST_F(AuthoredCatalogs, LibraryCatalogListsEveryTemplateWithItsDesignedCapacities)
{
    // The capture must exist before Load, because the counts below cover what loading itself logs.
    Log::ScopedCapture capture;
    auto catalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    ASSERT_TRUE(catalog);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
    // Walks the designs, not the catalog, so an additional catalog entry does not fail the test.
    for (const auto& design : LibraryTemplates::Designs())
    {
        SCOPED_TRACE(std::string(design.id));
        LibraryPrefabCatalog::Entry entry;
        ASSERT_TRUE(catalog->TryGet(design.id, entry));
        ASSERT_EQ(static_cast<int32_t>(entry.Shelves.size()), design.shelves);
        // Only the first shelf's width is compared directly; the capacities computed below cover
        // the remaining shelves.
        EXPECT_NEAR(entry.Shelves[0].UsableWidth, LibraryTemplates::UsableWidth(design.columns), 1e-4f);
        auto& instance = Engine::World::Instantiate(*entry.Prefab.Get());
        // One equal capacity per shelf: a design with 2 shelves and 8 columns expects {8, 8}.
        const std::vector<int32_t> expected(static_cast<size_t>(design.shelves), design.columns);
        EXPECT_EQ(ShelfAnchorProvider::CalculateShelfCapacities(entry, &instance.Transform()), expected);
    }
}

TEST_F(AuthoredCatalogs, BookCatalogHasTheGeneratorsVisualIds)
{
    auto catalog = Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
    ASSERT_TRUE(catalog);
    for (const char* id : {"BOOK_GENERIC", "BOOK_SIZE_S", "BOOK_SIZE_M", "BOOK_SIZE_L"})
    {
        BookPrefabCatalog::Entry entry;
        EXPECT_TRUE(catalog->TryGet(id, entry)) << id;
    }
}

TEST_F(AuthoredCatalogs, PaletteHasADefaultAndTenDistinctSpineColours)
{
    auto palette = Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    ASSERT_TRUE(palette);
    BookColorPalette::Entry fallback;
    ASSERT_TRUE(palette->TryGetDefault(fallback));
    EXPECT_EQ(fallback.Name(), "Default");
    std::vector<BookColorPalette::Entry> colours;
    for (const auto& entry : palette->entries)
    {
        EXPECT_TRUE(entry.HasBaseColor()) << entry.Name();
        EXPECT_TRUE(entry.HasOverlayContrast()) << entry.Name();
        // The default entry must have both colours too, but it is kept out of the contrast and
        // distinctness checks.
        if (entry.Name() != "Default")
        {
            colours.push_back(entry);
        }
    }
    ASSERT_GE(colours.size(), 10u);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Overlays stay readable on every spine.
        const float a = Luminance(colours[i].BaseColor());
        const float b = Luminance(colours[i].OverlayContrastColor());
        // Contrast ratio with the lighter colour on top, so dark on light counts like light on
        // dark. White against black gives 1.05 / 0.05 = 21.
        EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 3.0f) << colours[i].Name();
        // Starting after i compares each pair once and never a colour with itself.
        for (size_t j = i + 1; j < colours.size(); ++j)
        {
            const auto& p = colours[i].BaseColor();
            const auto& q = colours[j].BaseColor();
            // Sum of the channel differences, from 0 to 3: (1, 0, 0) and (0.9, 0.1, 0) are 0.2
            // apart and would fail.
            const float distance = std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
            EXPECT_GT(distance, 0.25f) << colours[i].Name() << " / " << colours[j].Name();
        }
    }
}

TEST_F(AuthoredCatalogs, EnvironmentCatalogHasTheTwentyFiveEnvironmentsAndTheLibraryCatalog)
{
    Log::ScopedCapture capture;
    auto catalog = Resources::Load<LibraryEnvironmentCatalog>("Catalogs/LibraryEnvironmentCatalog");
    ASSERT_TRUE(catalog);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    ASSERT_EQ(catalog->Environments().size(), LibraryEnvironmentCatalog::EnvIdByIndex.size());
    for (size_t i = 0; i < LibraryEnvironmentCatalog::EnvIdByIndex.size(); ++i)
    {
        // Environments are looked up by their index written as decimal text, "0" for the first.
        const auto* environment = catalog->TryGetEnvironment(std::to_string(i));
        ASSERT_NE(environment, nullptr) << i;
        EXPECT_EQ(environment->envId, LibraryEnvironmentCatalog::EnvIdByIndex[i]);
    }
    // An unknown id falls back to the base environment instead of giving null.
    EXPECT_EQ(catalog->ResolveEnvironment("Env_Unknown")->envId, "Env_Base");
    LibraryPrefabCatalog::Entry entry;
    // Spaces around an id are ignored, but an id made only of spaces finds nothing.
    EXPECT_TRUE(catalog->TryGetLibraryEntry(" LIBRARY_TIER02 ", entry));
    EXPECT_EQ(entry.Shelves.size(), 2u);
    EXPECT_FALSE(catalog->TryGetLibraryEntry("  ", entry));
}
