#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/render/Texture.h"

#include <memory>

namespace Engine::Render::detail
{

// A texture slot: shares ownership when given a shared texture, and only watches one owned elsewhere (the asset
// registry's), reading as none once it is gone.
struct TextureHolder
{
    std::shared_ptr<Texture> owned;
    Assets::AssetRef<Texture> watched;

    TextureHolder() = default;
    explicit TextureHolder(std::shared_ptr<Texture> texture) : owned(std::move(texture)), watched(owned.get()) {}
    explicit TextureHolder(Texture* texture) : watched(texture) {}

    Texture* Get() const { return watched.Get(); }
};

} // namespace Engine::Render::detail
