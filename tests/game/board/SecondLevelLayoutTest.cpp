#include "BoardViewFixture.h"

#include "game/board/BookView.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/content/BoardStage.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/LevelsModule.h"

#include "platform/assets/Resources.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using Engine::Math::Vector3;

namespace
{

// Where a shown level put things, in world space.
struct Layout
{
    std::vector<Vector3> books;
    std::vector<Vector3> anchors;
    Vector3 rootScale;
};

bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

std::string Text(const Vector3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

struct LevelPair
{
    const char* name;
    const char* firstProfile;
    int32_t firstSeed;
    const char* secondProfile;
    int32_t secondSeed;
};

void PrintTo(const LevelPair& pair, std::ostream* os)
{
    *os << pair.name;
}

// The first levels of the first room, as they are baked for shipping, and a level on a taller library.
const LevelPair kPairs[] = {
    {"Level1ThenLevel2", "LevelGen/Shipped/Level01_ColorsIntro", 1037, "LevelGen/Shipped/Level02_ColorsSwaps", 1074},
    {"Level2ThenLevel1", "LevelGen/Shipped/Level02_ColorsSwaps", 1074, "LevelGen/Shipped/Level01_ColorsIntro", 1037},
    {"Level2ThenLevel3", "LevelGen/Shipped/Level02_ColorsSwaps", 1074, "LevelGen/Shipped/Level03_ColorsCycles", 1111},
    {"ThreeShelvesThenLevel2", "LevelGen/Shipped/Level17_GenresThreeShelves", 1629,
     "LevelGen/Shipped/Level02_ColorsSwaps", 1074},
    {"Level2ThenThreeShelves", "LevelGen/Shipped/Level02_ColorsSwaps", 1074,
     "LevelGen/Shipped/Level17_GenresThreeShelves", 1629},
};

} // namespace

// The gameplay stage as the game builds it, loaded once per level; the loader of each new stage first shows the
// level of the stage before it, as it does when the player goes from one level to the next.
class SecondLevelLayoutTest : public BoardViewTest, public ::testing::WithParamInterface<LevelPair>
{
  protected:
    void SetUp() override
    {
        BoardViewTest::SetUp();
        LevelsModule::RegisterTypes();
        // The generator picks the library made for the shelf count, as the baked levels name it.
        LibraryCatalogRegistry::Register(
            Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog").Get());
    }

    static std::shared_ptr<const LevelRuntimeConfig> Generate(const char* profilePath, int32_t seed)
    {
        auto profile = Engine::Assets::Resources::Load<LevelGenProfile>(profilePath);
        EXPECT_TRUE(profile) << profilePath;
        return profile ? LevelGenerator::Generate(seed, profile.Get()) : nullptr;
    }

    void PlayOnNewStage(const std::shared_ptr<const LevelRuntimeConfig>& config)
    {
        LoadScene([this] { stage = BoardStage::Build(); });
        Show(config);
        // The environment's re-skin and the camera framing run over the next frames.
        Step(4);
    }

    Layout Capture(const LevelRuntimeConfig& config) const
    {
        Layout layout;
        BoardView* shown = stage.View;
        const int32_t total = config.Dimensions().TotalSlots();
        for (int32_t slot = 0; slot < total; ++slot)
        {
            BookView* book = shown->GetOccupant(slot);
            layout.books.push_back(book != nullptr ? book->Transform().Position() : Vector3(1e6f, 1e6f, 1e6f));
            Engine::World::Transform* anchor = nullptr;
            layout.anchors.push_back(shown->TryGetAnchor(slot, anchor) ? anchor->Position()
                                                                       : Vector3(1e6f, 1e6f, 1e6f));
        }
        layout.rootScale = shown->Transform().LossyScale();
        return layout;
    }

    BoardStage::Result stage;
};

TEST_P(SecondLevelLayoutTest, ALevelAfterAnotherIsLaidOutAsWhenItIsTheFirst)
{
    const LevelPair& pair = GetParam();
    const auto first = Generate(pair.firstProfile, pair.firstSeed);
    const auto second = Generate(pair.secondProfile, pair.secondSeed);
    ASSERT_TRUE(first && second);
    ASSERT_NE(second->LibraryId(), "LIBRARY_DEFAULT");

    PlayOnNewStage(first);
    PlayOnNewStage(second);
    const Layout after = Capture(*second);
    ASSERT_EQ(stage.View->Occupants().size(), static_cast<size_t>(second->Dimensions().TotalSlots()));

    LevelRuntimeLoader::ResetState();
    PlayOnNewStage(second);
    const Layout alone = Capture(*second);

    EXPECT_TRUE(Near(after.rootScale, alone.rootScale, 1e-3f))
        << Text(after.rootScale) << " vs " << Text(alone.rootScale);
    ASSERT_EQ(after.books.size(), alone.books.size());
    for (size_t slot = 0; slot < alone.books.size(); ++slot)
    {
        EXPECT_TRUE(Near(after.anchors[slot], alone.anchors[slot], 1e-3f))
            << "anchor " << slot << ": " << Text(after.anchors[slot]) << " vs " << Text(alone.anchors[slot]);
        EXPECT_TRUE(Near(after.books[slot], alone.books[slot], 1e-3f))
            << "book " << slot << ": " << Text(after.books[slot]) << " vs " << Text(alone.books[slot]);
        // Each book stands on the slot a drag resolves to.
        EXPECT_TRUE(Near(after.books[slot], after.anchors[slot], 0.05f))
            << "book " << slot << " off its anchor: " << Text(after.books[slot]) << " vs " << Text(after.anchors[slot]);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SecondLevelLayoutTest, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<LevelPair>& info) { return std::string(info.param.name); });
