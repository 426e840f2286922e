/*
 * Turns input actions into the pointer and key records that the pointer module works with. The
 * constructor parses a built-in JSON asset and looks up one action for each button. ReadInput
 * samples these, derives press and release edges by comparing with the sample before, and adds a
 * left mouse pointer, right and middle ones while in use, and touches. The edges rest on state
 * kept between calls, so each ReadInput call counts as one step.
 */
#include "platform/ui/ActionPointerModule.h"

#include "platform/input/Action.h"
#include "platform/input/ActionAsset.h"

namespace Engine::UI
{

namespace
{
// Action names here must match the "UI/..." paths looked up in the constructor and in ReadInput.
// The d-pad and left stick feed Navigate as one vector, while the arrow keys have a button action
// each.
constexpr const char* kDefaultActions = R"({
  "version": 1, "name": "DefaultUiActions",
  "maps": [{
    "name": "UI", "id": "ui",
    "actions": [
      {"name": "Point", "type": "PassThrough", "id": "point"},
      {"name": "Click", "type": "Button", "id": "click"},
      {"name": "RightClick", "type": "Button", "id": "rightClick"},
      {"name": "MiddleClick", "type": "Button", "id": "middleClick"},
      {"name": "ScrollWheel", "type": "PassThrough", "id": "scroll"},
      {"name": "Navigate", "type": "PassThrough", "id": "navigate"},
      {"name": "NavigateLeft", "type": "Button", "id": "navLeft"},
      {"name": "NavigateRight", "type": "Button", "id": "navRight"},
      {"name": "NavigateUp", "type": "Button", "id": "navUp"},
      {"name": "NavigateDown", "type": "Button", "id": "navDown"},
      {"name": "Submit", "type": "Button", "id": "submit"},
      {"name": "Cancel", "type": "Button", "id": "cancel"}
    ],
    "bindings": [
      {"path": "<Mouse>/position", "action": "Point", "id": "b1"},
      {"path": "<Mouse>/leftButton", "action": "Click", "id": "b2"},
      {"path": "<Mouse>/rightButton", "action": "RightClick", "id": "b3"},
      {"path": "<Mouse>/middleButton", "action": "MiddleClick", "id": "b4"},
      {"path": "<Mouse>/scroll", "action": "ScrollWheel", "id": "b5"},
      {"path": "<Gamepad>/dpad", "action": "Navigate", "id": "b6"},
      {"path": "<Gamepad>/leftStick", "action": "Navigate", "id": "b7"},
      {"path": "<Keyboard>/leftArrow", "action": "NavigateLeft", "id": "b8"},
      {"path": "<Keyboard>/rightArrow", "action": "NavigateRight", "id": "b9"},
      {"path": "<Keyboard>/upArrow", "action": "NavigateUp", "id": "b10"},
      {"path": "<Keyboard>/downArrow", "action": "NavigateDown", "id": "b11"},
      {"path": "<Keyboard>/enter", "action": "Submit", "id": "b12"},
      {"path": "<Keyboard>/space", "action": "Submit", "id": "b13"},
      {"path": "<Gamepad>/buttonSouth", "action": "Submit", "id": "b14"},
      {"path": "<Keyboard>/escape", "action": "Cancel", "id": "b15"},
      {"path": "<Gamepad>/buttonEast", "action": "Cancel", "id": "b16"}
    ]
  }],
  "controlSchemes": []
})";

MoveDirection DirectionOf(Math::Vector2 v)
{
    // The length is squared, so the dead zone is 0.5: (0.3, 0.3) gives 0.18 and no direction.
    // Beyond it the longer axis wins and a tie goes to the vertical one, so (0.5, 0.5) is Up.
    if (v.SqrMagnitude() < 0.25f)
        return MoveDirection::None;
    if (std::abs(v.x) > std::abs(v.y))
        return v.x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return v.y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}
} // namespace

