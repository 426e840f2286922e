#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// A booster bought and used, played by apps/game/playtest_4_booster.script on a player whose first room is won:
// the store sells a time extend for coins, level 8 shows and uses it, the server counts it spent.
class PlaytestBoosterTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra)
    {
        MakeAPlayer();
        SeedWonLevels(1, 7);
        ForgetTheServerCopyOnTheDevice();
        return RunScript("playtest_4_booster.script", extra);
    }

    void CheckBoughtAndUsed()
    {
        EXPECT_TRUE(Logged("[STORE] Wallet balance=50.")) << Log();
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        // 100 less the 50 the time extend cost; one time extend to start with, one bought, one used.
        EXPECT_NE(state.json.find("\"coins\":50"), std::string::npos) << state.json;
        EXPECT_NE(state.json.find("\"timeExtend\":1"), std::string::npos) << state.json;
        ExpectNoUnexpectedErrors("log.txt");
    }
};

TEST_F(PlaytestBoosterTest, ATimeExtendIsBoughtInTheStoreAndUsedInALevelInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    CheckBoughtAndUsed();
    const auto store = Shot("playtest_4_1_store.png");
    const auto summary = Shot("playtest_4_3_summary.png");
    const auto level = Shot("playtest_4_4_level.png");
    const auto extended = Shot("playtest_4_5_extended.png");
    ASSERT_EQ(store.width, 540);
    EXPECT_TRUE(IsCream(store, 60, 150));
    EXPECT_TRUE(IsCream(summary, 100, 710));
    // The countdown's panel changes as the seconds are added.
    EXPECT_GT(Differing(level, extended, 190, 20, 350, 80), 30);
}

TEST_F(PlaytestBoosterTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    CheckBoughtAndUsed();
}

} // namespace
