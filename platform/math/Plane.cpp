/*
 * Builds planes as n.p + d = 0 and intersects rays with them, working d out from the already
 * normalised normal, so _normal must stay declared before _distance.
 */
#include "platform/math/Plane.h"

#include "platform/math/Scalar.h"

namespace Engine::Math
{

Plane::Plane(const Vector3& normal, const Vector3& point)
    : _normal(normal.Normalized()), _distance(-Vector3::Dot(_normal, point))
{
}

Plane::Plane(const Vector3& normal, float distance) : _normal(normal.Normalized()), _distance(distance) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : _normal(Vector3::Cross(b - a, c - a).Normalized()), _distance(-Vector3::Dot(_normal, a))
{
}

bool Plane::Raycast(const Ray& ray, float& t) const
{
    float along = Vector3::Dot(ray.Direction(), _normal);
    float toPlane = -Vector3::Dot(ray.Origin(), _normal) - _distance;
    if (Approximately(along, 0.0f))
    {
        t = 0.0f;
        return false;
    }
    // Origin (0, 5, 0) and direction (0, -1, 0) against the plane y = 0 give -5 / -1 = 5.
    t = toPlane / along;
    return t > 0.0f;
}

} // namespace Engine::Math
