/*
 * Builds rotations from angles, axes or directions, combines and interpolates them, and reads
 * Euler angles back. AngleAxis is the base for Euler and for half turns, while LookRotation goes
 * through an orthonormal basis or falls back to FromToRotation. Degenerate input mostly ends in
 * Identity rather than NaN. Angle, Slerp, vector rotation and equality expect unit quaternions and
 * do not normalise their inputs.
 */
#include "platform/math/Quaternion.h"

#include "platform/core/Log.h"
#include "platform/math/Scalar.h"
#include "platform/math/detail/FormatComponents.h"
#include "platform/math/detail/MathPrint.h"

#include <cmath>

namespace Engine::Math
{
namespace
{
constexpr float kDotEpsilon = 1e-6f;

float WrapDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input: -30 stays -30 here and becomes 330.
    if (wrapped < 0.0)
        wrapped += 360.0;
    auto value = static_cast<float>(wrapped);
    // A tiny negative angle wraps to 360 in float; it means 0.
    return value >= 360.0f ? 0.0f : value;
}

// Rotation from an orthonormal basis given as matrix columns (right, up, forward).
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f)
{
    double m00 = r.x, m01 = u.x, m02 = f.x;
    double m10 = r.y, m11 = u.y, m12 = f.y;
    double m20 = r.z, m21 = u.z, m22 = f.z;
    double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // Each branch takes its square root from the largest usable term, so the divisor s stays well
    // away from zero. The identity has trace 3, s = 4 and qw = 1; a half turn about Y has trace -1
    // and goes to the m11 branch, where s = 4 and qy = 1.
    if (trace > 0.0)
    {
        double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    }
    else if (m00 > m11 && m00 > m22)
    {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    }
    else if (m11 > m22)
    {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    }
    else
    {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Quaternion::Normalize(
        {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)});
}
} // namespace

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis)
{
    Vector3 unit = axis.Normalized();
    if (unit.SqrMagnitude() == 0.0f)
        return Identity();
    // Quaternions store the half angle, hence pi / 360 instead of pi / 180: 90 degrees gives pi /
    // 4, so both sine and cosine are about 0.7071.
    double half = static_cast<double>(degrees) * (3.14159265358979323846 / 360.0);
    auto s = static_cast<float>(std::sin(half));
    return {unit.x * s, unit.y * s, unit.z * s, static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    // Applied to a vector: first about Z, then X, then Y.
    return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) * AngleAxis(z, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const
{
    // Rows of the rotation matrix R = Ry * Rx * Rz that the decomposition needs.
    double qx = x, qy = y, qz = z, qw = w;
    double norm = qx * qx + qy * qy + qz * qz + qw * qw;
    // Removes drift from unit length in double precision. A zero quaternion skips this, leaves the
    // matrix terms at identity and yields zero angles.
    if (norm > 0.0 && std::fabs(norm - 1.0) > 1e-12)
    {
        double inv = 1.0 / std::sqrt(norm);
        qx *= inv;
        qy *= inv;
        qz *= inv;
        qw *= inv;
    }
    double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double m02 = 2.0 * (qx * qz + qw * qy);
    double m10 = 2.0 * (qx * qy + qw * qz);
    double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double m12 = 2.0 * (qy * qz - qw * qx);
    double m20 = 2.0 * (qx * qz - qw * qy);
    double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    // In this rotation order m12 is -sin(x). Rounding can push it just past 1, where asin would
    // return NaN, hence the clamps.
    double sinX = -m12;
    if (sinX > 1.0)
        sinX = 1.0;
    if (sinX < -1.0)
        sinX = -1.0;
    double ex = std::asin(sinX);
    double ey = 0.0;
    double ez = 0.0;
    // Both atan2 pairs below carry a factor cos(x), which vanishes near 90 degrees and would leave
    // only rounding noise. The limit is reached about 0.06 degrees from the pole; there Euler(90,
    // 50, 20) reads back as about (90, 30, 0).
    if (std::fabs(sinX) < 0.9999995)
    {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    else
    {
        // Looking straight up or down: Z and Y turn about the same axis; put it all in Y.
        ey = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ex * kToDegrees), WrapDegrees(ey * kToDegrees), WrapDegrees(ez * kToDegrees)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up)
{
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f)
    {
        Engine::Core::Log::Warning("Look rotation viewing vector is zero");
        return Identity();
    }
    Vector3 right = Vector3::Cross(up, f);
    // An up that is zero or parallel to f gives no usable right vector, so the shortest turn from
    // +Z is used and the roll is whatever that turn leaves.
    if (right.SqrMagnitude() < 1e-12f)
        return FromToRotation(Vector3::Forward(), f);
    right = right.Normalized();
    // f and right are perpendicular unit vectors, so their cross product is already unit length.
    Vector3 trueUp = Vector3::Cross(f, right);
    return FromBasis(right, trueUp, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to)
{
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f)
        return Identity();
    float cosine = Vector3::Dot(a, b);
    if (cosine >= 1.0f - kDotEpsilon)
        return Identity();
    // Must come before the general case: for opposite vectors both the cross product and 1 +
    // cosine vanish, leaving nothing to normalise.
    if (cosine <= -1.0f + kDotEpsilon)
    {
        // Opposite directions: half a turn about any axis perpendicular to a.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        // a lies along X, so its cross product with Right is nearly zero; Up is then perpendicular
        // enough.
        if (axis.SqrMagnitude() < 1e-6f)
            axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 axis = Vector3::Cross(a, b);
    // With half angle h this is 2cos(h) times the wanted quaternion, so normalising suffices and
    // no trigonometry is needed. From X to Y it is (0, 0, 1, 1), which becomes 90 degrees about Z.
    Quaternion q{axis.x, axis.y, axis.z, 1.0f + cosine};
    return Normalize(q);
}

Quaternion Quaternion::Inverse(const Quaternion& q)
{
    // This is the squared length, so the conjugate divided by it also inverts non-unit
    // quaternions: (0, 0, 0, 2) gives w = 2 / 4 = 0.5.
    float norm = Dot(q, q);
    if (norm == 0.0f)
        return Identity();
    return {-q.x / norm, -q.y / norm, -q.z / norm, q.w / norm};
}

Quaternion Quaternion::Normalize(const Quaternion& q)
{
    float magnitude = std::sqrt(Dot(q, q));
    if (magnitude < SmallestPositive * 8.0f)
        return Identity();
    return {q.x / magnitude, q.y / magnitude, q.z / magnitude, q.w / magnitude};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    // Abs treats q and -q as one rotation, and Min keeps rounding from taking acos out of its
    // domain.
    float dot = Min(Abs(Dot(a, b)), 1.0f);
    if (dot > 1.0f - kDotEpsilon)
        return 0.0f;
    return std::acos(dot) * 2.0f * Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees)
{
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // The cap at 1 prevents overshoot: 30 of 90 degrees gives t = 1/3. A negative maxDegrees gives
    // a negative t and turns away from the target.
    return SlerpUnclamped(from, to, Min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion end = b;
    float cosine = Dot(a, b);
    if (cosine < 0.0f)
    {
        // The shorter arc: q and -q are the same rotation.
        end = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    // Linear weights serve nearly equal rotations, where sin(theta) would be too close to zero to
    // divide by; the final Normalize restores unit length.
    float wa = 1.0f - t;
    float wb = t;
    if (cosine < 1.0f - kDotEpsilon)
    {
        // theta is half the rotation angle. For rotations 90 degrees apart and t = 0.5, both
        // weights are sin(22.5) / sin(45), about 0.541.
        double theta = std::acos(static_cast<double>(cosine));
        double sinTheta = std::sin(theta);
        wa = static_cast<float>(std::sin((1.0 - t) * theta) / sinTheta);
        wb = static_cast<float>(std::sin(t * theta) / sinTheta);
    }
    return Normalize({a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb, a.w * wa + end.w * wb});
}

Vector3 Quaternion::operator*(const Vector3& v) const
{
    // v' = v + 2w (u x v) + 2 u x (u x v)
    Vector3 u{x, y, z};
    // Holding 2(u x v) once lets two cross products replace a full matrix. The formula is a pure
    // rotation for unit quaternions only.
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

bool Quaternion::operator==(const Quaternion& o) const
{
    return Abs(Dot(*this, o)) > 1.0f - kDotEpsilon;
}

void FormatValue(std::string& out, const Quaternion& value, std::string_view spec)
{
    detail::AppendComponents(out, {value.x, value.y, value.z, value.w}, spec, "F5");
}

std::ostream& operator<<(std::ostream& out, const Quaternion& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
