/*
 * Implements 4x4 column-major transforms: building them from translation, rotation, scale or
 * projection parameters, composing them, applying them to strided arrays and inverting them.
 * Rotation setters go through the 3x3 quaternion conversion and then fill in translation and
 * scale. Scale and Translate multiply on the right, so the newest operation acts on a vector
 * first. There are two inverses: a general elimination working on raw arrays, and a shorter one
 * for affine matrices that ignores the bottom row.
 */
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
const float kPI = 3.14159265358979323846f;

inline float Length3(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}
}

Matrix4x4f::Matrix4x4f(const float data[16])
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = data[i];
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    // A copy of the constant identity: the per-element test compiled to a
    // loop on paths that build a matrix per spawned particle.
    *this = Matrix4x4f();
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // Overwrites all sixteen elements, including an identity last column, so the translation has
    // to be written afterwards.
    QuaternionToMatrix(rotation, *this);
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    // Scaling the columns of the rotation gives T * R * S: a vector is scaled along its own axes,
    // then rotated, then moved. Scaling rows instead would apply the scale after the rotation.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= scale[c];
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The conjugate is the inverse rotation only for a unit quaternion. Translate multiplies on
    // the right, so the result is R^-1 * T(-position): the offset is taken off before the rotation
    // is undone.
    QuaternionToMatrix(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndAxes(Vector3f(0.0f, 0.0f, 0.0f), x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // For orthonormal axes the transpose is also the inverse, so this maps world directions into
    // the basis. Only the 3x3 part is swapped; the translation is zero.
    SetBasis(x, y, z);
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int c = 0; c < 4; ++c)
    {
        m_Data[4 * c + 0] = columns[c]->x;
        m_Data[4 * c + 1] = columns[c]->y;
        m_Data[4 * c + 2] = columns[c]->z;
        m_Data[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians: 90 degrees gives pi / 4 and a cotangent of 1.
    const float halfAngle = fovYDegrees * 0.5f / 360.0f * (2.0f * kPI);
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which clears the matrix and puts the undivided cotangent
    // here.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    // Negative for zNear < zFar; equal planes would divide by zero. With planes 1 and 3, Get(2, 2)
    // = -2 and Get(2, 3) = -3: view z = -1 gives clip z -1 over w 1, and z = -3 gives 3 over 3, so
    // depth runs from -1 to 1.
    const float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    // Each axis is a scale and an offset taking its range to [-1, 1]. With left = 0 and right = 10
    // the scale is 0.2 and the offset -1, so 0 goes to -1 and 10 to 1. Opposite bounds must
    // differ.
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

void Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    // An orthographic projection keeps the bottom row (0, 0, 0, 1), while a perspective one has -1
    // in column 2. The comparison is exact, and anything else is treated as perspective. Just the
    // two depth terms are rewritten, so field of view, aspect and offsets survive.
    const bool affine = Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f;
    if (!affine)
    {
        Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
        Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    }
    else
    {
        Get(2, 2) = -2.0f / (zFar - zNear);
        Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    }
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    ConcatMatrices4x4f(a, b, out);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Collected in a local so that `out` may be the same matrix as `a` or `b`.
    Matrix4x4f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = a.Get(row, 0) * b.Get(0, c) + a.Get(row, 1) * b.Get(1, c) + a.Get(row, 2) * b.Get(2, c);
    // The translation of `a` is added once because the last element of b's column is taken as 1.
    // The bottom rows of both inputs are never read.
    for (int row = 0; row < 3; ++row)
        r.Get(row, 3) = a.Get(row, 3) + (a.Get(row, 0) * b.Get(0, 3) + a.Get(row, 1) * b.Get(1, 3) + a.Get(row, 2) * b.Get(2, 3));
    r.Get(3, 0) = 0.0f;
    r.Get(3, 1) = 0.0f;
    r.Get(3, 2) = 0.0f;
    r.Get(3, 3) = 1.0f;
    out = r;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    // Keeps the output apart from both inputs, so the result does not depend on how the kernel
    // treats overlapping matrices.
    Matrix4x4f temp;
    MultiplyMatrices4x4(*this, other, temp);
    *this = temp;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Row 3 is included so that the product also holds for projections, whose bottom row is not
    // zero in these columns.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    // Multiplying by a translation changes column 3 alone, so the update works in place. The
    // bottom row takes part for the sake of projections.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) = Get(r, 3) + (Get(r, 0) * v.x + Get(r, 1) * v.y + Get(r, 2) * v.z);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at r + 1 visits each pair once; a full sweep would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Leibniz expansion: the 24 signed products of one element per row and
    // column.
    static const int kPerm[24][4] = {
        {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
        {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
        {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
        {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};
    float det = 0.0f;
    for (const auto& p : kPerm)
    {
        // An odd number of out-of-order pairs makes the term negative: {1, 0, 2, 3} has one and is
        // subtracted, {1, 0, 3, 2} has two and is added.
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                inversions += p[i] > p[j];
        const float product = Get(0, p[0]) * Get(1, p[1]) * Get(2, p[2]) * Get(3, p[3]);
        det += (inversions & 1) ? -product : product;
    }
    return det;
}

float Matrix4x4f::GetAxisXLength() const
{
    return Length3(m_Data[0], m_Data[1], m_Data[2]);
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f s(Length3(m_Data[0], m_Data[1], m_Data[2]), Length3(m_Data[4], m_Data[5], m_Data[6]),
               Length3(m_Data[8], m_Data[9], m_Data[10]));
    // Lengths lose the sign, and the determinant shows only that an odd number of axes is
    // mirrored, not which. The flip is put on x by convention, so a scale of (1, -1, 1) comes back
    // as (-1, 1, 1).
    if (Matrix3x3f(*this).GetDeterminant() < 0.0f)
        s.x = -s.x;
    return s;
}

bool Matrix4x4f::CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // Written as a negated <= so that a NaN difference counts as a mismatch. The tolerance is
    // absolute and applied per element.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

void Matrix4x4f::TransformVectors3(const Matrix4x4f& matrix, const Vector3f* in, std::size_t inStride, Vector3f* out,
                                   std::size_t outStride, std::size_t count)
{
    // Byte pointers let the vectors sit inside larger vertex records. Copying through memcpy puts
    // no alignment demand on them, and each vector is read whole before its result is written, so
    // transforming a buffer onto itself with equal strides works.
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        const Vector3f r = matrix.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}

void Matrix4x4f::TransformPoints3(const Matrix4x4f& matrix, const Vector3f* in, std::size_t inStride, Vector3f* out,
                                  std::size_t outStride, std::size_t count)
{
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        // Adds the translation but neither reads the bottom row nor divides by w, so projections
        // do not give projected points here.
        const Vector3f r = matrix.MultiplyPoint3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(q, r);
    m.SetFromMatrix3x3(r);
}

void Matrix4x4fToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    // Takes the 3x3 part as it is. Scale is not divided out, so the columns should have unit
    // length for the result to be the matrix's rotation.
    MatrixToQuaternion(Matrix3x3f(m), q);
}

bool InvertMatrix4x4Full(const float* in, float* out)
{
    // Gauss-Jordan on [M | I]; rows are rows of M followed by rows of I.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Turns the column-major input into rows. The whole input is copied here before
            // anything is written to `out`, which is what allows both to be the same array.
            rows[r][c] = in[4 * c + r];
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    }
    // Pivoting swaps these pointers, not the row contents.
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto fail = [out]() {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0f;
        return false;
    };
    // Removes row `pivot` times row[col] / pivot[col] from `row` in the
    // columns after `col`; in the identity half only where pivot is non-zero
    // unless `allIdentity` is set.
    auto eliminate = [](float* row, const float* pivot, int col, bool allIdentity) {
        // The entry in `col` itself is left stale instead of being set to zero, since no later
        // step reads below the diagonal.
        const float m = row[col] / pivot[col];
        for (int c = col + 1; c < 4; ++c)
            row[c] -= m * pivot[c];
        for (int c = 4; c < 8; ++c)
            if (allIdentity || pivot[c] != 0.0f)
                row[c] -= m * pivot[c];
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    // The three comparisons run from the bottom up, so the largest magnitude in the column ends in
    // r0. A column of (0, 0, 0, 5) is swapped three times until 5 is the pivot. Large pivots keep
    // the multipliers at or below 1 and limit rounding error.
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    // The pivot is the largest of its column, so zero here means the whole column is zero and no
    // inverse exists. The later pivot tests work the same way on the rows still left.
    if (r0[0] == 0.0f)
        return fail();
    eliminate(r1, r0, 0, false);
    eliminate(r2, r0, 0, false);
    eliminate(r3, r0, 0, false);

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    eliminate(r2, r1, 1, false);
    eliminate(r3, r1, 1, false);

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    eliminate(r3, r2, 2, true);

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    auto scale = [](float* row, float s) {
        for (int c = 4; c < 8; ++c)
            row[c] *= s;
    };
    auto removeColumn = [](float* row, const float* pivot, int col) {
        const float m = row[col];
        for (int c = 4; c < 8; ++c)
            row[c] -= pivot[c] * m;
    };
    // From here on only the right half changes; the left half keeps its values and supplies the
    // multipliers. Rows must be finished from the bottom up, because each one has to be free of
    // the later columns before it is scaled and subtracted from those above.
    scale(r3, 1.0f / r3[3]);
    removeColumn(r2, r3, 3);
    removeColumn(r1, r3, 3);
    removeColumn(r0, r3, 3);

    scale(r2, 1.0f / r2[2]);
    removeColumn(r1, r2, 2);
    removeColumn(r0, r2, 2);

    scale(r1, 1.0f / r1[1]);
    removeColumn(r0, r1, 1);

    scale(r0, 1.0f / r0[0]);

    // In pivot order, r0 to r3 are already rows 0 to 3 of the inverse, so the swaps need no
    // undoing.
    const float* result[4] = {r0, r1, r2, r3};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = result[r][4 + c];
    return true;
}

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);

    // Positive and negative contributions summed apart, then combined.
    float positive = 0.0f, negative = 0.0f;
    // Sorts the six signed products of the 3x3 determinant by sign, so subtraction between the two
    // groups happens once, at the end.
    auto accumulate = [&](float t) {
        if (t >= 0.0f)
            positive += t;
        else
            negative += t;
    };
    accumulate(m00 * m11 * m22);
    accumulate(m10 * m21 * m02);
    accumulate(m20 * m01 * m12);
    accumulate(-m02 * m11 * m20);
    accumulate(-m22 * m10 * m01);
    accumulate(-m00 * m21 * m12);
    const float det = positive + negative;

    // Squaring drops the sign, so mirrored matrices pass. The limit is a determinant of about
    // 3.2e-13: a uniform scale of 0.0001 gives 1e-12 and is inverted, while 0.00005 gives 1.25e-13
    // and is rejected.
    if (static_cast<double>(det * det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float inv = 1.0f / det;
    // Cofactors, transposed and divided by the determinant. They go to a local because `in` is
    // still read for the translation below and may be the same matrix as `out`.
    Matrix4x4f r;
    r.Get(0, 0) = (m11 * m22 - m21 * m12) * inv;
    r.Get(0, 1) = -(m01 * m22 - m21 * m02) * inv;
    r.Get(0, 2) = (m01 * m12 - m11 * m02) * inv;
    r.Get(1, 0) = -(m10 * m22 - m20 * m12) * inv;
    r.Get(1, 1) = (m00 * m22 - m20 * m02) * inv;
    r.Get(1, 2) = -(m00 * m12 - m10 * m02) * inv;
    r.Get(2, 0) = (m10 * m21 - m20 * m11) * inv;
    r.Get(2, 1) = -(m00 * m21 - m20 * m01) * inv;
    r.Get(2, 2) = (m00 * m11 - m10 * m01) * inv;

    const float tx = in.Get(0, 3), ty = in.Get(1, 3), tz = in.Get(2, 3);
    // Undoes the translation in the inverted axes. A scale of 2 with x translation 6 inverts to a
    // scale of 0.5 and a translation of -3, so 6 maps back to 0.
    for (int row = 0; row < 3; ++row)
        r.Get(row, 3) = -(r.Get(row, 0) * tx + r.Get(row, 1) * ty + r.Get(row, 2) * tz);
    r.Get(3, 0) = 0.0f;
    r.Get(3, 1) = 0.0f;
    r.Get(3, 2) = 0.0f;
    r.Get(3, 3) = 1.0f;
    out = r;
    return true;
}

void CopyMatrix4x4f(const float* source, float* destination)
{
    for (int i = 0; i < 16; ++i)
        destination[i] = source[i];
}

void CopyMatrix4x4fNegateZRow(int negateZ, const float* source, float* destination)
{
    CopyMatrix4x4f(source, destination);
    if (negateZ != 0)
    {
        // Indices 2, 6, 10 and 14 form row 2. The translation entry is flipped too, otherwise only
        // part of the resulting z would change sign.
        destination[2] = -destination[2];
        destination[6] = -destination[6];
        destination[10] = -destination[10];
        destination[14] = -destination[14];
    }
}

int ClassifyMatrixScale(const Matrix4x4f& matrix, float epsilon)
{
    // Squared column lengths carry no sign, so a pure mirror such as (-1, 1, 1) is classed as
    // having no scale.
    float squared[3];
    for (int c = 0; c < 3; ++c)
        squared[c] = matrix.m_Data[4 * c] * matrix.m_Data[4 * c] + matrix.m_Data[4 * c + 1] * matrix.m_Data[4 * c + 1] +
                     matrix.m_Data[4 * c + 2] * matrix.m_Data[4 * c + 2];
    const float mn = std::fmin(squared[0], std::fmin(squared[1], squared[2]));
    const float mx = std::fmax(squared[0], std::fmax(squared[1], squared[2]));

    // The tolerance here applies to squared lengths: an epsilon of 0.01 accepts lengths from about
    // 0.995 to 1.005.
    if (mn >= 1.0f - epsilon && mx <= 1.0f + epsilon)
        return kNoScaleTransform;
    // Compares true lengths by ratio, so the test does not depend on overall size: lengths 2, 2, 2
    // give 1 and are uniform, 1, 1, 2 give 2 and are not. The zero check comes first to keep the
    // division valid.
    if (mn != 0.0f && std::sqrt(mx) / std::sqrt(mn) < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}
