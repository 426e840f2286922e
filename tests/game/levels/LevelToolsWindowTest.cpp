/*
 * Runs the level-save popup in a real OpenGL window on a virtual X display and judges it by the
 * pixels of a screenshot. The popup is given a template with a save button and nothing else, so
 * the open and share buttons in the picture must be the ones it built. Frames are driven by hand,
 * the shot goes through a PNG file and comes back as a texture, and the helpers turn canvas
 * positions into pixels. Without an X server or a window the test is skipped, not failed.
 */
#include "LevelToolsFixture.h"
#include "ToolsUi.h"
#include "tests/platform/render/WindowTestSupport.h"
#include "tests/platform/render/XvfbDisplay.h"

#include "game/levels/LevelSavePopup.h"

#include "platform/app/WindowHost.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiRaycaster.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace Engine;
using namespace LevelToolsFixture;
using Math::Color32;
using Math::Vector2;
using QLX::Playground::LevelSavePopup;

namespace
{

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The reference canvas is 1080 x 1920: half scale on this window.
constexpr float kScale = 0.5f;
// The camera's clear colour in bytes: 0.1, 0.2 and 0.6 of 255 give 26, 51 and 153. Change both
// together.
const Color32 kClear{26, 51, 153, 255};

// Anchors the object to its parent's centre, so the offset counts from there and {0, 0} is the
// middle. The colour is dropped for an object without an image.
void Place(World::SceneObject& object, Vector2 offset, Vector2 size, Math::Color color)
{
    auto& rect = UI::UiRect::Ensure(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(offset);
    if (auto* image = object.GetComponent<UI::Image>())
        image->SetColor(color);
}

// White pixels of a canvas rectangle: caption ink.
int WhiteIn(const Render::Texture& shot, Vector2 centre, Vector2 size)
{
    // Pixel bounds are the canvas bounds halved, with the far edge left out: the open button's 200
    // units around x = 940 become columns 420 to 519. The limit of 200 in all three channels keeps
    // the blue background from counting as ink.
    int ink = 0;
    for (int y = int((centre.y - size.y / 2) * kScale); y < int((centre.y + size.y / 2) * kScale); ++y)
        for (int x = int((centre.x - size.x / 2) * kScale); x < int((centre.x + size.x / 2) * kScale); ++x)
        {
            const Color32 c = shot.GetPixel(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200)
                ++ink;
        }
    return ink;
}

// Canvas y counts up from the bottom edge, as in GetPixel, so no flip is needed.
Color32 At(const Render::Texture& shot, Vector2 canvas)
{
    return shot.GetPixel(int(canvas.x * kScale), int(canvas.y * kScale));
}

// The level-save popup in a real window: a template without open and share buttons gets them built.
TEST(LevelToolsWindowTest, ATemplateWithoutOpenAndShareButtonsShowsTheBuiltOnes)
{
    // Declared first, so the display outlives the host and the window, which are destroyed before
    // it.
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    App::TestHost host(App::TestHost::Options{kWidth, kHeight});
    App::WindowHost::Options options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.pace = false;
    std::string error;
    std::unique_ptr<App::WindowHost> window;
    {
        QLX_LEAKS_IGNORED_HERE;
        window = App::WindowHost::Create(options, error);
    }
    if (window == nullptr)
        GTEST_SKIP() << "No OpenGL 3.3 window under Xvfb: " << error;
    KeepGraphicsDriverLoaded();
    const auto frame = [&]
    {
        window->PumpEvents();
        host.Step();
        window->Present();
    };
    World::Scenes::Register("ToolsWindowScene", [](World::Scene&) {});
    World::Scenes::LoadAsync("ToolsWindowScene");
    // The load is queued, so a frame must pass before the objects below are created in the new
    // scene.
    frame();

    auto& cameraObject = World::SceneObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.Transform().SetPosition({0, 0, -10});
    cameraObject.AddComponent<Render::Camera>()->SetClearColor(Math::Color(0.1f, 0.2f, 0.6f, 1));
    auto& canvas = ToolsUi::Canvas();
    canvas.AddComponent<UI::CanvasScaler>();
    canvas.AddComponent<UI::UiRaycaster>();
    auto& root = World::SceneObject::Create("LevelSavePopup", canvas);
    UI::UiRect::Ensure(root).StretchToFill();
    auto& panel = ToolsUi::Panel(root, "Panel");
    Place(panel, {0, 0}, {720, 520}, Math::Color(0, 0, 0, 0.6f));
    auto& save = ToolsUi::Button(panel, "SaveButton");
    Place(save.Object(), {-180, 40}, {180, 60}, Math::Color(0.2f, 0.6f, 0.2f, 1));
    auto* popup = root.AddComponent<LevelSavePopup>();
    popup->saveButton = &save;
    popup->Bind(nullptr, nullptr, nullptr);
    frame();

    ASSERT_TRUE(popup->openButton);
    popup->openButton->Press();
    ASSERT_TRUE(popup->IsShown());
    frame();
    const char* keep = std::getenv("QLX_KEEP_SCREENSHOTS");
    const std::string folder = keep != nullptr ? keep : host.DataFolder();
    const std::string path = (std::filesystem::path(folder) / "level_save_popup.png").string();
    ASSERT_TRUE(Render::Screenshot(path));
    // The file is read after one more frame, not straight after the request.
    frame();
    auto shot = Render::Texture::Load(path, true, &error);
    ASSERT_NE(shot, nullptr) << error;

    // The open button, top right, 40 px in: a darkened fill with the white "SALVA".
    const Vector2 openCentre{1080 - 40 - 100, 1920 - 40 - 32};
    // 90 left of the centre is 10 units inside the 200 wide button, clear of the caption in its
    // middle.
    const Color32 openFill = At(*shot, {openCentre.x - 90, openCentre.y});
    // 40% black leaves 153 * 0.6, about 92, well under the limit of 123.
    EXPECT_LT(openFill.b, kClear.b - 30) << "40% black over the clear colour";
    EXPECT_GT(WhiteIn(*shot, openCentre, {200, 64}), 20);
    // The panel, and both share buttons at the same place 120 px below its bottom edge.
    EXPECT_LT(At(*shot, {540 + 300, 960 + 200}).b, kClear.b - 50);
    // The panel is 520 high around y = 960, so its bottom edge is at 700 and the button centre at
    // 580.
    const Vector2 shareCentre{540, 960 - 260 - 120};
    EXPECT_LT(At(*shot, {shareCentre.x - 100, shareCentre.y}).b, kClear.b - 30);
    EXPECT_GT(WhiteIn(*shot, shareCentre, {220, 60}), 20);
    // Empty canvas beside them keeps the clear colour.
    const Color32 empty = At(*shot, {100, 100});
    EXPECT_NEAR(empty.b, kClear.b, 4);

    {
        QLX_LEAKS_IGNORED_HERE;
        // The window would go at the end of the test anyway; resetting it here puts its teardown
        // inside the leak exemption as well.
        window.reset();
    }
}

} // namespace
