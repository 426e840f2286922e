#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The end of a level on the whole way a new player takes, in the game executable: the boot, the home over the
// room, a shelf, its summary, the level; a win doubled with a rewarded ad and collected through Next into the
// second level's summary; a lost level continued with an ad and won; the game started again on the same data.
class EndScreenJourneyScriptTest : public GameScriptTest
{
  protected:
    // Each run keeps its own log; the data folder is shared, as a player's device keeps it between launches. A run
    // that logs an error no one expects fails the test.
    int Run(const std::string& script, const std::string& extra)
    {
        logName = script + ".log";
        const int code = RunScript(script, extra, logName);
        ExpectNoUnexpectedErrors(logName, kExpectedErrors);
        return code;
    }

    std::string Log() const { return GameScriptTest::Log(logName); }

    // The last answer of the game's server to a match: the wallet and the stars it holds for the player.
    static std::string LastMatchAnswer(const std::string& log)
    {
        const auto at = log.rfind("Response ApplyMatchDeltas");
        if (at == std::string::npos)
            return "";
        return log.substr(at, log.find('\n', at) - at);
    }

    // The star not won.
    static bool Grey(const std::uint8_t* p)
    {
        return p[0] > 150 && p[0] < 215 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 16;
    }
    static bool Red(const std::uint8_t* p) { return p[0] > 170 && p[1] < 110 && p[2] < 100; }
    // Play buttons, a little stricter than the other screens' green.
    static bool Green(const std::uint8_t* p) { return p[1] > 150 && p[0] < 110 && p[2] < 110; }
    // The booster buttons' faces at full colour: purple, blue and green (greyed out, they wash into the wood).
    static bool Vivid(const std::uint8_t* p)
    {
        const bool purple = p[2] > 150 && p[0] > 100 && p[1] < 120 && p[2] > p[0] + 20;
        const bool blue = p[2] > 170 && p[0] < 110;
        const bool green = p[1] > 140 && p[0] < 110 && p[2] < 110;
        return purple || blue || green;
    }
    // The booster column at the right edge.
    static int ColumnVivid(const Image& image) { return Count(image, 462, 520, 540, 800, Vivid); }
    // The placeholder ad's dark slate panel.
    static bool Slate(const std::uint8_t* p) { return p[0] < 50 && p[1] < 55 && p[2] > 45 && p[2] < 80; }

    static inline const std::vector<std::string> kExpectedErrors = {};
    std::string logName;
};

TEST_F(EndScreenJourneyScriptTest, AWinDoubledAndCollectedThroughNextOpensTheNextLevelAndTheRewardsStay)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("endscreen_win_next.script", ""), 0) << Log();
    EXPECT_NE(LastMatchAnswer(Log()).find("coins=250"), std::string::npos) << LastMatchAnswer(Log());

    const auto wave = Shot("endscreen_1_wave.png");
    const auto victory = Shot("endscreen_2_victory.png");
    ASSERT_EQ(victory.width, 540u);
    ASSERT_EQ(victory.height, 960u);
    // The shelves wave with no popup over them; then the popup with three gold stars.
    EXPECT_LT(Count(wave, 80, 420, 120, 460, Cream), 100);
    EXPECT_GT(Count(victory, 80, 420, 120, 460, Cream), 1500);
    for (int star : {160, 270, 380})
        EXPECT_GT(Count(victory, star - 20, 350, star + 20, 390, Gold), 300) << "star at " << star;
    // The rewarded ad covers the popup until it is closed.
    EXPECT_GT(Count(Shot("endscreen_3_ad.png"), 100, 300, 440, 600, Slate), 50000);
    const auto doubled = Shot("endscreen_4_doubled.png");
    EXPECT_GT(Count(doubled, 80, 420, 120, 460, Cream), 1500);
    // The coins fly: far more gold than the stars and the reward's icon over the spent x2 button.
    EXPECT_GT(Count(Shot("endscreen_5_coins.png"), 0, 0, 540, 960, Gold), Count(doubled, 0, 0, 540, 960, Gold) + 800);
    // The next level's summary over the won level: its panel and its green Play button.
    const auto summary = Shot("endscreen_6_next_summary.png");
    EXPECT_GT(Count(summary, 60, 600, 100, 640, Cream), 1500);
    EXPECT_GT(Count(summary, 150, 670, 390, 730, Green), 8000);
    // The second level on screen, no popup over its board; then the home.
    EXPECT_LT(Count(Shot("endscreen_7_level2.png"), 80, 420, 120, 460, Cream), 100);
    EXPECT_GT(Count(Shot("endscreen_8_home.png"), 130, 690, 410, 750, Green), 8000);

    // Started again on the same data: the coins and stars read on the home as they were left.
    ASSERT_EQ(Run("endscreen_restart.script", ""), 0) << Log();
    EXPECT_GT(Count(Shot("endscreen_restart_home.png"), 130, 690, 410, 750, Green), 8000);
}

