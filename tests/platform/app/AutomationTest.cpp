#include "platform/app/App.h"
#include "platform/app/AutomationDriver.h"
#include "platform/app/AutomationScript.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Primitives.h"
#include "platform/app/TestHost.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

#include <gtest/gtest.h>

using namespace Engine;
using App::AutomationScript;
using App::AutomationStep;

namespace
{
AutomationScript Parse(const std::string& text)
{
    std::string error;
    auto script = AutomationScript::Parse(text, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? *script : AutomationScript();
}

void LoadEmptyScene(App::TestHost& host)
{
    World::Scenes::Register("AutomationScene", [](World::Scene&) {});
    host.Start("AutomationScene");
    host.Step();
}
} // namespace

TEST(AutomationScriptTest, ParsesEveryCommand)
{
    const auto script = Parse("# a session\n"
                              "wait frames 3\n"
                              "wait seconds 0.5   # half a second\n"
                              "tap 10 20.5\n"
                              "tap path Canvas/Panel/Play\n"
                              "drag 1 2 3 4\n"
                              "drag 1 2 3 4 1.5\r\n"
                              "key Space\n"
                              "\n"
                              "screenshot out/shot.png\n"
                              "quit\n");
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0].step, AutomationStep::WaitFrames);
    EXPECT_EQ(c[0].frames, 3);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].step, AutomationStep::WaitSeconds);
    EXPECT_DOUBLE_EQ(c[1].seconds, 0.5);
    EXPECT_EQ(c[2].step, AutomationStep::Tap);
    EXPECT_FLOAT_EQ(c[2].from.y, 20.5f);
    EXPECT_EQ(c[3].step, AutomationStep::TapPath);
    EXPECT_EQ(c[3].text, "Canvas/Panel/Play");
    EXPECT_EQ(c[4].step, AutomationStep::Drag);
    EXPECT_NEAR(c[4].seconds, 0.3, 1e-6) << "the default drag time";
    EXPECT_NEAR(c[5].seconds, 1.5, 1e-6);
    EXPECT_EQ(c[6].key, Input::Key::Space);
    EXPECT_EQ(c[7].step, AutomationStep::Screenshot);
    EXPECT_EQ(c[7].text, "out/shot.png");
    EXPECT_EQ(c[8].step, AutomationStep::Quit);
    EXPECT_EQ(c[8].line, 11);
}

