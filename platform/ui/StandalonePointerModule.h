#pragma once

#include "platform/ui/PointerModule.h"

namespace Engine::UI
{

// Reads the devices directly: the mouse (left, right and middle buttons, wheel), every touch, and the keys
// (Enter or Space submit, Escape cancels, arrows move; the gamepad's south, east and d-pad likewise).
class StandalonePointerModule : public PointerModule
{
  protected:
    void ReadInput(std::vector<PointerInput>& pointers, KeyInput& keys) override;
};

} // namespace Engine::UI
