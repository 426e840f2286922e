/*
 * Carries boxes into world space and tests lines against boxes and triangles, without keeping any
 * state. Both tests treat the ray as an endless line: t can be negative or beyond the wanted
 * distance, so the caller checks its range. After a false result the outputs may be partly written
 * and mean nothing.
 */
#include "platform/physics/detail/ShapeMath.h"

#include <cmath>
#include <limits>

namespace Engine::Physics::detail
{

Math::Bounds TransformBounds(const Math::Matrix4x4& toWorld, const Math::Bounds& local)
{
    const Math::Vector3 center = toWorld.MultiplyPoint3x4(local.center);
    Math::Vector3 extents;
    float* out[3] = {&extents.x, &extents.y, &extents.z};
    // Summing absolute matrix entries times the local extents gives the enclosing box without
    // transforming eight corners. A quarter turn about z takes extents (1, 2, 3) to (2, 1, 3).
    for (int row = 0; row < 3; ++row)
    {
        *out[row] = std::fabs(toWorld(row, 0)) * local.extents.x + std::fabs(toWorld(row, 1)) * local.extents.y +
                    std::fabs(toWorld(row, 2)) * local.extents.z;
    }
    Math::Bounds bounds;
    bounds.center = center;
    bounds.extents = extents;
    return bounds;
}

bool RayBoxSpan(const Math::Vector3& origin, const Math::Vector3& direction, const Math::Vector3& min,
                const Math::Vector3& max, float& tEnter, float& tExit, int& enterAxis)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    // The span starts as the whole line and each axis narrows it. From (-5, 0, 0) along +x into a
    // box from -1 to 1, y and z leave it alone and x cuts it to 4..6 with entry axis 0.
    tEnter = -std::numeric_limits<float>::infinity();
    tExit = std::numeric_limits<float>::infinity();
    enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(d[axis]) < 1e-12f)
        {
            // Parallel to this slab: inside it for every t, or never.
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        // A negative direction meets the max plane first, so the swap keeps t0 as the entry.
        if (t0 > t1)
            std::swap(t0, t1);
        // Strictly greater, so when two axes tie at an edge or corner the lower one is kept.
        if (t0 > tEnter)
        {
            tEnter = t0;
            enterAxis = axis;
        }
        if (t1 < tExit)
            tExit = t1;
        if (tEnter > tExit)
            return false;
    }
    return true;
}

bool RayTriangle(const Math::Vector3& origin, const Math::Vector3& direction, const Math::Vector3& a,
                 const Math::Vector3& b, const Math::Vector3& c, float& t, float& u, float& v)
{
    const Math::Vector3 edge1 = b - a;
    const Math::Vector3 edge2 = c - a;
    const Math::Vector3 p = Math::Vector3::Cross(direction, edge2);
    const float det = Math::Vector3::Dot(edge1, p);
    // Near zero, the line is parallel to the triangle's plane or the triangle has no area. Taking
    // the absolute value lets both facings through.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inverse = 1.0f / det;
    const Math::Vector3 s = origin - a;
    u = Math::Vector3::Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Math::Vector3 q = Math::Vector3::Cross(s, edge1);
    v = Math::Vector3::Dot(direction, q) * inverse;
    // Together with the test on u this bounds the triangle: u = 0.7 and v = 0.5 each fit, but
    // their sum of 1.2 lies outside.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    t = Math::Vector3::Dot(edge2, q) * inverse;
    return true;
}

} // namespace Engine::Physics::detail
