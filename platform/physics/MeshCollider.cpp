/*
 * Holds a triangle mesh and finds the nearest front face a ray meets. SetMesh refuses malformed
 * data, while the ray test checks indices again because the mesh can also arrive through the field
 * list. The loop visits every triangle, so the cost of a test grows with the mesh.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/engine/Transform.h"
#include "platform/physics/detail/ShapeMath.h"

#include <limits>

namespace Engine::Physics
{

void MeshCollider::SetMesh(TriangleMesh mesh)
{
    // Throwing before the assignment leaves the previous mesh in place.
    if (!mesh.IsValid())
        throw Core::ArgumentError("mesh", "Triangle indices must come in threes and name existing vertices, and uv0 "
                                          "must be empty or hold one coordinate per vertex.");
    _mesh = std::move(mesh);
}

Math::Bounds MeshCollider::Bounds() const
{
    return detail::TransformBounds(Transform().LocalToWorldMatrix(), _mesh.LocalBounds());
}

bool MeshCollider::IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                                  Math::Vector2& uv) const
{
    const auto& positions = _mesh.positions;
    const auto& indices = _mesh.triangles;
    const auto vertexCount = static_cast<int32_t>(positions.size());
    const bool hasUv = _mesh.uv0.size() == positions.size();
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    // Comparing i + 2 with the size skips an incomplete last triple and also copes with an empty
    // list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const int32_t ia = indices[i];
        const int32_t ib = indices[i + 1];
        const int32_t ic = indices[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
            continue;
        const Math::Vector3& a = positions[ia];
        const Math::Vector3& b = positions[ib];
        const Math::Vector3& c = positions[ic];
        // Tested in local space, so a mirrored transform keeps the same faces in front (as the renderer does).
        const Math::Vector3 faceNormal = Math::Vector3::Cross(b - a, c - a);
        // With a = (0, 0, 0), b = (0, 1, 0) and c = (1, 0, 0) the face normal is (0, 0, -1), so a
        // ray along +Z passes. A triangle with no area has a zero normal and is skipped here.
        if (Math::Vector3::Dot(faceNormal, ray.direction) >= 0.0f)
            continue; // back face or edge-on
        float hitT = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (!detail::RayTriangle(ray.origin, ray.direction, a, b, c, hitT, u, v))
            continue;
        // On equal distances the earlier triangle wins.
        if (hitT < 0.0f || hitT > maxDistance || hitT >= best)
            continue;
        best = hitT;
        found = true;
        // Left at its raw length; Collider::Raycast normalises it after the transform.
        localNormal = faceNormal;
        // The weights sum to 1: u = v = 0.25 takes half of the first corner and a quarter of each
        // other one.
        uv = hasUv ? _mesh.uv0[ia] * (1.0f - u - v) + _mesh.uv0[ib] * u + _mesh.uv0[ic] * v : Math::Vector2::Zero();
    }
    if (found)
        t = best;
    return found;
}

const Core::FieldList& MeshCollider::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<MeshCollider>().Include<Collider>().Add("_mesh", &MeshCollider::_mesh);
    return list;
}

} // namespace Engine::Physics
