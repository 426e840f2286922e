/*
 * Appends textured quads to a mesh, from rectangles or from triangles.
 */
#include "platform/ui/UiMesh.h"

namespace Engine::UI
{

void UiMesh::AddRect(const Math::Rect& rect, const Math::Rect& uvRect, const Math::Color& color,
                     const UiTexture* texture)
{
    // Corners and texture coordinates share one index order, so each corner keeps its own texel. A
    // rect with x 10 and width 30 spans 10 to 40; a negative width in uvRect mirrors the texture.
    UiQuad quad;
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    const float u0 = uvRect.x;
    const float v0 = uvRect.y;
    const float u1 = uvRect.x + uvRect.width;
    const float v1 = uvRect.y + uvRect.height;
    quad.corners[0] = {x0, y0};
    quad.corners[1] = {x0, y1};
    quad.corners[2] = {x1, y1};
    quad.corners[3] = {x1, y0};
    quad.uvs[0] = {u0, v0};
    quad.uvs[1] = {u0, v1};
    quad.uvs[2] = {u1, v1};
    quad.uvs[3] = {u1, v0};
    quad.color = color;
    quad.texture = texture;
    quads.push_back(quad);
}

void UiMesh::AddTriangle(const Math::Vector2 (&points)[3], const Math::Vector2 (&uvs)[3], const Math::Color& color,
                         const UiTexture* texture)
{
    UiQuad quad;
    quad.corners[0] = points[0];
    quad.corners[1] = points[1];
    quad.corners[2] = points[2];
    // Repeating the third point, with its texture coordinate, gives the quad's spare half no area,
    // so only the triangle shows.
    quad.corners[3] = points[2];
    quad.uvs[0] = uvs[0];
    quad.uvs[1] = uvs[1];
    quad.uvs[2] = uvs[2];
    quad.uvs[3] = uvs[2];
    quad.color = color;
    quad.texture = texture;
    quads.push_back(quad);
}

} // namespace Engine::UI
