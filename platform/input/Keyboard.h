#pragma once

#include "platform/input/ButtonControl.h"
#include "platform/input/Key.h"

#include <array>

namespace Engine::Input
{

class Keyboard
{
  public:
    // None when no keyboard is connected.
    static Keyboard* Current();

    ButtonControl& GetKey(Key key);
    ButtonControl& operator[](Key key) { return GetKey(key); }

  private:
    std::array<ButtonControl, static_cast<size_t>(Key::Count)> _keys;
};

} // namespace Engine::Input
