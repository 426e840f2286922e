#pragma once

#include "platform/input/ControlPath.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSettings.h"
#include "platform/math/Vector2.h"

#include <cstdint>

namespace Engine::Input
{

class Action;
class Gamepad;
class Keyboard;
class Mouse;
class Touchscreen;

// Devices, the event queue and the input update. The frame loop calls Update once a frame (step 3) with the input
// clock (real time); queued device events are applied there, so "pressed this frame" and interactions behave the
// same for real and synthetic input. Main thread only, except QueueEvent which may be called from the window
// thread too.
class InputSystem
{
  public:
    static InputSettings& Settings();

    // Applied at the next Update, in order.
    static void QueueEvent(const InputEvent& event);
    // The input update: per-frame deltas back to zero, interaction timeouts, then the queued events with the
    // action callbacks they cause.
    static void Update(double time);
    // Input updates so far (1 after the first).
    static uint64_t UpdateCount();
    // The input clock at the latest update.
    static double Time();

    static Mouse* GetMouse();
    static Touchscreen* GetTouchscreen();
    static Keyboard* GetKeyboard();
    static Gamepad* GetGamepad();

    // The current value of a control (zero when its device is absent).
    static Math::Vector2 CurrentValue(ControlId control);

    // Drops devices, queued events and settings changes; enabled actions stay registered but see nothing.
    static void ResetForTests();

    // Actions register while enabled.
    static void RegisterAction(Action* action);
    static void UnregisterAction(Action* action);
};

} // namespace Engine::Input
