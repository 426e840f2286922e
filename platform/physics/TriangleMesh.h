#pragma once

#include "platform/core/Fields.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::Physics
{

// Triangles for a mesh collider, in the collider's local space: vertex positions, an optional first texture
// coordinate per vertex, and three vertex indices per triangle. Front faces wind clockwise seen from the front
// (cross(b - a, c - a) points at the viewer), as the renderer draws them. An authored record, so clones and asset
// files carry it by value.
struct TriangleMesh
{
    std::vector<Math::Vector3> positions;
    std::vector<Math::Vector2> uv0;
    std::vector<int32_t> triangles;

    // Box of the vertices the triangles use; an empty box at the origin without triangles.
    Math::Bounds LocalBounds() const;
    // Indices in range, a multiple of three, and uv0 empty or one per vertex.
    bool IsValid() const;
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }

    static const Core::FieldList& Fields();
};

} // namespace Engine::Physics
