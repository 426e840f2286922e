/*
 * Hands out the touchscreen that InputSystem holds, or null without one.
 */
#include "platform/input/Touchscreen.h"

#include "platform/input/InputSystem.h"

namespace Engine::Input
{

Touchscreen* Touchscreen::Current()
{
    return InputSystem::GetTouchscreen();
}

} // namespace Engine::Input
