/*
 * Draws one small scene in a real OpenGL window and checks single pixels of the resulting PNG
 * against colours worked out by hand. The fixture brings up the engine, a private X server, the
 * window and an empty scene, in that order, and skips the test if the server or the window can't
 * be had. The test then builds its objects, asks for a screenshot, steps and presents one frame,
 * and loads the file. Sample points come from the camera's own projection, so they follow the
 * objects if these are moved.
 */
#include "RenderTestSupport.h"
#include "WindowTestSupport.h"
#include "XvfbDisplay.h"

#include "platform/engine/SceneObject.h"
#include "platform/io/File.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWindow.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace Engine;
using Math::Color;
using Math::Vector3;

namespace
{

class WindowedRenderTest : public RenderTest
{
  protected:
    // The display comes before the window because it sets DISPLAY, which the window needs to find
    // the server. A skip returns from here at once, and TearDown still runs, possibly with no
    // window.
    void SetUp() override
    {
        RenderTest::SetUp();
        display = std::make_unique<XvfbDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "No X server for the windowed test: " << display->Error();
        Render::RenderWindow::Options options;
        options.width = 540;
        options.height = 960;
        options.resizable = false;
        options.vsync = false;
        options.pace = false;
        std::string error;
        // In address sanitizer builds this lasts to the end of SetUp, so allocations made while
        // loading the scene are left out of the leak check too.
        QLX_LEAKS_IGNORED_HERE;
        window = Render::RenderWindow::Open(options, error);
        if (window == nullptr)
            GTEST_SKIP() << "No OpenGL 3.3 window under Xvfb: " << error;
        // Works only once the window is open, because the driver is mapped by then and this call
        // merely pins what is already loaded.
        KeepGraphicsDriverLoaded();
        LoadEmptyScene();
    }

    void TearDown() override
    {
        {
            // The inner block ends the leak exemption right after the window closes, so the
            // engine's own teardown is still checked.
            QLX_LEAKS_IGNORED_HERE;
            window.reset();
        }
        RenderTest::TearDown();
        // Last, so that the server is still running while the window and the engine shut down.
        display.reset();
    }

    // The colour of a screen pixel (from the bottom-left) in a decoded screenshot.
    static Math::Color32 At(const Render::Texture& shot, const Vector3& screen)
    {
        return shot.GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    // Alpha isn't compared. The default tolerance of 4 steps out of 255 absorbs rounding in the
    // shader and the frame buffer.
    static void ExpectColor(Math::Color32 actual, Math::Color32 expected, const char* what, int tolerance = 4)
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    }

    std::unique_ptr<XvfbDisplay> display;
    // Declared after the display, so it is also destroyed first if TearDown hasn't already
    // released both.
    std::unique_ptr<Render::RenderWindow> window;
};

} // namespace

