#pragma once

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine::Assets
{

// What every AssetRef<T> shares, so loaders can point a reference field without knowing T.
class AssetRefBase
{
  public:
    Asset* TargetAsset() const { return IsAlive() ? _asset : nullptr; }
    bool IsAlive() const { return _life != nullptr && _life->alive; }
    // Points this handle at `asset` (null clears it); false and unchanged when the asset is not a T.
    bool Retarget(Asset* asset);
    // Whether `asset` is a T.
    bool Accepts(const Asset& asset) const { return _cast(const_cast<Asset*>(&asset)) != nullptr; }

  protected:
    AssetRefBase(Asset* asset, void* ptr, void* (*cast)(Asset*));

    Asset* _asset = nullptr;
    void* _ptr = nullptr;
    std::shared_ptr<const detail::AssetLife> _life;
    void* (*_cast)(Asset*) = nullptr;
};

// Weak handle to an asset: reads as none once the asset is destroyed; equality is identity.
template <class T> class AssetRef : public AssetRefBase
{
  public:
    AssetRef() : AssetRefBase(nullptr, nullptr, &CastTo) {}
    AssetRef(std::nullptr_t) : AssetRef() {}
    AssetRef(T* asset) : AssetRefBase(asset, asset, &CastTo) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) AssetRef(const AssetRef<U>& other)
        : AssetRef(static_cast<T*>(other.Get()))
    {
    }

    T* Get() const { return IsAlive() ? static_cast<T*>(_ptr) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return IsAlive(); }

    template <class U> AssetRef<U> As() const { return AssetRef<U>(dynamic_cast<U*>(Get())); }

    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.Get() == b.Get(); }
    friend bool operator==(const AssetRef& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const AssetRef& a, const T* b) { return a.Get() == b; }

  private:
    static void* CastTo(Asset* asset) { return const_cast<std::remove_const_t<T>*>(dynamic_cast<T*>(asset)); }
};

} // namespace Engine::Assets

namespace Engine::Core
{
template <class T> struct FieldKindOf<Assets::AssetRef<T>>
{
    static constexpr FieldKind value = FieldKind::AssetRef;
    using Target = T;
};
} // namespace Engine::Core
