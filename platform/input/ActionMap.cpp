/*
 * Groups actions with the bindings authored for them and switches the whole group on or off.
 * Actions have to be added before the bindings that name them, because a binding is matched to its
 * action once, at the moment it is added. The map holds no enabled flag of its own; that state is
 * read from its actions.
 */
#include "platform/input/ActionMap.h"

#include "platform/core/Strings.h"
#include "platform/input/detail/InputLog.h"

namespace Engine::Input
{

ActionMap::ActionMap(ActionAsset* asset, std::string name, std::string id)
    : _asset(asset), _name(std::move(name)), _id(std::move(id))
{
}

ActionMap::~ActionMap() = default;

Action* ActionMap::FindAction(std::string_view name) const
{
    for (const auto& action : _actions)
    {
        // The name match ignores case, the id match is exact. An action without an id is skipped
        // in the id test, otherwise an empty search text would match it.
        if (Core::Strings::Equals(action->Name(), name, Core::StringComparison::OrdinalIgnoreCase) ||
            (!action->Id().empty() && action->Id() == name))
        {
            return action.get();
        }
    }
    return nullptr;
}

void ActionMap::Enable()
{
    for (const auto& action : _actions)
    {
        action->Enable();
    }
}

void ActionMap::Disable()
{
    for (const auto& action : _actions)
    {
        action->Disable();
    }
}

bool ActionMap::Enabled() const
{
    for (const auto& action : _actions)
    {
        if (action->Enabled())
        {
            return true;
        }
    }
    return false;
}

Action& ActionMap::AddAction(std::string name, std::string id, ActionType type, std::string expectedControlType,
                             std::string processors, std::string interactions, bool initialStateCheck)
{
    // Each action has its own heap allocation, so the returned reference stays valid when the
    // vector grows.
    _actions.push_back(std::make_unique<Action>(this, std::move(name), std::move(id), type,
                                                std::move(expectedControlType), std::move(processors),
                                                std::move(interactions), initialStateCheck));
    return *_actions.back();
}

void ActionMap::AddBinding(const InputBinding& binding)
{
    // Recorded before the checks below, so Bindings() also lists the bindings that are ignored.
    _bindings.push_back(binding);
    if (binding.isComposite || binding.isPartOfComposite)
    {
        detail::LogWarning("Composite bindings are not supported; '" + binding.name + "' in map '" + _name +
                           "' is ignored.");
        return;
    }
    Action* action = FindAction(binding.action);
    if (action == nullptr)
    {
        detail::LogWarning("Binding '" + binding.path + "' in map '" + _name + "' names no action of the map ('" +
                           binding.action + "'); it is ignored.");
        return;
    }
    action->AddBinding(binding);
}

} // namespace Engine::Input
