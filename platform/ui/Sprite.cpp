/*
 * Creates sprites over a pixel rectangle of a texture, hands them to the asset registry, and
 * converts the rectangle to texture coordinates on request.
 */
#include "platform/ui/Sprite.h"

#include "platform/core/Log.h"

#include <memory>

namespace Engine::UI
{

Sprite::Sprite(Assets::AssetRef<UiTexture> texture, Math::Rect rect, Math::Vector2 pivot)
    : _texture(std::move(texture)), _rect(rect), _pivot(pivot)
{
}

Assets::AssetRef<Sprite> Sprite::Create(UiTexture* texture, Math::Rect rect, Math::Vector2 pivot)
{
    if (texture == nullptr)
    {
        Core::Log::Error("Sprite::Create needs a texture.");
        return {};
    }
    auto sprite = std::make_shared<Sprite>(Assets::AssetRef<UiTexture>(texture), rect, pivot);
    sprite->SetName(texture->Name());
    // Taken before the move below, which leaves the shared pointer empty.
    Sprite* raw = sprite.get();
    Assets::detail::AdoptAsset(std::move(sprite));
    return Assets::AssetRef<Sprite>(raw);
}

Math::Rect Sprite::UvRect() const
{
    const UiTexture* texture = _texture.Get();
    // Falls back to the whole texture, which also avoids dividing by zero.
    if (texture == nullptr || texture->Width() == 0 || texture->Height() == 0)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    // In a 128 by 64 texture, the rectangle (64, 0, 32, 32) becomes (0.5, 0, 0.25, 0.5).
    return {_rect.x / w, _rect.y / h, _rect.width / w, _rect.height / h};
}

} // namespace Engine::UI
