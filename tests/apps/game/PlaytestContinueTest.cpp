#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// A lost level continued with a rewarded ad and then won, played by apps/game/playtest_3_continue.script.
class PlaytestContinueTest : public GameScriptTest
{
  protected:
    // The win after the defeat popup can only come through the granted continue: the first result locks the board
    // until a continue unlocks it.
    void CheckLostContinuedWon()
    {
        const std::string log = Log();
        const auto solved = log.find("SOLVED source=EndScreen.OnBoardEvaluated");
        ASSERT_NE(solved, std::string::npos) << log;
        EXPECT_NE(log.find("\"progressDelta\":[{\"levelId\":1,"), std::string::npos) << log;
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[1]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        EXPECT_EQ(state.json.find("\"totalStars\":0"), std::string::npos) << state.json;
        ExpectNoUnexpectedErrors("log.txt");
    }

    // The defeat title.
    static bool Red(const std::uint8_t* p) { return p[0] > 170 && p[1] < 110 && p[2] < 100; }
    // The placeholder ad's night-blue panel (0.12, 0.14, 0.20).
    static bool AdPanel(const std::uint8_t* p)
    {
        return p[0] > 20 && p[0] < 45 && p[1] > 25 && p[1] < 50 && p[2] > 40 && p[2] < 65;
    }
};

TEST_F(PlaytestContinueTest, ALostLevelIsContinuedWithARewardedAdAndWonInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(RunScript("playtest_3_continue.script"), 0) << Log();
    CheckLostContinuedWon();
    const auto defeat = Shot("playtest_3_1_defeat.png");
    const auto ad = Shot("playtest_3_2_rewarded_ad.png");
    const auto continued = Shot("playtest_3_3_continued.png");
    const auto victory = Shot("playtest_3_4_victory.png");
    ASSERT_EQ(defeat.width, 540);
    EXPECT_GT(Count(defeat, 130, 300, 410, 340, Red), 200) << "the defeat title";
    EXPECT_GT(Count(ad, 60, 300, 480, 600, AdPanel), 50000) << "the ad over the level";
    // After the ad: neither the popup nor the ad over the board.
    EXPECT_LT(Count(continued, 80, 420, 120, 460, Cream), 100);
    EXPECT_LT(Count(continued, 60, 300, 480, 600, AdPanel), 1000);
    EXPECT_GT(Count(victory, 80, 420, 120, 460, Cream), 1500);
}

TEST_F(PlaytestContinueTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(RunScript("playtest_3_continue.script", "--headless"), 0) << Log();
    CheckLostContinuedWon();
}

} // namespace
