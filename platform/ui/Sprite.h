#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UiTexture.h"

namespace Engine::UI
{

// A rectangle of a texture, in texture pixels from the bottom-left, with a pivot in 0..1 of that rectangle.
class Sprite : public Assets::Asset
{
  public:
    Sprite() = default;
    Sprite(Assets::AssetRef<UiTexture> texture, Math::Rect rect, Math::Vector2 pivot);

    // Owned by the asset registry until destroyed; a null texture gives none and an error in the log.
    static Assets::AssetRef<Sprite> Create(UiTexture* texture, Math::Rect rect,
                                           Math::Vector2 pivot = Math::Vector2(0.5f, 0.5f));

    UiTexture* Texture() const { return _texture.Get(); }
    const Math::Rect& Rect() const { return _rect; }
    const Math::Vector2& Pivot() const { return _pivot; }
    // The rectangle in texture coordinates (0..1).
    Math::Rect UvRect() const;

  private:
    Assets::AssetRef<UiTexture> _texture;
    Math::Rect _rect;
    Math::Vector2 _pivot{0.5f, 0.5f};
};

} // namespace Engine::UI
