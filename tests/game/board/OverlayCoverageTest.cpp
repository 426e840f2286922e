/*
 * Checks that book overlay ids are found in the overlay catalog together with something to draw.
 * The fixture loads the overlay and library catalogs once the module types are registered. One
 * test spells out the id families by hand, the other generates levels and takes the ids from their
 * visuals. Both pass each id through the fixture's check, which gathers the failing ones in a set
 * that has to be empty at the end.
 */
#include "BoardSceneFixture.h"

#include "game/board/BoardModule.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/content/BoardArt.h"
#include "game/board/content/BoardContent.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/LevelsModule.h"

#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/io/Directory.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace QLX::Runtime;

namespace
{

class OverlayCoverage : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        BoardModule::RegisterTypes();
        LevelsModule::RegisterTypes();
        LoadScene([] {});
        overlays = Engine::Assets::Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
        libraries = Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
        // The registry gets a raw pointer, while the fixture's own reference stays held for the
        // length of the test.
        LibraryCatalogRegistry::Register(libraries.Get());
    }

    void TearDown() override
    {
        BoardModule::ResetStatics();
        BoardSceneTest::TearDown();
    }

    // Every overlay of the level resolves to something the factory can draw.
    void ExpectDrawable(const std::string& id, std::set<std::string>& missing) const
    {
        BookOverlayCatalog::Entry entry;
        // A text entry passes without a texture, any other entry needs one. The entry is read only
        // after TryGet has succeeded, and the set keeps an id that fails many times just once.
        if (!overlays->TryGet(id, entry) || (!entry.IsText && entry.BaseTexture.Get() == nullptr))
            missing.insert(id);
    }

    Engine::Assets::AssetRef<BookOverlayCatalog> overlays;
    Engine::Assets::AssetRef<LibraryPrefabCatalog> libraries;
};

} // namespace

TEST_F(OverlayCoverage, EveryIdFamilyTheGeneratorWritesIsInTheCatalog)
{
    ASSERT_TRUE(overlays);
    std::set<std::string> missing;
    for (int i = 1; i <= 50; ++i)
    {
        ExpectDrawable(Engine::Core::Format("LANGUAGE_{0:00}", i), missing);
        ExpectDrawable(Engine::Core::Format("GENRE_{0:00}", i), missing);
    }
    for (const char* v : {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"})
        ExpectDrawable(std::string("VOLUME_") + v, missing);
    // After Z the letters go on with a leading A: 25 gives LETTER_Z, 26 gives LETTER_AA and 49
    // gives LETTER_AX.
    for (int i = 0; i < 50; ++i)
        ExpectDrawable("LETTER_" + (i < 26 ? std::string(1, static_cast<char>('A' + i))
                                           : "A" + std::string(1, static_cast<char>('A' + i - 26))),
                       missing);
    // A mosaic needs one strip per column, so the widest library design sets how many strips of
    // each picture are looked up. That width must not exceed the columns the art provides.
    int widest = 0;
    for (const auto& design : LibraryTemplates::Designs())
        widest = std::max(widest, design.columns);
    ASSERT_LE(widest, BoardArt::kMosaicColumns);
    for (int picture = 1; picture <= BoardArt::kMosaicPictures; ++picture)
        for (int column = 1; column <= widest; ++column)
            ExpectDrawable(Engine::Core::Format("MOSAIC_{0:00}_{1:00}", picture, column), missing);
    ExpectDrawable(BoardContent::OrdinalBadgeId, missing);
    ExpectDrawable(std::string(LibraryTemplates::kTagColorOverlayId), missing);
    // The message is evaluated only when the expectation fails, so begin() is not dereferenced on
    // an empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

TEST_F(OverlayCoverage, EveryOverlayOfGeneratedLevelsResolves)
{
    std::set<std::string> missing;
    int levels = 0;
    auto check = [&](const LevelGenProfile& profile, int32_t seed)
    {
        // A profile and seed that yield no level are skipped and not counted; the minimum at the
        // end of the test keeps such skips from hiding a generator that yields next to nothing.
        auto level = LevelGenerator::Generate(seed, &profile);
        if (!level)
            return;
        ++levels;
        for (const auto& visual : level->Visuals())
            for (const auto& overlay : visual.Overlays())
                ExpectDrawable(overlay.OverlayId, missing);
    };
    // The shipped profiles as authored.
    const std::string shipped = Engine::IO::Path::Combine(Engine::Assets::Resources::Root(), "LevelGen/Shipped");
    for (const std::string& file : Engine::IO::Directory::GetFiles(shipped, "*.json"))
    {
        // The folder listing gives file paths, but Load takes a name relative to the resource root
        // and without the extension.
        const std::string name = "LevelGen/Shipped/" + Engine::IO::Path::GetFileNameWithoutExtension(file);
        auto profile = Engine::Assets::Resources::Load<LevelGenProfile>(name);
        ASSERT_TRUE(profile) << name;
        for (int32_t seed : {1, 77, 1234})
            check(*profile, seed);
    }
    // Every pairing of a grouping rule and an order, on every shelf count, with every marker switched on.
    const RuleId primaries[] = {RuleId::ColorPalette, RuleId::Language, RuleId::Genre, RuleId::ImageMosaic};
    const RuleId secondaries[] = {RuleId::None, RuleId::Volumes, RuleId::HeightOrder, RuleId::Alphabetical,
                                  RuleId::TargetOrder};
    // Shelf counts 1, 4, 7 and 10 with four primary and five secondary rules make 80 profiles.
    for (int32_t shelves = 1; shelves <= 10; shelves += 3)
        for (RuleId primary : primaries)
            for (RuleId secondary : secondaries)
            {
                LevelGenProfile profile;
                profile.shelves = shelves;
                profile.rowsPerShelf = 2;
                profile.primaryRule = primary;
                profile.secondaryRule = secondary;
                profile.randomizeLanguageSymbols = true;
                profile.randomizeGenreSymbols = true;
                profile.showImageMosaicImageMarker = true;
                profile.useTargetOrdinal = true;
                // The seed depends on the shelf count alone, so the 20 rule pairings of one count
                // share it, such as 4243 for one shelf.
                check(profile, 4242 + shelves);
            }
    // An empty set proves nothing if hardly any level was generated, so at least 61 must have
    // been, shipped profiles included.
    EXPECT_GT(levels, 60);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}
