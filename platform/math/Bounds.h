#pragma once

#include "platform/math/Vector3.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// An axis-aligned box: centre and half-size (extents).
struct Bounds
{
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    // `size` is the full size: extents = size / 2.
    Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max);

    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    // Grows the size by `amount` on every axis.
    void Expand(float amount);
    void Expand(const Vector3& amount);
    // Touching boxes intersect.
    bool Intersects(const Bounds& other) const;
    // Inclusive of the faces.
    bool Contains(const Vector3& point) const;
    Vector3 ClosestPoint(const Vector3& point) const;

    bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

void FormatValue(std::string& out, const Bounds& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Bounds& value);

} // namespace Engine::Math
