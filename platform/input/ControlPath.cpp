/*
 * Translates between authored binding paths and control numbers, in both directions. Resolve
 * splits a path into device and control, lowercases both and searches that device's table, while
 * PathOf uses the control number directly as an index into separate name arrays. The search tables
 * may be in any order and may hold aliases, but the name arrays must follow the order of the
 * enums. KindOf classifies a control by its number alone, so it depends on that order too.
 */
#include "platform/input/ControlPath.h"
#include "platform/core/Strings.h"

#include <cctype>
#include <optional>

namespace Engine::Input
{
namespace
{

std::string Lower(std::string_view text)
{
    return Core::Strings::ToLowerInvariant(text);
}

struct Named
{
    const char* name;
    int index;
};

// Names here must be lowercase, since Resolve lowers the path before comparing. "press" is a
// second name for the left button and is what lets "<Pointer>/press" find a mouse control.
const Named kMouse[] = {
    {"leftbutton", static_cast<int>(MouseControl::LeftButton)},
    {"press", static_cast<int>(MouseControl::LeftButton)},
    {"rightbutton", static_cast<int>(MouseControl::RightButton)},
    {"middlebutton", static_cast<int>(MouseControl::MiddleButton)},
    {"position", static_cast<int>(MouseControl::Position)},
    {"delta", static_cast<int>(MouseControl::Delta)},
    {"scroll", static_cast<int>(MouseControl::Scroll)},
};

const Named kTouch[] = {
    {"primarytouch/press", static_cast<int>(TouchscreenControl::PrimaryPress)},
    {"primarytouch/position", static_cast<int>(TouchscreenControl::PrimaryPosition)},
    {"primarytouch/delta", static_cast<int>(TouchscreenControl::PrimaryDelta)},
    {"secondarytouch/press", static_cast<int>(TouchscreenControl::SecondaryPress)},
    {"secondarytouch/position", static_cast<int>(TouchscreenControl::SecondaryPosition)},
    {"secondarytouch/delta", static_cast<int>(TouchscreenControl::SecondaryDelta)},
    // The touchscreen as a pointer is its primary touch.
    {"press", static_cast<int>(TouchscreenControl::PrimaryPress)},
    {"position", static_cast<int>(TouchscreenControl::PrimaryPosition)},
    {"delta", static_cast<int>(TouchscreenControl::PrimaryDelta)},
};

// Buttons and axes share one range of numbers: buttons run from 0 to 13 and axes start at 100, so
// "dpad" (101) cannot be confused with "dpad/up" (10).
const Named kGamepad[] = {
    {"buttonsouth", static_cast<int>(GamepadButton::South)},
    {"buttoneast", static_cast<int>(GamepadButton::East)},
    {"buttonwest", static_cast<int>(GamepadButton::West)},
    {"buttonnorth", static_cast<int>(GamepadButton::North)},
    {"leftshoulder", static_cast<int>(GamepadButton::LeftShoulder)},
    {"rightshoulder", static_cast<int>(GamepadButton::RightShoulder)},
    {"leftstickpress", static_cast<int>(GamepadButton::LeftStickPress)},
    {"rightstickpress", static_cast<int>(GamepadButton::RightStickPress)},
    {"start", static_cast<int>(GamepadButton::Start)},
    {"select", static_cast<int>(GamepadButton::Select)},
    {"dpad/up", static_cast<int>(GamepadButton::DpadUp)},
    {"dpad/down", static_cast<int>(GamepadButton::DpadDown)},
    {"dpad/left", static_cast<int>(GamepadButton::DpadLeft)},
    {"dpad/right", static_cast<int>(GamepadButton::DpadRight)},
    {"dpad", static_cast<int>(GamepadAxis::Dpad)},
    {"leftstick", static_cast<int>(GamepadAxis::LeftStick)},
};

// The table size is deduced from the array, so adding an entry needs no count to be updated. The
// first matching entry wins.
template <size_t N> std::optional<int> Find(const Named (&table)[N], const std::string& control)
{
    for (const auto& entry : table)
    {
        if (control == entry.name)
        {
            return entry.index;
        }
    }
    return std::nullopt;
}

// The position in each of these three arrays is the control's enum value. Inserting or reordering
// enum values without the same change here makes PathOf return the wrong name.
const char* kMouseNames[] = {"leftButton", "rightButton", "middleButton", "position", "delta", "scroll"};
const char* kTouchNames[] = {"primaryTouch/press",   "primaryTouch/position",   "primaryTouch/delta",
                             "secondaryTouch/press", "secondaryTouch/position", "secondaryTouch/delta"};
const char* kGamepadButtonNames[] = {
    "buttonSouth",     "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder", "leftStickPress",
    "rightStickPress", "start",      "select",     "dpad/up",     "dpad/down",    "dpad/left",     "dpad/right"};

} // namespace

std::vector<ControlId> ControlPath::Resolve(std::string_view path)
{
    // The size test comes first because front() may not be called on an empty view.
    if (path.size() < 3 || path.front() != '<')
    {
        return {};
    }
    const size_t close = path.find('>');
    // A slash must follow the bracket directly. In "<Mouse>/press" the bracket is at 6, so the
    // device is the 5 characters from 1 and the control starts at 8. A path that ends at the slash
    // passes with an empty control, which none of the tables contain.
    if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/')
    {
        return {};
    }
    const std::string device = Lower(path.substr(1, close - 1));
    const std::string control = Lower(path.substr(close + 2));
    if (device == "pointer")
    {
        const auto mouse = Find(kMouse, control);
        const auto touch = Find(kTouch, control);
        // Both devices must know the control, so "<Pointer>/scroll" resolves to nothing: only the
        // mouse table has it.
        if (!mouse || !touch || control.find('/') != std::string::npos)
        {
            return {};
        }
        return {ControlId{DeviceKind::Mouse, *mouse}, ControlId{DeviceKind::Touchscreen, *touch}};
    }
    if (device == "mouse")
    {
        if (auto index = Find(kMouse, control))
        {
            return {ControlId{DeviceKind::Mouse, *index}};
        }
        return {};
    }
    if (device == "touchscreen")
    {
        if (auto index = Find(kTouch, control))
        {
            return {ControlId{DeviceKind::Touchscreen, *index}};
        }
        return {};
    }
    if (device == "keyboard")
    {
        if (auto key = Keys::FromName(control))
        {
            return {ControlId::Of(*key)};
        }
        return {};
    }
    if (device == "gamepad")
    {
        if (auto index = Find(kGamepad, control))
        {
            return {ControlId{DeviceKind::Gamepad, *index}};
        }
        return {};
    }
    return {};
}

std::string ControlPath::PathOf(ControlId control)
{
    switch (control.device)
    {
    case DeviceKind::Mouse:
        // The index is a plain int that can hold a number outside the array. Such a number leaves
        // the switch and gives the empty string at the end.
        if (control.index >= 0 && control.index < 6)
        {
            return std::string("/Mouse/") + kMouseNames[control.index];
        }
        break;
    case DeviceKind::Touchscreen:
        if (control.index >= 0 && control.index < 6)
        {
            return std::string("/Touchscreen/") + kTouchNames[control.index];
        }
        break;
    case DeviceKind::Keyboard:
        return "/Keyboard/" + Keys::Name(static_cast<Key>(control.index));
    case DeviceKind::Gamepad:
        if (control.index >= 0 && control.index < 14)
        {
            return std::string("/Gamepad/") + kGamepadButtonNames[control.index];
        }
        // The axis numbers lie far beyond the button names, so they are compared one by one
        // instead of being used as an index.
        if (control.index == static_cast<int>(GamepadAxis::LeftStick))
        {
            return "/Gamepad/leftStick";
        }
        if (control.index == static_cast<int>(GamepadAxis::Dpad))
        {
            return "/Gamepad/dpad";
        }
        break;
    }
    return "";
}

ControlKind ControlPath::KindOf(ControlId control)
{
    switch (control.device)
    {
    case DeviceKind::Mouse:
        // Relies on the buttons coming first in MouseControl: 0 to 2 are buttons, 3 to 5 are
        // vectors.
        return control.index <= static_cast<int>(MouseControl::MiddleButton) ? ControlKind::Button
                                                                             : ControlKind::Vector2;
    case DeviceKind::Touchscreen:
        // The touch presses are not adjacent (0 and 3), so a range test like the mouse's would not
        // work here.
        return control.index == static_cast<int>(TouchscreenControl::PrimaryPress) ||
                       control.index == static_cast<int>(TouchscreenControl::SecondaryPress)
                   ? ControlKind::Button
                   : ControlKind::Vector2;
    case DeviceKind::Keyboard:
        return ControlKind::Button;
    case DeviceKind::Gamepad:
        return control.index >= static_cast<int>(GamepadAxis::LeftStick) ? ControlKind::Vector2 : ControlKind::Button;
    }
    // Reached only when the device value is none of the enumerators.
    return ControlKind::Button;
}

} // namespace Engine::Input
