#pragma once

#include "platform/render/Texture.h"
#include "platform/ui/UiTexture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::Assets::detail
{
struct AssetLife;
}

namespace Engine::Render
{

// Textures of the same size, format and sampling share one GPU texture array, each in its own layer, so draws
// that differ only in their texture (book decals, spine colours, icons) still batch into one call. This is the
// bookkeeping both backends share; the OpenGL backend mirrors it on the GPU.
class TextureArrays
{
  public:
    // GL 3.3 guarantees at least this many layers per array.
    static constexpr int kMaxLayers = 256;

    struct Key
    {
        int width = 0;
        int height = 0;
        UI::UiTextureFormat format = UI::UiTextureFormat::Rgba8;
        FilterMode filter = FilterMode::Bilinear;
        TextureWrapMode wrap = TextureWrapMode::Clamp;
        bool operator==(const Key&) const = default;
    };
    struct Layer
    {
        // Null for a free layer. Only read while `life` says the texture is alive.
        const UI::UiTexture* texture = nullptr;
        std::shared_ptr<const Assets::detail::AssetLife> life;
    };
    struct Array
    {
        Key key;
        // Capacity = layers.size(); grows by doubling up to kMaxLayers.
        std::vector<Layer> layers;
        int used = 0;
    };
    struct Slot
    {
        int array = 0;
        int layer = 0;
    };

    // Where the texture lives (null = white), placing it on first use and again after its size, format or
    // sampling changed.
    Slot Resolve(const UI::UiTexture* texture);
    // Frees the layers of textures that are gone.
    void Sweep();
    const std::vector<Array>& Arrays() const { return _arrays; }
    void Clear();

    static Key KeyOf(const UI::UiTexture& texture);

  private:
    struct Placement
    {
        std::shared_ptr<const Assets::detail::AssetLife> life;
        Key key;
        Slot slot;
    };
    Slot Place(const UI::UiTexture* texture, const Key& key);
    void Free(const Slot& slot);

    std::vector<Array> _arrays;
    std::unordered_map<const UI::UiTexture*, Placement> _placements;
};

} // namespace Engine::Render
