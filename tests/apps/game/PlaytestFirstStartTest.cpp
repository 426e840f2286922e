#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// A new player's first start, played through by apps/game/playtest_1_first_start.script: boot, guest sign-in, the
// home, the first level's summary, its tutorials, a win, the second level from the room, a win, home. Then the game
// is started again on the same data folder (playtest_2_restart.script): the coins, the stars and the opened shelves
// are still there.
class PlaytestFirstStartTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra) { return RunScript("playtest_1_first_start.script", extra); }

    // What both runs must show: two wins paid by the server, and the player's state there afterwards.
    void CheckTheTwoWins()
    {
        const std::string log = Log();
        EXPECT_TRUE(Logged("GUEST_FALLBACK_NIMBO_DONE")) << log;
        EXPECT_NE(log.find("\"progressDelta\":[{\"levelId\":1,\"stars\":3"), std::string::npos) << log;
        EXPECT_NE(log.find("\"progressDelta\":[{\"levelId\":2,\"stars\":3"), std::string::npos) << log;
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[1,2,3]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        // 100 to start with and 50 for each first win.
        EXPECT_NE(state.json.find("\"coins\":200"), std::string::npos) << state.json;
        EXPECT_NE(state.json.find("\"totalStars\":6"), std::string::npos) << state.json;
        ExpectNoUnexpectedErrors("log.txt");
    }

    int Restart(const std::string& extra) { return RunScript("playtest_2_restart.script", extra, "restart.txt"); }

    // The restarted home shows the device's record before the server answers: six stars over the first two levels.
    void CheckTheRestart()
    {
        EXPECT_TRUE(Logged("LocalSnapshot#1 ready", "restart.txt")) << Log("restart.txt");
        EXPECT_TRUE(Logged("starsOwned=6 starsMax=21 fromLevels=6", "restart.txt")) << Log("restart.txt");
        EXPECT_TRUE(Logged("wallet={coins=200,", "restart.txt")) << Log("restart.txt");
        // Seen today already: the daily reward does not open over the home again.
        EXPECT_TRUE(Logged("Daily auto-open skipped: popup already seen today.", "restart.txt")) << Log("restart.txt");
        ExpectNoUnexpectedErrors("restart.txt");
    }
};

TEST_F(PlaytestFirstStartTest, ANewPlayerWinsTheFirstTwoLevelsAndFindsThemAfterARestartInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    CheckTheTwoWins();

    const auto home = Shot("playtest_1_02_home.png");
    const auto summary = Shot("playtest_1_03_summary.png");
    const auto tutorial = Shot("playtest_1_04_tutorial.png");
    const auto level = Shot("playtest_1_05_level.png");
    const auto victory = Shot("playtest_1_06_victory.png");
    const auto second = Shot("playtest_1_10_second_victory.png");
    const auto again = Shot("playtest_1_11_home_again.png");
    ASSERT_EQ(home.width, 540);
    ASSERT_EQ(home.height, 960);
    // The home's green Play button with no popup over it; the summary's cream panel over the room.
    EXPECT_TRUE(IsGreen(home, 270, 720));
    EXPECT_FALSE(IsCream(home, 100, 710));
    EXPECT_TRUE(IsCream(summary, 100, 710));
    // The tutorial's panel over the held board, gone once it is confirmed.
    EXPECT_TRUE(IsCream(tutorial, 270, 560));
    EXPECT_FALSE(IsCream(level, 270, 560));
    // Both victory popups: the cream panel and three gold stars.
    for (const auto* popup : {&victory, &second})
    {
        EXPECT_GT(Count(*popup, 80, 420, 120, 460, Cream), 1500);
        for (int star : {160, 270, 380})
            EXPECT_GT(Count(*popup, star - 20, 350, star + 20, 390, Gold), 300) << "star at " << star;
    }
    // Back on the home: the first two shelves carry gold stars now, where the first home had grey ones only.
    EXPECT_GT(Count(again, 150, 370, 390, 480, Gold), Count(home, 150, 370, 390, 480, Gold) + 40);

    ASSERT_EQ(Restart(""), 0) << Log("restart.txt");
    CheckTheRestart();
    const auto restarted = Shot("playtest_2_1_home.png");
    const auto locked = Shot("playtest_2_2_locked_shelf.png");
    const auto third = Shot("playtest_2_3_third_summary.png");
    // The same gold stars on the shelves after the restart; a tap on a locked shelf opens nothing, the third
    // shelf's summary opens.
    EXPECT_GT(Count(restarted, 150, 370, 390, 480, Gold), Count(home, 150, 370, 390, 480, Gold) + 40);
    EXPECT_FALSE(IsCream(locked, 100, 710));
    EXPECT_TRUE(IsCream(third, 100, 710));
}

TEST_F(PlaytestFirstStartTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    EXPECT_TRUE(Logged("[Automation] line 64: quit")) << Log();
    CheckTheTwoWins();
    ASSERT_EQ(Restart("--headless"), 0) << Log("restart.txt");
    CheckTheRestart();
}

} // namespace
