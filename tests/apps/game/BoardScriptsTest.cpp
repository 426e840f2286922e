#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

namespace fs = std::filesystem;

// The game played as a player meets it through the board's automation scripts: a shipped level solved by mouse
// drags read from its file, a chained book freed, a ten-shelf board scrolled; in a window and headless.
class BoardScriptsTest : public GameScriptTest
{
  protected:
    // The play script with the drags that solve `level` in place of its DRAGS line.
    fs::path PlayScript(const std::string& level)
    {
        const std::string drags = Capture("ASAN_OPTIONS=detect_leaks=0 \"" QLX_LEVELTOOL_EXE "\" drags \"" + level +
                                          "\" 0.6 --look-mid-drag play_level_2_mid_drag.png");
        EXPECT_NE(drags.find("drag at slot:"), std::string::npos) << drags;
        std::string script = ScriptText("play_level.script");
        const auto at = script.find("\nDRAGS\n");
        EXPECT_NE(at, std::string::npos);
        script.replace(at + 1, 6, drags);
        return WriteScript("play_level.script", script);
    }

    int Run(const std::string& level, const fs::path& script, const std::string& extra)
    {
        return RunScript(script.string(), "--dev --level \"" + level + "\" " + extra);
    }

    // The shelf-status tiles under the exit button turn green when their row is right.
    static bool TileIsGreen(const Image& image, int x, int y)
    {
        const std::uint8_t* p = Pixel(image, x, y);
        return p[1] > p[0] + 40 && p[1] > p[2] + 20;
    }
};

const std::string kFirstLevel = QLX_LEVELS_DIR "/SCENA_001_LEVEL_001.qlx";
const std::string kLockedLevel = QLX_LEVELS_DIR "/SCENA_002_LEVEL_011.qlx";

TEST_F(BoardScriptsTest, TheFirstLevelIsWonByMouseDragsInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(kFirstLevel, PlayScript(kFirstLevel), ""), 0) << Log();
    const auto start = Shot("play_level_1_start.png");
    const auto middle = Shot("play_level_2_mid_drag.png");
    const auto won = Shot("play_level_3_won.png");
    ASSERT_EQ(start.width, 540);
    // The lifted book and the highlighted target change the board while the drag is held.
    EXPECT_GT(Differing(start, middle, 100, 250, 440, 700), 2000);
    // Both shelf tiles red at the start, green once the board is solved.
    EXPECT_FALSE(TileIsGreen(start, 38, 105));
    EXPECT_TRUE(TileIsGreen(won, 38, 105));
    EXPECT_TRUE(TileIsGreen(won, 92, 105));
    EXPECT_NE(Log().find("[BoardInteraction] Board solved, input locked."), std::string::npos);
}

TEST_F(BoardScriptsTest, TheSameDragsWinHeadless)
{
    ASSERT_EQ(Run(kFirstLevel, PlayScript(kFirstLevel), "--headless"), 0) << Log();
    EXPECT_NE(Log().find("[BoardInteraction] Board solved, input locked."), std::string::npos) << Log();
    EXPECT_NE(Log().find("CompleteDrag"), std::string::npos);
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(BoardScriptsTest, AChainedBookIsFreedInTheWindowAndHeadless)
{
    ASSERT_EQ(Run(kLockedLevel, QLX_GAME_SCRIPTS "/chained_book.script", "--headless"), 0) << Log();
    EXPECT_NE(Log().find("[LOCKDBG] UnlockSuccess"), std::string::npos) << Log();

    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(kLockedLevel, QLX_GAME_SCRIPTS "/chained_book.script", ""), 0) << Log();
    const auto locked = Shot("chained_book_1_locked.png");
    const auto unlocked = Shot("chained_book_4_unlocked.png");
    // The chain is gone from one book: the board changed somewhere, and only a little.
    const int changed = Differing(locked, unlocked, 60, 200, 480, 760);
    EXPECT_GT(changed, 50);
    EXPECT_LT(changed, 20000);
}

TEST_F(BoardScriptsTest, ATenShelfBoardScrollsFromTopToBottom)
{
    const fs::path level = folder / "ten.qlx";
    ASSERT_NE(Capture("ASAN_OPTIONS=detect_leaks=0 \"" QLX_LEVELTOOL_EXE "\" generate --profile \"" QLX_TEST_DATA
                      "/TenShelves.json\" --seed 3 --out \"" +
                      level.string() + "\" && echo made")
                  .find("made"),
              std::string::npos);
    ASSERT_EQ(Run(level.string(), QLX_GAME_SCRIPTS "/ten_shelves.script", "--headless"), 0) << Log();

    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(level.string(), QLX_GAME_SCRIPTS "/ten_shelves.script", ""), 0) << Log();
    const auto top = Shot("ten_shelves_1_top.png");
    const auto middle = Shot("ten_shelves_2_middle.png");
    const auto bottom = Shot("ten_shelves_3_bottom.png");
    EXPECT_GT(Differing(top, middle, 40, 150, 500, 850), 20000);
    EXPECT_GT(Differing(middle, bottom, 40, 150, 500, 850), 20000);
}

} // namespace
