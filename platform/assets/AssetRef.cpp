/*
 * Points weak references at assets by pairing the raw pointers with the life flag the asset
 * shares.
 */
#include "platform/assets/AssetRef.h"

namespace Engine::Assets
{

AssetRefBase::AssetRefBase(Asset* asset, void* ptr, void* (*cast)(Asset*))
    : _asset(asset), _ptr(ptr), _life(asset != nullptr ? asset->Life() : nullptr), _cast(cast)
{
}

bool AssetRefBase::Retarget(Asset* asset)
{
    if (asset == nullptr)
    {
        _asset = nullptr;
        _ptr = nullptr;
        _life.reset();
        return true;
    }
    // Cast before any field changes, so an asset of the wrong type leaves the old target in place.
    void* ptr = _cast(asset);
    if (ptr == nullptr)
    {
        return false;
    }
    _asset = asset;
    _ptr = ptr;
    _life = asset->Life();
    return true;
}

} // namespace Engine::Assets
