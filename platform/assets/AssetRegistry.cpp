/*
 * Keeps the process-wide list of owned assets and runs their callbacks so that a thrown
 * std::exception is logged instead of reaching the caller. The list holds the memory, while
 * handles only watch the life flag that is cleared here. A new asset is stored first and enabled
 * second, so its OnEnable already finds it in the registry.
 */
#include "platform/assets/AssetRegistry.h"

#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"

#include <algorithm>

namespace Engine::Assets
{

namespace
{

std::vector<std::shared_ptr<Asset>>& Owned()
{
    static std::vector<std::shared_ptr<Asset>> assets;
    return assets;
}

template <class F> void RunCallback(Asset& asset, const char* name, F&& callback)
{
    try
    {
        callback();
    }
    catch (const std::exception& error)
    {
        Core::Log::Error(std::string("[Assets] ") + name + " of '" + asset.Name() + "' (" +
                             Core::TypeRegistry::TypeNameOf(asset) + ") failed: " + error.what(),
                         &asset);
    }
}

} // namespace

namespace detail
{
void AdoptAsset(std::shared_ptr<Asset> asset)
{
    // Taken now because the move on the next line empties the pointer.
    Asset& ref = *asset;
    AssetRegistry::Adopt(std::move(asset));
    AssetRegistry::Enable(ref);
}
} // namespace detail

void AssetRegistry::Adopt(std::shared_ptr<Asset> asset)
{
    if (asset != nullptr && !Contains(asset.get()))
    {
        Owned().push_back(std::move(asset));
    }
}

void AssetRegistry::Enable(Asset& asset)
{
    RunCallback(asset, "OnEnable", [&] { asset.OnEnable(); });
}

void AssetRegistry::Disable(Asset& asset)
{
    RunCallback(asset, "OnDisable", [&] { asset.OnDisable(); });
}

void AssetRegistry::Destroy(Asset* asset)
{
    if (asset == nullptr || !asset->IsAlive())
    {
        return;
    }
    // Handles still resolve during OnDisable; the flag drops only afterwards.
    Disable(*asset);
    asset->_life->alive = false;
    auto& owned = Owned();
    // Searched after OnDisable, since that callback may itself add or remove entries.
    const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == asset; });
    if (it == owned.end())
    {
        return;
    }
    std::shared_ptr<Asset> keep = std::move(*it);
    owned.erase(it);
    // The task does nothing; its capture keeps the memory until the queue drops it.
    World::MainThread::Post([keep = std::move(keep)] {});
}

std::vector<Asset*> AssetRegistry::Live()
{
    std::vector<Asset*> live;
    live.reserve(Owned().size());
    for (const auto& asset : Owned())
    {
        if (asset->IsAlive())
        {
            live.push_back(asset.get());
        }
    }
    return live;
}

bool AssetRegistry::Contains(const Asset* asset)
{
    const auto& owned = Owned();
    return std::any_of(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == asset; });
}

void AssetRegistry::ResetForTests()
{
    auto owned = std::move(Owned());
    // Emptied before the assets are freed at the end of this function, so a destructor that asks
    // the registry finds no entries.
    Owned().clear();
    for (const auto& asset : owned)
    {
        asset->_life->alive = false;
    }
}

} // namespace Engine::Assets
