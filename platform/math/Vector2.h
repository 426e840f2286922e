/*
 * Defines a small 2D value type whose operators return new vectors, with the compound forms built
 * on the binary ones. Equality is tolerant, so it is not transitive: a may equal b and b equal c
 * while a differs from c. That makes it unsuitable as the equality of a hash key.
 */
#pragma once

#include "platform/core/FieldKind.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// A declaration is enough here because the conversion constructor takes Vector3 by reference; its
// body needs the full type.
struct Vector3;

// Two floats x, y (standard layout, in this order).
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    // Not explicit, so functions can return a braced pair such as {x, y}.
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    // Drops z.
    explicit Vector2(const Vector3& v);

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    float Magnitude() const;
    // Avoids the square root; compare it with a squared limit, for example 25 for (3, 4) against a
    // radius of 5.
    float SqrMagnitude() const { return x * x + y * y; }
    // The zero vector when the magnitude is 1e-5 or less.
    Vector2 Normalized() const;

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    // Degrees between the two directions; 0 when either is (nearly) zero.
    static float Angle(const Vector2& from, const Vector2& to);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    // t outside [0, 1] extrapolates: from (0, 0) to (2, 0), t = 1.5 gives (3, 0).
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistance);
    // Multiplies component by component; operator* accepts only a scalar.
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b);
    static Vector2 Max(const Vector2& a, const Vector2& b);

    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    // No check for zero: the components become infinite or NaN, so callers test the divisor first,
    // as Normalized does.
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    // The sum is complete before it is assigned, so adding a vector to itself works.
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    // Equal when the squared distance is below 1e-10.
    bool operator==(const Vector2& o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
};

inline Vector2 operator*(float s, const Vector2& v)
{
    return v * s;
}

// "(x.xx, y.yy)" by default; a spec applies to each component.
void FormatValue(std::string& out, const Vector2& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Vector2& value);

} // namespace Engine::Math

// Tags the type with its field kind at compile time. It stands outside Engine::Math because a
// template must be specialised in a namespace that encloses its own, here Engine::Core.
template <> struct Engine::Core::FieldKindOf<Engine::Math::Vector2>
{
    static constexpr FieldKind value = FieldKind::Vector2;
};
