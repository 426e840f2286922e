#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The designer's whole loop through the game executable: the configurator, a generated level solved by mouse drags,
// the save popup, the way back, the saved list, the same level again and both shares; in a window and headless.
class PlaygroundLoopScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra)
    {
        return RunScript("playground_loop.script", "--dev --scene ConfigPlayground " + extra);
    }

    // Every step left its line in the log, in the loop's order.
    void ExpectTheLoopInTheLog()
    {
        const std::string log = Log();
        const char* steps[] = {
            "[PlaygroundBootstrap] Livelli salvati: 0",
            "[Playground] Solving by ",
            "[BoardInteraction] Board solved, input locked.",
            "[LevelSavePopup] Vittoria! Vuoi salvare questo livello?",
            "[LevelSavePopup] Salvato in ",
            "[PlaygroundBootstrap] Livelli salvati: 1 SCENA_001_LEVEL_001.qlx",
            "[LevelSavePopup] Condiviso: SCENA_001_LEVEL_001.qlx",
            "[LevelSavePopup] Condivisi tutti: Levels_",
        };
        size_t at = 0;
        for (const char* step : steps)
        {
            const size_t found = log.find(step, at);
            ASSERT_NE(found, std::string::npos) << "missing after the previous step: " << step << "\n" << log;
            at = found;
        }
        EXPECT_TRUE(fs::exists(DataDir() / "EditorLevels" / "SCENA_001_LEVEL_001.qlx"));
        EXPECT_TRUE(fs::exists(DataDir() / "Shared" / "SCENA_001_LEVEL_001.qlx"));
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
        EXPECT_EQ(log.find("[PlaygroundBootstrap] Assegna"), std::string::npos);
        EXPECT_EQ(log.find("non trovato sotto"), std::string::npos) << "a piece of the editor HUD is missing";
        ExpectNoUnexpectedErrors("log.txt");
    }

    // Pixels of a region (x, y from the top left) of a colour family.
    template <class Pick> static int Count(const Image& image, int x0, int y0, int x1, int y1, Pick pick)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                const std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
                count += pick(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return count;
    }

    static bool Green(int r, int g, int b) { return g > r + 60 && g > b + 20; }
    static bool White(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
};

TEST_F(PlaygroundLoopScriptTest, TheDesignerLoopRunsInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    ExpectTheLoopInTheLog();

    const auto configurator = Shot("playground_loop_1_configurator.png");
    const auto scrolled = Shot("playground_loop_3_scrolled.png");
    const auto won = Shot("playground_loop_5_won.png");
    ASSERT_EQ(configurator.width, 540);
    // The configurator's labels stand in the panel on the right half; the left quarter stays empty.
    EXPECT_GT(Count(configurator, 170, 150, 530, 850, White), 3000);
    EXPECT_EQ(Count(configurator, 0, 0, 150, 960, White), 0);
    // Scrolled: the green START button has come up into the panel.
    EXPECT_LT(Count(configurator, 170, 150, 530, 830, Green), Count(scrolled, 170, 150, 530, 830, Green) - 2000);
    // Won: the three shelf tiles in the bottom-left corner are green.
    EXPECT_GT(Count(won, 20, 820, 200, 900, Green), 1000);
}

TEST_F(PlaygroundLoopScriptTest, TheSameLoopRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    ExpectTheLoopInTheLog();
}

} // namespace
