#pragma once

#include "platform/input/ControlPath.h"
#include "platform/input/ControlValue.h"

#include <string>

namespace Engine::Input
{

class Action;

enum class ActionPhase
{
    Disabled,
    Waiting,
    Started,
    Performed,
    Canceled,
};

// What an action callback receives. `control` is the control that caused the callback; `startTime` is when the
// current interaction started; times are on the input clock.
struct CallbackContext
{
    ActionPhase phase = ActionPhase::Waiting;
    Action* action = nullptr;
    ControlId control;
    double time = 0.0;
    double startTime = 0.0;
    double duration = 0.0;
    ControlValue value;

    // "/Mouse/leftButton" and the like.
    std::string ControlPathText() const { return ControlPath::PathOf(control); }
    // float: the button value, or the magnitude of a vector; ControlValue: both axes.
    template <class T> T ReadValue() const;
};

template <> float CallbackContext::ReadValue<float>() const;
template <> ControlValue CallbackContext::ReadValue<ControlValue>() const;

} // namespace Engine::Input
