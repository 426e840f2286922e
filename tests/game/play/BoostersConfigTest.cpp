/*
 * Checks from which level each booster is unlocked and how the booster counts are spent. The
 * unlock tests pass a level and a configuration, or null, to static checks and compare the answers
 * with a table; the active configuration is static state that the fixture clears before and after.
 * The inventory test works on plain progress data and needs no fixture.
 */
#include "game/play/BoostersConfig.h"

#include "game/state/LevelProgressData.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace QLX::Playground
{
namespace
{

struct BoostersConfigTest : ::testing::Test
{
    void SetUp() override
    {
        BoostersConfig::RegisterType();
        BoostersConfig::ResetForTests();
    }
    void TearDown() override { BoostersConfig::ResetForTests(); }

    Engine::App::TestHost host;
};

struct UnlockCase
{
    int level;
    bool timeExtend;
    bool timeStop;
    bool autoShelf;
};

void ExpectUnlocks(const std::vector<UnlockCase>& cases, const BoostersConfig* config)
{
    for (const UnlockCase& c : cases)
    {
        // The level goes into the message because all rows share these lines, and a failure would
        // otherwise not tell which row it came from.
        EXPECT_EQ(BoostersConfig::IsTimeExtendUnlockedForLevel(c.level, config), c.timeExtend) << "level " << c.level;
        EXPECT_EQ(BoostersConfig::IsTimeStopUnlockedForLevel(c.level, config), c.timeStop) << "level " << c.level;
        EXPECT_EQ(BoostersConfig::IsAutoShelfUnlockedForLevel(c.level, config), c.autoShelf) << "level " << c.level;
    }
}

// Both sides of each threshold are here: 7 and 8, 15 and 16, 21 and 22. The table serves the null
// configuration and the authored asset alike, so a change to the built-in levels or to the asset
// must keep the two equal.
const std::vector<UnlockCase> kDefaultLevels = {
    {-3, false, false, false}, {0, false, false, false}, {1, false, false, false}, {7, false, false, false},
    {8, true, false, false},   {15, true, false, false}, {16, true, true, false},  {21, true, true, false},
    {22, true, true, true},    {500, true, true, true},
};

TEST_F(BoostersConfigTest, WithoutAConfigurationTheDefaultLevelsApply)
{
    EXPECT_EQ(BoostersConfig::ActiveConfig(), nullptr);
    ExpectUnlocks(kDefaultLevels, nullptr);
    EXPECT_EQ(BoostersConfig::ResolveTimeExtendUnlockLevel(nullptr), 8);
    EXPECT_EQ(BoostersConfig::ResolveTimeStopUnlockLevel(nullptr), 16);
    EXPECT_EQ(BoostersConfig::ResolveAutoShelfUnlockLevel(nullptr), 22);
}

TEST_F(BoostersConfigTest, TheAuthoredAssetUnlocksAtEightSixteenAndTwentyTwo)
{
    Engine::Assets::AssetRef<BoostersConfig> authored =
        Engine::Assets::Resources::Load<BoostersConfig>(BoostersConfig::ResourcePath);
    // Fatal, because the next lines dereference the asset.
    ASSERT_TRUE(authored);
    EXPECT_FLOAT_EQ(authored->timeExtendSeconds, 15.0f);
    EXPECT_FLOAT_EQ(authored->timeStopSeconds, 15.0f);
    EXPECT_FLOAT_EQ(authored->autoShelfSwapDuration, 0.08f);
    BoostersConfig::SetActiveConfig(authored.Get());
    EXPECT_EQ(BoostersConfig::ActiveConfig(), authored.Get());
    ExpectUnlocks(kDefaultLevels, BoostersConfig::ActiveConfig());
}

TEST_F(BoostersConfigTest, LevelsBelowOneAreRaisedToOneAndLevelZeroNeverUnlocks)
{
    Engine::Assets::AssetRef<BoostersConfig> config = Engine::Assets::Asset::Create<BoostersConfig>();
    config->timeExtendUnlockLevel = 3;
    config->timeStopUnlockLevel = 0;
    config->autoShelfUnlockLevel = -5;
    // Levels 0 and -5 resolve to 1, so both boosters open at level 1 while time extend waits for
    // 3. Level 0 stays locked all the same, since 0 is below 1.
    EXPECT_EQ(config->ResolveTimeStopUnlockLevel(), 1);
    EXPECT_EQ(config->ResolveAutoShelfUnlockLevel(), 1);
    ExpectUnlocks({{0, false, false, false}, {1, false, true, true}, {2, false, true, true}, {3, true, true, true}},
                  config.Get());
    EXPECT_TRUE(BoostersConfig::IsUnlockedForLevel(1, -10));
    // Level -1 is above the raw threshold of -10 but below the raised one of 1.
    EXPECT_FALSE(BoostersConfig::IsUnlockedForLevel(-1, -10));
}

TEST_F(BoostersConfigTest, ADestroyedActiveConfigurationReadsAsNone)
{
    Engine::Assets::AssetRef<BoostersConfig> config = Engine::Assets::Asset::Create<BoostersConfig>();
    config->timeExtendUnlockLevel = 2;
    BoostersConfig::SetActiveConfig(config.Get());
    EXPECT_TRUE(BoostersConfig::IsTimeExtendUnlockedForLevel(2, BoostersConfig::ActiveConfig()));
    Engine::Assets::Destroy(config);
    EXPECT_EQ(BoostersConfig::ActiveConfig(), nullptr);
    // With the asset gone the built-in level 8 applies again, so level 2, unlocked a moment ago by
    // the asset's own 2, is locked.
    EXPECT_FALSE(BoostersConfig::IsTimeExtendUnlockedForLevel(2, BoostersConfig::ActiveConfig()));
    BoostersConfig::SetActiveConfig(nullptr);
    EXPECT_EQ(BoostersConfig::ActiveConfig(), nullptr);
}

TEST(BoostersInventory, SpendsOneOfAPositiveCountOnly)
{
    Runtime::LevelProgressData data;
    data.timeExtendCount = 1;
    data.timeStopCount = 0;
    data.autoShelfCount = -2;
    EXPECT_TRUE(BoostersInventory::TryConsumeTimeExtend(&data));
    // A spend takes one from the count and stops at zero; a count that is already negative is
    // refused and left as it is, not corrected to 0.
    EXPECT_EQ(data.timeExtendCount, 0);
    EXPECT_FALSE(BoostersInventory::TryConsumeTimeExtend(&data));
    EXPECT_FALSE(BoostersInventory::TryConsumeTimeStop(&data));
    EXPECT_FALSE(BoostersInventory::TryConsumeAutoShelf(&data));
    EXPECT_EQ(data.autoShelfCount, -2);
    EXPECT_FALSE(BoostersInventory::TryConsumeTimeExtend(nullptr));
    EXPECT_FALSE(BoostersInventory::TryConsumeTimeStop(nullptr));
    EXPECT_FALSE(BoostersInventory::TryConsumeAutoShelf(nullptr));
}

} // namespace
} // namespace QLX::Playground
