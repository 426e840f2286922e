/*
 * Builds, combines and applies 4x4 transforms. Elements are stored by columns, the layout glm uses
 * too, so inverse, transpose and determinant copy the matrix to glm and, where needed, back. The
 * builders and products are written out here through the (row, column) accessor. Points are
 * multiplied on the right, so in A * B the matrix B acts first.
 */
#include "platform/math/Matrix4x4.h"

#include "platform/math/detail/FormatComponents.h"
#include "platform/math/detail/MathPrint.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cstring>

namespace Engine::Math
{
namespace
{
glm::mat4 ToGlm(const Matrix4x4& matrix)
{
    return glm::make_mat4(matrix.m); // both column-major
}

Matrix4x4 FromGlm(const glm::mat4& matrix)
{
    Matrix4x4 result;
    // Here m is an array member, so sizeof gives all 16 floats (64 bytes), not the size of a
    // pointer.
    std::memcpy(result.m, glm::value_ptr(matrix), sizeof result.m);
    return result;
}
} // namespace

Matrix4x4 Matrix4x4::Identity()
{
    Matrix4x4 result;
    // A new matrix is all zeros, so only the diagonal has to be set.
    result(0, 0) = result(1, 1) = result(2, 2) = result(3, 3) = 1.0f;
    return result;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t)
{
    Matrix4x4 result = Identity();
    result(0, 3) = t.x;
    result(1, 3) = t.y;
    result(2, 3) = t.z;
    return result;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q)
{
    // The formula expects a unit quaternion and does not normalise; another length would add
    // scaling or distortion. A quarter turn about z has z = w = 0.7071, so zz and wz are 0.5:
    // element (0, 0) is 0, (0, 1) is -1 and (1, 0) is 1, which takes the x axis to the y axis.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 result = Identity();
    result(0, 0) = 1.0f - 2.0f * (yy + zz);
    result(0, 1) = 2.0f * (xy - wz);
    result(0, 2) = 2.0f * (xz + wy);
    result(1, 0) = 2.0f * (xy + wz);
    result(1, 1) = 1.0f - 2.0f * (xx + zz);
    result(1, 2) = 2.0f * (yz - wx);
    result(2, 0) = 2.0f * (xz - wy);
    result(2, 1) = 2.0f * (yz + wx);
    result(2, 2) = 1.0f - 2.0f * (xx + yy);
    return result;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s)
{
    Matrix4x4 result = Identity();
    result(0, 0) = s.x;
    result(1, 1) = s.y;
    result(2, 2) = s.z;
    return result;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& translation, const Quaternion& rotation, const Vector3& scale)
{
    // Equals Translate * Rotate * Scale without the two full products. Scaling acts first, so each
    // scale factor multiplies a whole column of the rotation; multiplying rows would scale after
    // rotating. The bottom row stays 0, 0, 0, 1.
    Matrix4x4 result = Rotate(rotation);
    for (int row = 0; row < 3; ++row)
    {
        result(row, 0) *= scale.x;
        result(row, 1) *= scale.y;
        result(row, 2) *= scale.z;
    }
    result(0, 3) = translation.x;
    result(1, 3) = translation.y;
    result(2, 3) = translation.z;
    return result;
}

Vector4 Matrix4x4::GetColumn(int column) const
{
    return {m[column * 4], m[column * 4 + 1], m[column * 4 + 2], m[column * 4 + 3]};
}

Vector4 Matrix4x4::GetRow(int row) const
{
    // A row takes every fourth float: row 1 is m[1], m[5], m[9], m[13]. The index is not checked.
    return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

void Matrix4x4::SetColumn(int column, const Vector4& value)
{
    m[column * 4] = value.x;
    m[column * 4 + 1] = value.y;
    m[column * 4 + 2] = value.z;
    m[column * 4 + 3] = value.w;
}

Matrix4x4 Matrix4x4::Inverse() const
{
    glm::mat4 matrix = ToGlm(*this);
    // Only an exact zero counts as singular. A tiny determinant still goes to glm::inverse and can
    // give very large elements.
    if (glm::determinant(matrix) == 0.0f)
        return Matrix4x4();
    return FromGlm(glm::inverse(matrix));
}

Matrix4x4 Matrix4x4::Transpose() const
{
    return FromGlm(glm::transpose(ToGlm(*this)));
}

float Matrix4x4::Determinant() const
{
    return glm::determinant(ToGlm(*this));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const
{
    Matrix4x4 result;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            // Row of this matrix times column of `o`. The sums go to a separate result, so a = a *
            // a reads only old values.
            for (int k = 0; k < 4; ++k)
                sum += (*this)(row, k) * o(k, column);
            result(row, column) = sum;
        }
    }
    return result;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const
{
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const
{
    Vector4 r = *this * Vector4(p, 1.0f);
    // A w of 0 has no finite point to divide down to; x, y and z are then returned undivided.
    float w = r.w == 0.0f ? 1.0f : r.w;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const
{
    const Matrix4x4& a = *this;
    // The bottom row is ignored, so this agrees with MultiplyPoint only when that row is 0, 0, 0,
    // 1, as the builders here leave it.
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const
{
    const Matrix4x4& a = *this;
    // Column 3 is left out, as if w were 0: Translate({5, 0, 0}) leaves the vector (1, 0, 0) as it
    // is. The result is not normalised.
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

bool Matrix4x4::operator==(const Matrix4x4& o) const
{
    for (int i = 0; i < 16; ++i)
    {
        // Exact float comparison: 0 and -0 are equal, and a matrix holding a NaN differs even from
        // itself.
        if (m[i] != o.m[i])
            return false;
    }
    return true;
}

void FormatValue(std::string& out, const Matrix4x4& value, std::string_view spec)
{
    for (int row = 0; row < 4; ++row)
    {
        // The newline goes between rows, so the text does not end with one.
        if (row > 0)
            out += '\n';
        Vector4 r = value.GetRow(row);
        detail::AppendComponents(out, {r.x, r.y, r.z, r.w}, spec, "F5");
    }
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
