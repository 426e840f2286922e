#include "game/board/ShelfCapacityCalculator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QLX::Runtime;

TEST(ShelfCapacityCalculator, EstimateSlotCountInSinglePrecision)
{
    struct Case
    {
        float width;
        float book;
        float spacing;
        float padding;
        int expected;
    };
    const Case cases[] = {
        {1.0f, 0.2f, 0.01f, 0.0f, 4},  // floor(1.01 / 0.21)
        {1.3f, 0.2f, 0.01f, 0.05f, 5}, // floor(1.21 / 0.21)
        {1.0f, 0.2f, 0.01f, 0.5f, 0},  // nothing left after padding
        {0.0f, 0.2f, 0.01f, 0.0f, 0},
        {1.0f, 0.0f, 0.0f, 0.0f, 0}, // no pitch
        {1.0f, 0.00005f, 0.00005f, 0.0f, 0},
        {0.62f, 0.2f, 0.01f, 0.0f, 2}, // 3 books need 0.62, but 0.63f / 0.21f rounds below 3 in float32
        {2.4f, 0.2f, 0.01f, 0.1f, 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShelfCapacityCalculator::EstimateSlotCount(c.width, c.book, c.spacing, c.padding), c.expected)
            << c.width << " " << c.book << " " << c.spacing << " " << c.padding;
    }
}

TEST(ShelfCapacityCalculator, CapacitiesApplyOverridesAndDefaults)
{
    const LibraryBookGeometry entry{0.0f, 0.0f, -1.0f}; // reads as 0.2, 0.01 and 0
    const std::vector<ShelfCapacityInput> shelves{
        {true, 1.0f, 0.0f, 0.0f, -1.0f},  // measured 1.0 -> 4
        {false, 5.0f, 5.0f, 0.0f, -1.0f}, // unresolved -> 0, the others are still computed
        {true, 9.0f, 1.3f, 0.0f, 0.05f},  // usable width and padding override -> 5
        {true, 1.0f, 0.0f, 0.04f, -1.0f}, // spacing override: floor(1.04 / 0.24) = 4
    };
    EXPECT_EQ(ShelfCapacityCalculator::CalculateShelfCapacities(entry, shelves), (std::vector<int32_t>{4, 0, 5, 4}));

    const LibraryBookGeometry wide{0.3f, 0.05f, 0.1f};
    const std::vector<ShelfCapacityInput> one{{true, 2.0f, 0.0f, 0.0f, -1.0f}};
    // free 1.8: floor((1.8 + 0.05) / 0.35) = 5
    EXPECT_EQ(ShelfCapacityCalculator::CalculateShelfCapacities(wide, one), (std::vector<int32_t>{5}));
    EXPECT_TRUE(ShelfCapacityCalculator::CalculateShelfCapacities(wide, {}).empty());
}
