/*
 * Answers whether a button changed in the current update by comparing stored update numbers with
 * the input system's count.
 */
#include "platform/input/ButtonControl.h"

#include "platform/input/InputSystem.h"

namespace Engine::Input
{

bool ButtonControl::WasPressedThisFrame() const
{
    return _pressedUpdate != 0 && _pressedUpdate == InputSystem::UpdateCount();
}

bool ButtonControl::WasReleasedThisFrame() const
{
    return _releasedUpdate != 0 && _releasedUpdate == InputSystem::UpdateCount();
}

bool ButtonControl::Set(bool pressed, uint64_t update)
{
    // A repeated state keeps its old stamp, so holding a button is not a new press.
    if (pressed == _pressed)
    {
        return false;
    }
    _pressed = pressed;
    (pressed ? _pressedUpdate : _releasedUpdate) = update;
    return true;
}

} // namespace Engine::Input
