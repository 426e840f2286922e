#pragma once

#include "platform/input/Key.h"

#include <cstdint>
#include <variant>

namespace Engine::Input
{

// Plain device events: the desktop runner turns SDL events into these, tests queue them directly. Positions are
// pixels from the bottom-left of the screen (the runner flips SDL's y). Queued events are applied at the next input
// update, in queue order.

enum class DeviceKind
{
    Mouse,
    Touchscreen,
    Keyboard,
    Gamepad,
};

enum class MouseButton
{
    Left,
    Right,
    Middle,
};

enum class GamepadButton
{
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    LeftStickPress,
    RightStickPress,
    Start,
    Select,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

enum class TouchPhase
{
    Began,
    Moved,
    Ended,
    Canceled,
};

// `fromTouch`: the mouse event was emulated from a finger by the window system; such events are dropped so a touch
// is never seen twice.
struct MouseMoveEvent
{
    float x = 0.0f;
    float y = 0.0f;
    bool fromTouch = false;
};

struct MouseButtonEvent
{
    MouseButton button = MouseButton::Left;
    bool down = false;
    bool fromTouch = false;
};

struct MouseScrollEvent
{
    float x = 0.0f;
    float y = 0.0f;
    bool fromTouch = false;
};

struct TouchEvent
{
    int64_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f;
    float y = 0.0f;
};

struct KeyEvent
{
    Key key = Key::None;
    bool down = false;
};

struct GamepadButtonEvent
{
    GamepadButton button = GamepadButton::South;
    bool down = false;
};

// Left stick, each axis in [-1, 1].
struct GamepadStickEvent
{
    float x = 0.0f;
    float y = 0.0f;
};

struct DeviceChangeEvent
{
    DeviceKind device = DeviceKind::Mouse;
    bool added = true;
};

using InputEvent = std::variant<MouseMoveEvent, MouseButtonEvent, MouseScrollEvent, TouchEvent, KeyEvent,
                                GamepadButtonEvent, GamepadStickEvent, DeviceChangeEvent>;

} // namespace Engine::Input