TEST_F(EndScreenJourneyScriptTest, ALostLevelContinuedWithAnAdIsWonAfterAll)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("endscreen_lose_continue.script", ""), 0) << Log();
    const auto defeat = Shot("endscreen_lose_1_defeat.png");
    EXPECT_GT(Count(defeat, 80, 420, 120, 460, Cream), 1500);
    EXPECT_GT(Count(defeat, 130, 300, 410, 340, Red), 200) << "the red title";
    EXPECT_LT(Count(Shot("endscreen_lose_2_continued.png"), 80, 420, 120, 460, Cream), 100) << "the board again";
    const auto won = Shot("endscreen_lose_3_won.png");
    EXPECT_GT(Count(won, 80, 420, 120, 460, Cream), 1500);
    EXPECT_GT(Count(won, 140, 350, 180, 390, Gold), 300) << "a first star";
    // The time the level took counts: a slower win than a first try, fewer stars.
    EXPECT_GT(Count(won, 360, 350, 400, 390, Grey), 300) << "the third star not won";
    const std::string answer = LastMatchAnswer(Log());
    EXPECT_TRUE(answer.find("coins=130") != std::string::npos || answer.find("coins=115") != std::string::npos)
        << answer;
}

TEST_F(EndScreenJourneyScriptTest, TheWinAndRestartScriptsRunHeadless)
{
    ASSERT_EQ(Run("endscreen_win_next.script", "--headless"), 0) << Log();
    EXPECT_NE(LastMatchAnswer(Log()).find("coins=250"), std::string::npos) << LastMatchAnswer(Log());
    EXPECT_NE(Log().find("totalStars=6"), std::string::npos);
    EXPECT_EQ(Log().find("[EndScreenController]"), std::string::npos) << Log();
    ASSERT_EQ(Run("endscreen_restart.script", "--headless"), 0) << Log();
}

TEST_F(EndScreenJourneyScriptTest, TheLossAndContinueScriptRunsHeadless)
{
    ASSERT_EQ(Run("endscreen_lose_continue.script", "--headless"), 0) << Log();
    const std::string answer = LastMatchAnswer(Log());
    EXPECT_TRUE(answer.find("coins=130") != std::string::npos || answer.find("coins=115") != std::string::npos)
        << answer;
    EXPECT_EQ(Log().find("[EndScreenController]"), std::string::npos) << Log();
}

// A level from 22 on: the three boosters, each used once.
constexpr const char* kBoosterLevel = "--level \"" QLX_LEVELS_DIR "/SCENA_004_LEVEL_022.qlx\"";

TEST_F(EndScreenJourneyScriptTest, TheBoosterColumnShowsItsCountsPlaysItsEffectsAndGreysWhatIsSpent)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("endscreen_boosters.script", std::string("--scene Boot ") + kBoosterLevel), 0) << Log();
    const auto column = Shot("endscreen_boosters_1_column.png");
    ASSERT_EQ(column.width, 540u);
    EXPECT_GT(ColumnVivid(column), 4000) << "three bright booster buttons";
    // "+15" in green under the countdown.
    EXPECT_GT(Count(Shot("endscreen_boosters_2_extend.png"), 220, 95, 320, 135, Green), 150);
    EXPECT_LT(ColumnVivid(Shot("endscreen_boosters_5_spent.png")), ColumnVivid(column) / 3) << "all three spent";

    // Without a signed-in player the counts are the server's to give: the column shows, greyed out.
    ASSERT_EQ(Run("endscreen_boosters_offline.script", kBoosterLevel), 0) << Log();
    EXPECT_LT(ColumnVivid(Shot("endscreen_boosters_offline.png")), ColumnVivid(column) / 3);
}

TEST_F(EndScreenJourneyScriptTest, TheBoosterScriptsRunHeadless)
{
    ASSERT_EQ(Run("endscreen_boosters.script", std::string("--headless --scene Boot ") + kBoosterLevel), 0) << Log();
    EXPECT_NE(Log().find("[Automation] line 51: quit"), std::string::npos) << Log();
    ASSERT_EQ(Run("endscreen_boosters_offline.script", std::string("--headless ") + kBoosterLevel), 0) << Log();
}

} // namespace
