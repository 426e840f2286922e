#pragma once

#include "platform/core/FieldKind.h"
#include "platform/math/Vector3.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// A rotation as four floats x, y, z, w (standard layout, in this order). Euler angles are degrees applied Z, then
// X, then Y, in the engine's left-handed frame.
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Identity for a zero axis.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Forward maps to +Z and up as close to +Y as the forward allows; a zero forward gives identity and a warning.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Inverse(const Quaternion& q);
    static Quaternion Normalize(const Quaternion& q);
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Degrees between two rotations; 0 when |dot| > 0.999999.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    // Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

    // Each angle in [0, 360).
    Vector3 EulerAngles() const;
    Quaternion Normalized() const { return Normalize(*this); }

    Quaternion operator*(const Quaternion& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(const Vector3& v) const;
    Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
    // The same rotation when |dot| > 0.999999 (q and -q included).
    bool operator==(const Quaternion& o) const;
};

// "(x.xxxxx, y.yyyyy, z.zzzzz, w.wwwww)" by default.
void FormatValue(std::string& out, const Quaternion& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Quaternion& value);

} // namespace Engine::Math

template <> struct Engine::Core::FieldKindOf<Engine::Math::Quaternion>
{
    static constexpr FieldKind value = FieldKind::Quaternion;
};
