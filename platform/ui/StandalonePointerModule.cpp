/*
 * Collects one frame of mouse, touch, keyboard and gamepad input into a list of pointers and a set
 * of key actions. Each device is optional and skipped when there is none. Presses are read as
 * this-frame edges, so a held key or button does not repeat its action. The keyboard is read
 * before the gamepad, which adds to its submit and cancel and supplies a move only if no arrow key
 * did.
 */
#include "platform/ui/StandalonePointerModule.h"

#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"

namespace Engine::UI
{

namespace
{
// An entry carries the press and release edges of one button. The left button passes hoverAndDrag
// as true and so is added every frame, which keeps the position reported with no button down.
void AddMouseButton(std::vector<PointerModule::PointerInput>& pointers, Input::ButtonControl& button, int id,
                    PointerButton which, Math::Vector2 position, bool hoverAndDrag)
{
    PointerModule::PointerInput input;
    input.id = id;
    input.button = which;
    input.position = position;
    input.pressed = button.WasPressedThisFrame();
    input.released = button.WasReleasedThisFrame();
    input.hoverAndDrag = hoverAndDrag;
    // Right and middle buttons only matter while something happens to them.
    if (hoverAndDrag || input.pressed || input.released || button.IsPressed())
        pointers.push_back(input);
}
} // namespace

void StandalonePointerModule::ReadInput(std::vector<PointerInput>& pointers, KeyInput& keys)
{
    if (Input::Mouse* mouse = Input::Mouse::Current())
    {
        const Math::Vector2 position = mouse->Position().ReadValue();
        // The list may already hold entries, so the index of the left button is noted before it is
        // added. That entry is always appended, which makes the access below valid.
        const std::size_t left = pointers.size();
        AddMouseButton(pointers, mouse->LeftButton(), PointerEventData::kMouseLeftId, PointerButton::Left, position,
                       true);
        // The wheel goes on the left entry alone, so one step is not reported again by the other
        // buttons.
        pointers[left].scroll = mouse->Scroll().ReadValue();
        AddMouseButton(pointers, mouse->RightButton(), PointerEventData::kMouseRightId, PointerButton::Right, position,
                       false);
        AddMouseButton(pointers, mouse->MiddleButton(), PointerEventData::kMouseMiddleId, PointerButton::Middle,
                       position, false);
    }
    ReadTouches(pointers);

    if (Input::Keyboard* keyboard = Input::Keyboard::Current())
    {
        keys.submit = keyboard->GetKey(Input::Key::Enter).WasPressedThisFrame() ||
                      keyboard->GetKey(Input::Key::Space).WasPressedThisFrame();
        keys.cancel = keyboard->GetKey(Input::Key::Escape).WasPressedThisFrame();
        // One direction per frame: if Left and Up go down together, Left wins.
        if (keyboard->GetKey(Input::Key::LeftArrow).WasPressedThisFrame())
            keys.move = MoveDirection::Left;
        else if (keyboard->GetKey(Input::Key::RightArrow).WasPressedThisFrame())
            keys.move = MoveDirection::Right;
        else if (keyboard->GetKey(Input::Key::UpArrow).WasPressedThisFrame())
            keys.move = MoveDirection::Up;
        else if (keyboard->GetKey(Input::Key::DownArrow).WasPressedThisFrame())
            keys.move = MoveDirection::Down;
    }
    if (Input::Gamepad* gamepad = Input::Gamepad::Current())
    {
        keys.submit = keys.submit || gamepad->GetButton(Input::GamepadButton::South).WasPressedThisFrame();
        keys.cancel = keys.cancel || gamepad->GetButton(Input::GamepadButton::East).WasPressedThisFrame();
        // Relies on the move being None on entry when no arrow key was pressed.
        if (keys.move == MoveDirection::None)
        {
            if (gamepad->GetButton(Input::GamepadButton::DpadLeft).WasPressedThisFrame())
                keys.move = MoveDirection::Left;
            else if (gamepad->GetButton(Input::GamepadButton::DpadRight).WasPressedThisFrame())
                keys.move = MoveDirection::Right;
            else if (gamepad->GetButton(Input::GamepadButton::DpadUp).WasPressedThisFrame())
                keys.move = MoveDirection::Up;
            else if (gamepad->GetButton(Input::GamepadButton::DpadDown).WasPressedThisFrame())
                keys.move = MoveDirection::Down;
        }
    }
}

} // namespace Engine::UI
