#include "tests/platform/render/XvfbDisplay.h"

#include "platform/render/detail/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Engine::Render::detail::DecodedImage;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The designer's whole loop through the game executable: the configurator, a generated level solved by mouse drags,
// the save popup, the way back, the saved list, the same level again and both shares; in a window and headless.
class PlaygroundLoopScriptTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("qlx_playground_loop_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    int Run(const std::string& extra)
    {
        const std::string command =
            "cd \"" + folder.string() +
            "\" && ASAN_OPTIONS=detect_leaks=0 \"" QLX_GAME_EXE "\" --dev --screen 540x960 --data-dir \"" +
            (folder / "data").string() +
            "\" --scene ConfigPlayground --script \"" QLX_GAME_SCRIPTS "/playground_loop.script\" " + extra + " > \"" +
            (folder / "log.txt").string() + "\" 2>&1";
        return std::system(command.c_str());
    }

    std::string Log() const { return ReadFile(folder / "log.txt"); }

    // Every step left its line in the log, in the loop's order.
    void ExpectTheLoopInTheLog() const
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
        EXPECT_TRUE(fs::exists(folder / "data" / "EditorLevels" / "SCENA_001_LEVEL_001.qlx"));
        EXPECT_TRUE(fs::exists(folder / "data" / "Shared" / "SCENA_001_LEVEL_001.qlx"));
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
        EXPECT_EQ(log.find("[PlaygroundBootstrap] Assegna"), std::string::npos);
        EXPECT_EQ(log.find("non trovato sotto"), std::string::npos) << "a piece of the editor HUD is missing";
    }

    DecodedImage Shot(const char* name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DecodedImage image;
        std::string error;
        EXPECT_TRUE(Engine::Render::detail::DecodeImage(bytes, image, error)) << name << ": " << error;
        return image;
    }

    // Pixels of a region (x, y from the top left) of a colour family.
    template <class Pick> static int Count(const DecodedImage& image, int x0, int y0, int x1, int y1, Pick pick)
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

    fs::path folder;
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
