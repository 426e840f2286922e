#pragma once

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Assets
{

// Owns every live asset (loaded or made at run time) in the order they appeared.
class AssetRegistry
{
  public:
    static void Adopt(std::shared_ptr<Asset> asset);
    // OnDisable (errors logged), then the asset is dead; its memory goes at the next main-thread drain so a caller
    // inside the asset's own code is not pulled from under it.
    static void Destroy(Asset* asset);
    static std::vector<Asset*> Live();
    static bool Contains(const Asset* asset);
    // Forgets every asset without callbacks (handles read as none); per-test reset.
    static void ResetForTests();
    // Runs OnEnable/OnDisable with errors logged against the asset.
    static void Enable(Asset& asset);
    static void Disable(Asset& asset);
};

// Live loaded and created instances of T (or derived), in the order they appeared.
template <class T> std::vector<AssetRef<T>> FindAllLoaded()
{
    std::vector<AssetRef<T>> found;
    for (Asset* asset : AssetRegistry::Live())
    {
        if (T* typed = dynamic_cast<T*>(asset))
        {
            found.emplace_back(typed);
        }
    }
    return found;
}

inline void Destroy(Asset* asset)
{
    AssetRegistry::Destroy(asset);
}
inline void Destroy(const AssetRefBase& handle)
{
    AssetRegistry::Destroy(handle.TargetAsset());
}

// Registers an authored asset type for "$type" look-ups: its full name, the Asset base and a default factory.
// Intermediate bases can be declared on the returned registration (.Bases<SettingsBase>()).
template <class T> Core::TypeRegistration<T> RegisterAssetType(std::string fullName, std::string module)
{
    static_assert(std::is_base_of_v<Asset, T>, "RegisterAssetType is for assets");
    auto registration = Core::TypeRegistry::Register<T>(std::move(fullName), std::move(module));
    registration.template Bases<Asset>().Factory();
    return registration;
}

} // namespace Engine::Assets
