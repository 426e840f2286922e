#pragma once

#include "platform/input/Action.h"
#include "platform/input/InputBinding.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input
{

class ActionAsset;

class ActionMap
{
  public:
    ActionMap(ActionAsset* asset, std::string name, std::string id);
    ~ActionMap();
    ActionMap(const ActionMap&) = delete;
    ActionMap& operator=(const ActionMap&) = delete;

    const std::string& Name() const { return _name; }
    const std::string& Id() const { return _id; }
    ActionAsset* Asset() const { return _asset; }

    // In authored order.
    const std::vector<std::unique_ptr<Action>>& Actions() const { return _actions; }
    const std::vector<InputBinding>& Bindings() const { return _bindings; }
    // By name, ignoring ASCII case; none when absent.
    Action* FindAction(std::string_view name) const;

    void Enable();
    void Disable();
    // True while any of its actions is enabled.
    bool Enabled() const;

    Action& AddAction(std::string name, std::string id, ActionType type, std::string expectedControlType,
                      std::string processors, std::string interactions, bool initialStateCheck);
    // Attaches the binding to its action (warning and ignored when the map has no such action).
    void AddBinding(const InputBinding& binding);

  private:
    ActionAsset* _asset;
    std::string _name;
    std::string _id;
    std::vector<std::unique_ptr<Action>> _actions;
    std::vector<InputBinding> _bindings;
};

} // namespace Engine::Input
