#pragma once

#include "platform/core/Object.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Engine::Assets
{

namespace detail
{
// Shared by an asset and its handles; outlives the asset so a handle can tell it is gone.
struct AssetLife
{
    bool alive = true;
};
} // namespace detail

template <class T> class AssetRef;
class Asset;

namespace detail
{
// Hands a new asset to the registry and runs its OnEnable.
void AdoptAsset(std::shared_ptr<Asset> asset);
} // namespace detail

// Base of authored asset types (settings, catalogues, profiles). Types register with RegisterAssetType and list
// their authored fields once; Resources::Load reads them from JSON. OnEnable runs after loading or creation,
// OnDisable before destruction. Changes made in memory last for the run and are never written back.
class Asset : public Core::Object
{
  public:
    Asset();
    Asset(const Asset& other);
    Asset& operator=(const Asset& other);
    ~Asset() override;

    // The file name without extension for a loaded asset; empty for one made at run time unless set.
    std::string Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<detail::AssetLife>& Life() const { return _life; }

    // A new live instance with constructor defaults, owned by the asset registry until Destroy; OnEnable runs
    // before this returns.
    template <class T> static AssetRef<T> Create();

  protected:
    virtual void OnEnable() {}
    virtual void OnDisable() {}

  private:
    friend class AssetRegistry;

    std::string _name;
    std::shared_ptr<detail::AssetLife> _life;
};

template <class T> AssetRef<T> Asset::Create()
{
    static_assert(std::is_base_of_v<Asset, T>, "Create makes assets only");
    auto asset = std::make_shared<T>();
    T* raw = asset.get();
    detail::AdoptAsset(std::move(asset));
    return AssetRef<T>(raw);
}

} // namespace Engine::Assets

#include "platform/assets/AssetRef.h"
