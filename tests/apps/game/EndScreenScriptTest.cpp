#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The end of the first shipped level as a player meets it in the window: won with two drags and collected through
// Next, or lost when the countdown runs out; the screen of a small phone.
class EndScreenScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& script, const std::string& extra = "")
    {
        return RunScript(script, "--level \"" QLX_LEVELS_DIR "/SCENA_001_LEVEL_001.qlx\" " + extra);
    }

    // The defeat title.
    static bool Red(const std::uint8_t* p) { return p[0] > 170 && p[1] < 110 && p[2] < 100; }
};

TEST_F(EndScreenScriptTest, AWonLevelWavesShowsItsStarsAndFliesTheCoinsHome)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("victory.script"), 0) << Log();
    const auto wave = Shot("victory_1_wave.png");
    const auto popup = Shot("victory_2_popup.png");
    const auto coins = Shot("victory_3_coins.png");
    ASSERT_EQ(popup.width, 540);
    ASSERT_EQ(popup.height, 960);
    // No popup over the board while the shelves wave; then the popup's panel with three gold stars.
    EXPECT_LT(Count(wave, 80, 420, 120, 460, Cream), 100);
    EXPECT_GT(Count(popup, 80, 420, 120, 460, Cream), 1500);
    for (int star : {160, 270, 380})
        EXPECT_GT(Count(popup, star - 20, 350, star + 20, 390, Gold), 300) << "star at " << star;
    // Coins in flight: far more gold on screen than the stars and the reward's icon.
    EXPECT_GT(Count(coins, 0, 0, 540, 960, Gold), Count(popup, 0, 0, 540, 960, Gold) + 800);
}

TEST_F(EndScreenScriptTest, ALostLevelShowsTheDefeatPopup)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("defeat.script"), 0) << Log();
    const auto defeat = Shot("defeat_1_popup.png");
    EXPECT_GT(Count(defeat, 80, 420, 120, 460, Cream), 1500);
    EXPECT_GT(Count(defeat, 130, 300, 410, 340, Red), 200) << "the red title";
}

TEST_F(EndScreenScriptTest, TheSameScriptsRunHeadless)
{
    ASSERT_EQ(Run("victory.script", "--headless"), 0) << Log();
    EXPECT_NE(Log().find("SOLVED source=EndScreen.OnBoardEvaluated"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("[EndScreenController]"), std::string::npos) << Log();
    ASSERT_EQ(Run("defeat.script", "--headless"), 0) << Log();
    EXPECT_EQ(Log().find("[EndScreenController]"), std::string::npos) << Log();
}

} // namespace
