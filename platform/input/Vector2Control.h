#pragma once

#include "platform/input/ControlValue.h"

namespace Engine::Input
{

// A position, delta, scroll or stick: pixels from the bottom-left for positions, per-frame sums for deltas.
class Vector2Control
{
  public:
    ControlValue ReadValue() const { return _value; }
    // False when the value did not change.
    bool Set(ControlValue value);

  private:
    ControlValue _value;
};

} // namespace Engine::Input
