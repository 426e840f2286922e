/*
 * Guards the scoring numbers at two levels: the defaults a new config object carries, and the win
 * coins in the authored asset. The first test needs no host because it just constructs the object,
 * while the second loads the asset through the resource system and compares it with the server's
 * JSON file.
 */
#include "game/play/ScoringConfig.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"

#include <gtest/gtest.h>

namespace QLX::Playground
{
namespace
{

TEST(ScoringConfig, NewAssetHasTheDesignDefaults)
{
    const ScoringConfig config;
    EXPECT_FLOAT_EQ(config.baseOffset, 12);
    EXPECT_FLOAT_EQ(config.basePerDifficulty, 6);
    EXPECT_FLOAT_EQ(config.twoRuleFactor, 0.4f);
    EXPECT_FLOAT_EQ(config.multiplierMin, 0.7f);
    EXPECT_FLOAT_EQ(config.multiplierSpan, 0.6f);
    EXPECT_FLOAT_EQ(config.penaltyPerExtend, 0.85f);
    // The speed limits must fall from three stars to one: a speed of 0.3 misses 0.5 but passes
    // 0.25, which leaves two stars in reach.
    EXPECT_FLOAT_EQ(config.star3Speed, 0.5f);
    EXPECT_FLOAT_EQ(config.star2Speed, 0.25f);
    EXPECT_FLOAT_EQ(config.star1Speed, 0);
    EXPECT_EQ(config.starPenaltyPerExtend, 1);
    EXPECT_EQ(config.winCoins3Stars, 50);
    EXPECT_EQ(config.winCoins2Stars, 30);
    EXPECT_EQ(config.winCoins1Star, 15);
    EXPECT_EQ(config.winCoins0Star, 5);
    EXPECT_EQ(config.extendSeconds, 30);
    EXPECT_EQ(config.extendCostCoins, 30);
    EXPECT_EQ(config.maxRewardedPerLevel, 1);
    EXPECT_TRUE(config.x2Enabled);
    EXPECT_EQ(config.defeatContinueSeconds, 15);
    EXPECT_EQ(config.defeatContinueMaxUsesPerRun, 1);
    // These feed the base score: one rule on two shelves gives 1000 + 2 x 250 = 1500, and a second
    // rule adds 400.
    EXPECT_EQ(config.baseScoreOffset, 1000);
    EXPECT_EQ(config.baseScorePerShelf, 250);
    EXPECT_EQ(config.baseScorePerAdditionalRule, 400);
    EXPECT_FLOAT_EQ(config.scoreMultiplierBase, 0.6f);
    EXPECT_FLOAT_EQ(config.scoreMultiplierSpan, 0.8f);
    EXPECT_FLOAT_EQ(config.scorePenaltyPerExtend, 0.9f);
}

// Desktop runs never fetch remote values, so the authored win coins must be the ones the server hands out.
TEST(ScoringConfig, AuthoredWinCoinsAreTheServersRemoteValues)
{
    Engine::App::TestHost host;
    ScoringConfig::RegisterType();
    // Opened before the load, so that a warning raised by loading the asset is counted.
    Engine::Core::Log::ScopedCapture log;
    Engine::Assets::AssetRef<ScoringConfig> authored =
        Engine::Assets::Resources::Load<ScoringConfig>(ScoringConfig::ResourcePath);
    ASSERT_TRUE(authored);
    EXPECT_EQ(log.Count(Engine::Core::LogType::Warning), 0u);

    const std::string path = std::string(QLX_ASSETS_DIR) + "/../server/data/remote-config.json";
    const Engine::IO::JsonValue remote = Engine::IO::JsonValue::Parse(Engine::IO::File::ReadAllText(path));
    const Engine::IO::JsonValue& settings = remote.Get("settings");
    // The fallback of -1 differs from a plausible coin amount, so a key missing from the JSON
    // fails the comparison instead of passing as zero.
    EXPECT_EQ(authored->winCoins3Stars, settings.Get("reward_win_3_stars").AsInt32(-1));
    EXPECT_EQ(authored->winCoins2Stars, settings.Get("reward_win_2_stars").AsInt32(-1));
    EXPECT_EQ(authored->winCoins1Star, settings.Get("reward_win_1_star").AsInt32(-1));
    EXPECT_EQ(authored->winCoins0Star, settings.Get("reward_win_0_star").AsInt32(-1));
}

} // namespace
} // namespace QLX::Playground
