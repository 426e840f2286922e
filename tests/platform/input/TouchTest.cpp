/*
 * Follows fingers from touch events to the primary and secondary touch and on to the actions bound
 * to them. The first tests check which finger fills which slot and that overlapping bindings, or a
 * mouse and a finger, do not trigger an action twice. The later ones combine taps of two fingers,
 * drop mouse events that stem from touch, and check the deltas. Most steps are followed by one
 * frame, which makes the order of events and their callback times exact.
 */
#include "InputTestSupport.h"

#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

using namespace Engine::Input;
using namespace InputTest;
using Engine::Math::Vector2;

namespace
{

class Touch : public InputFixture
{
};

TEST_F(Touch, PrimaryAndSecondaryFollowTheFingerOrder)
{
    enum Op
    {
        Down,
        Up
    };
    // One touch event and the state expected after its update. A finger id of 0 goes with a slot
    // not in progress and is not compared.
    struct Step
    {
        Op op;
        int64_t finger;
        bool primaryInProgress;
        int64_t primary;
        bool secondaryInProgress;
        int64_t secondary;
    };
    // The primary is the first finger down while none was down and stays until it lifts; the secondary is the
    // earliest other finger still down.
    const Step steps[] = {
        {Down, 1, true, 1, false, 0}, {Down, 2, true, 1, true, 2}, {Down, 3, true, 1, true, 2},
        {Up, 2, true, 1, true, 3},    {Up, 1, false, 0, true, 3},  {Down, 4, false, 0, true, 3},
        {Up, 3, false, 0, true, 4},   {Up, 4, false, 0, false, 0}, {Down, 5, true, 5, false, 0},
    };
    for (const Step& s : steps)
    {
        if (s.op == Down)
        {
            // The x position is ten times the finger id, so the position check further down shows
            // that the slot holds that finger's data and not just its id.
            SyntheticInput::BeginTouch(s.finger, 10.0f * static_cast<float>(s.finger), 5.0f);
        }
        else
        {
            SyntheticInput::EndTouch(s.finger, 10.0f * static_cast<float>(s.finger), 5.0f);
        }
        Frame();
        Touchscreen* screen = Touchscreen::Current();
        ASSERT_NE(screen, nullptr);
        const std::string where = (s.op == Down ? "down " : "up ") + std::to_string(s.finger);
        EXPECT_EQ(screen->PrimaryTouch().IsInProgress(), s.primaryInProgress) << where;
        EXPECT_EQ(screen->PrimaryTouch().Press().IsPressed(), s.primaryInProgress) << where;
        if (s.primaryInProgress)
        {
            EXPECT_EQ(screen->PrimaryTouch().TouchId(), s.primary) << where;
        }
        EXPECT_EQ(screen->SecondaryTouch().IsInProgress(), s.secondaryInProgress) << where;
        if (s.secondaryInProgress)
        {
            EXPECT_EQ(screen->SecondaryTouch().TouchId(), s.secondary) << where;
            EXPECT_EQ(screen->SecondaryTouch().Position().ReadValue().x, 10.0f * static_cast<float>(s.secondary))
                << where;
        }
    }
}

// The touchscreen also counts as a pointer, so both bindings of each action match the same finger.
// The press must still be reported once: started and performed at 0, canceled at the third update,
// 2/16 s. `Point` performs for the begin and the move, once each.
TEST_F(Touch, PointerAndPrimaryTouchBindingsTriggerOncePerFinger)
{
    auto asset =
        MakeAsset({{"Press"}, {"Point", "PassThrough"}}, {{"Press", "<Pointer>/press", "", ""},
                                                          {"Press", "<Touchscreen>/primaryTouch/press", "", ""},
                                                          {"Point", "<Pointer>/position", "", ""},
                                                          {"Point", "<Touchscreen>/primaryTouch/position", "", ""}});
    asset->Enable();
    Recorder press(*asset->FindAction("Press"));
    int points = 0;
    asset->FindAction("Point")->Performed.Add([&](const CallbackContext&) { ++points; });
    SyntheticInput::BeginTouch(7, 100.0f, 200.0f);
    Frame();
    SyntheticInput::MoveTouch(7, 110.0f, 200.0f);
    Frame();
    SyntheticInput::EndTouch(7, 110.0f, 200.0f);
    Frame();
    EXPECT_EQ(press.calls, (std::vector<Call>{{"started", 0.0}, {"performed", 0.0}, {"canceled", 2 * kFrame}}));
    EXPECT_EQ(points, 2) << "begin and move; the lift keeps the last position";
    const Vector2 point = asset->FindAction("Point")->ReadValue<Vector2>();
    EXPECT_EQ(point, (Vector2{110.0f, 200.0f}));
}

// The mouse holds the action from the update at 0 to the one at 3/16 s, so the finger in between
// adds no calls. The second finger comes after the release and adds started and performed, which
// makes five calls.
TEST_F(Touch, MouseAndTouchDriveOneActionOneAtATime)
{
    auto asset = MakeAsset({{"Press"}}, {{"Press", "<Pointer>/press", "", ""}});
    Action& action = *asset->FindAction("Press");
    action.Enable();
    Recorder recorder(action);
    SyntheticInput::PressMouse();
    Frame();
    // A finger while the mouse button is down is ignored by the action...
    SyntheticInput::BeginTouch(1, 5.0f, 5.0f);
    Frame();
    SyntheticInput::EndTouch(1, 5.0f, 5.0f);
    Frame();
    SyntheticInput::ReleaseMouse();
    Frame();
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"started", 0.0}, {"performed", 0.0}, {"canceled", 3 * kFrame}}));
    // ...and drives it once the mouse is up.
    SyntheticInput::BeginTouch(2, 5.0f, 5.0f);
    Frame();
    EXPECT_EQ(recorder.calls.size(), 5u);
}

