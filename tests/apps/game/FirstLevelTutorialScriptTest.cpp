#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// A new player through the boot into the first shipped level, then the same player again.
class FirstLevelTutorialScriptTest : public GameScriptTest
{
  protected:
    int Run(const char* script, const std::string& extra, const char* log)
    {
        return RunScript(script, "--scene Boot --level \"" QLX_LEVELS_DIR "/SCENA_001_LEVEL_001.qlx\" " + extra, log);
    }

    // The confirm button's green (0.30, 0.69, 0.31).
    static bool IsConfirmGreen(const Image& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[1] > 150 && p[0] < 110 && p[2] < 110;
    }

    // A spine's orange against the blue of the other colour.
    static bool IsOrange(const Image& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[0] > 190 && p[2] < 90;
    }

    void CheckSecondRunShowsNoTutorial(const std::string& log)
    {
        EXPECT_NE(log.find("waited 3 s for 'TutorialConfirmButton'"), std::string::npos) << log;
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    }
};

TEST_F(FirstLevelTutorialScriptTest, TheFirstTutorialHoldsTheBoardOnceAndNotAgainInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("first_level_tutorial.script", "", "first.txt"), 0) << Log("first.txt");
    const auto first = Shot("tutorial_1_first.png");
    const auto rule = Shot("tutorial_2_rule.png");
    const auto playing = Shot("tutorial_3_playing.png");
    const auto swapped = Shot("tutorial_4_swapped.png");
    ASSERT_EQ(first.width, 540);
    ASSERT_EQ(first.height, 960);
    // The popup's panel over the middle of the board with its green button, for both tutorials; then gone.
    EXPECT_TRUE(IsCream(first, 270, 560));
    EXPECT_TRUE(IsConfirmGreen(first, 270, 662));
    EXPECT_TRUE(IsCream(rule, 270, 560));
    EXPECT_FALSE(IsCream(playing, 270, 560));
    // The board takes taps again: the two tapped books of the third column moved (the level's start differs
    // between runs, so the colours are compared before and after rather than named).
    const bool topBefore = IsOrange(playing, 237, 405);
    const bool bottomBefore = IsOrange(playing, 237, 580);
    EXPECT_NE(topBefore, bottomBefore) << "the script taps two books of different colours";
    EXPECT_TRUE(IsOrange(swapped, 237, 405) != topBefore || IsOrange(swapped, 237, 580) != bottomBefore)
        << "the tapped books did not move";
    EXPECT_EQ(Log("first.txt").find("Exception"), std::string::npos);

    // The same player again: no popup over the level.
    Run("first_level_again.script", "", "again.txt");
    const auto again = Shot("tutorial_4_again.png");
    EXPECT_FALSE(IsCream(again, 270, 560));
    CheckSecondRunShowsNoTutorial(Log("again.txt"));
}

TEST_F(FirstLevelTutorialScriptTest, TheSameScriptsRunHeadless)
{
    ASSERT_EQ(Run("first_level_tutorial.script", "--headless", "first.txt"), 0) << Log("first.txt");
    EXPECT_NE(Log("first.txt").find("[Automation] line 23: quit"), std::string::npos) << Log("first.txt");
    Run("first_level_again.script", "--headless", "again.txt");
    CheckSecondRunShowsNoTutorial(Log("again.txt"));
}

} // namespace
