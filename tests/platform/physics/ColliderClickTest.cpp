/*
 * Drives synthetic mouse and touch input through whole frames and checks which click handlers run.
 * Pointer positions become rays through PointerRay, the rays pick a collider, and ClickRecorder
 * components on its object append a name to one shared list. The tests compare that list, so it
 * also proves the order of calls. The fixture replaces the camera with a simple pixel-to-world
 * mapping, except where a test removes it again.
 */
#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/SyntheticInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/IColliderClickHandler.h"
#include "platform/physics/PointerRay.h"
#include "platform/render/Camera.h"
#include "tests/platform/physics/PhysicsFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine::Physics;
using Engine::Input::SyntheticInput;
using Engine::Math::Ray;
using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

// One list for all recorders in the process. It outlives a test, so SetUp clears it, as does any
// loop that compares rows separately.
std::vector<std::string>& Clicks()
{
    static std::vector<std::string> clicks;
    return clicks;
}

// Logs its label, or the object's name if it has none, so several recorders on one object can be
// told apart.
class ClickRecorder : public Engine::World::Component, public IColliderClickHandler
{
  public:
    explicit ClickRecorder(std::string label = "") : _label(std::move(label)) {}
    void OnColliderClick() override
    {
        // Recorded before the throw below, so a failing handler still leaves proof that it was
        // called.
        Clicks().push_back(_label.empty() ? Object().Name() : _label);
        if (_throws)
            throw std::runtime_error("handler failed");
    }
    bool _throws = false;

  private:
    std::string _label;
};

// Screen pixels map to world x = px / 100, y = py / 100; rays look along +Z from z = -10.
class ColliderClickTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Clicks().clear();
        // The source stays installed until replaced; the base fixture's TearDown removes it. Pixel
        // (-200, 0), for instance, becomes a ray at x = -2.
        PointerRay::SetSource([](const Vector2& p)
                              { return Ray(Vector3(p.x / 100.0f, p.y / 100.0f, -10.0f), Vector3::Forward()); });
    }

    // The recorder gets no label, so a click on the target shows up under the object's name.
    SceneObject& Target(const std::string& name, float x)
    {
        SceneObject& object = SceneObject::Create(name);
        object.Transform().SetPosition({x, 0.0f, 0.0f});
        object.AddComponent<BoxCollider>();
        object.AddComponent<ClickRecorder>();
        return object;
    }

    // Press and release fall into separate frames, each with the pointer moved first, so the press
    // is seen at one position and the release at the other.
    void MouseClick(Vector2 down, Vector2 up)
    {
        SyntheticInput::MoveMouse(down.x, down.y);
        SyntheticInput::PressMouse();
        Step();
        SyntheticInput::MoveMouse(up.x, up.y);
        SyntheticInput::ReleaseMouse();
        Step();
    }
};

TEST_F(ColliderClickTest, PressAndReleaseOverTheSameColliderClicksIt)
{
    Target("Left", -2.0f);
    Target("Right", 2.0f);
    struct Case
    {
        const char* what;
        Vector2 down;
        Vector2 up;
        std::vector<std::string> expected;
    };
    // Left and Right sit at pixels -200 and 200. Releasing at (-210, 10) is only 0.1 units off and
    // still on Left, while pixel 0 falls in the gap between them.
    const Case kCases[] = {
        {"same collider", {-200, 0}, {-210, 10}, {"Left"}},
        {"other collider on release", {-200, 0}, {200, 0}, {}},
        {"pressed on nothing", {0, 0}, {200, 0}, {}},
        {"right one", {200, 0}, {200, 0}, {"Right"}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        Clicks().clear();
        MouseClick(c.down, c.up);
        EXPECT_EQ(Clicks(), c.expected);
    }
}

TEST_F(ColliderClickTest, PrimaryTouchClicksAndEveryLiveHandlerOnTheObjectHearsIt)
{
    SceneObject& target = Target("Door", 0.0f);
    target.AddComponent<ClickRecorder>("second");
    target.AddComponent<ClickRecorder>("disabled")->SetEnabled(false);
    SyntheticInput::BeginTouch(1, 0.0f, 0.0f);
    Step();
    // A press alone is not a click; it takes the release.
    EXPECT_TRUE(Clicks().empty());
    // Five pixels are 0.05 units, so the finger is still over the door when it lifts.
    SyntheticInput::EndTouch(1, 5.0f, 5.0f);
    Step();
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"Door", "second"}));
}

TEST_F(ColliderClickTest, AThrowingHandlerIsLoggedAndTheOthersStillRun)
{
    SceneObject& target = Target("Door", 0.0f);
    // The throwing recorder was added first, so the second one is reached only if the exception is
    // caught per handler.
    target.GetComponent<ClickRecorder>()->_throws = true;
    target.AddComponent<ClickRecorder>("second");
    Engine::Core::Log::ScopedCapture log;
    MouseClick({0, 0}, {0, 0});
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"Door", "second"}));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Exception, "handler failed"));
}

TEST_F(ColliderClickTest, ADisabledColliderOrNoCameraGivesNoClick)
{
    SceneObject& target = Target("Door", 0.0f);
    target.GetComponent<BoxCollider>()->SetEnabled(false);
    MouseClick({0, 0}, {0, 0});
    EXPECT_TRUE(Clicks().empty());
    // Enabled again so that the missing ray is the only reason left for the second click to fail.
    target.GetComponent<BoxCollider>()->SetEnabled(true);
    // With neither a source nor a camera in the scene there is nothing to build a ray from.
    PointerRay::SetSource({});
    MouseClick({0, 0}, {0, 0});
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ColliderClickTest, WithoutASourceTheMainCameraCastsTheRay)
{
    PointerRay::SetSource({});
    Target("Door", 0.0f);
    SceneObject& cameraObject = SceneObject::Create("Camera");
    cameraObject.Transform().SetPosition({0.0f, 0.0f, -10.0f});
    // The tag is how the camera is meant to be found as the main one; the calls to Main below
    // dereference the result.
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Engine::Render::Camera>();
    const Vector2 centre(Engine::Render::Camera::Main()->PixelWidth() / 2.0f,
                         Engine::Render::Camera::Main()->PixelHeight() / 2.0f);
    MouseClick(centre, centre);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"Door"});
    // The list is not cleared in between, so a second hit would show up as a second entry.
    MouseClick({5.0f, 5.0f}, {5.0f, 5.0f});
    EXPECT_EQ(Clicks(), std::vector<std::string>{"Door"}) << "the corner of the screen looks past the door";
}

} // namespace
