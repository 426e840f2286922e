/*
 * Turns simple calls into the same events that devices send and puts them in the InputSystem
 * queue. Nothing changes until the next InputSystem::Update, which applies them in call order.
 * Calls that act on a control first go through Ensure, which queues the device ahead of the event
 * so that it exists by the time the event is applied.
 */
#include "platform/input/SyntheticInput.h"

#include "platform/input/InputSystem.h"

namespace Engine::Input
{
namespace
{

// Sees only devices from updates that have already run, so several calls in one frame may each
// queue the same addition.
void Ensure(DeviceKind device)
{
    bool present = false;
    switch (device)
    {
    case DeviceKind::Mouse:
        present = InputSystem::GetMouse() != nullptr;
        break;
    case DeviceKind::Touchscreen:
        present = InputSystem::GetTouchscreen() != nullptr;
        break;
    case DeviceKind::Keyboard:
        present = InputSystem::GetKeyboard() != nullptr;
        break;
    case DeviceKind::Gamepad:
        present = InputSystem::GetGamepad() != nullptr;
        break;
    }
    if (!present)
    {
        // Adding twice is harmless, so a second call before the update needs no bookkeeping.
        InputSystem::QueueEvent(DeviceChangeEvent{device, true});
    }
}

} // namespace

void SyntheticInput::AddDevice(DeviceKind device)
{
    InputSystem::QueueEvent(DeviceChangeEvent{device, true});
}

// Controls still pressed are released when the removal is applied, so no release calls are needed
// before it.
void SyntheticInput::RemoveDevice(DeviceKind device)
{
    InputSystem::QueueEvent(DeviceChangeEvent{device, false});
}

// The last field marks events that stem from touches; it is false because InputSystem ignores
// marked ones.
void SyntheticInput::MoveMouse(float x, float y)
{
    Ensure(DeviceKind::Mouse);
    InputSystem::QueueEvent(MouseMoveEvent{x, y, false});
}

void SyntheticInput::PressMouse(MouseButton button)
{
    Ensure(DeviceKind::Mouse);
    InputSystem::QueueEvent(MouseButtonEvent{button, true, false});
}

void SyntheticInput::ReleaseMouse(MouseButton button)
{
    Ensure(DeviceKind::Mouse);
    InputSystem::QueueEvent(MouseButtonEvent{button, false, false});
}

void SyntheticInput::ScrollMouse(float x, float y)
{
    Ensure(DeviceKind::Mouse);
    InputSystem::QueueEvent(MouseScrollEvent{x, y, false});
}

// Later calls must use the same finger id, since moves and ends of an unknown finger are ignored.
void SyntheticInput::BeginTouch(int64_t fingerId, float x, float y)
{
    Ensure(DeviceKind::Touchscreen);
    InputSystem::QueueEvent(TouchEvent{fingerId, TouchPhase::Began, x, y});
}

void SyntheticInput::MoveTouch(int64_t fingerId, float x, float y)
{
    Ensure(DeviceKind::Touchscreen);
    InputSystem::QueueEvent(TouchEvent{fingerId, TouchPhase::Moved, x, y});
}

void SyntheticInput::EndTouch(int64_t fingerId, float x, float y)
{
    Ensure(DeviceKind::Touchscreen);
    InputSystem::QueueEvent(TouchEvent{fingerId, TouchPhase::Ended, x, y});
}

// InputSystem handles this like EndTouch: the position is applied, then the finger lifts.
void SyntheticInput::CancelTouch(int64_t fingerId, float x, float y)
{
    Ensure(DeviceKind::Touchscreen);
    InputSystem::QueueEvent(TouchEvent{fingerId, TouchPhase::Canceled, x, y});
}

void SyntheticInput::PressKey(Key key)
{
    Ensure(DeviceKind::Keyboard);
    InputSystem::QueueEvent(KeyEvent{key, true});
}

void SyntheticInput::ReleaseKey(Key key)
{
    Ensure(DeviceKind::Keyboard);
    InputSystem::QueueEvent(KeyEvent{key, false});
}

void SyntheticInput::PressGamepad(GamepadButton button)
{
    Ensure(DeviceKind::Gamepad);
    InputSystem::QueueEvent(GamepadButtonEvent{button, true});
}

void SyntheticInput::ReleaseGamepad(GamepadButton button)
{
    Ensure(DeviceKind::Gamepad);
    InputSystem::QueueEvent(GamepadButtonEvent{button, false});
}

// Replaces the stick value, which then stays until the next call; send (0, 0) to centre it.
void SyntheticInput::MoveStick(float x, float y)
{
    Ensure(DeviceKind::Gamepad);
    InputSystem::QueueEvent(GamepadStickEvent{x, y});
}

} // namespace Engine::Input