// `SecondaryTap` names Tap on both the action and the binding, yet one tap must count once. `Hint`
// can be performed by either of its bindings.
TEST_F(Touch, SecondFingerTapAndPrimaryDoubleTap)
{
    auto asset = MakeAsset({{"SecondaryTap", "Button", "Tap"}, {"Hint"}},
                           {{"SecondaryTap", "<Touchscreen>/secondaryTouch/press", "Tap", ""},
                            {"Hint", "<Touchscreen>/secondaryTouch/press", "Tap", ""},
                            {"Hint", "<Touchscreen>/primaryTouch/press", "MultiTap(tapCount=2)", ""}});
    asset->Enable();
    int secondaryTaps = 0;
    int hints = 0;
    asset->FindAction("SecondaryTap")->Performed.Add([&](const CallbackContext&) { ++secondaryTaps; });
    asset->FindAction("Hint")->Performed.Add([&](const CallbackContext&) { ++hints; });

    // A second finger tapping while the first is held: both actions see one tap.
    SyntheticInput::BeginTouch(1, 0.0f, 0.0f);
    Frame();
    SyntheticInput::BeginTouch(2, 50.0f, 0.0f);
    Frame();
    // The lift is handled at 0.125 s, while the double tap begun by finger 1 is still inside its
    // 0.2 s tap time. That pending gesture must not keep the other binding of `Hint` from
    // performing.
    SyntheticInput::EndTouch(2, 50.0f, 0.0f);
    Frame();
    EXPECT_EQ(secondaryTaps, 1);
    EXPECT_EQ(hints, 1);
    RunUntil(2.0);
    SyntheticInput::EndTouch(1, 0.0f, 0.0f);
    // Runs on for almost a second after the lift, longer than the 0.75 s multi-tap delay, so
    // nothing of the long press can count towards the double tap below.
    RunUntil(3.0);
    EXPECT_EQ(hints, 1) << "a long primary press is no double tap";

    // A double tap of the primary finger is a hint.
    SyntheticInput::BeginTouch(3, 0.0f, 0.0f);
    Frame();
    SyntheticInput::EndTouch(3, 0.0f, 0.0f);
    Frame();
    // The finger id differs from the first tap, but no other finger is down, so this one is the
    // primary again and the two taps count together.
    SyntheticInput::BeginTouch(4, 0.0f, 0.0f);
    Frame();
    SyntheticInput::EndTouch(4, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(hints, 2);
    EXPECT_EQ(secondaryTaps, 1);
}

TEST_F(Touch, TouchEmulatedMouseEventsAreIgnored)
{
    // The mouse is connected first, because events for an absent device would be dropped anyway
    // and the test would prove nothing. The last value in each event marks it as coming from
    // touch.
    SyntheticInput::AddDevice(DeviceKind::Mouse);
    Frame();
    InputSystem::QueueEvent(MouseButtonEvent{MouseButton::Left, true, true});
    InputSystem::QueueEvent(MouseMoveEvent{40.0f, 40.0f, true});
    Frame();
    ASSERT_NE(Mouse::Current(), nullptr);
    EXPECT_FALSE(Mouse::Current()->LeftButton().IsPressed());
    EXPECT_EQ(Mouse::Current()->Position().ReadValue(), (Vector2{0.0f, 0.0f}));
}

// The action performs at each change of the delta, even within a frame. The begin leaves the delta
// at zero and gives no value. The two moves give the running totals (20, -10) and (50, -10),
// scaled by 0.01 to (0.2, -0.1) and (0.5, -0.1). The next update resets the delta, which makes the
// third value.
TEST_F(Touch, DeltasArePerFrameAndScaledByTheirProcessor)
{
    auto asset = MakeAsset({{"Drag", "PassThrough"}},
                           {{"Drag", "<Touchscreen>/primaryTouch/delta", "", "ScaleVector2(x=0.01,y=0.01)"}});
    Action& drag = *asset->FindAction("Drag");
    drag.Enable();
    std::vector<Vector2> values;
    drag.Performed.Add([&](const CallbackContext& c) { values.push_back(c.ReadValue<Vector2>()); });
    SyntheticInput::BeginTouch(1, 100.0f, 100.0f);
    Frame();
    SyntheticInput::MoveTouch(1, 120.0f, 90.0f);
    SyntheticInput::MoveTouch(1, 150.0f, 90.0f);
    Frame();
    EXPECT_EQ(Touchscreen::Current()->PrimaryTouch().Delta().ReadValue(), (Vector2{50.0f, -10.0f}));
    Frame();
    EXPECT_EQ(Touchscreen::Current()->PrimaryTouch().Delta().ReadValue(), (Vector2{0.0f, 0.0f}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0].x, 0.2f);
    EXPECT_FLOAT_EQ(values[0].y, -0.1f);
    EXPECT_FLOAT_EQ(values[1].x, 0.5f);
    EXPECT_FLOAT_EQ(values[1].y, -0.1f);
    EXPECT_EQ(values[2], (Vector2{0.0f, 0.0f})) << "the reset of the delta is a change too";
}

} // namespace
