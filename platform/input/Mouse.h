/*
 * Keeps the state of one mouse. InputSystem writes through the returned references while it
 * applies events, and pollers read the same objects.
 */
#pragma once

#include "platform/input/ButtonControl.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Vector2Control.h"

namespace Engine::Input
{

class Mouse
{
  public:
    // None when no mouse is connected.
    static Mouse* Current();

    ButtonControl& LeftButton() { return _left; }
    ButtonControl& RightButton() { return _right; }
    ButtonControl& MiddleButton() { return _middle; }
    ButtonControl& Button(MouseButton button);
    Vector2Control& Position() { return _position; }
    Vector2Control& Delta() { return _delta; }
    Vector2Control& Scroll() { return _scroll; }

  private:
    ButtonControl _left;
    ButtonControl _right;
    ButtonControl _middle;
    Vector2Control _position;
    // Summed over one update; InputSystem zeroes it and the scroll at the start of the next.
    Vector2Control _delta;
    Vector2Control _scroll;
};

} // namespace Engine::Input
