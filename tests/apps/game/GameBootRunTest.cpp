#include "XvfbDisplay.h"

#include "GameScriptFixture.h"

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

// The game executable started as a player starts it, from its Boot scene, with the boot script: the status text
// while it signs in, then the home it lands on.
class GameBootRunTest : public GameScriptTest
{
  protected:
    // Runs the game with the arguments, with leak checks unless `environment` says otherwise; its exit code, the
    // output kept in `output`.
    int RunGame(const std::string& arguments, const std::string& environment = {})
    {
        const int code = GameScriptTest::RunGame(arguments, "run.log", environment);
        output = Log("run.log");
        return code;
    }

    bool Logged(const std::string& fragment) const { return output.find(fragment) != std::string::npos; }

    std::string output;
};

TEST_F(GameBootRunTest, HeadlessBootSignsInAsGuestAndLandsOnTheHome)
{
    ASSERT_EQ(RunGame(std::string("--headless --script ") + QLX_BOOT_SCRIPT), 0) << output;
    EXPECT_TRUE(Logged("BOOT_START | scene=Boot platform=Linux fallbackGuestOnFail=True")) << output;
    EXPECT_TRUE(Logged("GUEST_FALLBACK_NIMBO_DONE")) << output;
    EXPECT_TRUE(Logged("step=SCENE_TRANSITION_REQUEST | activeScene=Boot targetState=Home")) << output;
    EXPECT_TRUE(Logged("[SCENE_FLOW] Completed to=Home scene=Main loaded=True")) << output;
    // The flow's start reused the Boot scene instead of loading a scene over the running boot.
    EXPECT_TRUE(Logged("[SCENE_FLOW] Completed to=Bootstrap scene=Boot loaded=True")) << output;
    EXPECT_FALSE(Logged("SceneLoaded name=Boot mode=Single")) << output;
}

TEST_F(GameBootRunTest, OfflineBootStillReachesTheHome)
{
    ASSERT_EQ(RunGame(std::string("--headless --cloud-offline --script ") + QLX_BOOT_SCRIPT), 0) << output;
    EXPECT_TRUE(Logged("The embedded cloud is offline for this run")) << output;
    EXPECT_TRUE(Logged("[SCENE_FLOW] Completed to=Home scene=Main loaded=True")) << output;
    // No cloud session: the update gate skips its check and the boot goes on.
    EXPECT_TRUE(Logged("[FORCE_UPDATE] Skipping mandatory update check: player is not signed in.")) << output;
}

TEST_F(GameBootRunTest, SlowCloudBootStillReachesTheHome)
{
    ASSERT_EQ(RunGame(std::string("--headless --cloud-latency 0.5 --script ") + QLX_BOOT_SCRIPT), 0) << output;
    EXPECT_TRUE(Logged("[SCENE_FLOW] Completed to=Home scene=Main loaded=True")) << output;
}

TEST_F(GameBootRunTest, HelpPrintsTheArgumentsAndTheStartSaysWhereDataLives)
{
    ASSERT_EQ(RunGame("--help"), 0) << output;
    for (const char* argument : {"--headless", "--data-dir DIR", "--script FILE", "--cloud-offline", "--cloud-latency"})
        EXPECT_TRUE(Logged(argument)) << argument << "\n" << output;
    ASSERT_EQ(RunGame("--headless --frames 2"), 0) << output;
    EXPECT_TRUE(Logged("starting headless; data folder " + DataDir().string())) << output;
}

// Mean colour of a block in the middle band of the picture, away from the texts.
Engine::Math::Color BackdropOf(const std::string& file)
{
    std::string error;
    const auto picture = Engine::Render::Texture::Load(file, true, &error);
    EXPECT_NE(picture, nullptr) << error;
    if (picture == nullptr)
        return {};
    return picture->Pixel(picture->Width() / 8, picture->Height() / 5);
}

// The home's Play button, left of its caption: a quarter of the height up, a little right of the left edge.
Engine::Math::Color PlayButtonOf(const std::string& file)
{
    std::string error;
    const auto picture = Engine::Render::Texture::Load(file, true, &error);
    EXPECT_NE(picture, nullptr) << error;
    if (picture == nullptr)
        return {};
    return picture->Pixel(picture->Width() * 30 / 100, picture->Height() / 4);
}

TEST_F(GameBootRunTest, WindowShowsTheBootStatusThenTheHome)
{
    XvfbDisplay display("720x1280x24");
    if (!display.Ready())
        GTEST_SKIP() << display.Error();
    // The window's X and Mesa libraries keep allocations for the process's life; the headless run checks leaks.
    // A first-time player meets the daily reward over the home: the script closes it before the home's picture.
    ASSERT_EQ(RunGame(std::string("--screen 540x960 --script ") + QLX_GAME_SCRIPTS "/home.script",
                      "ASAN_OPTIONS=detect_leaks=0"),
              0)
        << output;
    const Engine::Math::Color boot = BackdropOf((folder / "boot.png").string());
    const Engine::Math::Color play = PlayButtonOf((folder / "main.png").string());
    // The Boot scene's walnut backdrop, then the home with its green Play button.
    EXPECT_NEAR(boot.r, 0.23f, 0.03f);
    EXPECT_NEAR(boot.g, 0.14f, 0.03f);
    EXPECT_NEAR(play.r, 0.30f, 0.04f);
    EXPECT_NEAR(play.g, 0.69f, 0.04f);
    EXPECT_NEAR(play.b, 0.31f, 0.04f);
    EXPECT_TRUE(Logged("[SCENE_FLOW] Completed to=Home scene=Main loaded=True")) << output;
}

} // namespace
