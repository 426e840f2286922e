#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTexture.h"

namespace Engine::UI
{

// A texture drawn as it is over the rect (the raw image): no texture draws white; the UV rect picks the part shown.
// A fully transparent one still takes raycasts (invisible click blockers).
class TextureImage : public Graphic
{
  public:
    UiTexture* Texture() const { return _texture.Get(); }
    void SetTexture(UiTexture* texture) { _texture = texture; }
    Math::Rect UvRect() const { return _uvRect; }
    void SetUvRect(const Math::Rect& uvRect) { _uvRect = uvRect; }

    void BuildMesh(UiMesh& mesh, const UiMeshContext& context) override;
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    static const Core::FieldList& Fields();

  private:
    Assets::AssetRef<UiTexture> _texture;
    Math::Rect _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace Engine::UI
