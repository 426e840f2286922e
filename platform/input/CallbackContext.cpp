/*
 * Converts a callback's value to the requested type; a vector control holding (3, 4) reads as
 * float 5.
 */
#include "platform/input/CallbackContext.h"
#include "platform/math/Vector2.h"

namespace Engine::Input
{

template <> float CallbackContext::ReadValue<float>() const
{
    return ControlPath::KindOf(control) == ControlKind::Button ? value.x : value.Magnitude();
}

template <> Math::Vector2 CallbackContext::ReadValue<Math::Vector2>() const
{
    return value;
}

} // namespace Engine::Input
