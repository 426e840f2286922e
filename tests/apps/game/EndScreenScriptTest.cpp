#include "tests/platform/render/XvfbDisplay.h"

#include "platform/render/detail/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Engine::Render::detail::DecodedImage;

// The end of the first shipped level as a player meets it in the window: won with one drag and collected through
// Next, or lost when the countdown runs out; the screen of a small phone.
class EndScreenScriptTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("qlx_end_screen_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    int Run(const std::string& script, const std::string& extra = "")
    {
        const std::string command =
            "cd \"" + folder.string() +
            "\" && ASAN_OPTIONS=detect_leaks=0 \"" QLX_GAME_EXE "\" --screen 540x960 --data-dir \"" +
            (folder / "data").string() +
            "\" --level \"" QLX_LEVELS_DIR "/SCENA_001_LEVEL_001.qlx\" --script \"" QLX_GAME_SCRIPTS "/" + script +
            "\" " + extra + " > \"" + (folder / "log.txt").string() + "\" 2>&1";
        return std::system(command.c_str());
    }

    std::string Log() const
    {
        std::ifstream in(folder / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

    using Test = std::function<bool(const std::uint8_t*)>;
    // Pixels of a rectangle (top-left origin) that pass the test.
    static int Count(const DecodedImage& image, int x0, int y0, int x1, int y1, const Test& test)
    {
        int count = 0;
        for (int y = y0; y < y1 && y < static_cast<int>(image.height); ++y)
            for (int x = x0; x < x1 && x < static_cast<int>(image.width); ++x)
                count += test(&image.rgba[(static_cast<size_t>(y) * image.width + x) * 4]) ? 1 : 0;
        return count;
    }

    // The popups' cream panels (0.98, 0.95, 0.88).
    static bool Cream(const std::uint8_t* p) { return p[0] > 235 && p[1] > 225 && p[2] > 205 && p[2] < 235; }
    // Stars and coins.
    static bool Gold(const std::uint8_t* p) { return p[0] > 220 && p[1] > 150 && p[1] < 235 && p[2] < 110; }
    // The defeat title.
    static bool Red(const std::uint8_t* p) { return p[0] > 170 && p[1] < 110 && p[2] < 100; }

    fs::path folder;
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
    ASSERT_EQ(popup.width, 540u);
    ASSERT_EQ(popup.height, 960u);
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
