#pragma once

#include "platform/math/Vector2.h"

// The pointer as the board's input map reads it: the mouse, else the primary touch. A release is only noted in the
// frame it is seen and handed out in the next frame step, once that frame's input and interface have settled.
class DeferredPointerRelease
{
  public:
    // The release noted by the previous Poll, handed out once.
    bool TakePending(Engine::Math::Vector2& screenPos);
    // Reads this frame's pointer; true when it was released in this frame.
    bool Poll();
    // Forgets a release not yet handed out (the component went inactive).
    void Clear() { _pending = false; }
    const Engine::Math::Vector2& ScreenPos() const { return _screenPos; }

  private:
    Engine::Math::Vector2 _screenPos;
    bool _pending = false;
    Engine::Math::Vector2 _pendingPos;
};