TEST(AutomationScriptTest, BadLinesAreRefusedWithTheirNumber)
{
    struct Case
    {
        const char* text;
        const char* fragment;
    };
    const Case kCases[] = {
        {"jump 1 2", "line 1: not a command"},       {"wait frames -1", "line 1: wait frames"},
        {"wait frames many", "line 1: wait frames"}, {"\nwait seconds 99999", "line 2: wait seconds"},
        {"tap 10", "line 1: not a command"},         {"tap ten 20", "line 1: tap needs"},
        {"drag 1 2 3", "line 1: not a command"},     {"drag 1 2 3 4 -1", "line 1: drag seconds"},
        {"key warp", "line 1: unknown key 'warp'"},  {"screenshot", "line 1: not a command"},
        {"quit now", "line 1: not a command"},       {"tap nan 1", "line 1: tap needs"},
    };
    for (const Case& c : kCases)
    {
        std::string error;
        EXPECT_FALSE(AutomationScript::Parse(c.text, error).has_value()) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    EXPECT_FALSE(AutomationScript::Load("/nonexistent/script.txt", error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(AutomationScriptTest, CommandLineTakesAScript)
{
    const auto line = App::CommandLine::Parse(std::vector<std::string>{"--headless", "--script", "run.txt"});
    ASSERT_TRUE(line.IsValid()) << line.error;
    EXPECT_EQ(line.script, "run.txt");
    EXPECT_FALSE(App::CommandLine::Parse(std::vector<std::string>{"--script"}).IsValid());
}

TEST(AutomationDriverTest, TapsPressInOneFrameAndReleaseInTheNext)
{
    App::TestHost host;
    LoadEmptyScene(host);
    App::AutomationDriver driver(Parse("wait frames 1\ntap 100 200\nkey escape\nquit\n"));
    driver.Install();
    host.Step();
    auto* mouse = Input::Mouse::Current();
    EXPECT_TRUE(mouse == nullptr || !mouse->LeftButton().IsPressed()) << "still waiting";
    host.Step();
    mouse = Input::Mouse::Current();
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->LeftButton().WasPressedThisFrame());
    EXPECT_FLOAT_EQ(mouse->Position().ReadValue().x, 100.0f);
    EXPECT_FLOAT_EQ(mouse->Position().ReadValue().y, 200.0f);
    host.Step();
    EXPECT_FALSE(mouse->LeftButton().IsPressed());
    host.Step();
    ASSERT_NE(Input::Keyboard::Current(), nullptr);
    EXPECT_TRUE(Input::Keyboard::Current()->GetKey(Input::Key::Escape).IsPressed());
    EXPECT_FALSE(host.HasQuit());
    host.Step(2);
    EXPECT_TRUE(host.HasQuit());
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(driver.Failed());
}

TEST(AutomationDriverTest, DragsMoveEveryFrameBetweenPressAndRelease)
{
    App::TestHost host;
    LoadEmptyScene(host);
    App::AutomationDriver driver(Parse("drag 0 0 100 50 0.1\n"));
    driver.Install();
    std::vector<float> xs;
    for (int i = 0; i < 12 && !driver.Finished(); ++i)
    {
        host.Step();
        auto* mouse = Input::Mouse::Current();
        ASSERT_NE(mouse, nullptr);
        if (mouse->LeftButton().IsPressed())
            xs.push_back(mouse->Position().ReadValue().x);
    }
    EXPECT_TRUE(driver.Finished());
    ASSERT_GE(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs.front(), 0.0f);
    EXPECT_FLOAT_EQ(xs.back(), 100.0f);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    host.Step();
    EXPECT_FALSE(Input::Mouse::Current()->LeftButton().IsPressed());
}

TEST(AutomationDriverTest, PathsAimAtUiRectsAndRendererBounds)
{
    App::TestHost host;
    LoadEmptyScene(host);
    auto& canvasObject = World::SceneObject::Create("Canvas");
    canvasObject.AddComponent<UI::Canvas>();
    auto& button = World::SceneObject::Create("Play", canvasObject);
    button.AddComponent<UI::Image>();
    auto& rect = dynamic_cast<UI::UiRect&>(button.Transform());
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchorOffset({100, 300});
    rect.SetSizeOffset({200, 80});
    host.Step();
    std::string error;
    auto point = App::AutomationDriver::ScreenPointOf("Canvas/Play", error);
    ASSERT_TRUE(point.has_value()) << error;
    EXPECT_NEAR(point->x, 200.0f, 0.5f);
    EXPECT_NEAR(point->y, 340.0f, 0.5f);

    auto& cameraObject = World::SceneObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.Transform().SetPosition({0, 0, -10});
    cameraObject.AddComponent<Render::Camera>();
    auto& book = World::SceneObject::Create("Book");
    auto* renderer = book.AddComponent<Render::MeshRenderer>();
    renderer->SetMesh(Render::Mesh::CreateBox({1, 1, 1}, {0, 0, 0}));
    point = App::AutomationDriver::ScreenPointOf("Book", error);
    ASSERT_TRUE(point.has_value()) << error;
    EXPECT_NEAR(point->x, 540.0f, 0.5f);
    EXPECT_NEAR(point->y, 960.0f, 0.5f);
}

TEST(AutomationDriverTest, AMissingObjectStopsTheScriptAndQuits)
{
    App::TestHost host;
    LoadEmptyScene(host);
    App::AutomationDriver driver(Parse("tap path Nowhere/Button\nkey space\n"));
    driver.Install();
    host.Step(2);
    EXPECT_TRUE(driver.Failed());
    EXPECT_NE(driver.Failure().find("line 1"), std::string::npos);
    EXPECT_NE(driver.Failure().find("Nowhere/Button"), std::string::npos);
    EXPECT_TRUE(host.HasQuit()) << "a failed step never lets a scripted run pass";
}

TEST(TestHostInputTest, TapDragAndKeyHelpersDriveTheDevices)
{
    App::TestHost host;
    LoadEmptyScene(host);
    int presses = 0;
    int releases = 0;
    Math::Vector2 last;
    // Watch the devices the way game code polls them, once per frame.
    const auto hook = World::FrameHooks::Add(World::FramePhase::Update,
                                             [&]
                                             {
                                                 auto* mouse = Input::Mouse::Current();
                                                 if (mouse == nullptr)
                                                     return;
                                                 presses += mouse->LeftButton().WasPressedThisFrame() ? 1 : 0;
                                                 releases += mouse->LeftButton().WasReleasedThisFrame() ? 1 : 0;
                                                 last = mouse->Position().ReadValue();
                                             });
    host.Tap({30, 40});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(last, Math::Vector2(30, 40));
    host.Drag({0, 0}, {300, 0}, 0.1);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(last, Math::Vector2(300, 0));
    EXPECT_FALSE(host.TapPath("Missing"));
    EXPECT_EQ(presses, 2) << "nothing pressed for a path that is not there";
    host.Key(Input::Key::Space);
    EXPECT_FALSE(Input::Keyboard::Current()->GetKey(Input::Key::Space).IsPressed());
    World::FrameHooks::Remove(hook);
}

TEST(PrimitivesTest, ACubeHasMeshRendererMaterialAndUnitCollider)
{
    App::TestHost host;
    LoadEmptyScene(host);
    World::SceneObject& cube = App::Primitives::CreatePrimitive(App::PrimitiveType::Cube);
    EXPECT_EQ(cube.Name(), "Cube");
    auto* renderer = cube.GetComponent<Render::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Mesh(), Render::Mesh::Cube());
    EXPECT_EQ(renderer->Material(), Render::Material::DefaultLit());
    auto* collider = cube.GetComponent<Physics::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Bounds().Size(), Math::Vector3(1, 1, 1));
}
