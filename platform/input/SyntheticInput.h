#pragma once

#include "platform/input/InputEvent.h"

#include <cstdint>

namespace Engine::Input
{

// Device input made up by tests (and the automation driver). Each call queues events for the next input update,
// adding the device first when it is not connected, so actions and polling see exactly what real devices cause.
class SyntheticInput
{
  public:
    static void AddDevice(DeviceKind device);
    static void RemoveDevice(DeviceKind device);

    static void MoveMouse(float x, float y);
    static void PressMouse(MouseButton button = MouseButton::Left);
    static void ReleaseMouse(MouseButton button = MouseButton::Left);
    static void ScrollMouse(float x, float y);

    static void BeginTouch(int64_t fingerId, float x, float y);
    static void MoveTouch(int64_t fingerId, float x, float y);
    static void EndTouch(int64_t fingerId, float x, float y);
    static void CancelTouch(int64_t fingerId, float x, float y);

    static void PressKey(Key key);
    static void ReleaseKey(Key key);

    static void PressGamepad(GamepadButton button);
    static void ReleaseGamepad(GamepadButton button);
    static void MoveStick(float x, float y);
};

} // namespace Engine::Input
