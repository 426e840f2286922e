#pragma once

#include "platform/core/Event.h"
#include "platform/input/CallbackContext.h"
#include "platform/input/ControlPath.h"
#include "platform/input/InputBinding.h"
#include "platform/math/Vector2.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Input
{

class ActionMap;

namespace detail
{
enum class Transition;
}

enum class ActionType
{
    // Read as PassThrough (no separate value actions are needed by the game).
    Value,
    Button,
    PassThrough,
};

// One input action of a map. Button: a press past the press point starts and performs it in the same update, the
// release below the release point cancels it; interactions (per binding, plus the action's own for every binding)
// replace that. PassThrough: every change of a bound control performs it with that control's value. While one
// bound control drives the action, the others are ignored until that one ends. Callbacks run on the main thread;
// an error in one is logged and the others still run.
class Action
{
  public:
    using Callback = Core::Event<const CallbackContext&>;

    Action(ActionMap* map, std::string name, std::string id, ActionType type, std::string expectedControlType,
           std::string processors, std::string interactions, bool initialStateCheck);
    ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    Callback Started;
    Callback Performed;
    Callback Canceled;

    const std::string& Name() const { return _name; }
    const std::string& Id() const { return _id; }
    ActionType Type() const { return _type; }
    const std::string& ExpectedControlType() const { return _expectedControlType; }
    const std::string& Interactions() const { return _interactionsText; }
    const std::string& Processors() const { return _processorsText; }
    bool InitialStateCheck() const { return _initialStateCheck; }
    ActionMap* Map() const { return _map; }
    // "Map/Action".
    std::string QualifiedName() const;
    const std::vector<InputBinding>& Bindings() const { return _bindings; }

    void Enable();
    // Cancels a started or performed action first.
    void Disable();
    bool Enabled() const { return _enabled; }
    ActionPhase Phase() const { return _phase; }
    // The current value: for PassThrough the last value performed; otherwise the driving control's value while
    // started or performed, else zero.
    template <class T> T ReadValue() const;

    // Building and running (the asset and the input system call these).
    void AddBinding(const InputBinding& binding);
    void OnControlChanged(ControlId control, Math::Vector2 raw, double time);
    void Tick(double time);

  private:
    struct Entry;
    struct Driver
    {
        size_t entry = 0;
        size_t interaction = 0;
        friend bool operator==(const Driver&, const Driver&) = default;
    };

    void ApplyTransitions(size_t entry, size_t interaction, const std::vector<detail::Transition>& transitions,
                          double time);
    bool Fire(const Callback& callback, ActionPhase phase, const Entry& entry, double time);
    void ResetInteractions();
    void ResetAllBut(const Driver& keep);
    std::optional<Driver> FindPending(const Driver& except) const;
    Math::Vector2 CurrentValue() const;

    ActionMap* _map;
    std::string _name;
    std::string _id;
    ActionType _type;
    std::string _expectedControlType;
    std::string _processorsText;
    std::string _interactionsText;
    bool _initialStateCheck;
    std::vector<InputBinding> _bindings;
    std::vector<std::unique_ptr<Entry>> _entries;

    bool _enabled = false;
    ActionPhase _phase = ActionPhase::Disabled;
    std::optional<Driver> _driver;
    double _startTime = 0.0;
    Math::Vector2 _passThroughValue;
    ControlId _lastControl;
    // Turns false when the action is destroyed, so a callback that destroys it ends the dispatch safely.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

template <> float Action::ReadValue<float>() const;
template <> Math::Vector2 Action::ReadValue<Math::Vector2>() const;

} // namespace Engine::Input
