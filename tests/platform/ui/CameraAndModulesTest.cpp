/*
 * Checks pointer paths beyond a plain overlay canvas (a canvas placed by a camera, a collider
 * query and an action-driven input module), along with button tints, built-in text resources and
 * UI tweens. The tests build a small scene, feed in synthetic input, advance frames with Step and
 * then read click counts, hit lists or frame vertices. The fake camera's two conversions are
 * inverses of each other, so canvas placement and tap lookup agree. The collider query is set
 * through a static call, so its test clears it before returning.
 */
#include "UiTestSupport.h"

#include "platform/assets/Resources.h"
#include "platform/engine/Destroy.h"
#include "platform/input/ActionAsset.h"
#include "platform/math/Scalar.h"
#include "platform/ui/ActionPointerModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Font.h"
#include "platform/ui/IUiCamera.h"
#include "platform/ui/PhysicsPointerRaycaster.h"
#include "platform/ui/TextStyleSheet.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiTweens.h"

#include <cmath>

using namespace Engine;

namespace
{
// A perspective camera (60 degrees vertical) on the 1080 x 1920 screen, looking along its forward axis.
class FakeCamera : public World::Component, public UI::IUiCamera
{
  public:
    Math::Vector3 WorldToScreen(const Math::Vector3& world) const override
    {
        const Math::Vector3 local = Transform().WorldToLocalPoint(world);
        // Half the visible height at this depth: at z = 10 it is 5.77 units, and 3.25 units across
        // once multiplied by the aspect of 0.5625. A point on the forward axis lands on (540,
        // 960). The result is a divisor below, so the depth must not be zero.
        const float half = std::tan(30.0f * Math::Deg2Rad) * local.z;
        const float aspect = 1080.0f / 1920.0f;
        return {(local.x / (half * aspect) + 1.0f) * 540.0f, (local.y / half + 1.0f) * 960.0f, local.z};
    }
    Math::Vector3 ScreenToWorld(const Math::Vector3& screen) const override
    {
        const float half = std::tan(30.0f * Math::Deg2Rad) * screen.z;
        const float aspect = 1080.0f / 1920.0f;
        // Undoes WorldToScreen: pixel (1080, 1920) at depth 10 becomes local (3.25, 5.77, 10). The
        // z passed in is the depth along the forward axis, not the distance from the camera.
        const Math::Vector3 local{(screen.x / 540.0f - 1.0f) * half * aspect, (screen.y / 960.0f - 1.0f) * half,
                                  screen.z};
        return Transform().LocalToWorldPoint(local);
    }
    Math::Ray ScreenRay(const Math::Vector2& screen) const override
    {
        // Perspective rays all start at the camera, so one point under the pixel at depth 1 is
        // enough to fix the direction.
        const Math::Vector3 far = ScreenToWorld({screen.x, screen.y, 1.0f});
        return Math::Ray(Transform().Position(), far - Transform().Position());
    }
    World::Transform& CameraTransform() const override { return Transform(); }
};

class ClickCounter : public World::Component, public UI::IPointerClickHandler
{
  public:
    int clicks = 0;
    void OnPointerClick(UI::PointerEventData&) override { ++clicks; }
};
} // namespace

class CameraAndModulesTest : public UiTest
{
};

TEST_F(CameraAndModulesTest, CameraCanvasSitsInFrontOfItsCameraAndTakesTaps)
{
    MakeEventSystem();
    auto& cameraObject = World::SceneObject::Create("Camera");
    // The camera is moved and turned so that a canvas left at the world origin, or facing along
    // the world axes, would fail the corner checks.
    cameraObject.Transform().SetPosition({5, 2, -8});
    cameraObject.Transform().SetEulerAngles({10, 30, 0});
    auto* camera = cameraObject.AddComponent<FakeCamera>();
    auto& canvasObject = MakeCanvas();
    auto* canvas = canvasObject.GetComponent<UI::Canvas>();
    canvas->SetRenderMode(UI::CanvasRenderMode::ScreenCamera);
    canvas->SetCamera(camera);
    canvas->SetPlaneDistance(10);
    auto& button = MakeWidget<UI::Button>(canvasObject, "B", {540, 960});
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });
    Step();

    const auto corners = canvas->Rect().WorldCorners();
    // Corners 0 and 2 are the lower left and the upper right. Projected back, they must land on
    // the screen's own corners, at the plane distance of 10.
    const Math::Vector3 low = camera->WorldToScreen(corners[0]);
    const Math::Vector3 high = camera->WorldToScreen(corners[2]);
    EXPECT_NEAR(low.x, 0.0f, 0.05f);
    EXPECT_NEAR(low.y, 0.0f, 0.05f);
    EXPECT_NEAR(high.x, 1080.0f, 0.05f);
    EXPECT_NEAR(high.y, 1920.0f, 0.05f);
    EXPECT_NEAR(low.z, 10.0f, 1e-3);

    // The button's 200 x 100 graphic is the single quad. Centred on (540, 960) it spans 440 to 640
    // across and 910 to 1010 up, which is why the tap at x = 700 misses.
    const auto& v = UI::UiSystem::FrameDrawList().Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].position.x, 440.0f, 0.05f);
    EXPECT_NEAR(v[2].position.y, 1010.0f, 0.05f);

    Tap(540, 960);
    EXPECT_EQ(clicks, 1);
    Tap(700, 960);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CameraAndModulesTest, ColliderHitsComeAfterEveryUiHit)
{
    auto& es = MakeEventSystem();
    auto& cameraObject = World::SceneObject::Create("Camera");
    cameraObject.AddComponent<FakeCamera>();
    cameraObject.AddComponent<UI::PhysicsPointerRaycaster>();
    auto& shelf = World::SceneObject::Create("Shelf");
    auto* counter = shelf.AddComponent<ClickCounter>();
    // The query reports the shelf for whatever ray it is given, so a tap at any point reaches the
    // collider unless a widget lies over it.
    UI::PhysicsPointerRaycaster::SetQuery(
        [&](const Math::Ray&, float, std::uint32_t) {
            return std::vector<UI::PhysicsPointerHit>{{&shelf, 4.0f, {}, {}}};
        });
    auto& canvas = MakeCanvas();
    MakeWidget(canvas, "Hud", {540, 1800});

    auto hits = es.RaycastAll({540, 1800});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->Name(), "Hud");
    EXPECT_EQ(hits[1].object->Name(), "Shelf");
    EXPECT_TRUE(es.RaycastAll({540, 1800}, true).size() == 1u);

    // A click on the 3D object reaches its handler; over the HUD the HUD is the target and nothing passes through.
    Tap(540, 500);
    EXPECT_EQ(counter->clicks, 1);
    Tap(540, 1800);
    EXPECT_EQ(counter->clicks, 1);
    Input::SyntheticInput::MoveMouse(540, 500);
    Step();
    EXPECT_FALSE(es.IsPointerOverUi()) << "colliders never count as UI";
    // The query is held statically and refers to a local of this test, so it must not outlive the
    // test.
    UI::PhysicsPointerRaycaster::SetQuery(nullptr);
}

