#include "platform/input/CallbackContext.h"

namespace Engine::Input
{

template <> float CallbackContext::ReadValue<float>() const
{
    return ControlPath::KindOf(control) == ControlKind::Button ? value.x : value.Magnitude();
}

template <> ControlValue CallbackContext::ReadValue<ControlValue>() const
{
    return value;
}

} // namespace Engine::Input
