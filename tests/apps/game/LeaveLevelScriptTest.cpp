#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The game run as a player meets a level: the shipped level file, the leave script, the screen of a small phone.
class LeaveLevelScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra)
    {
        return RunScript("leave_level.script", "--level \"" QLX_LEVELS_DIR "/SCENA_002_LEVEL_008.qlx\" " + extra);
    }
};

TEST_F(LeaveLevelScriptTest, TheExitPopupOpensCancelsAndLeavesInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    const auto playing = Shot("leave_level_1_playing.png");
    const auto popup = Shot("leave_level_2_popup.png");
    const auto cancelled = Shot("leave_level_3_cancelled.png");
    const auto left = Shot("leave_level_4_left.png");
    ASSERT_EQ(playing.width, 540);
    ASSERT_EQ(playing.height, 960);
    // The countdown's panel at the top centre, the bottom bar, and no popup over the board.
    EXPECT_TRUE(IsCream(playing, 300, 35));
    EXPECT_TRUE(IsCream(playing, 270, 945));
    EXPECT_FALSE(IsCream(playing, 270, 420));
    // The popup's panel over the middle of the board, then gone after cancel and after leaving.
    EXPECT_TRUE(IsCream(popup, 270, 420));
    EXPECT_FALSE(IsCream(cancelled, 270, 420));
    EXPECT_FALSE(IsCream(left, 270, 420));
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(LeaveLevelScriptTest, TheSameScriptRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    EXPECT_NE(Log().find("[Automation] line 15: quit"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

} // namespace
