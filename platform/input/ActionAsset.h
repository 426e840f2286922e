#pragma once

#include "platform/input/ActionMap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input
{

struct ControlSchemeDevice
{
    std::string devicePath;
    bool isOptional = false;
};

// Stored as authored; no binding mask is applied, so every scheme's bindings are live at once.
struct ControlScheme
{
    std::string name;
    std::string bindingGroup;
    std::vector<ControlSchemeDevice> devices;
};

// A set of action maps read from the input-action JSON description. Each instance is independent: two assets
// built from the same text have their own actions and states. Destroying it disables its actions silently.
class ActionAsset
{
  public:
    // Throws Core::JsonError for malformed text or a top level that is not an object. Unknown fields are ignored;
    // composite bindings and unknown paths, interactions and processors are warned about and ignored.
    static std::unique_ptr<ActionAsset> FromJson(std::string_view text);

    ActionAsset();
    ~ActionAsset();
    ActionAsset(const ActionAsset&) = delete;
    ActionAsset& operator=(const ActionAsset&) = delete;

    int Version() const { return _version; }
    const std::string& Name() const { return _name; }
    const std::vector<std::unique_ptr<ActionMap>>& Maps() const { return _maps; }
    const std::vector<ControlScheme>& ControlSchemes() const { return _controlSchemes; }
    // Every action, map by map in authored order.
    std::vector<Action*> AllActions() const;

    // "Map/Action", or a bare action name searched in every map (names ignore ASCII case). None when absent,
    // or KeyNotFoundError when asked to throw.
    Action* FindAction(std::string_view nameOrPath, bool throwIfNotFound = false) const;
    // KeyNotFoundError when absent unless told not to throw.
    ActionMap* FindActionMap(std::string_view name, bool throwIfNotFound = true) const;

    void Enable();
    void Disable();
    bool Enabled() const;

    ActionMap& AddMap(std::string name, std::string id);

  private:
    int _version = 0;
    std::string _name;
    std::vector<std::unique_ptr<ActionMap>> _maps;
    std::vector<ControlScheme> _controlSchemes;
};

} // namespace Engine::Input
