#include "game/levels/LevelGenerator.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/detail/LevelGenDisorder.h"
#include "game/levels/detail/LevelGenLayout.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace QLX::Runtime;
using detail::LevelGenDisorder;
using detail::LevelGenLayout;

namespace
{

void ExpectSameLevel(const LevelRuntimeConfig& a, const LevelRuntimeConfig& b)
{
    EXPECT_EQ(a.Dimensions(), b.Dimensions());
    EXPECT_EQ(a.Catalog(), b.Catalog());
    EXPECT_EQ(a.Visuals(), b.Visuals());
    EXPECT_EQ(a.StartLayout(), b.StartLayout());
    EXPECT_EQ(a.GoalLayout(), b.GoalLayout());
    EXPECT_EQ(a.LockedBooks(), b.LockedBooks());
    EXPECT_EQ(a.BlockedSlots(), b.BlockedSlots());
    EXPECT_EQ(a.TimeSeconds(), b.TimeSeconds());
    EXPECT_EQ(a.Disorder(), b.Disorder());
    EXPECT_EQ(a.EstimatedMinSwaps(), b.EstimatedMinSwaps());
}

} // namespace

TEST(LevelGenerator, MissingProfileIsANullArgumentError)
{
    try
    {
        LevelGenerator::Generate(1, nullptr);
        FAIL() << "expected an error";
    }
    catch (const Engine::Core::ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "profile");
    }
}

TEST(LevelGenerator, SameSeedAndProfileGiveTheSameLevel)
{
    LevelGenProfile profile;
    profile.shelves = 3;
    profile.rowsPerShelf = 2;
    profile.lockedBooksPercent = 0.2f;
    profile.blockedSlotsPercent = 0.1f;
    for (int32_t seed : {0, 1, 77, -77, 123456789})
    {
        const auto a = LevelGenerator::Generate(seed, &profile);
        const auto b = LevelGenerator::Generate(seed, &profile);
        ExpectSameLevel(*a, *b);
    }
}

TEST(LevelGenerator, WithoutLibraryCatalogUsesSixColumnsAndWarns)
{
    LevelGenProfile profile;
    profile.shelves = 3;
    Engine::Core::Log::ScopedCapture capture;
    const auto level = LevelGenerator::Generate(5, &profile);
    EXPECT_EQ(level->Dimensions().Shelves(), 3);
    EXPECT_EQ(level->Dimensions().Columns(), 6);
    EXPECT_EQ(level->Dimensions().TotalSlots(), 18);
    EXPECT_TRUE(capture.Contains("[LevelGenerator] Library catalog unavailable; using fallback layout."));
}
