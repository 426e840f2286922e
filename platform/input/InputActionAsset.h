#pragma once

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Input
{

class Action;
class ActionAsset;

// The authored form of an input-action description: a ".inputactions" JSON file under Resources, or one built from
// text the code embeds. Each instance owns one live set of actions built from its description; they are disabled
// and dropped with the asset.
class InputActionAsset : public Assets::Asset
{
  public:
    InputActionAsset();
    ~InputActionAsset() override;

    // Throws Core::JsonError for malformed text, as the action set does.
    static std::shared_ptr<InputActionAsset> FromJson(std::string_view text, std::string name = {});
    // A live asset owned by the registry (tests and tools).
    static Assets::AssetRef<InputActionAsset> CreateFromJson(std::string_view text, std::string name = {});

    // None for an asset made without a description.
    ActionAsset* Actions() const { return _actions.get(); }
    const std::string& Json() const { return _json; }
    // "Map/Action" or a bare action name; none when absent, or KeyNotFoundError when asked to throw.
    Action* FindAction(std::string_view nameOrPath, bool throwIfNotFound = false) const;

    // The asset type and the ".inputactions" file loader (the input module's registration calls it).
    static void RegisterType();

  protected:
    void OnDisable() override;

  private:
    std::string _json;
    std::unique_ptr<ActionAsset> _actions;
};

// One action of an input-action asset held as a setting: the asset and the action's "Map/Action" name.
class InputActionReference : public Assets::Asset
{
  public:
    Assets::AssetRef<InputActionAsset> asset;
    std::string action;

    // A live reference owned by the registry.
    static Assets::AssetRef<InputActionReference> Create(InputActionAsset* actions, std::string qualifiedName);

    // The referenced action; none when the asset is gone or holds no such action.
    Action* GetAction() const;

    static const Core::FieldList& Fields();
};

} // namespace Engine::Input
