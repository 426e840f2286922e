#pragma once

#include "platform/input/InputEvent.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input
{

enum class ControlKind
{
    Button,
    Vector2,
};

// Control numbers inside a device.
enum class MouseControl
{
    LeftButton,
    RightButton,
    MiddleButton,
    Position,
    Delta,
    Scroll,
};

enum class TouchscreenControl
{
    PrimaryPress,
    PrimaryPosition,
    PrimaryDelta,
    SecondaryPress,
    SecondaryPosition,
    SecondaryDelta,
};

// Gamepad controls beyond the buttons (which use their GamepadButton number).
enum class GamepadAxis
{
    LeftStick = 100,
    Dpad = 101,
};

// One control of one device kind; keys use their Key number.
struct ControlId
{
    DeviceKind device = DeviceKind::Mouse;
    int index = 0;

    friend bool operator==(const ControlId&, const ControlId&) = default;

    static ControlId Of(MouseControl c) { return {DeviceKind::Mouse, static_cast<int>(c)}; }
    static ControlId Of(TouchscreenControl c) { return {DeviceKind::Touchscreen, static_cast<int>(c)}; }
    static ControlId Of(Key k) { return {DeviceKind::Keyboard, static_cast<int>(k)}; }
    static ControlId Of(GamepadButton b) { return {DeviceKind::Gamepad, static_cast<int>(b)}; }
    static ControlId Of(GamepadAxis a) { return {DeviceKind::Gamepad, static_cast<int>(a)}; }
};

// Binding paths: "<Device>/control[/sub]". `<Pointer>` stands for the mouse and the primary touch, so
// "<Pointer>/press" resolves to the left mouse button and the primary touch's press. Device and control names
// ignore ASCII case.
class ControlPath
{
  public:
    // The controls a path names; empty for an unknown path.
    static std::vector<ControlId> Resolve(std::string_view path);
    // Canonical path of one control, e.g. "/Touchscreen/primaryTouch/press".
    static std::string PathOf(ControlId control);
    static ControlKind KindOf(ControlId control);
};

} // namespace Engine::Input
