/*
 * Appends one mesh quad for each glyph quad of a text layout, after the quads already in the mesh.
 */
#include "platform/ui/detail/TextMesh.h"

namespace Engine::UI::detail
{

void AppendTextQuads(const TextLayoutResult& layout, const Math::Color& tint, UiMesh& mesh)
{
    mesh.quads.reserve(mesh.quads.size() + layout.quads.size());
    for (const TextGlyphQuad& glyph : layout.quads)
    {
        UiQuad quad;
        for (int k = 0; k < 4; ++k)
            quad.corners[k] = glyph.corners[k];
        // The UVs run min-min, min-max, max-max, max-min, so the glyph's corners must come in the
        // same order.
        quad.uvs[0] = {glyph.uvMin.x, glyph.uvMin.y};
        quad.uvs[1] = {glyph.uvMin.x, glyph.uvMax.y};
        quad.uvs[2] = {glyph.uvMax.x, glyph.uvMax.y};
        quad.uvs[3] = {glyph.uvMax.x, glyph.uvMin.y};
        quad.color = glyph.color * tint;
        quad.texture = glyph.texture;
        mesh.quads.push_back(quad);
    }
}

} // namespace Engine::UI::detail
