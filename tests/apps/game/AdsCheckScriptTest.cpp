#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The ads after a level as a player meets them: the ads check scene, its script, the screen of a small phone.
class AdsCheckScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra) { return RunScript("ads_check.script", "--scene AdsCheck " + extra); }

    // The placeholder ad's night-blue panel (0.12, 0.14, 0.20).
    static bool IsAdPanel(const Image& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[0] > 20 && p[0] < 45 && p[1] > 25 && p[1] < 50 && p[2] > 40 && p[2] < 65;
    }
    // Dimmed by the ad's blocker: the walnut backdrop at a quarter of its light or less.
    static bool IsDimmed(const Image& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[0] < 25 && p[1] < 20 && p[2] < 15;
    }
};

TEST_F(AdsCheckScriptTest, AnInterstitialAndARewardedContinueInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    const std::string log = Log();

    const auto levelEnd = Shot("ads_1_level_end.png");
    ASSERT_EQ(levelEnd.width, 540);
    EXPECT_TRUE(IsCream(levelEnd, 70, 560));
    EXPECT_TRUE(IsAdPanel(levelEnd, 270, 940)) << "the banner strip along the bottom edge";
    EXPECT_FALSE(IsAdPanel(levelEnd, 270, 10));

    // The interstitial: dimmed screen, the ad's panel, its close button still waiting for the countdown.
    const auto countdown = Shot("ads_2_interstitial_countdown.png");
    EXPECT_TRUE(IsAdPanel(countdown, 270, 600));
    EXPECT_TRUE(IsDimmed(countdown, 5, 5));
    // A tap on the close button during the countdown does not close it.
    EXPECT_TRUE(IsAdPanel(Shot("ads_3_interstitial_closable.png"), 270, 600));
    EXPECT_TRUE(IsCream(Shot("ads_4_after_interstitial.png"), 70, 560));
    EXPECT_NE(log.find("[InterstitialOrchestrator] Interstitial shown context='ads_check_level_end'"),
              std::string::npos)
        << log;

    EXPECT_TRUE(IsAdPanel(Shot("ads_5_rewarded_closable.png"), 270, 600));
    EXPECT_TRUE(IsCream(Shot("ads_6_continue_granted.png"), 70, 560));
    EXPECT_NE(log.find("[AdsCheck] Continue granted (1)."), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
}

TEST_F(AdsCheckScriptTest, TheSameScriptRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("[Automation] line 26: quit"), std::string::npos) << log;
    EXPECT_NE(log.find("[InterstitialOrchestrator] Interstitial shown context='ads_check_level_end'"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[AdsCheck] Continue granted (1)."), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
}

} // namespace
