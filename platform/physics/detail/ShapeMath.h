#pragma once

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"

namespace Engine::Physics::detail
{

// The world box around a local box under `toWorld` (rotation and scale included).
Math::Bounds TransformBounds(const Math::Matrix4x4& toWorld, const Math::Bounds& local);

// Where `origin + t * direction` enters and leaves an axis-aligned box; false when the line misses it. `enterAxis`
// is the axis of the entry face (0..2), or -1 when the origin is inside on every axis.
bool RayBoxSpan(const Math::Vector3& origin, const Math::Vector3& direction, const Math::Vector3& min,
                const Math::Vector3& max, float& tEnter, float& tExit, int& enterAxis);

// Möller-Trumbore: t along the (not necessarily unit) direction and barycentrics u (towards b), v (towards c).
// Both faces; the caller decides which face it accepts.
bool RayTriangle(const Math::Vector3& origin, const Math::Vector3& direction, const Math::Vector3& a,
                 const Math::Vector3& b, const Math::Vector3& c, float& t, float& u, float& v);

} // namespace Engine::Physics::detail
