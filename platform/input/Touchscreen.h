#pragma once

#include "platform/input/TouchControl.h"

#include <cstdint>
#include <vector>

namespace Engine::Input
{

// Touches by finger. The primary touch is the first finger down while none was down and stays primary until it
// lifts (no other finger takes its place until every finger is up). The secondary touch is the earliest other
// finger still down; a finger lifting from the secondary slot frees it for the next one.
class Touchscreen
{
  public:
    // None when there is no touchscreen.
    static Touchscreen* Current();

    TouchControl& PrimaryTouch() { return _primary; }
    TouchControl& SecondaryTouch() { return _secondary; }
    // Fingers currently down.
    int TouchCount() const { return static_cast<int>(_fingers.size()); }

    struct Finger
    {
        int64_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    // Fingers down, in the order they went down.
    const std::vector<Finger>& Fingers() const { return _fingers; }
    std::vector<Finger>& MutableFingers() { return _fingers; }

  private:
    TouchControl _primary;
    TouchControl _secondary;
    std::vector<Finger> _fingers;
};

} // namespace Engine::Input
