#pragma once

#include "platform/input/ButtonControl.h"
#include "platform/input/Vector2Control.h"

#include <cstdint>

namespace Engine::Input
{

// One touch slot of the touchscreen (primary or secondary) with the finger currently in it.
class TouchControl
{
  public:
    ButtonControl& Press() { return _press; }
    const ButtonControl& Press() const { return _press; }
    Vector2Control& Position() { return _position; }
    const Vector2Control& Position() const { return _position; }
    Vector2Control& Delta() { return _delta; }
    const Vector2Control& Delta() const { return _delta; }
    bool IsInProgress() const { return _inProgress; }
    // The finger in this slot (meaningful while in progress).
    int64_t TouchId() const { return _fingerId; }
    void Assign(int64_t fingerId)
    {
        _fingerId = fingerId;
        _inProgress = true;
    }
    void Clear() { _inProgress = false; }

  private:
    ButtonControl _press;
    Vector2Control _position;
    Vector2Control _delta;
    int64_t _fingerId = 0;
    bool _inProgress = false;
};

} // namespace Engine::Input
