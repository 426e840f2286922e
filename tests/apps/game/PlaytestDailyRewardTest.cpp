#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The daily reward as a new player meets it, played by apps/game/playtest_5_daily.script: it opens over the home,
// the first day is claimed and the server pays it once.
class PlaytestDailyRewardTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra) { return RunScript("playtest_5_daily.script", extra); }

    void CheckClaimed()
    {
        EXPECT_TRUE(Logged("[SERVER] ClaimDailyReward playerId=")) << Log();
        EXPECT_TRUE(Logged("[DAILY_GIFT] Claimed day=1 x1")) << Log();
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        // 100 to start with and 25 for the first day.
        EXPECT_NE(state.json.find("\"coins\":125"), std::string::npos) << state.json;
        EXPECT_NE(state.json.find("\"claimMask\":1"), std::string::npos) << state.json;
        ExpectNoUnexpectedErrors("log.txt");
    }
};

TEST_F(PlaytestDailyRewardTest, TheFirstDayIsClaimedFromTheHomeInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    CheckClaimed();
    const auto daily = Shot("playtest_5_1_daily.png");
    const auto claimed = Shot("playtest_5_2_claimed.png");
    const auto home = Shot("playtest_5_3_home.png");
    ASSERT_EQ(daily.width, 540);
    // The popup's cream panel; day 1 turns green once claimed; the home has no popup over it afterwards.
    EXPECT_TRUE(IsCream(daily, 40, 750));
    EXPECT_FALSE(IsGreen(daily, 60, 275));
    EXPECT_TRUE(IsGreen(claimed, 60, 275));
    EXPECT_FALSE(IsCream(home, 40, 750));
    EXPECT_TRUE(IsGreen(home, 270, 720));
}

TEST_F(PlaytestDailyRewardTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    CheckClaimed();
}

} // namespace
