/*
 * Defines a four-float value type whose simple arithmetic is inline and whose square-root,
 * interpolation and text functions are only declared. Each operator returns a new value and leaves
 * its operands as they were. A trait at the end ties the type to its field kind.
 */
#pragma once

#include "platform/core/FieldKind.h"
#include "platform/math/Vector3.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// Four floats x, y, z, w (standard layout, in this order).
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // Lets a Vector3 be extended with a chosen w; XYZ takes the first three back.
    constexpr Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Drops w without dividing by it.
    Vector3 XYZ() const { return {x, y, z}; }
    float Magnitude() const;
    float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // A length of 1e-5 or less gives the zero vector.
    Vector4 Normalized() const;

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(const Vector4& a, const Vector4& b);
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
    static Vector4 Scale(const Vector4& a, const Vector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

    Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vector4 operator-() const { return {-x, -y, -z, -w}; }
    Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    // Equal means closer than 1e-5, so equality does not chain: x values 0, 0.8e-5 and 1.6e-5
    // match their neighbours, but the first and last differ.
    bool operator==(const Vector4& o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
};

inline Vector4 operator*(float s, const Vector4& v)
{
    return v * s;
}

void FormatValue(std::string& out, const Vector4& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Vector4& value);

} // namespace Engine::Math

// This must be visible before FieldKindOf is first used with Vector4, which is why it sits beside
// the type.
template <> struct Engine::Core::FieldKindOf<Engine::Math::Vector4>
{
    static constexpr FieldKind value = FieldKind::Vector4;
};
