/*
 * Implements the four-float vector's length, interpolation and text output, with Lerp and Distance
 * built on LerpUnclamped and Magnitude.
 */
#include "platform/math/Vector4.h"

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

float Vector4::Magnitude() const
{
    return std::sqrt(SqrMagnitude());
}

Vector4 Vector4::Normalized() const
{
    float magnitude = Magnitude();
    // Testing the length before dividing gives a zero vector for zero input instead of NaN.
    return magnitude > kNormalizeEpsilon ? *this / magnitude : Zero();
}

float Vector4::Distance(const Vector4& a, const Vector4& b)
{
    return (a - b).Magnitude();
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t)
{
    // Outside 0 to 1 this extrapolates: from 0 to 10, t = 1.5 gives 15.
    return a + (b - a) * t;
}

void FormatValue(std::string& out, const Vector4& value, std::string_view spec)
{
    detail::AppendComponents(out, {value.x, value.y, value.z, value.w}, spec);
}

std::ostream& operator<<(std::ostream& out, const Vector4& value)
{
    // The explicit spec replaces the two-decimal default of AppendComponents.
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
