/*
 * Assigns textures to layers of shared texture arrays and returns, for each, the array, the layer
 * and the scale and offset of its texture coordinates. The three Resolve methods differ in how
 * much sharing they allow, and each has its own placement map. ResolveIn reuses a placement that
 * is still valid; otherwise PlacementKey picks the kind of array and Place finds or adds room in
 * it. Placements refer to arrays and entries by index, so arrays are only dropped in Clear,
 * together with the maps. Sweep gives back the room of textures that are gone.
 */
#include "platform/render/TextureArrays.h"

#include <algorithm>

namespace Engine::Render
{

namespace
{

// A power of two has a single bit set, which n - 1 clears: 64 & 63 is 0, while 96 & 95 is 64.
bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

TextureArrays::Key TextureArrays::KeyOf(const UI::UiTexture& texture)
{
    Key key;
    key.width = texture.Width();
    key.height = texture.Height();
    key.format = texture.Format();
    // A UiTexture that is not a Texture has no filter or wrap mode, so the key keeps its defaults
    // for them.
    if (const auto* t = dynamic_cast<const Texture*>(&texture))
    {
        key.filter = t->Filter();
        key.wrap = t->WrapMode();
    }
    return key;
}

TextureArrays::Key TextureArrays::PlacementKey(const UI::UiTexture& texture, Sharing sharing) const
{
    Key key = KeyOf(texture);
    // These keep their exact size and modes, so they share an array only with textures whose key
    // is identical.
    if (key.wrap == TextureWrapMode::Mirror || sharing == Sharing::Own)
        return key;
    if (sharing == Sharing::Atlas && key.wrap == TextureWrapMode::Clamp && key.format == UI::UiTextureFormat::Rgba8 &&
        key.filter != FilterMode::Point && key.width + 2 * kGutter <= kPageSize &&
        key.height + 2 * kGutter <= kPageSize)
    {
        // One page format for every picture: the filter only decides whether mip levels exist, and pages have none.
        key.width = kPageSize;
        key.height = kPageSize;
        key.filter = FilterMode::Bilinear;
        key.packing = Packing::Atlas;
        return key;
    }
    for (const int side : kPaddedSides)
    {
        // A repeating picture must be a power of two so that copies of it can fill the side.
        // Others may take up to half of it, which leaves a border around them: with a side of 256,
        // a clamped 100 x 60 picture fits because both are at most 128.
        const bool fits = key.wrap == TextureWrapMode::Repeat ? IsPowerOfTwo(key.width) && IsPowerOfTwo(key.height) &&
                                                                    key.width <= side && key.height <= side
                                                              : key.width <= side / 2 && key.height <= side / 2;
        if (fits)
        {
            key.width = key.height = side;
            // Clamped and repeating pictures get the same wrap mode here so that they can share
            // one array. Format and filter stay in the key and still keep arrays apart.
            key.wrap = TextureWrapMode::Repeat;
            key.packing = Packing::Padded;
            return key;
        }
    }
    return key;
}

TextureArrays::Slot TextureArrays::Resolve(const UI::UiTexture* texture)
{
    return ResolveIn(_placements, texture, Sharing::Padded);
}

TextureArrays::Slot TextureArrays::ResolveOwn(const UI::UiTexture* texture)
{
    return ResolveIn(_ownPlacements, texture, Sharing::Own);
}

TextureArrays::Slot TextureArrays::ResolveUi(const UI::UiTexture* texture)
{
    return ResolveIn(_uiPlacements, texture, Sharing::Atlas);
}

TextureArrays::Slot TextureArrays::ResolveIn(PlacementMap& placements, const UI::UiTexture* texture, Sharing sharing)
{
    if (texture == nullptr || texture->Width() <= 0 || texture->Height() <= 0)
        texture = Texture::White().get();
    // This is the texture's own key, not the one it is placed under. Comparing it below notices a
    // changed size, format, filter or wrap mode and leads to a new placement.
    const Key own = KeyOf(*texture);
    auto it = placements.find(texture);
    if (it != placements.end())
    {
        Placement& p = it->second;
        // The same address may belong to a new texture once the old one is gone: the life block tells them apart.
        if (p.life == texture->Life() && p.key == own)
            return p.slot;
        // Free reads the placement inside the map, so it must come before the erase.
        Free(p);
        placements.erase(it);
    }
    const Key key = PlacementKey(*texture, sharing);
    Placement placement = Place(texture, own, key);
    if (placement.array < 0)
    {
        // The atlas is full: the picture gets an array of its own kind.
        return ResolveIn(_placements, texture, Sharing::Padded);
    }
    placements[texture] = placement;
    return placement.slot;
}

bool TextureArrays::PlaceInAtlas(Array& array, int width, int height, int& layer, int& x, int& y)
{
    // A hole left by a picture that went, the snuggest that fits.
    int best = -1;
    for (std::size_t i = 0; i < array.holes.size(); ++i)
    {
        const Array::Hole& h = array.holes[i];
        if (h.width >= width && h.height >= height &&
            (best < 0 || h.width * h.height < array.holes[static_cast<std::size_t>(best)].width *
                                                  array.holes[static_cast<std::size_t>(best)].height))
            best = static_cast<int>(i);
    }
    if (best >= 0)
    {
        // The hole is taken whole and copied first, because the erase would invalidate a reference
        // to it.
        const Array::Hole h = array.holes[static_cast<std::size_t>(best)];
        array.holes.erase(array.holes.begin() + best);
        layer = h.layer;
        x = h.x;
        y = h.y;
        return true;
    }
    // Pages are tried in order, and the capacity doubles up to _maxPages only once the existing
    // ones have no room. The loop ends because PlacementKey admits only pictures that fit an empty
    // page, gutters included.
    for (int l = 0;; ++l)
    {
        if (l >= array.capacity)
        {
            if (array.capacity >= _maxPages)
                return false;
            array.capacity = std::min(array.capacity * 2, _maxPages);
        }
        if (static_cast<int>(array.shelves.size()) <= l)
        {
            // Both lists are indexed by layer and must grow together.
            array.shelves.resize(static_cast<std::size_t>(l) + 1);
            array.liveInLayer.resize(static_cast<std::size_t>(l) + 1, 0);
        }
        auto& shelves = array.shelves[static_cast<std::size_t>(l)];
        // The first shelf tall enough but not wasting more than half its height.
        for (Array::Shelf& shelf : shelves)
            if (shelf.height >= height && shelf.height <= height * 2 && shelf.x + width <= kPageSize)
            {
                layer = l;
                x = shelf.x;
                y = shelf.y;
                shelf.x += width;
                return true;
            }
        // Shelves are stacked in order, so the last one marks where the free part of the page
        // begins.
        const int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
        if (top + height <= kPageSize)
        {
            shelves.push_back(Array::Shelf{top, height, width});
            layer = l;
            x = 0;
            y = top;
            return true;
        }
    }
}

TextureArrays::Placement TextureArrays::Place(const UI::UiTexture* texture, const Key& own, const Key& key)
{
    Placement placement;
    placement.life = texture->Life();
    placement.key = own;
    int arrayIndex = -1;
    int entryIndex = -1;
    for (std::size_t i = 0; i < _arrays.size(); ++i)
    {
        Array& array = _arrays[i];
        if (!(array.key == key))
            continue;
        // The atlas is taken even when crowded, since PlaceInAtlas decides whether there is room.
        // Other arrays hold one texture per layer, so a full one is passed over and a second array
        // with the same key may follow.
        if (key.packing == Packing::Atlas)
        {
            arrayIndex = static_cast<int>(i);
            break;
        }
        if (array.used < kMaxLayers)
        {
            arrayIndex = static_cast<int>(i);
            break;
        }
    }
    if (arrayIndex < 0)
    {
        Array array;
        array.key = key;
        array.capacity = 1;
        if (key.packing != Packing::Atlas)
            array.entries.resize(1);
        _arrays.push_back(std::move(array));
        arrayIndex = static_cast<int>(_arrays.size()) - 1;
    }
    // Taken only now, because the push_back above may move the arrays in memory.
    Array& array = _arrays[static_cast<std::size_t>(arrayIndex)];
    Entry entry;
    entry.texture = texture;
    entry.life = texture->Life();
    entry.width = own.width;
    entry.height = own.height;
    if (key.packing == Packing::Atlas)
    {
        int layer = 0;
        int x = 0;
        int y = 0;
        if (!PlaceInAtlas(array, own.width + 2 * kGutter, own.height + 2 * kGutter, layer, x, y))
        {
            placement.array = -1;
            return placement;
        }
        entry.layer = layer;
        // The stored position is that of the picture itself, inside its gutter; Free subtracts the
        // gutter again to get the reserved rectangle.
        entry.x = x + kGutter;
        entry.y = y + kGutter;
        ++array.liveInLayer[static_cast<std::size_t>(layer)];
        auto free = std::find_if(array.entries.begin(), array.entries.end(),
                                 [](const Entry& e) { return e.texture == nullptr; });
        if (free == array.entries.end())
            free = array.entries.insert(array.entries.end(), Entry{});
        entryIndex = static_cast<int>(free - array.entries.begin());
    }
    else
    {
        auto free = std::find_if(array.entries.begin(), array.entries.end(),
                                 [](const Entry& e) { return e.texture == nullptr; });
        if (free == array.entries.end())
        {
            const std::size_t old = array.entries.size();
            // Layers grow 1, 2, 4 and so on up to kMaxLayers, and existing entries keep their
            // index and so their layer. With no free entry, used equals the entry count, which the
            // search above kept below kMaxLayers, so at least one entry is added.
            array.entries.resize(std::min<std::size_t>(old * 2, kMaxLayers));
            free = array.entries.begin() + static_cast<std::ptrdiff_t>(old);
            array.capacity = static_cast<int>(array.entries.size());
        }
        entryIndex = static_cast<int>(free - array.entries.begin());
        entry.layer = entryIndex;
        if (key.packing == Packing::Padded)
        {
            // A quarter of the side in from the corner: a power of two, so mip levels stay aligned.
            entry.tiled = own.wrap == TextureWrapMode::Repeat;
            entry.x = entry.y = entry.tiled ? 0 : key.width / 4;
        }
    }
    array.entries[static_cast<std::size_t>(entryIndex)] = entry;
    ++array.used;

    placement.array = arrayIndex;
    placement.entry = entryIndex;
    placement.slot.array = arrayIndex;
    placement.slot.layer = entry.layer;
    const float w = static_cast<float>(key.width);
    const float h = static_cast<float>(key.height);
    // Scale in x, y and offset in z, w. A clamped 100 x 60 picture in a side of 256 starts at 64,
    // giving about (0.39, 0.23, 0.25, 0.25); a repeating 64 x 64 one gives (0.25, 0.25, 0, 0).
    placement.slot.uv = Math::Vector4(static_cast<float>(own.width) / w, static_cast<float>(own.height) / h,
                                      static_cast<float>(entry.x) / w, static_cast<float>(entry.y) / h);
    return placement;
}

void TextureArrays::Free(const Placement& placement)
{
    if (placement.array < 0 || static_cast<std::size_t>(placement.array) >= _arrays.size())
        return;
    Array& array = _arrays[static_cast<std::size_t>(placement.array)];
    if (placement.entry < 0 || static_cast<std::size_t>(placement.entry) >= array.entries.size())
        return;
    Entry& entry = array.entries[static_cast<std::size_t>(placement.entry)];
    // An entry without a texture is already free; going on would lower the counts twice.
    if (entry.texture == nullptr)
        return;
    if (array.key.packing == Packing::Atlas)
    {
        const auto layer = static_cast<std::size_t>(entry.layer);
        if (--array.liveInLayer[layer] == 0)
        {
            // An empty page starts again from the top.
            array.shelves[layer].clear();
            // The cleared shelves cover the whole page, so a hole left behind would offer the same
            // space a second time.
            std::erase_if(array.holes, [&entry](const Array::Hole& h) { return h.layer == entry.layer; });
        }
        else
        {
            array.holes.push_back(Array::Hole{entry.layer, entry.x - kGutter, entry.y - kGutter,
                                              entry.width + 2 * kGutter, entry.height + 2 * kGutter});
        }
    }
    // Reset last, as the layer and rectangle above are read from this entry.
    entry = Entry{};
    --array.used;
}

void TextureArrays::SweepMap(PlacementMap& placements)
{
    for (auto it = placements.begin(); it != placements.end();)
    {
        // Looks only at the life block, never at the texture pointer used as the key, which may
        // point to a destroyed texture.
        if (it->second.life == nullptr || !it->second.life->alive)
        {
            Free(it->second);
            it = placements.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void TextureArrays::Sweep()
{
    SweepMap(_ownPlacements);
    SweepMap(_placements);
    SweepMap(_uiPlacements);
}

void TextureArrays::Clear()
{
    // Arrays and maps go together: a placement that survived would keep returning an index into
    // the emptied list.
    _arrays.clear();
    _ownPlacements.clear();
    _placements.clear();
    _uiPlacements.clear();
}

} // namespace Engine::Render