ActionPointerModule::ActionPointerModule() : _asset(Input::ActionAsset::FromJson(kDefaultActions))
{
    // Kept as pointers to spare a lookup by name on each read. _right is the mouse button; the
    // right arrow key has its own state in _rightMove.
    _click.action = _asset->FindAction("UI/Click");
    _right.action = _asset->FindAction("UI/RightClick");
    _middle.action = _asset->FindAction("UI/MiddleClick");
    _submit.action = _asset->FindAction("UI/Submit");
    _cancel.action = _asset->FindAction("UI/Cancel");
    _left.action = _asset->FindAction("UI/NavigateLeft");
    _rightMove.action = _asset->FindAction("UI/NavigateRight");
    _up.action = _asset->FindAction("UI/NavigateUp");
    _down.action = _asset->FindAction("UI/NavigateDown");
}

// Defined here because the header only forward-declares ActionAsset, and unique_ptr needs the
// complete type to delete it.
ActionPointerModule::~ActionPointerModule() = default;

Input::ActionAsset& ActionPointerModule::Actions() const
{
    return *_asset;
}

void ActionPointerModule::OnEnable()
{
    _asset->Enable();
}

void ActionPointerModule::OnDisable()
{
    PointerModule::OnDisable();
    _asset->Disable();
}

void ActionPointerModule::Read(ButtonState& state)
{
    const bool down = state.action != nullptr && state.action->ReadValue<float>() >= 0.5f;
    // down still holds the previous sample here, so it must be updated last. Values 0, 1, 1, 0
    // over four calls give pressed in the second and released in the fourth.
    state.pressed = down && !state.down;
    state.released = !down && state.down;
    state.down = down;
}

void ActionPointerModule::ReadInput(std::vector<PointerInput>& pointers, KeyInput& keys)
{
    for (ButtonState* state : {&_click, &_right, &_middle, &_submit, &_cancel, &_left, &_rightMove, &_up, &_down})
        Read(*state);
    const Math::Vector2 position = _asset->FindAction("UI/Point")->ReadValue<Math::Vector2>();

    // The left pointer is reported even with no button down, so position and scroll arrive in
    // every call. Scroll goes on this pointer alone.
    PointerInput left;
    left.id = PointerEventData::kMouseLeftId;
    left.position = position;
    left.pressed = _click.pressed;
    left.released = _click.released;
    left.scroll = _asset->FindAction("UI/ScrollWheel")->ReadValue<Math::Vector2>();
    pointers.push_back(left);
    const std::pair<ButtonState*, PointerButton> others[] = {{&_right, PointerButton::Right},
                                                             {&_middle, PointerButton::Middle}};
    for (const auto& [state, button] : others)
    {
        // released is tested too, because down is already false in the release step and that step
        // must still be passed on.
        if (!state->pressed && !state->released && !state->down)
            continue;
        PointerInput input;
        input.id = button == PointerButton::Right ? PointerEventData::kMouseRightId : PointerEventData::kMouseMiddleId;
        input.button = button;
        input.position = position;
        input.pressed = state->pressed;
        input.released = state->released;
        input.hoverAndDrag = false;
        pointers.push_back(input);
    }
    ReadTouches(pointers);

    keys.submit = _submit.pressed;
    keys.cancel = _cancel.pressed;
    const Math::Vector2 navigate = _asset->FindAction("UI/Navigate")->ReadValue<Math::Vector2>();
    const MoveDirection stick = DirectionOf(navigate);
    // Only a change of direction counts, so a stick held at (0.8, 0) moves right once and does not
    // repeat. Returning to the centre writes None.
    if (stick != DirectionOf(_lastNavigate))
        keys.move = stick;
    _lastNavigate = navigate;
    // Arrow key presses override the stick. If several start in the same call, the order left,
    // right, up, down decides.
    if (_left.pressed)
        keys.move = MoveDirection::Left;
    else if (_rightMove.pressed)
        keys.move = MoveDirection::Right;
    else if (_up.pressed)
        keys.move = MoveDirection::Up;
    else if (_down.pressed)
        keys.move = MoveDirection::Down;
}

} // namespace Engine::UI
