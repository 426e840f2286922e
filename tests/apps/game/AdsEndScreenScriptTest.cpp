#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include "platform/core/Clock.h"
#include "platform/prefs/Preferences.h"

#include <string>

namespace
{

// The ads as a player meets them over the real end screen, in the game executable from its boot: a rewarded
// continue from the defeat popup, then the interstitial when the result is left. The data folder is one whose
// first launch was an hour ago, so the interstitial cooldown has run out (the shipped cooldown stands).
class AdsEndScreenScriptTest : public GameScriptTest
{
  protected:
    void SetUp() override
    {
        GameScriptTest::SetUp();
        Engine::Prefs::Preferences::Open((DataDir() / "prefs.sqlite").string());
        Engine::Prefs::Preferences::SetString("zqtm.ads.interstitial.anchor_utc",
                                              std::to_string(Engine::Core::Clock::UnixSeconds() - 3600));
        Engine::Prefs::Preferences::Save();
        Engine::Prefs::Preferences::ResetForTests();
    }

    int Run(const std::string& extra)
    {
        return RunScript("ads_end_screen.script",
                         "--scene Boot --level \"" QLX_LEVELS_DIR "/SCENA_001_LEVEL_001.qlx\" " + extra);
    }

    // The placeholder ad's night-blue panel (0.12, 0.14, 0.20).
    static bool IsAdPanel(const Image& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[0] > 20 && p[0] < 45 && p[1] > 25 && p[1] < 50 && p[2] > 40 && p[2] < 65;
    }

    void ExpectTheAdsFlow()
    {
        const std::string log = Log();
        // The continue came from the rewarded ad's reward; the interstitial was due and shown once.
        EXPECT_NE(log.find("[InterstitialOrchestrator] Attempt context="), std::string::npos) << log;
        EXPECT_NE(log.find("[InterstitialOrchestrator] Interstitial shown context="), std::string::npos) << log;
        EXPECT_EQ(log.find("reason='cooldown("), std::string::npos) << log;
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
        ExpectNoUnexpectedErrors("log.txt");
    }
};

TEST_F(AdsEndScreenScriptTest, ARewardedContinueAndAnInterstitialOverTheEndScreenInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    ExpectTheAdsFlow();
    const auto defeat = Shot("ads_end_1_defeat.png");
    const auto rewarded = Shot("ads_end_2_rewarded.png");
    const auto continued = Shot("ads_end_3_continued.png");
    const auto interstitial = Shot("ads_end_4_interstitial.png");
    const auto home = Shot("ads_end_5_home.png");
    ASSERT_EQ(defeat.width, 540);
    // The ad's panel fills the middle of the screen while it plays, never before nor after.
    EXPECT_FALSE(IsAdPanel(defeat, 270, 480));
    EXPECT_TRUE(IsAdPanel(rewarded, 270, 480));
    EXPECT_FALSE(IsAdPanel(continued, 270, 480));
    EXPECT_TRUE(IsAdPanel(interstitial, 270, 480));
    EXPECT_FALSE(IsAdPanel(home, 270, 480));
}

TEST_F(AdsEndScreenScriptTest, TheSameScriptRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    ExpectTheAdsFlow();
}

} // namespace
