/*
 * Holds the polled state of one gamepad: a button array indexed by GamepadButton, plus two vector
 * controls. The named accessors for buttons all go through GetButton, so its range check covers
 * them too.
 */
#pragma once

#include "platform/input/ButtonControl.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Vector2Control.h"

#include <array>

namespace Engine::Input
{

class Gamepad
{
  public:
    // None when no gamepad is connected.
    static Gamepad* Current();

    ButtonControl& GetButton(GamepadButton button);
    ButtonControl& ButtonSouth() { return GetButton(GamepadButton::South); }
    ButtonControl& ButtonEast() { return GetButton(GamepadButton::East); }
    ButtonControl& StartButton() { return GetButton(GamepadButton::Start); }
    ButtonControl& SelectButton() { return GetButton(GamepadButton::Select); }
    Vector2Control& LeftStick() { return _leftStick; }
    // (-1..1, -1..1) from the four d-pad buttons.
    Vector2Control& Dpad() { return _dpad; }

  private:
    // Sized from the last enumerator: DpadRight is 13, giving 14 slots. A button added after it
    // needs this bound moved, or GetButton would return slot 0 for it.
    std::array<ButtonControl, static_cast<size_t>(GamepadButton::DpadRight) + 1> _buttons;
    Vector2Control _leftStick;
    Vector2Control _dpad;
};

} // namespace Engine::Input
