/*
 * Bounds and checks an indexed triangle list, and registers its three arrays as fields. The bounds
 * walk the indices rather than the positions, so a vertex no triangle uses does not widen the box.
 * That walk skips out-of-range indices itself and does not depend on the validity check.
 */
#include "platform/physics/TriangleMesh.h"

#include "platform/core/Fields.h"

namespace Engine::Physics
{

Math::Bounds TriangleMesh::LocalBounds() const
{
    bool any = false;
    Math::Bounds bounds;
    const auto count = static_cast<int32_t>(positions.size());
    for (const int32_t index : triangles)
    {
        if (index < 0 || index >= count)
            continue;
        if (!any)
        {
            // The first used vertex starts the box; growing a default box instead would pull the
            // origin into it.
            bounds = Math::Bounds(positions[index], Math::Vector3::Zero());
            any = true;
        }
        else
        {
            bounds.Encapsulate(positions[index]);
        }
    }
    return bounds;
}

bool TriangleMesh::IsValid() const
{
    // A mesh with all three arrays empty passes every test here.
    if (triangles.size() % 3 != 0)
        return false;
    if (!uv0.empty() && uv0.size() != positions.size())
        return false;
    const auto count = static_cast<int32_t>(positions.size());
    for (const int32_t index : triangles)
        if (index < 0 || index >= count)
            return false;
    return true;
}

const Core::FieldList& TriangleMesh::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<TriangleMesh>()
                                            .Add("positions", &TriangleMesh::positions)
                                            .Add("uv0", &TriangleMesh::uv0)
                                            .Add("triangles", &TriangleMesh::triangles);
    return list;
}

} // namespace Engine::Physics
