#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// A 4x4 float matrix, column-major (element (row, col) at m[col * 4 + row]); points are column vectors, so
// TRS(t, r, s) * p scales, then rotates, then translates.
struct Matrix4x4
{
    float m[16] = {};

    static Matrix4x4 Identity();
    static Matrix4x4 Translate(const Vector3& translation);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& scale);
    static Matrix4x4 TRS(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);

    float operator()(int row, int column) const { return m[column * 4 + row]; }
    float& operator()(int row, int column) { return m[column * 4 + row]; }
    Vector4 GetColumn(int column) const;
    Vector4 GetRow(int row) const;
    void SetColumn(int column, const Vector4& value);

    // The zero matrix when this one is singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    // Full projective transform (divides by w).
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform only: the fast path for TRS matrices.
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Rotation and scale only, no translation.
    Vector3 MultiplyVector(const Vector3& vector) const;

    bool operator==(const Matrix4x4& o) const;
};

void FormatValue(std::string& out, const Matrix4x4& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Matrix4x4& value);

} // namespace Engine::Math
