#include "platform/input/Keyboard.h"

#include "platform/input/InputSystem.h"

namespace Engine::Input
{

Keyboard* Keyboard::Current()
{
    return InputSystem::GetKeyboard();
}

ButtonControl& Keyboard::GetKey(Key key)
{
    const auto index = static_cast<size_t>(key);
    // Key::None and out-of-range values share the never-pressed slot 0.
    return _keys[index < _keys.size() ? index : 0];
}

} // namespace Engine::Input
