/*
 * Draws a texture as one rectangle tinted by the graphic's colour, and derives its preferred size
 * from the part of the texture that the UV rect selects.
 */
#include "platform/ui/TextureImage.h"

#include "platform/core/Fields.h"

namespace Engine::UI
{

void TextureImage::BuildMesh(UiMesh& mesh, const UiMeshContext& context)
{
    (void)context;
    mesh.AddRect(Rect().Rect(), _uvRect, Color(), _texture.Get());
}

float TextureImage::PreferredWidth() const
{
    const UiTexture* texture = _texture.Get();
    // Scaled by the UV width: a 256 pixel wide texture with a UV width of 0.5 gives 128. Without a
    // texture the result is -1, not 0.
    return texture != nullptr ? static_cast<float>(texture->Width()) * _uvRect.width : -1.0f;
}

float TextureImage::PreferredHeight() const
{
    const UiTexture* texture = _texture.Get();
    return texture != nullptr ? static_cast<float>(texture->Height()) * _uvRect.height : -1.0f;
}

const Core::FieldList& TextureImage::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<TextureImage>()
                                            .Include<Graphic>()
                                            .Add("_texture", &TextureImage::_texture, Core::FieldFlags::Authored)
                                            .Add("_uvRect", &TextureImage::_uvRect, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
