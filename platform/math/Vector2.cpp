/*
 * Implements the Vector2 operations that need square roots, scalar helpers or the full Vector3
 * type. Lengths go through SqrMagnitude, and divisions by a length are guarded so that zero
 * vectors do not produce NaN.
 */
#include "platform/math/Vector2.h"

#include "platform/math/Scalar.h"
#include "platform/math/Vector3.h"
#include "platform/math/detail/FormatComponents.h"
#include "platform/math/detail/MathPrint.h"

#include <cmath>

namespace Engine::Math
{
namespace
{
constexpr float kNormalizeEpsilon = 1e-5f;
} // namespace

Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

float Vector2::Magnitude() const
{
    return std::sqrt(SqrMagnitude());
}

Vector2 Vector2::Normalized() const
{
    float magnitude = Magnitude();
    return magnitude > kNormalizeEpsilon ? *this / magnitude : Zero();
}

float Vector2::Distance(const Vector2& a, const Vector2& b)
{
    return (a - b).Magnitude();
}

float Vector2::Angle(const Vector2& from, const Vector2& to)
{
    float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    // Also avoids dividing by zero when either vector has no length.
    if (denominator < 1e-15f)
        return 0.0f;
    // Rounding can take the ratio just past 1, where acos returns NaN. The result is unsigned,
    // from 0 to 180 degrees.
    float cosine = Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Rad2Deg;
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistance)
{
    Vector2 delta = target - current;
    float sqrDistance = delta.SqrMagnitude();
    // The sign is checked separately because squaring would lose it; a negative maxDistance moves
    // away from the target.
    if (sqrDistance == 0.0f || (maxDistance >= 0.0f && sqrDistance <= maxDistance * maxDistance))
        return target;
    // From (0, 0) to (3, 4) with maxDistance 2, this gives (1.2, 1.6).
    return current + delta / std::sqrt(sqrDistance) * maxDistance;
}

Vector2 Vector2::Min(const Vector2& a, const Vector2& b)
{
    // The Math:: prefix is needed because the member Min hides the scalar one.
    return {Math::Min(a.x, b.x), Math::Min(a.y, b.y)};
}

Vector2 Vector2::Max(const Vector2& a, const Vector2& b)
{
    return {Math::Max(a.x, b.x), Math::Max(a.y, b.y)};
}

void FormatValue(std::string& out, const Vector2& value, std::string_view spec)
{
    detail::AppendComponents(out, {value.x, value.y}, spec);
}

std::ostream& operator<<(std::ostream& out, const Vector2& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
