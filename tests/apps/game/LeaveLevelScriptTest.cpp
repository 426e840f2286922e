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

// The game run as a player meets a level: the shipped level file, the leave script, the screen of a small phone.
class LeaveLevelScriptTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("qlx_leave_level_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    int Run(const std::string& extra)
    {
        const std::string command = "cd \"" + folder.string() +
                                    "\" && ASAN_OPTIONS=detect_leaks=0 \"" QLX_GAME_EXE
                                    "\" --screen 540x960 --data-dir \"" +
                                    (folder / "data").string() +
                                    "\" --level \"" QLX_LEVELS_DIR
                                    "/SCENA_002_LEVEL_008.qlx\" --script \"" QLX_GAME_SCRIPTS "/leave_level.script\" " +
                                    extra + " > \"" + (folder / "log.txt").string() + "\" 2>&1";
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

    // The popup's and the HUD's cream panels (0.98, 0.95, 0.88).
    static bool IsCream(const DecodedImage& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return p[0] > 235 && p[1] > 225 && p[2] > 205 && p[2] < 235;
    }

    fs::path folder;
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
