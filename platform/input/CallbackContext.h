#pragma once

#include "platform/input/ControlPath.h"
#include "platform/math/Vector2.h"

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
    Math::Vector2 value;

    // "/Mouse/leftButton" and the like.
    std::string ControlPathText() const { return ControlPath::PathOf(control); }
    // float: the button value, or the magnitude of a vector; Math::Vector2: both axes.
    template <class T> T ReadValue() const;
};

template <> float CallbackContext::ReadValue<float>() const;
template <> Math::Vector2 CallbackContext::ReadValue<Math::Vector2>() const;

} // namespace Engine::Input
