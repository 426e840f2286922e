#pragma once

#include <cstdint>

namespace Engine::Input
{

// A button or key as seen by direct polling. "This frame" = changed during the latest input update.
class ButtonControl
{
  public:
    bool IsPressed() const { return _pressed; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    float ReadValue() const { return _pressed ? 1.0f : 0.0f; }

    // Applies a new state in input update `update`; false when nothing changed.
    bool Set(bool pressed, uint64_t update);

  private:
    bool _pressed = false;
    uint64_t _pressedUpdate = 0;
    uint64_t _releasedUpdate = 0;
};

} // namespace Engine::Input
