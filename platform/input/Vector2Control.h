#pragma once

#include "platform/math/Vector2.h"

namespace Engine::Input
{

// A position, delta, scroll or stick: pixels from the bottom-left for positions, per-frame sums for deltas.
class Vector2Control
{
  public:
    Math::Vector2 ReadValue() const { return _value; }
    // False when the value did not change.
    bool Set(Math::Vector2 value);

  private:
    Math::Vector2 _value;
};

} // namespace Engine::Input
