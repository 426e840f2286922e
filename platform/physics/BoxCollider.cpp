/*
 * Supplies the box shape for collider queries: its world bounds, its ray test and its stored
 * fields. Both geometric methods derive half extents from the same centre and size, so they agree
 * on the shape. The ray test works in local space and leaves the conversion of the normal to
 * Collider::Raycast.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Fields.h"
#include "platform/engine/Transform.h"
#include "platform/physics/detail/ShapeMath.h"

#include <cmath>

namespace Engine::Physics
{
namespace
{
// Taking absolute values keeps the minimum corner below the maximum one even when a size component
// is negative.
Math::Vector3 HalfSize(const Math::Vector3& size)
{
    return {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
}
} // namespace

Math::Bounds BoxCollider::Bounds() const
{
    Math::Bounds local;
    local.center = _center;
    local.extents = HalfSize(_size);
    return detail::TransformBounds(Transform().LocalToWorldMatrix(), local);
}

bool BoxCollider::IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                                 Math::Vector2& uv) const
{
    const Math::Vector3 half = HalfSize(_size);
    float tEnter = 0.0f;
    float tExit = 0.0f;
    int axis = -1;
    if (!detail::RayBoxSpan(ray.origin, ray.direction, _center - half, _center + half, tEnter, tExit, axis))
        return false;
    // A start inside the box (entry behind the origin, exit ahead) is no hit.
    if (axis < 0 || tEnter < 0.0f || tEnter > maxDistance)
        return false;
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    float n[3] = {0.0f, 0.0f, 0.0f};
    // The entered face looks against the ray: from (0, 0, -5) along +Z, the default box is entered
    // at t = 4.5 with normal (0, 0, -1).
    n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    localNormal = Math::Vector3(n[0], n[1], n[2]);
    t = tEnter;
    uv = Math::Vector2::Zero();
    return true;
}

const Core::FieldList& BoxCollider::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<BoxCollider>()
                                            .Include<Collider>()
                                            .Add("_center", &BoxCollider::_center)
                                            .Add("_size", &BoxCollider::_size);
    return list;
}

} // namespace Engine::Physics
