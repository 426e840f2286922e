#include "platform/input/Vector2Control.h"

namespace Engine::Input
{

bool Vector2Control::Set(ControlValue value)
{
    if (value == _value)
    {
        return false;
    }
    _value = value;
    return true;
}

} // namespace Engine::Input
