/*
 * Builds an ActionAsset from JSON text and then finds, enables and disables its maps and actions.
 * FromJson throws when the text is not a JSON object, but is lenient below that level: missing or
 * wrongly typed fields read as empty or false, and array items that are not objects are skipped.
 * The asset owns its maps in the order they were read, and the lookups follow that order, so an
 * earlier map wins when names repeat.
 */
#include "platform/input/ActionAsset.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/input/detail/InputLog.h"

#include <nlohmann/json.hpp>

namespace Engine::Input
{
namespace
{

using Json = nlohmann::json;

// A number under the key counts as absent: "id": 5 reads as an empty string.
std::string Text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts; the string "true" and the number 1 both read as false.
bool Flag(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Returns a reference into the given object, so that object must outlive its use. The empty array
// is static so that the fallback reference stays valid after the return.
const Json& Array(const Json& object, const char* key)
{
    static const Json kEmpty = Json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : kEmpty;
}

// The match is case-sensitive, so "button" is logged and read as Value. A missing type arrives as
// empty text and takes the same path.
ActionType ParseType(const std::string& type, const std::string& actionName)
{
    if (type == "Button")
    {
        return ActionType::Button;
    }
    if (type == "PassThrough")
    {
        return ActionType::PassThrough;
    }
    if (type != "Value")
    {
        detail::LogWarning("Action '" + actionName + "' has an unknown type '" + type + "'; it is read as Value.");
    }
    return ActionType::Value;
}

void ReadMap(ActionAsset& asset, const Json& map)
{
    ActionMap& target = asset.AddMap(Text(map, "name"), Text(map, "id"));
    for (const Json& action : Array(map, "actions"))
    {
        if (!action.is_object())
        {
            continue;
        }
        const std::string name = Text(action, "name");
        target.AddAction(name, Text(action, "id"), ParseType(Text(action, "type"), target.Name() + "/" + name),
                         Text(action, "expectedControlType"), Text(action, "processors"), Text(action, "interactions"),
                         Flag(action, "initialStateCheck"));
    }
    // Read after the actions because a binding refers to its action by text, so the map's actions
    // already exist when its bindings are added.
    for (const Json& binding : Array(map, "bindings"))
    {
        if (!binding.is_object())
        {
            continue;
        }
        InputBinding b;
        b.name = Text(binding, "name");
        b.id = Text(binding, "id");
        b.path = Text(binding, "path");
        b.interactions = Text(binding, "interactions");
        b.processors = Text(binding, "processors");
        b.groups = Text(binding, "groups");
        b.action = Text(binding, "action");
        b.isComposite = Flag(binding, "isComposite");
        b.isPartOfComposite = Flag(binding, "isPartOfComposite");
        target.AddBinding(b);
    }
}

ControlScheme ReadScheme(const Json& scheme)
{
    ControlScheme result;
    result.name = Text(scheme, "name");
    result.bindingGroup = Text(scheme, "bindingGroup");
    for (const Json& device : Array(scheme, "devices"))
    {
        if (device.is_object())
        {
            result.devices.push_back(ControlSchemeDevice{Text(device, "devicePath"), Flag(device, "isOptional")});
        }
    }
    return result;
}

} // namespace

ActionAsset::ActionAsset() = default;

ActionAsset::~ActionAsset() = default;

std::unique_ptr<ActionAsset> ActionAsset::FromJson(std::string_view text)
{
    Json root;
    try
    {
        root = Json::parse(text.begin(), text.end());
    }
    catch (const Json::exception& e)
    {
        // Rethrown as the engine's own error type, so callers need not know the JSON library.
        throw Core::JsonError(std::string("The input actions are not valid JSON: ") + e.what());
    }
    if (!root.is_object())
    {
        throw Core::JsonError("The input actions must be a JSON object.");
    }
    auto asset = std::make_unique<ActionAsset>();
    // With a missing version, or one such as 1.5 or "1", the member keeps its initial value.
    if (const auto it = root.find("version"); it != root.end() && it->is_number_integer())
    {
        asset->_version = it->get<int>();
    }
    asset->_name = Text(root, "name");
    for (const Json& map : Array(root, "maps"))
    {
        if (map.is_object())
        {
            ReadMap(*asset, map);
        }
    }
    for (const Json& scheme : Array(root, "controlSchemes"))
    {
        if (scheme.is_object())
        {
            asset->_controlSchemes.push_back(ReadScheme(scheme));
        }
    }
    return asset;
}

// The pointers are borrowed from the maps and must not be deleted or kept beyond the asset's life.
std::vector<Action*> ActionAsset::AllActions() const
{
    std::vector<Action*> actions;
    for (const auto& map : _maps)
    {
        for (const auto& action : map->Actions())
        {
            actions.push_back(action.get());
        }
    }
    return actions;
}

// Accepts "Map/Action" or a bare action name. The split is at the first slash, so
// "Player/Move/Fast" looks for "Move/Fast" in "Player". Returns null when nothing matches, unless
// asked to throw.
Action* ActionAsset::FindAction(std::string_view nameOrPath, bool throwIfNotFound) const
{
    Action* found = nullptr;
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos)
    {
        // Does not throw here, so a missing map ends in the error below, which names the whole
        // path.
        if (ActionMap* map = FindActionMap(nameOrPath.substr(0, slash), false))
        {
            found = map->FindAction(nameOrPath.substr(slash + 1));
        }
    }
    else
    {
        for (const auto& map : _maps)
        {
            // A bare name takes the first map that has it; use the path form when two maps share
            // an action name.
            if ((found = map->FindAction(nameOrPath)) != nullptr)
            {
                break;
            }
        }
    }
    if (found == nullptr && throwIfNotFound)
    {
        throw Core::KeyNotFoundError("Cannot find action '" + std::string(nameOrPath) + "' in '" + _name + "'.");
    }
    return found;
}

ActionMap* ActionAsset::FindActionMap(std::string_view name, bool throwIfNotFound) const
{
    for (const auto& map : _maps)
    {
        // Names ignore case, ids must match exactly. The check for an empty id stops an empty
        // search text from matching a map that has no id.
        if (Core::Strings::Equals(map->Name(), name, Core::StringComparison::OrdinalIgnoreCase) ||
            (!map->Id().empty() && map->Id() == name))
        {
            return map.get();
        }
    }
    if (throwIfNotFound)
    {
        throw Core::KeyNotFoundError("Cannot find action map '" + std::string(name) + "' in '" + _name + "'.");
    }
    return nullptr;
}

void ActionAsset::Enable()
{
    for (const auto& map : _maps)
    {
        map->Enable();
    }
}

void ActionAsset::Disable()
{
    for (const auto& map : _maps)
    {
        map->Disable();
    }
}

// One enabled map is enough, so true does not mean that all are enabled. An asset without maps
// reports false.
bool ActionAsset::Enabled() const
{
    for (const auto& map : _maps)
    {
        if (map->Enabled())
        {
            return true;
        }
    }
    return false;
}

// Each map is a separate heap object, so the returned reference stays valid when later maps make
// the vector grow.
ActionMap& ActionAsset::AddMap(std::string name, std::string id)
{
    _maps.push_back(std::make_unique<ActionMap>(this, std::move(name), std::move(id)));
    return *_maps.back();
}

} // namespace Engine::Input
