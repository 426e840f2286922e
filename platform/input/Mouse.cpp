/*
 * Looks up the connected mouse through InputSystem and maps a button value to its control, falling
 * back to the left button.
 */
#include "platform/input/Mouse.h"

#include "platform/input/InputSystem.h"

namespace Engine::Input
{

Mouse* Mouse::Current()
{
    return InputSystem::GetMouse();
}

ButtonControl& Mouse::Button(MouseButton button)
{
    switch (button)
    {
    case MouseButton::Right:
        return _right;
    case MouseButton::Middle:
        return _middle;
    case MouseButton::Left:
        break;
    }
    return _left;
}

} // namespace Engine::Input
