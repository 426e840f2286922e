#include "tests/platform/render/XvfbDisplay.h"

#include "platform/core/Clock.h"
#include "platform/prefs/Preferences.h"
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

// The ads as a player meets them over the real end screen, in the game executable from its boot: a rewarded
// continue from the defeat popup, then the interstitial when the result is left. The data folder is one whose
// first launch was an hour ago, so the interstitial cooldown has run out (the shipped cooldown stands).
class AdsEndScreenScriptTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("qlx_ads_end_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        Engine::Prefs::Preferences::Open((folder / "data" / "prefs.sqlite").string());
        Engine::Prefs::Preferences::SetString("zqtm.ads.interstitial.anchor_utc",
                                              std::to_string(Engine::Core::Clock::UnixSeconds() - 3600));
        Engine::Prefs::Preferences::Save();
        Engine::Prefs::Preferences::ResetForTests();
    }
    void TearDown() override
    {
        if (std::getenv("QLX_KEEP_SHOTS") == nullptr)
            fs::remove_all(folder);
    }

    int Run(const std::string& extra)
    {
        const std::string command =
            "cd \"" + folder.string() +
            "\" && ASAN_OPTIONS=detect_leaks=0 \"" QLX_GAME_EXE "\" --screen 540x960 --data-dir \"" +
            (folder / "data").string() +
            "\" --scene Boot --level \"" QLX_LEVELS_DIR "/SCENA_001_LEVEL_001.qlx\" --script \"" QLX_GAME_SCRIPTS
            "/ads_end_screen.script\" " +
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

    static const std::uint8_t* Pixel(const DecodedImage& image, int x, int y)
    {
        return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    }
    // The placeholder ad's night-blue panel (0.12, 0.14, 0.20).
    static bool IsAdPanel(const DecodedImage& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[0] > 20 && p[0] < 45 && p[1] > 25 && p[1] < 50 && p[2] > 40 && p[2] < 65;
    }

    void ExpectTheAdsFlow(const std::string& log) const
    {
        // The continue came from the rewarded ad's reward; the interstitial was due and shown once.
        EXPECT_NE(log.find("[InterstitialOrchestrator] Attempt context="), std::string::npos) << log;
        EXPECT_NE(log.find("[InterstitialOrchestrator] Interstitial shown context="), std::string::npos) << log;
        EXPECT_EQ(log.find("reason='cooldown("), std::string::npos) << log;
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    }

    fs::path folder;
};

TEST_F(AdsEndScreenScriptTest, ARewardedContinueAndAnInterstitialOverTheEndScreenInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    ExpectTheAdsFlow(Log());
    const auto defeat = Shot("ads_end_1_defeat.png");
    const auto rewarded = Shot("ads_end_2_rewarded.png");
    const auto continued = Shot("ads_end_3_continued.png");
    const auto interstitial = Shot("ads_end_4_interstitial.png");
    const auto home = Shot("ads_end_5_home.png");
    ASSERT_EQ(defeat.width, 540);
    // The ad's panel fills the middle of the screen while it plays, never before nor after.
    EXPECT_FALSE(IsAdPanel(defeat, 270, 480));
    EXPECT_TRUE(IsAdPanel(rewarded, 270, 480));
    EXPECT_FALSE(IsAdPanel(continued, 270, 480));
    EXPECT_TRUE(IsAdPanel(interstitial, 270, 480));
    EXPECT_FALSE(IsAdPanel(home, 270, 480));
}

TEST_F(AdsEndScreenScriptTest, TheSameScriptRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    ExpectTheAdsFlow(Log());
}

} // namespace
