/*
 * Implements the box operations on top of the stored centre and half-size. Growing to include
 * something works on corners: Min() and Max() are derived, widened, and turned back into centre
 * and extents by SetMinMax. The queries derive the corners afresh and change nothing.
 */
#include "platform/math/Bounds.h"

#include "platform/math/Scalar.h"
#include "platform/math/detail/MathPrint.h"

namespace Engine::Math
{

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max)
{
    Bounds bounds;
    bounds.SetMinMax(min, max);
    return bounds;
}

void Bounds::SetMinMax(const Vector3& min, const Vector3& max)
{
    // The extents come first because the centre is computed from them: (0, 0, 0) to (4, 2, 2)
    // gives extents (2, 1, 1) and centre (2, 1, 1). Callers keep min <= max on each axis,
    // otherwise extents turn negative.
    extents = (max - min) * 0.5f;
    center = min + extents;
}

void Bounds::Encapsulate(const Vector3& point)
{
    SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other)
{
    SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
}

void Bounds::Expand(float amount)
{
    // Expand(2) adds 1 to each extent, so every face moves out by 1 and the size grows by 2.
    float half = amount * 0.5f;
    extents += Vector3(half, half, half);
}

void Bounds::Expand(const Vector3& amount)
{
    extents += amount * 0.5f;
}

bool Bounds::Intersects(const Bounds& other) const
{
    Vector3 aMin = Min(), aMax = Max(), bMin = other.Min(), bMax = other.Max();
    // A gap on a single axis is enough to separate the boxes.
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

bool Bounds::Contains(const Vector3& p) const
{
    Vector3 min = Min(), max = Max();
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const
{
    Vector3 min = Min(), max = Max();
    // A point inside the box comes back unchanged.
    return {Clamp(p.x, min.x, max.x), Clamp(p.y, min.y, max.y), Clamp(p.z, min.z, max.z)};
}

void FormatValue(std::string& out, const Bounds& value, std::string_view spec)
{
    out += "Center: ";
    FormatValue(out, value.center, spec);
    out += ", Extents: ";
    FormatValue(out, value.extents, spec);
}

std::ostream& operator<<(std::ostream& out, const Bounds& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
