/*
 * Gives a sphere its world box and its ray hit, both built from one radius scaled by the largest
 * axis of the world scale, so the two agree on size. The ray arrives in local space and is carried
 * to world space for the quadratic; only the normal goes back. The field list adds the centre and
 * radius to the collider's own fields.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Fields.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Engine::Physics
{
namespace
{
// Absolute values keep a mirrored scale or a negative radius from giving a negative result: radius
// 0.5 under scale (1, -3, 2) gives 1.5.
float WorldRadius(const World::Transform& transform, float radius)
{
    const Math::Vector3 scale = transform.LossyScale();
    return std::fabs(radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}
} // namespace

Math::Bounds SphereCollider::Bounds() const
{
    const float r = WorldRadius(Transform(), _radius);
    Math::Bounds bounds;
    bounds.center = Transform().LocalToWorldPoint(_center);
    bounds.extents = Math::Vector3(r, r, r);
    return bounds;
}

bool SphereCollider::IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                                    Math::Vector2& uv) const
{
    // Solved in world space: the sphere stays round whatever the scale.
    const World::Transform& transform = Transform();
    const Math::Matrix4x4& toWorld = transform.LocalToWorldMatrix();
    const Math::Vector3 origin = toWorld.MultiplyPoint3x4(ray.origin);
    // Left at its transformed length, so t means the same along the local and the world ray and
    // can be compared and returned unchanged.
    const Math::Vector3 direction = toWorld.MultiplyVector(ray.direction);
    const Math::Vector3 center = toWorld.MultiplyPoint3x4(_center);
    const float r = WorldRadius(transform, _radius);
    const Math::Vector3 offset = origin - center;
    const float c = offset.SqrMagnitude() - r * r;
    if (c < 0.0f)
        return false; // starts inside
    // Half the usual linear coefficient, which is why no factors of 2 or 4 appear. A unit ray
    // starting 5 before a sphere of radius 1 has c = 24, b = -5, a = 1, discriminant 1 and t = 4.
    const float b = Math::Vector3::Dot(offset, direction);
    const float a = direction.SqrMagnitude();
    const float discriminant = b * b - a * c;
    // From outside, a positive b means the ray heads away from the centre and cannot hit. The test
    // on a keeps a zero direction out of the division below.
    if (b > 0.0f || discriminant < 0.0f || a <= 0.0f)
        return false;
    t = (-b - std::sqrt(discriminant)) / a;
    if (t < 0.0f || t > maxDistance)
        return false;
    const Math::Vector3 worldNormal = (origin + direction * t - center).Normalized();
    // Back to local space so the caller's inverse-transpose returns the world normal.
    localNormal = toWorld.Transpose().MultiplyVector(worldNormal);
    uv = Math::Vector2::Zero();
    return true;
}

const Core::FieldList& SphereCollider::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<SphereCollider>()
                                            .Include<Collider>()
                                            .Add("_center", &SphereCollider::_center)
                                            .Add("_radius", &SphereCollider::_radius);
    return list;
}

} // namespace Engine::Physics
