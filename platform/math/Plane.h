#pragma once

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace Engine::Math
{

// The points p with Dot(normal, p) + distance == 0; the normal is unit length.
struct Plane
{
    Plane() = default;
    // Through `point`, facing `normal` (normalised).
    Plane(const Vector3& normal, const Vector3& point);
    Plane(const Vector3& normal, float distance);
    // Through three points, normal by the left-hand winding a -> b -> c.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    const Vector3& Normal() const { return _normal; }
    float Distance() const { return _distance; }
    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(_normal, point) + _distance; }
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    Vector3 ClosestPointOnPlane(const Vector3& point) const { return point - _normal * GetDistanceToPoint(point); }
    // t = (-n.o - d) / (n.dir); false when n.dir is approximately 0 (t = 0) or t <= 0 (t still set).
    bool Raycast(const Ray& ray, float& t) const;

  private:
    Vector3 _normal{0.0f, 1.0f, 0.0f};
    float _distance = 0.0f;
};

} // namespace Engine::Math