TEST_F(CameraAndModulesTest, ActionPointerModuleClicksThroughItsActions)
{
    auto& object = World::SceneObject::Create("EventSystem");
    // Put together by hand because MakeEventSystem brings a StandalonePointerModule, and here the
    // clicks have to come from the action module.
    object.AddComponent<UI::UiEventSystem>();
    auto* module = object.AddComponent<UI::ActionPointerModule>();
    EXPECT_NE(module->Actions().FindAction("UI/Submit"), nullptr);
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "B", {540, 960});
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });
    Tap(540, 960);
    TouchTap(3, 540, 960);
    EXPECT_EQ(clicks, 2);
    // Submit goes to the selected object, so the button is selected before Enter is pressed.
    button.Select();
    Input::SyntheticInput::PressKey(Input::Key::Enter);
    Step();
    Input::SyntheticInput::ReleaseKey(Input::Key::Enter);
    Step();
    EXPECT_EQ(clicks, 3);
    module->SetEnabled(false);
    Tap(540, 960);
    EXPECT_EQ(clicks, 3);
}

TEST_F(CameraAndModulesTest, ColourTintFollowsHoverPressAndInteractable)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "B", {540, 960});
    UI::ColorBlock colors = button.Colors();
    // Without a fade a single Step brings the tint to its target, so the exact comparisons below
    // hold.
    colors.fadeDuration = 0.0f;
    button.SetColors(colors);
    auto* graphic = button.TargetGraphic();
    ASSERT_NE(graphic, nullptr);
    Input::SyntheticInput::MoveMouse(540, 960);
    Step();
    EXPECT_EQ(graphic->Tint(), colors.highlighted);
    Input::SyntheticInput::PressMouse();
    Step();
    EXPECT_EQ(graphic->Tint(), colors.pressed);
    Input::SyntheticInput::ReleaseMouse();
    Step();
    // The pointer is still over the button, but the press has also selected it, and the selected
    // colour wins over the highlighted one.
    EXPECT_EQ(graphic->Tint(), colors.selected);
    button.SetInteractable(false);
    Step();
    EXPECT_EQ(graphic->Tint(), colors.disabled);
}

TEST_F(CameraAndModulesTest, BuiltInTextResourcesAndUiTweens)
{
    auto font = Assets::Resources::Load<UI::Font>("Fonts/DejaVuSans");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasFaces());
    auto sheet = Assets::Resources::Load<UI::TextStyleSheet>("Style Sheets/Default Style Sheet");
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->Find("h1"), nullptr);

    auto& canvas = MakeCanvas();
    auto& image = MakeWidget(canvas, "Bar", {540, 960});
    image.SetType(UI::ImageType::Filled);
    image.SetFill(0.0f);
    // Linear easing ties the fill to elapsed time, so about half of the 0.5 s gives a fill of
    // about 0.5.
    UI::UiTweens::Fill(image, 1.0f, 0.5f).SetEase(Tween::Ease::Linear);
    Step(16);
    EXPECT_NEAR(image.Fill(), 0.5f, 0.02f);
    // The tween loses its target about halfway through. The later steps must cope with that and
    // leave no tween counted as active.
    World::DestroyNow(image.Object());
    Step(30);
    EXPECT_EQ(Tween::Tweens::ActiveCount(), 0);
}
