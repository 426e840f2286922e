/*
 * Turns changes of bound controls, and the passing of time, into Started, Performed and Canceled
 * callbacks. For Button actions, OnControlChanged and Tick feed the interactions of each entry,
 * and ApplyTransitions maps what they report onto one phase, with a single driver interaction
 * speaking for the whole action. Other types skip interactions and perform straight from the
 * processed value. A callback may disable or destroy the action, so Fire returns whether it still
 * exists, and after false the callers return without touching a member.
 */
#include "platform/input/Action.h"
#include "platform/math/Vector2.h"

#include "platform/input/ActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/input/detail/InputLog.h"
#include "platform/input/detail/Interaction.h"
#include "platform/input/detail/Processor.h"

#include <algorithm>

namespace Engine::Input
{

using detail::Transition;

// One bound control of the action. Bindings naming the same control with the same interactions and processors
// share one entry, so "<Pointer>/position" and "<Touchscreen>/primaryTouch/position" perform once per touch move.
struct Action::Entry
{
    ControlId control;
    std::string signature;
    std::vector<detail::Processor> processors;
    std::vector<std::unique_ptr<detail::Interaction>> interactions;
    // The latest value after processing, kept so that callbacks raised later from Tick or Disable
    // can still report it.
    Math::Vector2 value;
};

Action::Action(ActionMap* map, std::string name, std::string id, ActionType type, std::string expectedControlType,
               std::string processors, std::string interactions, bool initialStateCheck)
    : _map(map), _name(std::move(name)), _id(std::move(id)), _type(type),
      _expectedControlType(std::move(expectedControlType)), _processorsText(std::move(processors)),
      _interactionsText(std::move(interactions)), _initialStateCheck(initialStateCheck)
{
}

// Destroying an enabled action raises no Canceled; it is only taken off the input system's list.
Action::~Action()
{
    *_alive = false;
    InputSystem::UnregisterAction(this);
}

std::string Action::QualifiedName() const
{
    return _map != nullptr ? _map->Name() + "/" + _name : _name;
}

// Expands the path into controls and makes one entry for each. A binding with an unknown path is
// still listed by Bindings() but gets no entry, so it never triggers.
void Action::AddBinding(const InputBinding& binding)
{
    _bindings.push_back(binding);
    const std::string context = "binding '" + binding.path + "' of action '" + QualifiedName() + "'";
    const auto controls = ControlPath::Resolve(binding.path);
    if (controls.empty())
    {
        detail::LogWarning("Unknown control path in " + context + "; the binding is ignored.");
        return;
    }
    // Binding interactions "Tap" with the other three texts empty give "Tap|||". The separators
    // keep a text set on the binding distinct from the same text set on the action.
    const std::string signature =
        binding.interactions + "|" + _interactionsText + "|" + binding.processors + "|" + _processorsText;
    for (const ControlId control : controls)
    {
        const bool duplicate =
            std::any_of(_entries.begin(), _entries.end(),
                        [&](const auto& e) { return e->control == control && e->signature == signature; });
        if (duplicate)
        {
            continue;
        }
        auto entry = std::make_unique<Entry>();
        entry->control = control;
        entry->signature = signature;
        entry->processors = detail::Processor::ParseList(binding.processors, context);
        // The action's processors go after the binding's, and OnControlChanged applies them in
        // this order, each on the result of the one before.
        for (auto& p : detail::Processor::ParseList(_processorsText, "action '" + QualifiedName() + "'"))
        {
            entry->processors.push_back(p);
        }
        // Entries of other types keep an empty interaction list, as OnControlChanged performs them
        // directly.
        if (_type == ActionType::Button)
        {
            auto specs = detail::NameAndParameters::ParseList(binding.interactions, context);
            for (auto& spec :
                 detail::NameAndParameters::ParseList(_interactionsText, "action '" + QualifiedName() + "'"))
            {
                specs.push_back(std::move(spec));
            }
            for (const auto& spec : specs)
            {
                if (auto interaction = detail::CreateInteraction(spec, context))
                {
                    entry->interactions.push_back(std::move(interaction));
                }
            }
            // Also reached when interactions were named but none could be created. Without one the
            // entry would report no transitions and the button would never fire.
            if (entry->interactions.empty())
            {
                entry->interactions.push_back(detail::CreateDefaultButtonInteraction());
            }
        }
        _entries.push_back(std::move(entry));
    }
}

void Action::Enable()
{
    // A repeated call must not fall through, as the resets below would drop a gesture in progress.
    if (_enabled)
    {
        return;
    }
    _enabled = true;
    _phase = ActionPhase::Waiting;
    _driver.reset();
    ResetInteractions();
    InputSystem::RegisterAction(this);
    if (!_initialStateCheck)
    {
        return;
    }
    // Controls already actuated count as changes now.
    auto alive = _alive;
    for (size_t i = 0; i < _entries.size() && *alive && _enabled; ++i)
    {
        const ControlId control = _entries[i]->control;
        const Math::Vector2 current = InputSystem::CurrentValue(control);
        // A control at rest is skipped, so enabling does not perform a PassThrough action with a
        // zero value.
        if (current.x != 0.0f || current.y != 0.0f)
        {
            OnControlChanged(control, current, InputSystem::Time());
        }
    }
}

// Ends the action's activity before reporting it: state is cleared first, and Canceled is raised
// last, if the action was started or performed.
void Action::Disable()
{
    if (!_enabled)
    {
        return;
    }
    InputSystem::UnregisterAction(this);
    const bool wasActive = _phase == ActionPhase::Started || _phase == ActionPhase::Performed;
    // Copied because the member is cleared before the callback, which still needs the driver's
    // control and value.
    const std::optional<Driver> driver = _driver;
    // Cleared before Canceled is raised, so listeners already see the action as disabled and may
    // enable it again.
    _enabled = false;
    _driver.reset();
    ResetInteractions();
    if (wasActive)
    {
        // Used when the phase is active without a driver. A PassThrough action stays Performed
        // after its first change and never has a driver, so its Canceled carries a default control
        // and value.
        Entry fallback;
        const Entry& entry = driver && driver->entry < _entries.size() ? *_entries[driver->entry] : fallback;
        _phase = ActionPhase::Canceled;
        if (!Fire(Canceled, ActionPhase::Canceled, entry, InputSystem::Time()))
        {
            return;
        }
    }
    // A Canceled listener may have called Enable again; the phase set there must then stand.
    if (!_enabled)
    {
        _phase = ActionPhase::Disabled;
    }
}

void Action::ResetInteractions()
{
    for (auto& entry : _entries)
    {
        for (auto& interaction : entry->interactions)
        {
            interaction->Reset();
        }
    }
}

// Raises one callback and returns false if a listener destroyed the action. With a start time of
// 2.0 and a time of 2.5 the context reports a duration of 0.5.
bool Action::Fire(const Callback& callback, ActionPhase phase, const Entry& entry, double time)
{
    // Set before the listeners run, as ReadValue<float> uses this control's kind to choose how to
    // reduce the value.
    _lastControl = entry.control;
    CallbackContext context;
    context.phase = phase;
    context.action = this;
    context.control = entry.control;
    context.time = time;
    context.startTime = _startTime;
    context.duration = time - _startTime;
    context.value = entry.value;
    auto alive = _alive;
    // Taken up front so that the error handler does not need the action, which an earlier listener
    // may have destroyed.
    const std::string name = QualifiedName();
    callback.RaiseCatching([&name](std::exception_ptr error)
                           { detail::LogCallbackError("Action '" + name + "'", error); },
                           false, context);
    return *alive;
}

void Action::OnControlChanged(ControlId control, Math::Vector2 raw, double time)
{
    if (!_enabled)
    {
        return;
    }
    auto alive = _alive;
    // No early exit after a match: the same control can have several entries with different
    // signatures, and each one is fed.
    for (size_t e = 0; e < _entries.size(); ++e)
    {
        Entry& entry = *_entries[e];
        if (!(entry.control == control))
        {
            continue;
        }
        Math::Vector2 value = raw;
        for (const auto& processor : entry.processors)
        {
            value = processor.Apply(value);
        }
        entry.value = value;
        if (_type != ActionType::Button)
        {
            _passThroughValue = value;
            // Start and event time are equal, so the duration is 0. The phase then stays Performed
            // until Disable, with no return to Waiting.
            _startTime = time;
            _phase = ActionPhase::Performed;
            if (!Fire(Performed, ActionPhase::Performed, entry, time) || !_enabled)
            {
                return;
            }
            continue;
        }
        // Interactions compare a single number. A button control gives its x with the sign kept,
        // while other controls give their length, so (0.6, 0.8) counts as 1.0. Processors have
        // already been applied.
        const float actuation = ControlPath::KindOf(control) == ControlKind::Button ? value.x : value.Magnitude();
        for (size_t i = 0; i < entry.interactions.size(); ++i)
        {
            detail::Transitions transitions;
            entry.interactions[i]->Process(actuation, time, InputSystem::Settings(), transitions);
            ApplyTransitions(e, i, transitions, time);
            if (!*alive || !_enabled)
            {
                return;
            }
        }
    }
}

// Lets interactions move on by time alone while no control changes. They report through the same
// ApplyTransitions path, with the entry's value from its last change.
void Action::Tick(double time)
{
    if (!_enabled || _type != ActionType::Button)
    {
        return;
    }
    auto alive = _alive;
    for (size_t e = 0; e < _entries.size(); ++e)
    {
        for (size_t i = 0; i < _entries[e]->interactions.size(); ++i)
        {
            detail::Transitions transitions;
            _entries[e]->interactions[i]->Tick(time, InputSystem::Settings(), transitions);
            ApplyTransitions(e, i, transitions, time);
            if (!*alive || !_enabled)
            {
                return;
            }
        }
    }
}

// Applies one interaction's transitions in order. A lone Performed with no driver raises Started,
// then Performed, and leaves the phase at Waiting. Each callback can disable or destroy the
// action, so every Fire is followed by a check before more state is used.
void Action::ApplyTransitions(size_t entryIndex, size_t interactionIndex, const std::vector<Transition>& transitions,
                              double time)
{
    const Driver self{entryIndex, interactionIndex};
    for (const Transition transition : transitions)
    {
        Entry& entry = *_entries[entryIndex];
        const bool performs = transition == Transition::Performed || transition == Transition::PerformedAndStay;
        if (!_driver)
        {
            // With no driver nothing was started, so there is no activity to cancel.
            if (transition == Transition::Canceled)
            {
                continue;
            }
            // The first interaction to leave waiting drives the action; a direct perform starts it first.
            _driver = self;
            _startTime = time;
            _phase = ActionPhase::Started;
            if (!Fire(Started, ActionPhase::Started, entry, time) || !_enabled)
            {
                return;
            }
            // Started has just been raised above; other transitions go on to the switch to raise
            // their own callback.
            if (transition == Transition::Started)
            {
                continue;
            }
        }
        else if (!(*_driver == self))
        {
            // Another interaction performing first wins over a driver that has only started (a second finger's
            // tap while the first finger's multi-tap waits); everything else from non-drivers is ignored.
            if (!performs || _phase != ActionPhase::Started)
            {
                continue;
            }
            // No second Started is raised and _startTime is kept, so the duration counts from the
            // first driver's start.
            _driver = self;
            ResetAllBut(self);
        }
        switch (transition)
        {
        case Transition::Started:
            break;
        // The driver is kept, so a later Canceled from the same interaction ends the action. Until
        // then the Performed phase stops other interactions from taking over.
        case Transition::PerformedAndStay:
            _phase = ActionPhase::Performed;
            if (!Fire(Performed, ActionPhase::Performed, entry, time))
            {
                return;
            }
            break;
        case Transition::Canceled:
            if (const auto next = FindPending(self))
            {
                // A pending interaction takes over; the action stays started.
                _driver = next;
                break;
            }
            [[fallthrough]];
        case Transition::Performed:
        {
            // Canceled falls through to here when no other interaction is pending, so both endings
            // share the cleanup and differ in phase and callback.
            const bool performed = transition == Transition::Performed;
            _phase = performed ? ActionPhase::Performed : ActionPhase::Canceled;
            // The others' progress is dropped: one gesture triggers the action once.
            _driver.reset();
            ResetAllBut(self);
            if (!Fire(performed ? Performed : Canceled, _phase, entry, time))
            {
                return;
            }
            // A listener may have disabled the action or, through a nested change, given it a new
            // driver; the phase set by that must not be overwritten.
            if (_enabled && !_driver)
            {
                _phase = ActionPhase::Waiting;
            }
            break;
        }
        }
        // Transitions left in the list are dropped once a listener has disabled the action.
        if (!_enabled)
        {
            return;
        }
    }
}

void Action::ResetAllBut(const Driver& keep)
{
    for (size_t e = 0; e < _entries.size(); ++e)
    {
        for (size_t i = 0; i < _entries[e]->interactions.size(); ++i)
        {
            if (!(Driver{e, i} == keep))
            {
                _entries[e]->interactions[i]->Reset();
            }
        }
    }
}

// Searches in binding order, then interaction order, so the earliest pending one takes over when
// several wait.
std::optional<Action::Driver> Action::FindPending(const Driver& except) const
{
    for (size_t e = 0; e < _entries.size(); ++e)
    {
        for (size_t i = 0; i < _entries[e]->interactions.size(); ++i)
        {
            if (!(Driver{e, i} == except) && _entries[e]->interactions[i]->IsPending())
            {
                return Driver{e, i};
            }
        }
    }
    return std::nullopt;
}

Math::Vector2 Action::CurrentValue() const
{
    if (_type != ActionType::Button)
    {
        // Not cleared by Disable, so the last performed value remains readable afterwards.
        return _passThroughValue;
    }
    if (_driver && (_phase == ActionPhase::Started || _phase == ActionPhase::Performed))
    {
        return _entries[_driver->entry]->value;
    }
    return Math::Vector2{};
}

template <> float Action::ReadValue<float>() const
{
    const Math::Vector2 value = CurrentValue();
    // A button control gives its signed x, other controls the vector's length: (3, 4) reads as 5.
    return ControlPath::KindOf(_lastControl) == ControlKind::Button ? value.x : value.Magnitude();
}

template <> Math::Vector2 Action::ReadValue<Math::Vector2>() const
{
    return CurrentValue();
}

} // namespace Engine::Input
