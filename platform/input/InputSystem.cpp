/*
 * Holds the connected devices, the registered actions and the queue of input events, and turns
 * queued events into control values and action callbacks. QueueEvent only stores an event; Update
 * later takes the whole queue and visits each event with Applier, which writes to a device through
 * SetButton or SetVector. Those two call Notify when a value really changes, and Notify passes the
 * change to the registered actions. Callbacks run in the middle of an update and may register or
 * unregister actions, so loops over the actions work on a copy. The mutex covers the queue alone;
 * the rest of the state belongs to the thread that runs Update.
 */
#include "platform/input/InputSystem.h"
#include "platform/math/Vector2.h"

#include "platform/input/Action.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/input/detail/InputLog.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::Input
{
namespace
{

struct State
{
    InputSettings settings;
    // A null device pointer means that the device is not connected; Present and the getters rely
    // on this.
    std::unique_ptr<Mouse> mouse;
    std::unique_ptr<Touchscreen> touchscreen;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Gamepad> gamepad;
    // Not owned. RegisterAction keeps the list free of nulls and duplicates, and an action must
    // unregister before it is destroyed.
    std::vector<Action*> actions;
    uint64_t updateCount = 0;
    double time = 0.0;
    // Indexed by the number of a DeviceKind, so a new kind needs a larger array. A flag is set by
    // the first dropped event and cleared when that device is added.
    bool warnedMissing[4] = {false, false, false, false};
};

// Built on first use, so code that runs during static initialization in other source files can
// already register actions or read settings.
State& S()
{
    static State state;
    return state;
}

std::mutex& QueueMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<InputEvent>& Queue()
{
    static std::vector<InputEvent> queue;
    return queue;
}

// Compares addresses without dereferencing, so it can be asked about an action that has already
// been destroyed.
bool IsRegistered(Action* action)
{
    const auto& actions = S().actions;
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// Tells the registered actions about one changed control. It walks a copy because a callback may
// change the list, which would invalidate the iterators; an action registered during the walk
// first hears of the next change.
void Notify(ControlId control, Math::Vector2 value)
{
    const auto snapshot = S().actions;
    for (Action* action : snapshot)
    {
        // An earlier callback may have disabled or destroyed it.
        if (IsRegistered(action))
        {
            action->OnControlChanged(control, value, S().time);
        }
    }
}

// Writes a button and notifies only if Set reports a change. The update count goes along with the
// state, and actions receive the button as a vector, (1, 0) for down and (0, 0) for up.
void SetButton(ButtonControl& button, ControlId id, bool pressed)
{
    if (button.Set(pressed, S().updateCount))
    {
        Notify(id, Math::Vector2{pressed ? 1.0f : 0.0f, 0.0f});
    }
}

// Stores the value before notifying, so a callback that reads the control sees the new one.
// Writing an equal value causes no callback.
void SetVector(Vector2Control& control, ControlId id, Math::Vector2 value)
{
    if (control.Set(value))
    {
        Notify(id, value);
    }
}

// Adds a step to the sum of this update. Steps of 3 and 4 in x notify actions with 3 and then with
// 7, so a callback gets the running total and not the single step.
void AddToVector(Vector2Control& control, ControlId id, float dx, float dy)
{
    if (dx == 0.0f && dy == 0.0f)
    {
        return;
    }
    const Math::Vector2 old = control.ReadValue();
    SetVector(control, id, Math::Vector2{old.x + dx, old.y + dy});
}

// Tells whether the device exists and warns about a missing one. The warning comes once per kind
// until the device is added again, so a stream of events does not flood the log.
bool Present(DeviceKind kind)
{
    State& s = S();
    bool present = false;
    switch (kind)
    {
    case DeviceKind::Mouse:
        present = s.mouse != nullptr;
        break;
    case DeviceKind::Touchscreen:
        present = s.touchscreen != nullptr;
        break;
    case DeviceKind::Keyboard:
        present = s.keyboard != nullptr;
        break;
    case DeviceKind::Gamepad:
        present = s.gamepad != nullptr;
        break;
    }
    if (!present && !s.warnedMissing[static_cast<int>(kind)])
    {
        s.warnedMissing[static_cast<int>(kind)] = true;
        detail::LogWarning("An event for a device that is not connected was dropped.");
    }
    return present;
}

// ---- touch slots ----

void FillSlot(TouchControl& slot, TouchscreenControl press, TouchscreenControl position,
              const Touchscreen::Finger& finger)
{
    // The position is written before the press, so a callback that runs on the press and asks for
    // the position gets the new finger's place and not the one left by the previous finger.
    slot.Assign(finger.id);
    SetVector(slot.Position(), ControlId::Of(position), Math::Vector2{finger.x, finger.y});
    SetButton(slot.Press(), ControlId::Of(press), true);
}

// Frees the slot before the release is notified, so callbacks already see it as not in progress.
// The position and the finger id keep their last values.
void ReleaseSlot(TouchControl& slot, TouchscreenControl press)
{
    slot.Clear();
    SetButton(slot.Press(), ControlId::Of(press), false);
}

// Gives a free secondary slot to the earliest finger down that is not the primary one. With
// fingers 1 (primary), 2 (secondary) and 3 down, lifting 2 moves 3 into the slot, which actions
// see as a new press.
void AssignSecondary(Touchscreen& screen)
{
    TouchControl& secondary = screen.SecondaryTouch();
    if (secondary.IsInProgress())
    {
        return;
    }
    const TouchControl& primary = screen.PrimaryTouch();
    for (const auto& finger : screen.Fingers())
    {
        // The id alone is not enough: a cleared slot keeps its old id, which a later finger may
        // carry again.
        if (primary.IsInProgress() && primary.TouchId() == finger.id)
        {
            continue;
        }
        FillSlot(secondary, TouchscreenControl::SecondaryPress, TouchscreenControl::SecondaryPosition, finger);
        return;
    }
}

// Deltas add up over the update while the position is replaced. The delta is notified first.
void MoveSlot(TouchControl& slot, TouchscreenControl position, TouchscreenControl delta, const Touchscreen::Finger& f,
              float dx, float dy)
{
    AddToVector(slot.Delta(), ControlId::Of(delta), dx, dy);
    SetVector(slot.Position(), ControlId::Of(position), Math::Vector2{f.x, f.y});
}

// Applies one touch event to the finger list and then to the slot that holds the finger, if any. A
// third finger is tracked in the list but drives no control until the secondary slot becomes free.
// The caller makes sure that the touchscreen exists.
void ApplyTouch(const TouchEvent& e)
{
    Touchscreen& screen = *S().touchscreen;
    auto& fingers = screen.MutableFingers();
    auto it = std::find_if(fingers.begin(), fingers.end(), [&](const auto& f) { return f.id == e.fingerId; });
    TouchControl& primary = screen.PrimaryTouch();
    TouchControl& secondary = screen.SecondaryTouch();
    // Both flags are worked out before anything changes, because a callback or ReleaseSlot may
    // alter the slots further down.
    const bool isPrimary = primary.IsInProgress() && primary.TouchId() == e.fingerId;
    const bool isSecondary = secondary.IsInProgress() && secondary.TouchId() == e.fingerId;

    if (e.phase == TouchPhase::Began && it == fingers.end())
    {
        // Read before the push, which makes the list non-empty. Only a finger that lands on an
        // empty screen becomes primary.
        const bool noneDown = fingers.empty();
        fingers.push_back(Touchscreen::Finger{e.fingerId, e.x, e.y});
        if (noneDown)
        {
            FillSlot(primary, TouchscreenControl::PrimaryPress, TouchscreenControl::PrimaryPosition, fingers.back());
        }
        else
        {
            AssignSecondary(screen);
        }
        return;
    }
    if (it == fingers.end())
    {
        return; // a move or end of a finger we never saw begin
    }
    // A second Began for a finger that is already down counts as a move, so it causes no second
    // press.
    if (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved)
    {
        // The step is measured from the stored position: from (10, 20) to (13, 18) gives (3, -2).
        // It has to be taken before the stored position is overwritten.
        const float dx = e.x - it->x;
        const float dy = e.y - it->y;
        it->x = e.x;
        it->y = e.y;
        const Touchscreen::Finger finger = *it;
        if (isPrimary)
        {
            MoveSlot(primary, TouchscreenControl::PrimaryPosition, TouchscreenControl::PrimaryDelta, finger, dx, dy);
        }
        if (isSecondary)
        {
            MoveSlot(secondary, TouchscreenControl::SecondaryPosition, TouchscreenControl::SecondaryDelta, finger, dx,
                     dy);
        }
        return;
    }
    // Ended or canceled: the last position counts, then the finger lifts.
    const float dx = e.x - it->x;
    const float dy = e.y - it->y;
    it->x = e.x;
    it->y = e.y;
    // Copied because the erase below invalidates the iterator.
    const Touchscreen::Finger finger = *it;
    // Erased before the slots are released; otherwise AssignSecondary could pick the lifted finger
    // again, and callbacks would still count it as down.
    fingers.erase(it);
    if (isPrimary)
    {
        MoveSlot(primary, TouchscreenControl::PrimaryPosition, TouchscreenControl::PrimaryDelta, finger, dx, dy);
        ReleaseSlot(primary, TouchscreenControl::PrimaryPress);
    }
    if (isSecondary)
    {
        MoveSlot(secondary, TouchscreenControl::SecondaryPosition, TouchscreenControl::SecondaryDelta, finger, dx, dy);
        ReleaseSlot(secondary, TouchscreenControl::SecondaryPress);
        // Only the secondary slot is refilled. After the primary finger lifts, its slot stays
        // empty until a finger lands with no other down.
        AssignSecondary(screen);
    }
}

// ---- devices ----

void ReleaseAll(DeviceKind kind)
{
    // The device must exist, which ApplyDeviceChange checks first. Each control goes through the
    // normal setters, so actions get the same callbacks as for a real release.
    State& s = S();
    switch (kind)
    {
    case DeviceKind::Mouse:
        SetButton(s.mouse->LeftButton(), ControlId::Of(MouseControl::LeftButton), false);
        SetButton(s.mouse->RightButton(), ControlId::Of(MouseControl::RightButton), false);
        SetButton(s.mouse->MiddleButton(), ControlId::Of(MouseControl::MiddleButton), false);
        break;
    case DeviceKind::Touchscreen:
        // Each cancel erases the front finger, so the loop ends when the list is empty. The
        // finger's own last position is sent, which makes the step zero and leaves the delta
        // alone.
        while (s.touchscreen && !s.touchscreen->Fingers().empty())
        {
            const auto f = s.touchscreen->Fingers().front();
            ApplyTouch(TouchEvent{f.id, TouchPhase::Canceled, f.x, f.y});
        }
        break;
    case DeviceKind::Keyboard:
        // Starts at 1 to skip Key::None, which has no control of its own.
        for (int k = 1; k < static_cast<int>(Key::Count); ++k)
        {
            SetButton(s.keyboard->GetKey(static_cast<Key>(k)), ControlId::Of(static_cast<Key>(k)), false);
        }
        break;
    case DeviceKind::Gamepad:
        for (int b = 0; b <= static_cast<int>(GamepadButton::DpadRight); ++b)
        {
            const auto button = static_cast<GamepadButton>(b);
            SetButton(s.gamepad->GetButton(button), ControlId::Of(button), false);
        }
        // The stick and the D-pad vector are separate controls that the button loop does not
        // touch, so they are centred here.
        SetVector(s.gamepad->LeftStick(), ControlId::Of(GamepadAxis::LeftStick), Math::Vector2{});
        SetVector(s.gamepad->Dpad(), ControlId::Of(GamepadAxis::Dpad), Math::Vector2{});
        break;
    }
}

// Adding a connected device keeps the existing object with its pressed controls. Removing an
// absent one does nothing beyond the warning from Present.
void ApplyDeviceChange(const DeviceChangeEvent& e)
{
    State& s = S();
    if (e.added)
    {
        switch (e.device)
        {
        case DeviceKind::Mouse:
            if (!s.mouse)
                s.mouse = std::make_unique<Mouse>();
            break;
        case DeviceKind::Touchscreen:
            if (!s.touchscreen)
                s.touchscreen = std::make_unique<Touchscreen>();
            break;
        case DeviceKind::Keyboard:
            if (!s.keyboard)
                s.keyboard = std::make_unique<Keyboard>();
            break;
        case DeviceKind::Gamepad:
            if (!s.gamepad)
                s.gamepad = std::make_unique<Gamepad>();
            break;
        }
        s.warnedMissing[static_cast<int>(e.device)] = false;
        return;
    }
    if (!Present(e.device))
    {
        return;
    }
    // Pressed controls are released first, so actions driven by them end with a cancel.
    ReleaseAll(e.device);
    switch (e.device)
    {
    case DeviceKind::Mouse:
        s.mouse.reset();
        break;
    case DeviceKind::Touchscreen:
        s.touchscreen.reset();
        break;
    case DeviceKind::Keyboard:
        s.keyboard.reset();
        break;
    case DeviceKind::Gamepad:
        s.gamepad.reset();
        break;
    }
}

// Derives the D-pad vector from its four buttons. Opposite buttons cancel out: right and left give
// 1 - 1 = 0. Right and up give (1, 1), which is not scaled to length 1.
void UpdateDpad(Gamepad& pad)
{
    const float x = (pad.GetButton(GamepadButton::DpadRight).IsPressed() ? 1.0f : 0.0f) -
                    (pad.GetButton(GamepadButton::DpadLeft).IsPressed() ? 1.0f : 0.0f);
    const float y = (pad.GetButton(GamepadButton::DpadUp).IsPressed() ? 1.0f : 0.0f) -
                    (pad.GetButton(GamepadButton::DpadDown).IsPressed() ? 1.0f : 0.0f);
    SetVector(pad.Dpad(), ControlId::Of(GamepadAxis::Dpad), Math::Vector2{x, y});
}

// The visitor for InputEvent, with one overload per event type. std::visit needs a matching
// overload for each type the variant can hold, so a new event type needs one here.
struct Applier
{
    void operator()(const MouseMoveEvent& e) const
    {
        // The touch flag is tested first, so mouse events that stem from touches are dropped
        // without a warning about a missing mouse.
        if (e.fromTouch || !Present(DeviceKind::Mouse))
        {
            return;
        }
        Mouse& mouse = *S().mouse;
        // The old position has to be read before the new one is stored, since the delta is their
        // difference: from (10, 10) to (14, 7) adds (4, -3).
        const Math::Vector2 old = mouse.Position().ReadValue();
        AddToVector(mouse.Delta(), ControlId::Of(MouseControl::Delta), e.x - old.x, e.y - old.y);
        SetVector(mouse.Position(), ControlId::Of(MouseControl::Position), Math::Vector2{e.x, e.y});
    }
    void operator()(const MouseButtonEvent& e) const
    {
        if (e.fromTouch || !Present(DeviceKind::Mouse))
        {
            return;
        }
        const MouseControl id = e.button == MouseButton::Left    ? MouseControl::LeftButton
                                : e.button == MouseButton::Right ? MouseControl::RightButton
                                                                 : MouseControl::MiddleButton;
        SetButton(S().mouse->Button(e.button), ControlId::Of(id), e.down);
    }
    void operator()(const MouseScrollEvent& e) const
    {
        if (e.fromTouch || !Present(DeviceKind::Mouse))
        {
            return;
        }
        AddToVector(S().mouse->Scroll(), ControlId::Of(MouseControl::Scroll), e.x, e.y);
    }
    void operator()(const TouchEvent& e) const
    {
        if (Present(DeviceKind::Touchscreen))
        {
            ApplyTouch(e);
        }
    }
    void operator()(const KeyEvent& e) const
    {
        // Keyboard::GetKey maps such keys to slot 0, so letting them through would press the slot
        // that must stay unpressed.
        if (e.key == Key::None || e.key >= Key::Count || !Present(DeviceKind::Keyboard))
        {
            return;
        }
        SetButton(S().keyboard->GetKey(e.key), ControlId::Of(e.key), e.down);
    }
    void operator()(const GamepadButtonEvent& e) const
    {
        if (e.button > GamepadButton::DpadRight || !Present(DeviceKind::Gamepad))
        {
            return;
        }
        Gamepad& pad = *S().gamepad;
        SetButton(pad.GetButton(e.button), ControlId::Of(e.button), e.down);
        // Relies on the D-pad buttons being the last ones in the enum. The button itself is
        // notified first, then the vector derived from it.
        if (e.button >= GamepadButton::DpadUp)
        {
            UpdateDpad(pad);
        }
    }
    void operator()(const GamepadStickEvent& e) const
    {
        if (!Present(DeviceKind::Gamepad))
        {
            return;
        }
        SetVector(S().gamepad->LeftStick(), ControlId::Of(GamepadAxis::LeftStick), Math::Vector2{e.x, e.y});
    }
    void operator()(const DeviceChangeEvent& e) const { ApplyDeviceChange(e); }
};

// Ends the sums of the previous update. Going back to zero is a change like others: a delta of 5
// notifies actions with 0, while one that is already zero stays silent.
void ResetDeltas()
{
    State& s = S();
    if (s.mouse)
    {
        SetVector(s.mouse->Delta(), ControlId::Of(MouseControl::Delta), Math::Vector2{});
        SetVector(s.mouse->Scroll(), ControlId::Of(MouseControl::Scroll), Math::Vector2{});
    }
    if (s.touchscreen)
    {
        SetVector(s.touchscreen->PrimaryTouch().Delta(), ControlId::Of(TouchscreenControl::PrimaryDelta),
                  Math::Vector2{});
        SetVector(s.touchscreen->SecondaryTouch().Delta(), ControlId::Of(TouchscreenControl::SecondaryDelta),
                  Math::Vector2{});
    }
}

} // namespace

// The reference stays valid, as ResetForTests assigns new settings to the same object.
InputSettings& InputSystem::Settings()
{
    return S().settings;
}

void InputSystem::QueueEvent(const InputEvent& event)
{
    std::lock_guard lock(QueueMutex());
    Queue().push_back(event);
}

void InputSystem::Update(double time)
{
    State& s = S();
    // The count and the time are set first because the callbacks below are stamped with them.
    ++s.updateCount;
    s.time = time;
    ResetDeltas();
    // Timeouts first: a press that reached its hold time at this update counts as held, even when its release
    // arrives in the same update.
    const auto snapshot = s.actions;
    for (Action* action : snapshot)
    {
        if (IsRegistered(action))
        {
            action->Tick(time);
        }
    }
    // The queue is swapped out so that the lock is free while callbacks run. A callback may then
    // call QueueEvent without a deadlock, and its event waits for the next update.
    std::vector<InputEvent> events;
    {
        std::lock_guard lock(QueueMutex());
        events.swap(Queue());
    }
    for (const auto& event : events)
    {
        std::visit(Applier{}, event);
    }
}

uint64_t InputSystem::UpdateCount()
{
    return S().updateCount;
}

double InputSystem::Time()
{
    return S().time;
}

// The pointer dies when the device is removed, so fetch it again in each update instead of keeping
// it. The same goes for the other device getters.
Mouse* InputSystem::GetMouse()
{
    return S().mouse.get();
}

Touchscreen* InputSystem::GetTouchscreen()
{
    return S().touchscreen.get();
}

Keyboard* InputSystem::GetKeyboard()
{
    return S().keyboard.get();
}

Gamepad* InputSystem::GetGamepad()
{
    return S().gamepad.get();
}

// Returns the value in the shape Notify uses, with a button in x and 0 in y. An index that the
// mouse, keyboard or gamepad does not have gives zero.
Math::Vector2 InputSystem::CurrentValue(ControlId control)
{
    State& s = S();
    switch (control.device)
    {
    case DeviceKind::Mouse:
        if (!s.mouse)
            break;
        switch (static_cast<MouseControl>(control.index))
        {
        case MouseControl::LeftButton:
            return Math::Vector2{s.mouse->LeftButton().ReadValue(), 0.0f};
        case MouseControl::RightButton:
            return Math::Vector2{s.mouse->RightButton().ReadValue(), 0.0f};
        case MouseControl::MiddleButton:
            return Math::Vector2{s.mouse->MiddleButton().ReadValue(), 0.0f};
        case MouseControl::Position:
            return s.mouse->Position().ReadValue();
        case MouseControl::Delta:
            return s.mouse->Delta().ReadValue();
        case MouseControl::Scroll:
            return s.mouse->Scroll().ReadValue();
        }
        break;
    case DeviceKind::Touchscreen:
    {
        if (!s.touchscreen)
            break;
        const auto c = static_cast<TouchscreenControl>(control.index);
        // Relies on the enum order, with the primary controls up to PrimaryDelta and the secondary
        // ones after it.
        const bool primary = c <= TouchscreenControl::PrimaryDelta;
        TouchControl& slot = primary ? s.touchscreen->PrimaryTouch() : s.touchscreen->SecondaryTouch();
        if (c == TouchscreenControl::PrimaryPress || c == TouchscreenControl::SecondaryPress)
            return Math::Vector2{slot.Press().ReadValue(), 0.0f};
        if (c == TouchscreenControl::PrimaryPosition || c == TouchscreenControl::SecondaryPosition)
            return slot.Position().ReadValue();
        return slot.Delta().ReadValue();
    }
    case DeviceKind::Keyboard:
        if (!s.keyboard || control.index <= 0 || control.index >= static_cast<int>(Key::Count))
            break;
        return Math::Vector2{s.keyboard->GetKey(static_cast<Key>(control.index)).ReadValue(), 0.0f};
    case DeviceKind::Gamepad:
        if (!s.gamepad)
            break;
        // Axes and buttons share one index, so their numbers must not overlap; an axis would win.
        if (control.index == static_cast<int>(GamepadAxis::LeftStick))
            return s.gamepad->LeftStick().ReadValue();
        if (control.index == static_cast<int>(GamepadAxis::Dpad))
            return s.gamepad->Dpad().ReadValue();
        if (control.index >= 0 && control.index <= static_cast<int>(GamepadButton::DpadRight))
            return Math::Vector2{s.gamepad->GetButton(static_cast<GamepadButton>(control.index)).ReadValue(), 0.0f};
        break;
    }
    return Math::Vector2{};
}

// Devices go without ReleaseAll, so actions get no release callbacks. The update count and the
// time carry on from their old values.
void InputSystem::ResetForTests()
{
    State& s = S();
    s.mouse.reset();
    s.touchscreen.reset();
    s.keyboard.reset();
    s.gamepad.reset();
    s.settings = InputSettings();
    for (bool& warned : s.warnedMissing)
    {
        warned = false;
    }
    std::lock_guard lock(QueueMutex());
    Queue().clear();
}

// Ignores null and repeated calls; a duplicate entry would deliver each change twice.
void InputSystem::RegisterAction(Action* action)
{
    if (action != nullptr && !IsRegistered(action))
    {
        S().actions.push_back(action);
    }
}

// Does nothing for an unknown action, and may be called from a callback because Notify and Update
// check the list before each call.
void InputSystem::UnregisterAction(Action* action)
{
    std::erase(S().actions, action);
}

} // namespace Engine::Input
