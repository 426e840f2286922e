/*
 * Reads device state directly after an update, without actions or callbacks. Each test queues
 * synthetic or raw events, runs a frame to apply them and then asks the current device for its
 * controls. Per-frame values such as deltas and press flags hold for one update, so the checks
 * have to follow the right frame.
 */
#include "InputTestSupport.h"

#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

using namespace Engine::Input;
using namespace InputTest;
using Engine::Math::Vector2;

namespace
{

class Polling : public InputFixture
{
};

TEST_F(Polling, DevicesAreNoneUntilConnected)
{
    EXPECT_EQ(Mouse::Current(), nullptr);
    EXPECT_EQ(Touchscreen::Current(), nullptr);
    EXPECT_EQ(Keyboard::Current(), nullptr);
    EXPECT_EQ(Gamepad::Current(), nullptr);
    SyntheticInput::AddDevice(DeviceKind::Keyboard);
    EXPECT_EQ(Keyboard::Current(), nullptr) << "applied at the next input update";
    Frame();
    EXPECT_NE(Keyboard::Current(), nullptr);
    SyntheticInput::RemoveDevice(DeviceKind::Keyboard);
    Frame();
    EXPECT_EQ(Keyboard::Current(), nullptr);
}

// The device is not added by hand: a synthetic press brings its own mouse or keyboard. The button
// reference is kept over several updates, and its flags are read anew after each.
TEST_F(Polling, PressedAndReleasedThisFrameLastOneUpdate)
{
    SyntheticInput::PressMouse(MouseButton::Left);
    Frame();
    ButtonControl& left = Mouse::Current()->LeftButton();
    EXPECT_TRUE(left.IsPressed());
    EXPECT_TRUE(left.WasPressedThisFrame());
    EXPECT_FALSE(left.WasReleasedThisFrame());
    Frame();
    EXPECT_TRUE(left.IsPressed());
    EXPECT_FALSE(left.WasPressedThisFrame());
    SyntheticInput::ReleaseMouse(MouseButton::Left);
    Frame();
    EXPECT_FALSE(left.IsPressed());
    EXPECT_TRUE(left.WasReleasedThisFrame());
    // Press and release within one frame: both are seen.
    SyntheticInput::PressKey(Key::Space);
    SyntheticInput::ReleaseKey(Key::Space);
    Frame();
    ButtonControl& space = Keyboard::Current()->GetKey(Key::Space);
    EXPECT_TRUE(space.WasPressedThisFrame());
    EXPECT_TRUE(space.WasReleasedThisFrame());
    EXPECT_FALSE(space.IsPressed());
}

// The first move sets the starting point. The two moves in the next frame add up, (10, -10) and
// (20, 5) giving (30, -5), while the position keeps the last one. A frame without events clears
// delta and scroll but not the position.
TEST_F(Polling, MousePositionDeltaAndScroll)
{
    SyntheticInput::MoveMouse(100.0f, 50.0f);
    Frame();
    SyntheticInput::MoveMouse(110.0f, 40.0f);
    SyntheticInput::MoveMouse(130.0f, 45.0f);
    SyntheticInput::ScrollMouse(0.0f, 1.0f);
    Frame();
    Mouse& mouse = *Mouse::Current();
    EXPECT_EQ(mouse.Position().ReadValue(), (Vector2{130.0f, 45.0f}));
    EXPECT_EQ(mouse.Delta().ReadValue(), (Vector2{30.0f, -5.0f}));
    EXPECT_EQ(mouse.Scroll().ReadValue(), (Vector2{0.0f, 1.0f}));
    Frame();
    EXPECT_EQ(mouse.Delta().ReadValue(), (Vector2{}));
    EXPECT_EQ(mouse.Scroll().ReadValue(), (Vector2{}));
    EXPECT_EQ(mouse.Position().ReadValue(), (Vector2{130.0f, 45.0f}));
}

// Left and up together read as (-1, 1), not scaled to unit length.
TEST_F(Polling, GamepadDpadAndStick)
{
    SyntheticInput::PressGamepad(GamepadButton::DpadLeft);
    SyntheticInput::PressGamepad(GamepadButton::DpadUp);
    SyntheticInput::MoveStick(0.5f, -0.25f);
    Frame();
    Gamepad& pad = *Gamepad::Current();
    EXPECT_EQ(pad.Dpad().ReadValue(), (Vector2{-1.0f, 1.0f}));
    EXPECT_EQ(pad.LeftStick().ReadValue(), (Vector2{0.5f, -0.25f}));
    EXPECT_TRUE(pad.GetButton(GamepadButton::DpadUp).WasPressedThisFrame());
}

// A raw event does not connect its device, unlike the synthetic calls. The key press is dropped at
// the first update and is not replayed when the keyboard appears later.
TEST_F(Polling, EventsForAbsentDevicesAreDropped)
{
    InputSystem::QueueEvent(KeyEvent{Key::A, true});
    Frame();
    EXPECT_EQ(Keyboard::Current(), nullptr);
    SyntheticInput::AddDevice(DeviceKind::Keyboard);
    Frame();
    EXPECT_FALSE(Keyboard::Current()->GetKey(Key::A).IsPressed());
}

} // namespace
