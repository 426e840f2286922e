/*
 * Computes lengths, angles, interpolation, projection, per-component extremes and text output for
 * the three-float vector. Distance and Normalized go through Magnitude, Lerp through LerpUnclamped
 * and ProjectOnPlane through Project, so a change to one of these reaches its callers. No state is
 * kept between calls.
 */
#include "platform/math/Vector3.h"

#include "platform/math/Scalar.h"
#include "platform/math/detail/FormatComponents.h"
#include "platform/math/detail/MathPrint.h"

#include <cmath>

namespace Engine::Math
{
namespace
{
constexpr float kNormalizeEpsilon = 1e-5f;
} // namespace

float Vector3::Magnitude() const
{
    return std::sqrt(SqrMagnitude());
}

Vector3 Vector3::Normalized() const
{
    float magnitude = Magnitude();
    return magnitude > kNormalizeEpsilon ? *this / magnitude : Zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).Magnitude();
}

float Vector3::Angle(const Vector3& from, const Vector3& to)
{
    float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f)
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos returns NaN. For (1, 0, 0) and (1, 1,
    // 0) it is 1 / 1.414 = 0.707, so 45 degrees.
    float cosine = Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Rad2Deg;
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistance)
{
    Vector3 delta = target - current;
    float sqrDistance = delta.SqrMagnitude();
    // Equal points return here, which keeps 0 / 0 out of the last line. A negative maxDistance
    // skips the arrival test and moves away: from x = 0 towards x = 10, -2 gives x = -2.
    if (sqrDistance == 0.0f || (maxDistance >= 0.0f && sqrDistance <= maxDistance * maxDistance))
        return target;
    return current + delta / std::sqrt(sqrDistance) * maxDistance;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onto)
{
    float sqrLength = onto.SqrMagnitude();
    if (sqrLength < SmallestPositive)
        return Zero();
    // Dividing by the squared length means onto need not be a unit vector.
    return onto * (Dot(v, onto) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal)
{
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b)
{
    // The Math:: prefix is needed: a plain Min would find this member function instead of the
    // scalar one.
    return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b)
{
    return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z)};
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength)
{
    float sqrLength = v.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength)
        return v;
    return v / std::sqrt(sqrLength) * maxLength;
}

void FormatValue(std::string& out, const Vector3& value, std::string_view spec)
{
    detail::AppendComponents(out, {value.x, value.y, value.z}, spec);
}

std::ostream& operator<<(std::ostream& out, const Vector3& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
