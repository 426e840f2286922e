/*
 * Fetches the gamepad from the input system and keeps button lookups inside the array, using the
 * first button for other numbers.
 */
#include "platform/input/Gamepad.h"

#include "platform/input/InputSystem.h"

namespace Engine::Input
{

Gamepad* Gamepad::Current()
{
    return InputSystem::GetGamepad();
}

ButtonControl& Gamepad::GetButton(GamepadButton button)
{
    const auto index = static_cast<size_t>(button);
    return _buttons[index < _buttons.size() ? index : 0];
}

} // namespace Engine::Input
