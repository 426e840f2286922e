/*
 * Represents a half-line whose direction is set only through construction, which keeps it unit
 * length, so the t found by Plane::Raycast is a distance that GetPoint accepts directly.
 */
#pragma once

#include "platform/math/Vector3.h"

#include <string>
#include <string_view>

namespace Engine::Math
{

// An origin and a unit direction (normalised at construction).
struct Ray
{
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction);

    const Vector3& Origin() const { return _origin; }
    const Vector3& Direction() const { return _direction; }
    Vector3 GetPoint(float distance) const { return _origin + _direction * distance; }

  private:
    Vector3 _origin;
    Vector3 _direction{0.0f, 0.0f, 1.0f};
};

void FormatValue(std::string& out, const Ray& value, std::string_view spec);

} // namespace Engine::Math
