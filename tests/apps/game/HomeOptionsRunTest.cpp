#include "XvfbDisplay.h"

#include "GameScriptFixture.h"

#include "platform/io/JsonValue.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// The game from its Boot scene to the home, then the options as a player uses them: the language switched to
// English, the music turned down to half, saved. The same script runs headless and in a window.
class HomeOptionsRunTest : public GameScriptTest
{
  protected:
    void TearDown() override
    {
        Engine::Prefs::Preferences::ResetForTests();
        GameScriptTest::TearDown();
    }

    int RunGame(const std::string& arguments, const std::string& environment = {})
    {
        const int code =
            GameScriptTest::RunGame("--screen 540x960 --script '" QLX_GAME_SCRIPTS "/home_options.script' " + arguments,
                                    "run.log", environment);
        output = Log("run.log");
        return code;
    }

    // The progress record the options saved, read back from the run's preferences.
    Engine::IO::JsonValue SavedProgress()
    {
        Engine::Prefs::Preferences::Open((DataDir() / "prefs.sqlite").string());
        const std::string payload = Engine::Prefs::Preferences::GetString("QLX.LevelProgress.PayloadV1");
        return Engine::IO::JsonValue::Parse(payload);
    }

    std::string output;
};

TEST_F(HomeOptionsRunTest, HeadlessTheOptionsSaveEnglishAndHalfTheMusic)
{
    ASSERT_EQ(RunGame("--headless"), 0) << output;
    EXPECT_EQ(output.find("[Automation] line"), output.find("[Automation] line 29: quit")) << output;
    const Engine::IO::JsonValue progress = SavedProgress();
    EXPECT_EQ(progress.Get("localeCode").AsString(), "en") << output;
    EXPECT_NEAR(progress.Get("musicVolume").AsDouble(), 0.5, 0.02) << output;
    EXPECT_NEAR(progress.Get("sfxVolume").AsDouble(), 1.0, 1e-6) << output;
}

TEST_F(HomeOptionsRunTest, InAWindowTheHomeAndItsOptionsAreDrawn)
{
    XvfbDisplay display("720x1280x24");
    if (!display.Ready())
        GTEST_SKIP() << display.Error();
    // The window's X and Mesa libraries keep allocations for the process's life; the headless run checks leaks.
    ASSERT_EQ(RunGame("", "ASAN_OPTIONS=detect_leaks=0"), 0) << output;
    std::string error;
    const auto home = Engine::Render::Texture::Load((folder / "home_english.png").string(), true, &error);
    ASSERT_NE(home, nullptr) << error;
    // The green Play button a quarter of the way up, left of its caption.
    const Engine::Math::Color play = home->Pixel(home->Width() * 30 / 100, home->Height() / 4);
    EXPECT_NEAR(play.g, 0.69f, 0.05f);
    EXPECT_NEAR(play.r, 0.30f, 0.05f);
    const auto options = Engine::Render::Texture::Load((folder / "options_english.png").string(), true, &error);
    ASSERT_NE(options, nullptr) << error;
    // The cream panel of the popup in the middle, over the dimmed room.
    const Engine::Math::Color panel = options->Pixel(options->Width() / 10, options->Height() / 2);
    EXPECT_GT(panel.r, 0.9f);
    EXPECT_GT(panel.g, 0.88f);
    EXPECT_EQ(SavedProgress().Get("localeCode").AsString(), "en");
}

} // namespace