TEST_F(WindowedRenderTest, DrawsLitBoxesADecalAndWorldTextToPng)
{
    // The size is settled first, as the corner sample and the size checks on the picture depend on
    // it.
    ASSERT_EQ(World::Screen::Width(), 540);
    ASSERT_EQ(World::Screen::Height(), 960);
    UI::UiSystem::Install();

    auto& cameraObject = World::SceneObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    // From z -10 the camera sees the boxes' faces towards negative z, so the large box is sampled
    // at z -1.
    cameraObject.Transform().SetPosition({0, 0, -10});
    auto* camera = cameraObject.AddComponent<Render::Camera>();
    camera->SetFieldOfView(40);
    camera->SetClearColor(Color(0.1f, 0.2f, 0.6f, 1));

    auto& sun = World::SceneObject::Create("Sun");
    sun.AddComponent<Render::Light>()->SetColor(Color::White());
    Render::RenderSettings::SetAmbientColor(Color(0.2f, 0.2f, 0.2f, 1));

    // Faces the light head-on: (0.5, 0.25, 0) x (ambient 0.2 + light 1.0).
    auto lit = Render::Material::Create(Render::Shader::Lit(), "Lit");
    lit->SetColor("_BaseColor", Color(0.5f, 0.25f, 0.0f, 1));
    auto& box = World::SceneObject::Create("Box");
    auto* renderer = box.AddComponent<Render::MeshRenderer>();
    renderer->SetMesh(Render::Mesh::CreateBox({2, 2, 2}));
    renderer->SetMaterial(lit);

    // A second box sharing the material, tinted by a property block and turned away from the light.
    auto& side = World::SceneObject::Create("Side Box");
    side.Transform().SetPosition({0, -2.2f, 0});
    side.Transform().SetEulerAngles({0, 60, 0});
    auto* sideRenderer = side.AddComponent<Render::MeshRenderer>();
    sideRenderer->SetMesh(Render::Mesh::CreateBox({1, 1, 1}));
    sideRenderer->SetMaterial(lit);
    Render::MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color(0, 0, 1, 1));
    // The override belongs to this renderer alone. If it leaked into the shared material, the
    // first box would turn blue and fail its check as well.
    sideRenderer->ApplyPropertyBlock(block);

    // All four texels are the same green, so the sampled colour doesn't depend on how the decal
    // maps its texture.
    auto green = Render::Texture::FromPixels(2, 2, std::vector<Math::Color32>(4, {0, 255, 0, 255}));
    auto decalMaterial = Render::Material::Create(Render::Shader::Decal(), "Badge");
    decalMaterial->SetTexture("Base_Map", green);
    auto& decalObject = World::SceneObject::Create("Decal");
    // Centred on the box's front face: with a depth of 0.2 it reaches from z -1.1 to -0.9 and
    // encloses the surface. It covers x -0.8 to -0.2, clear of the lit sample at x 0.5.
    decalObject.Transform().SetPosition({-0.5f, 0, -1});
    auto* decal = decalObject.AddComponent<Render::DecalProjector>();
    decal->SetSize({0.6f, 0.6f, 0.2f});
    decal->SetMaterial(decalMaterial);

    // Without font faces there is nothing to draw, so the label and its check are both left out.
    const bool hasFont = UI::Font::Default().HasFaces();
    if (hasFont)
    {
        auto& labelObject = World::SceneObject::Create("Label");
        auto* label = labelObject.AddComponent<UI::RichTextLabel>();
        // Done after the label is added, since the object's transform must be a UiRect by now; a
        // cast to a reference throws if it isn't.
        auto& rect = dynamic_cast<UI::UiRect&>(labelObject.Transform());
        rect.SetSizeOffset({4, 2});
        labelObject.Transform().SetPosition({0, 2, -1});
        // Centred both ways, so the text covers the label's own position, which is where its pixel
        // is read.
        label->SetAlignment(UI::TextAlignment::MiddleCenter);
        label->SetFontSize(10);
        label->SetText("\xE2\x96\x88");
        label->SetTint(Color(1, 1, 0, 1));
    }

    // The process id keeps test programs that run side by side from writing over each other's
    // picture.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qlx-render-" + std::to_string(getpid()) + ".png")).string();
    // This only queues the request; the frame drawn below fulfils it, and the pending count of 0
    // shows the file is done before it is loaded.
    ASSERT_TRUE(Render::Screenshot(path));
    Step();
    window->Present();
    EXPECT_EQ(Render::PendingScreenshots(), 0);
    std::string error;
    // Loaded as readable, because the pixels are read on the CPU below.
    auto shot = Render::Texture::Load(path, true, &error);
    ASSERT_NE(shot, nullptr) << error;
    std::remove(path.c_str());
    ASSERT_EQ(shot->Width(), 540);
    ASSERT_EQ(shot->Height(), 960);

    // The clear colour in bytes: 0.1 x 255 = 25.5, rounded to 26, then 51 and 153.
    ExpectColor(At(*shot, {5, 5, 0}), {26, 51, 153, 255}, "clear colour in a corner");
    // Red 0.5 x 1.2 = 0.6 gives 153, and green 0.25 x 1.2 = 0.3 gives 76.5, rounded to 77.
    ExpectColor(At(*shot, camera->WorldToScreen({0.5f, 0.3f, -1})), {153, 77, 0, 255}, "lit face");
    ExpectColor(At(*shot, camera->WorldToScreen({-0.5f, 0, -1})), {0, 255, 0, 255}, "decal on the face");
    // Turned 60 degrees from the light: blue x (0.2 + cos 60).
    ExpectColor(At(*shot, camera->WorldToScreen(side.Transform().LocalToWorldPoint({0, 0, -0.5f}))), {0, 0, 179, 255},
                "block-tinted side box");
    if (hasFont)
        ExpectColor(At(*shot, camera->WorldToScreen({0, 2, -1})), {255, 255, 0, 255}, "world-space text", 24);
    // Two boxes, a decal and a label: at most one draw call for each.
    EXPECT_LE(Render::LastFrameStats().drawCalls, 4);
}
