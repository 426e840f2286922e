#include "XvfbDisplay.h"

#include "GameScriptFixture.h"

#include "platform/render/Texture.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The designers' tools as the game executable opens them: the environment preview stepped through every
// environment, and the options' Editor Mode button from the home into the configurator; in a window and headless.
class DeveloperToolsScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& script, const std::string& arguments)
    {
        const int code = RunGame("--script '" QLX_GAME_SCRIPTS "/" + script + "' " + arguments);
        output = Log();
        ExpectNoUnexpectedErrors("log.txt");
        return code;
    }

    // Read as the engine's textures, whose rows count from the bottom.
    std::shared_ptr<Engine::Render::Texture> Shot(const std::string& name) const
    {
        std::string error;
        auto texture = Engine::Render::Texture::Load((folder / name).string(), true, &error);
        EXPECT_NE(texture, nullptr) << name << ": " << error;
        return texture;
    }

    // The mean colour of a block of a shot (x, y from the top left, as fractions of the size).
    static Engine::Math::Color Mean(const Engine::Render::Texture& shot, float x0, float y0, float x1, float y1)
    {
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = static_cast<int>(y0 * shot.Height()); y < static_cast<int>(y1 * shot.Height()); y += 4)
        {
            for (int x = static_cast<int>(x0 * shot.Width()); x < static_cast<int>(x1 * shot.Width()); x += 4)
            {
                // Textures count rows from the bottom.
                const Engine::Math::Color c = shot.Pixel(x, shot.Height() - 1 - y);
                r += c.r;
                g += c.g;
                b += c.b;
                ++n;
            }
        }
        return n == 0 ? Engine::Math::Color() : Engine::Math::Color(r / n, g / n, b / n, 1.0f);
    }

    static float Distance(const Engine::Math::Color& a, const Engine::Math::Color& b)
    {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }

    static std::vector<std::string> EnvironmentShots()
    {
        const char* const ids[] = {"Env_Base",     "Env_Flower",    "Env_Pizza", "Env_Ghiaccio", "Env_Scienziato",
                                   "Env_Dolci",    "Env_Spettrale", "Env_Notte", "Env_Drago",    "Env_Quadrifogli",
                                   "Env_Gnomi",    "Env_Mare",      "Env_Scifi", "Env_Strega",   "Env_Acquario",
                                   "Env_Pirati",   "Env_Neve",      "Env_Robot", "Env_Grecia",   "Env_Vampiri",
                                   "Env_Orologio", "Env_Cowboy",    "Env_Circo", "Env_Pittori",  "Env_Nuvole"};
        std::vector<std::string> shots;
        int index = 0;
        for (const char* id : ids)
        {
            char number[8];
            std::snprintf(number, sizeof number, "%02d", ++index);
            shots.push_back(std::string("env_preview_") + number + "_" + id + ".png");
        }
        return shots;
    }

    std::string output;
};

const char* const kPreviewArguments = "--scene EnvironmentPreview --screen 1080x1920";

TEST_F(DeveloperToolsScriptTest, ThePreviewStepsThroughEveryEnvironmentHeadless)
{
    ASSERT_EQ(Run("env_preview.script", std::string(kPreviewArguments) + " --headless"), 0) << output;
    EXPECT_NE(output.find("[ENV_LIB] Apply env='Env_Nuvole'"), std::string::npos) << output;
    EXPECT_NE(output.find("[ENV_PREVIEW] Recalc invoked."), std::string::npos);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
}

TEST_F(DeveloperToolsScriptTest, InAWindowEachEnvironmentDressesTheLibraryAndTheRoomItsOwnWay)
{
    XvfbDisplay display("1280x2048x24");
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("env_preview.script", kPreviewArguments), 0) << output;
    // Below the panel: the library's lower shelves (middle band) and the floor (bottom band).
    std::vector<Engine::Math::Color> library;
    std::vector<Engine::Math::Color> floor;
    for (const std::string& name : EnvironmentShots())
    {
        auto shot = Shot(name);
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->Width(), 1080);
        library.push_back(Mean(*shot, 0.05f, 0.55f, 0.95f, 0.8f));
        floor.push_back(Mean(*shot, 0.0f, 0.9f, 1.0f, 1.0f));
    }
    // Every environment differs from the one before it, in the library or the room.
    for (size_t i = 1; i < library.size(); ++i)
    {
        EXPECT_GT(Distance(library[i], library[i - 1]) + Distance(floor[i], floor[i - 1]), 0.08f)
            << EnvironmentShots()[i] << " looks like " << EnvironmentShots()[i - 1];
    }
    // The tool's panel stands over the top: its row of environment buttons is a dark band.
    auto first = Shot(EnvironmentShots().front());
    const Engine::Math::Color buttons = Mean(*first, 0.05f, 0.19f, 0.85f, 0.2f);
    EXPECT_LT(buttons.r + buttons.g + buttons.b, 1.2f);
}

TEST_F(DeveloperToolsScriptTest, EditorModeOpensTheConfiguratorHeadless)
{
    ASSERT_EQ(Run("options_editor_mode.script", "--dev --headless --screen 540x960"), 0) << output;
    EXPECT_NE(output.find("[SCENE_FLOW] ActiveSceneChanged from=Main to=ConfigPlayground"), std::string::npos)
        << output;
}

TEST_F(DeveloperToolsScriptTest, InAWindowEditorModeLeavesNoPopupOverTheConfigurator)
{
    XvfbDisplay display("720x1280x24");
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("options_editor_mode.script", "--dev --screen 540x960"), 0) << output;
    auto options = Shot("editor_mode_1_options.png");
    auto configurator = Shot("editor_mode_2_configurator.png");
    ASSERT_NE(options, nullptr);
    ASSERT_NE(configurator, nullptr);
    // The options' cream panel in the middle before, gone after.
    const Engine::Math::Color before = Mean(*options, 0.1f, 0.45f, 0.3f, 0.5f);
    const Engine::Math::Color after = Mean(*configurator, 0.1f, 0.45f, 0.3f, 0.5f);
    EXPECT_GT(before.r, 0.85f);
    EXPECT_GT(Distance(before, after), 0.5f);
}

} // namespace
