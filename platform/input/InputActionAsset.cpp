/*
 * Wraps a parsed set of actions as an engine asset and lets another asset point to one of those
 * actions by name. Text enters through FromJson, called either by the file loader that
 * RegisterType installs or by CreateFromJson, which also hands ownership to the asset registry. A
 * reference keeps no action pointer; it searches the asset again on each GetAction call.
 */
#include "platform/input/InputActionAsset.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/input/Action.h"
#include "platform/input/ActionAsset.h"
#include "platform/io/File.h"

#include <typeindex>

namespace Engine::Input
{

InputActionAsset::InputActionAsset() = default;
InputActionAsset::~InputActionAsset() = default;

std::shared_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string name)
{
    auto asset = std::make_shared<InputActionAsset>();
    // Malformed text throws here, before the asset is returned, so a caller never receives one
    // without actions from this method.
    asset->_actions = ActionAsset::FromJson(text);
    asset->_json = std::string(text);
    // An explicit name wins; otherwise the name inside the description is used, as happens for
    // files read by the loader.
    asset->SetName(name.empty() ? asset->_actions->Name() : std::move(name));
    return asset;
}

Assets::AssetRef<InputActionAsset> InputActionAsset::CreateFromJson(std::string_view text, std::string name)
{
    auto asset = FromJson(text, std::move(name));
    // Taken before the move below, which leaves the shared pointer empty.
    InputActionAsset* raw = asset.get();
    Assets::detail::AdoptAsset(std::move(asset));
    return Assets::AssetRef<InputActionAsset>(raw);
}

Action* InputActionAsset::FindAction(std::string_view nameOrPath, bool throwIfNotFound) const
{
    if (_actions == nullptr)
    {
        // Without a description there is no action set to delegate to, so the choice between
        // throwing and returning none is repeated here.
        if (throwIfNotFound)
        {
            throw Core::KeyNotFoundError("Cannot find action '" + std::string(nameOrPath) + "' in '" + Name() +
                                         "': the asset holds no description.");
        }
        return nullptr;
    }
    return _actions->FindAction(nameOrPath, throwIfNotFound);
}

void InputActionAsset::OnDisable()
{
    // Actions of a destroyed asset must stop reacting at once, not when the memory goes.
    if (_actions != nullptr)
    {
        _actions->Disable();
    }
}

void InputActionAsset::RegisterType()
{
    Assets::RegisterAssetType<InputActionAsset>("Engine.Input.InputActionAsset", "Engine.Input");
    Assets::RegisterAssetType<InputActionReference>("Engine.Input.InputActionReference", "Engine.Input");
    Assets::Resources::RegisterLoader(typeid(InputActionAsset), {".inputactions"},
                                      [](const std::string& file) -> std::shared_ptr<Assets::Asset>
                                      {
                                          // A file that cannot be read or parsed is logged with
                                          // its path and yields a null asset, so the exception
                                          // does not reach the code that asked for it.
                                          try
                                          {
                                              return FromJson(IO::File::ReadAllText(file));
                                          }
                                          catch (const std::exception& error)
                                          {
                                              Core::Log::Error("[Input] " + file + ": " + error.what());
                                              return nullptr;
                                          }
                                      });
}

Assets::AssetRef<InputActionReference> InputActionReference::Create(InputActionAsset* actions,
                                                                    std::string qualifiedName)
{
    auto reference = Assets::Asset::Create<InputActionReference>();
    reference->asset = actions;
    reference->action = std::move(qualifiedName);
    return reference;
}

Action* InputActionReference::GetAction() const
{
    // Fetched on every call, since the asset may have gone since the last one. An empty action
    // name also counts as no reference.
    InputActionAsset* actions = asset.Get();
    if (actions == nullptr || action.empty())
    {
        return nullptr;
    }
    return actions->FindAction(action, false);
}

const Core::FieldList& InputActionReference::Fields()
{
    // Built once, on the first call, and shared by later ones. The strings are the names under
    // which the two members are listed.
    static const Core::FieldList list = Core::FieldList::Of<InputActionReference>()
                                            .Add("asset", &InputActionReference::asset)
                                            .Add("action", &InputActionReference::action);
    return list;
}

} // namespace Engine::Input
