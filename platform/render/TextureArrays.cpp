#include "platform/render/TextureArrays.h"

#include <algorithm>

namespace Engine::Render
{

TextureArrays::Key TextureArrays::KeyOf(const UI::UiTexture& texture)
{
    Key key;
    key.width = texture.Width();
    key.height = texture.Height();
    key.format = texture.Format();
    if (const auto* t = dynamic_cast<const Texture*>(&texture))
    {
        key.filter = t->Filter();
        key.wrap = t->WrapMode();
    }
    return key;
}

TextureArrays::Slot TextureArrays::Resolve(const UI::UiTexture* texture)
{
    if (texture == nullptr || texture->Width() <= 0 || texture->Height() <= 0)
        texture = Texture::White().get();
    const Key key = KeyOf(*texture);
    auto it = _placements.find(texture);
    if (it != _placements.end())
    {
        Placement& p = it->second;
        // The same address may belong to a new texture once the old one is gone: the life block tells them apart.
        if (p.life == texture->Life() && p.key == key)
            return p.slot;
        Free(p.slot);
        _placements.erase(it);
    }
    const Slot slot = Place(texture, key);
    _placements[texture] = Placement{texture->Life(), key, slot};
    return slot;
}

TextureArrays::Slot TextureArrays::Place(const UI::UiTexture* texture, const Key& key)
{
    int arrayIndex = -1;
    for (std::size_t i = 0; i < _arrays.size(); ++i)
        if (_arrays[i].key == key && _arrays[i].used < kMaxLayers)
        {
            arrayIndex = static_cast<int>(i);
            break;
        }
    if (arrayIndex < 0)
    {
        _arrays.push_back(Array{key, std::vector<Layer>(1), 0});
        arrayIndex = static_cast<int>(_arrays.size()) - 1;
    }
    Array& array = _arrays[static_cast<std::size_t>(arrayIndex)];
    auto free =
        std::find_if(array.layers.begin(), array.layers.end(), [](const Layer& l) { return l.texture == nullptr; });
    if (free == array.layers.end())
    {
        const std::size_t old = array.layers.size();
        array.layers.resize(std::min<std::size_t>(old * 2, kMaxLayers));
        free = array.layers.begin() + static_cast<std::ptrdiff_t>(old);
    }
    free->texture = texture;
    free->life = texture->Life();
    ++array.used;
    return Slot{arrayIndex, static_cast<int>(free - array.layers.begin())};
}

void TextureArrays::Free(const Slot& slot)
{
    Array& array = _arrays[static_cast<std::size_t>(slot.array)];
    Layer& layer = array.layers[static_cast<std::size_t>(slot.layer)];
    if (layer.texture != nullptr)
    {
        layer = Layer{};
        --array.used;
    }
}

void TextureArrays::Sweep()
{
    for (auto it = _placements.begin(); it != _placements.end();)
    {
        if (it->second.life == nullptr || !it->second.life->alive)
        {
            Free(it->second.slot);
            it = _placements.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void TextureArrays::Clear()
{
    _arrays.clear();
    _placements.clear();
}

} // namespace Engine::Render
