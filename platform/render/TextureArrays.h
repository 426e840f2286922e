#pragma once

#include "platform/math/Vector4.h"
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

// Where textures live on the GPU, so that draws differing only in their texture still batch into one call. This is
// the bookkeeping both backends share; the OpenGL backend mirrors it on the GPU. Three kinds of array:
// - exact: textures of one size, format and sampling, one per layer;
// - padded: small textures of many sizes in square layers of one size, one per layer, so the 3D passes' decals,
//   badges, spines and particles share a draw. The layer repeats; a repeating power-of-two texture is tiled over
//   its layer, a clamped one sits in the middle of copies of its edge texels, so wrapping, filtering and mip
//   levels read as they would from the texture alone;
// - atlas: the interface's pictures packed side by side into large pages with a gutter of edge copies, without
//   mip levels (the interface is drawn at its own pixel size), so a whole canvas can draw in one call.
// A slot's uv transform maps a texture's own coordinates to its place in the layer.
class TextureArrays
{
  public:
    // GL 3.3 guarantees at least this many layers per array.
    static constexpr int kMaxLayers = 256;
    // Side of an atlas page, and the gutter of edge copies around each picture in it.
    static constexpr int kPageSize = 2048;
    static constexpr int kGutter = 2;
    // Pages are large: past this many the interface's pictures go to arrays of their own size.
    static constexpr int kMaxPages = 8;
    // Sides of padded layers: a texture takes the first that holds it (a clamped one at most half of it).
    static constexpr int kPaddedSides[2] = {128, 256};

    enum class Packing
    {
        Exact,
        Padded,
        Atlas,
    };

    struct Key
    {
        // The layer's size.
        int width = 0;
        int height = 0;
        UI::UiTextureFormat format = UI::UiTextureFormat::Rgba8;
        FilterMode filter = FilterMode::Bilinear;
        TextureWrapMode wrap = TextureWrapMode::Clamp;
        Packing packing = Packing::Exact;
        bool operator==(const Key&) const = default;
    };
    // A texture's place: its layer and the texel (x, y) where its own texel (0, 0) lies.
    struct Entry
    {
        // Null for a free entry. Only read while `life` says the texture is alive.
        const UI::UiTexture* texture = nullptr;
        std::shared_ptr<const Assets::detail::AssetLife> life;
        int layer = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // Padded layers: the texture repeats over its layer (else its edges are copied outwards).
        bool tiled = false;
    };
    struct Array
    {
        Key key;
        // Layers on the GPU; grows by doubling up to kMaxLayers.
        int capacity = 1;
        // Exact and padded arrays: entry i is layer i. Atlas arrays: any number of entries per layer.
        std::vector<Entry> entries;
        int used = 0;
        // Atlas packing: rows of pictures per layer, and the places of pictures that went.
        struct Shelf
        {
            int y = 0;
            int height = 0;
            int x = 0;
        };
        struct Hole
        {
            int layer = 0;
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
        };
        std::vector<std::vector<Shelf>> shelves;
        std::vector<int> liveInLayer;
        std::vector<Hole> holes;
    };
    struct Slot
    {
        int array = 0;
        int layer = 0;
        // Maps the texture's uv to the layer's: scale (x, y), offset (z, w).
        Math::Vector4 uv{1, 1, 0, 0};
    };

    explicit TextureArrays(int maxPages = kMaxPages) : _maxPages(maxPages) {}

    // Where a texture drawn in the 3D passes lives (null = white), placing it on first use and again after its
    // size, format or sampling changed.
    Slot Resolve(const UI::UiTexture* texture);
    // Where a texture lives in an array of its own size, format and sampling only.
    Slot ResolveOwn(const UI::UiTexture* texture);
    // Where a texture drawn by the interface lives: a shared atlas page when it fits one, else as Resolve.
    Slot ResolveUi(const UI::UiTexture* texture);
    // Frees the places of textures that are gone.
    void Sweep();
    const std::vector<Array>& Arrays() const { return _arrays; }
    void Clear();

    // The texture's own size, format and sampling (an exact array's key).
    static Key KeyOf(const UI::UiTexture& texture);

  private:
    struct Placement
    {
        std::shared_ptr<const Assets::detail::AssetLife> life;
        Key key;
        int array = 0;
        int entry = 0;
        Slot slot;
    };
    using PlacementMap = std::unordered_map<const UI::UiTexture*, Placement>;

    enum class Sharing
    {
        Own,
        Padded,
        Atlas,
    };
    Slot ResolveIn(PlacementMap& placements, const UI::UiTexture* texture, Sharing sharing);
    Key PlacementKey(const UI::UiTexture& texture, Sharing sharing) const;
    Placement Place(const UI::UiTexture* texture, const Key& own, const Key& key);
    bool PlaceInAtlas(Array& array, int width, int height, int& layer, int& x, int& y);
    void Free(const Placement& placement);
    void SweepMap(PlacementMap& placements);

    int _maxPages;
    std::vector<Array> _arrays;
    PlacementMap _ownPlacements;
    PlacementMap _placements;
    PlacementMap _uiPlacements;
};

} // namespace Engine::Render
