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

// The shipped server data with a remote override for the desktop ("other") platform that asks for build 105: the
// shipped configuration keeps the gate off, so only this override blocks.
std::string BlockingServerData(const std::string& folder)
{
    const std::string data = folder + "/server-data";
    std::filesystem::copy(QLX_SERVER_DATA, data, std::filesystem::copy_options::recursive);
    std::ifstream in(data + "/remote-config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string remote = text.str();
    const std::string overrides = "\"overrides\": []";
    const size_t at = remote.find(overrides);
    EXPECT_NE(at, std::string::npos) << remote;
    if (at != std::string::npos)
        remote.replace(at, overrides.size(),
                       "\"overrides\": [{\"conditions\": {\"app\": {\"platform\": \"other\"}}, \"settings\": "
                       "{\"force_update_enabled\": 1, \"min_supported_build_android\": 105}}]");
    std::ofstream(data + "/remote-config.json") << remote;
    return data;
}

TEST_F(GameBootRunTest, HeadlessBlockingUpdateStopsTheBootAndTheButtonQuits)
{
    const std::string data = BlockingServerData(folder);
    ASSERT_EQ(RunGame(std::string("--headless --script ") + QLX_GAME_SCRIPTS "/update_gate.script",
                      "QLX_SERVER_DATA_DIR='" + data + "'"),
              0)
        << output;
    EXPECT_TRUE(Logged("[FORCE_UPDATE] Blocked localBuild=1 requiredBuild=105 reason=local-build-too-old")) << output;
    EXPECT_FALSE(Logged("the app should have quit")) << output;
    EXPECT_FALSE(Logged("LOAD_PROGRESS_BEGIN")) << output;
    EXPECT_FALSE(Logged("Completed to=Home")) << output;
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

// The blocking override in the window: the Boot scene stops behind the update popup with the shipped Italian
// "Update_Text", and its button closes the app with a clean exit.
TEST_F(GameBootRunTest, WindowBlockingUpdateShowsThePopupAndItsButtonQuits)
{
    XvfbDisplay display("720x1280x24");
    if (!display.Ready())
        GTEST_SKIP() << display.Error();
    const std::string data = BlockingServerData(folder);
    ASSERT_EQ(RunGame(std::string("--screen 540x960 --script ") + QLX_GAME_SCRIPTS "/update_gate.script",
                      "ASAN_OPTIONS=detect_leaks=0 QLX_SERVER_DATA_DIR='" + data + "'"),
              0)
        << output;
    EXPECT_TRUE(Logged("[FORCE_UPDATE] Blocked localBuild=1 requiredBuild=105")) << output;
    EXPECT_FALSE(Logged("the app should have quit")) << output;
    std::string error;
    const auto picture = Engine::Render::Texture::Load((folder / "update_gate.png").string(), true, &error);
    ASSERT_NE(picture, nullptr) << error;
    // The popup's brown panel over the darkened walnut backdrop, and its red update button ("Aggiorna").
    const Engine::Math::Color panel = picture->Pixel(picture->Width() * 12 / 100, picture->Height() / 2);
    const Engine::Math::Color shade = picture->Pixel(picture->Width() / 50, picture->Height() / 2);
    const Engine::Math::Color update = picture->Pixel(picture->Width() * 30 / 100, picture->Height() * 41 / 100);
    EXPECT_NEAR(panel.r, 0.33f, 0.03f);
    EXPECT_NEAR(panel.g, 0.20f, 0.03f);
    EXPECT_LT(shade.r, 0.12f);
    EXPECT_NEAR(update.r, 0.49f, 0.04f);
    EXPECT_NEAR(update.g, 0.23f, 0.04f);
}

} // namespace
