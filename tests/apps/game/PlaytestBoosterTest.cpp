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
    // The booster's count badge.
    static bool Red(const std::uint8_t* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; }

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
        // One time extend to start with, one bought, one used; the win recorded.
        EXPECT_NE(state.json.find("\"timeExtend\":1"), std::string::npos) << state.json;
        EXPECT_TRUE(Logged("\"itemDeltas\":[{\"id\":\"TIME_EXTEND\",\"delta\":-1}]")) << Log();
        EXPECT_TRUE(Logged("\"progressDelta\":[{\"levelId\":8,")) << Log();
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
    // The time extend's round button stands at the right edge with its count on a red badge at its inner corner;
    // the press takes one: the badge's digit changes.
    EXPECT_GT(Count(level, 458, 714, 488, 744, Red), 200);
    EXPECT_GT(Differing(level, extended, 458, 714, 488, 744), 20);
    EXPECT_GT(Count(Shot("playtest_4_6_victory.png"), 80, 420, 120, 460, Cream), 1500);
}

TEST_F(PlaytestBoosterTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    CheckBoughtAndUsed();
}

} // namespace
