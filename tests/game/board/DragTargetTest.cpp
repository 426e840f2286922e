#include "InteractionFixture.h"

#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/LevelsModule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace QLX::Runtime;

namespace
{

struct DragCase
{
    const char* name;
    // Shelf and column of the book picked up and of the book released over.
    int32_t fromShelf, fromColumn;
    int32_t toShelf, toColumn;
};

void PrintTo(const DragCase& drag, std::ostream* os)
{
    *os << drag.name;
}

const DragCase kDrags[] = {
    {"AlongTheShelfRight", 0, 0, 0, 1},
    {"AlongTheShelfLeft", 1, 3, 1, 2},
    {"StraightAcross", 0, 2, 1, 2},
    {"StraightAcrossBack", 1, 2, 0, 2},
    {"DiagonalRight", 1, 0, 0, 1},
    {"DiagonalLeft", 1, 3, 0, 2},
    {"DiagonalBackRight", 0, 0, 1, 1},
    {"DiagonalBackLeft", 0, 4, 1, 3},
    {"LongDiagonal", 1, 0, 0, 4},
    {"LongDiagonalBack", 0, 5, 1, 1},
    {"FromTheFirstSlotDiagonal", 0, 0, 1, 1},
};

} // namespace

// Drags on the last level of the first room, as the player makes them, and the swap each one makes: the book
// released over is the one swapped, whatever the direction of the drag.
class DragTargetTest : public InteractionTest, public ::testing::WithParamInterface<DragCase>
{
  protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        LevelsModule::RegisterTypes();
        LibraryCatalogRegistry::Register(
            Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog").Get());
    }

    static std::shared_ptr<const LevelRuntimeConfig> Shipped(const char* profilePath, int32_t seed)
    {
        auto profile = Engine::Assets::Resources::Load<LevelGenProfile>(profilePath);
        EXPECT_TRUE(profile) << profilePath;
        return profile ? LevelGenerator::Generate(seed, profile.Get()) : nullptr;
    }

    void ExpectDragSwaps(const DragCase& drag, int frames = 12)
    {
        const BoardDimensions& dims = stage.Loader->CurrentConfig()->Dimensions();
        const int32_t from = dims.ToIndex(drag.fromShelf, 0, drag.fromColumn);
        const int32_t to = dims.ToIndex(drag.toShelf, 0, drag.toColumn);
        ASSERT_NE(Book(from), nullptr);
        ASSERT_NE(Book(to), nullptr);
        std::vector<int32_t> expected = Layout();
        std::swap(expected[static_cast<size_t>(from)], expected[static_cast<size_t>(to)]);
        DragMouse(ScreenOf(from), ScreenOf(to), frames);
        host.Step(30);
        EXPECT_EQ(Layout(), expected) << "drag from slot " << from << " to slot " << to;
    }
};

TEST_P(DragTargetTest, TheBookReleasedOverIsTheOneSwapped)
{
    Build(Shipped("LevelGen/Shipped/Level07_ColorsReview", 1259));
    ExpectDragSwaps(GetParam());
}

TEST_P(DragTargetTest, TheBookReleasedOverIsTheOneSwappedOnALevelPlayedAfterAnother)
{
    Build(Shipped("LevelGen/Shipped/Level06_ColorTrios", 1222));
    Build(Shipped("LevelGen/Shipped/Level07_ColorsReview", 1259));
    ExpectDragSwaps(GetParam());
}

// A slow frame can deliver the first move far from the press: the book still follows the finger from where it was
// grabbed, and lands where it is released.
TEST_P(DragTargetTest, ADragWhoseFirstMoveComesLateStillSwapsTheBookReleasedOver)
{
    Build(Shipped("LevelGen/Shipped/Level07_ColorsReview", 1259));
    ExpectDragSwaps(GetParam(), 2);
}

INSTANTIATE_TEST_SUITE_P(FirstRoomFinale, DragTargetTest, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });
