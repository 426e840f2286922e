#include "platform/input/Vector2Control.h"
#include "platform/math/Vector2.h"

namespace Engine::Input
{

bool Vector2Control::Set(Math::Vector2 value)
{
    // Exact: tiny deltas (scaled to hundredths) are changes too.
    if (value.x == _value.x && value.y == _value.y)
    {
        return false;
    }
    _value = value;
    return true;
}

} // namespace Engine::Input
