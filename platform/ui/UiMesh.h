#pragma once

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

#include <vector>

namespace Engine::UI
{

class UiTexture;

// A quad in a graphic's local space: corners bottom-left, top-left, top-right, bottom-right, with their texture
// coordinates. Triangles are quads with two equal corners.
struct UiQuad
{
    Math::Vector2 corners[4];
    Math::Vector2 uvs[4];
    Math::Color color;
    // Null = white.
    const UiTexture* texture = nullptr;
};

// What a graphic draws this frame, before the canvas places it on screen.
struct UiMesh
{
    std::vector<UiQuad> quads;

    void AddRect(const Math::Rect& rect, const Math::Rect& uvRect, const Math::Color& color, const UiTexture* texture);
    // A triangle as a quad whose last two corners coincide.
    void AddTriangle(const Math::Vector2 (&points)[3], const Math::Vector2 (&uvs)[3], const Math::Color& color,
                     const UiTexture* texture);
};

// What a graphic needs to know to build its mesh.
struct UiMeshContext
{
    // Screen pixels per local unit (text picks its glyph atlas from it).
    float pixelsPerUnit = 1.0f;
};

} // namespace Engine::UI
