/*
 * Implements 3x3 matrix arithmetic and the conversions between rotations held as matrices,
 * quaternions or pairs of directions. Vectors multiply on the right, so the columns are the images
 * of the axes, and the rotation builders fill them that way. Inversion is handed to the general
 * 4x4 solver by embedding the matrix in a larger one.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <utility>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    // The diagonal sits at indices 0, 4 and 8, the multiples of four.
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    const Matrix3x3f& m = *this;
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // Built in a local, so MultiplyInPlace may assign the product over either operand.
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = a.Get(row, 0) * b.Get(0, c) + a.Get(row, 1) * b.Get(1, c) + a.Get(row, 2) * b.Get(2, c);
    return r;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    *this = *this * other;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    m.SetFromMatrix3x3(*this);
    // Input and output may be the same array because the solver copies its input before writing.
    // On failure it leaves zeros, which the conversion below carries into this matrix.
    const bool ok = InvertMatrix4x4Full(m.m_Data, m.m_Data);
    *this = Matrix3x3f(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m)
{
    // Expects a unit quaternion. A quarter turn about z has z = w = 0.7071, giving m(0,0) = 0 and
    // m(1,0) = 1, so x turns to y.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so this branch has |w| above one half and the division
    // by r is well scaled.
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        q.w = r * 0.5f;
        const float f = 0.5f / r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        // Start from the largest diagonal element for a well-conditioned root.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(0, 0) < m.Get(1, 1))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically (i = 2 gives 0 and 1), which keeps the sign of the
        // difference used for q.w right.
        const int j = kNext[i], k = kNext[j];
        // The root is twice the magnitude of component i. A half turn about x, diag(1, -1, -1),
        // has trace -1, i = 0 and r = 2, so q.x = 1 and the rest are 0.
        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* v[3] = {&q.x, &q.y, &q.z};
        *v[i] = r * 0.5f;
        const float f = 0.5f / r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        *v[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        *v[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    // Removes the length error left by rounding or by a matrix that is not quite orthonormal.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& m)
{
    const double kParallel = 0.9999990000000025;
    const float e = Dot(from, to);

    if (static_cast<double>(e) > kParallel)
    {
        m.SetIdentity();
        return;
    }

    if (static_cast<double>(e) < -kParallel)
    {
        // Opposite directions: a half turn about any axis perpendicular to
        // `from`; pick one away from `from` for a stable cross product.
        Vector3f u;
        // The other choice, (0, z, -y), would shrink to nothing for a `from` along x.
        if (from.y * from.y + from.z * from.z < 1e-6f)
            u = Normalize(Vector3f(-from.z, 0.0f, from.x));
        else
            u = Normalize(Vector3f(0.0f, from.z, -from.y));
        const Vector3f w = Cross(u, from);
        // With u, w and `from` orthonormal, this keeps w and negates the other two: a half turn
        // about w.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m.Get(r, c) = w[r] * w[c] - from[r] * from[c] - u[r] * u[c];
        return;
    }

    const Vector3f v = Cross(from, to);
    // For unit inputs this equals 1 / (1 + e). The near-parallel cases have returned already, so
    // Dot(v, v) is not close to zero. The loop and the six updates below add up to e * I + h * v *
    // vT + [v]x; x to y gives e = 0, v = (0, 0, 1), h = 1.
    const float h = (1.0f - e) / Dot(v, v);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) = h * v[r] * v[c] + (r == c ? e : 0.0f);
    m.Get(0, 1) -= v.z;
    m.Get(1, 0) += v.z;
    m.Get(0, 2) += v.y;
    m.Get(2, 0) -= v.y;
    m.Get(1, 2) -= v.x;
    m.Get(2, 1) += v.x;
}

bool LookRotationMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& m)
{
    const float forwardLength = Magnitude(forward);
    if (forwardLength < 1e-5f)
    {
        m.SetIdentity();
        return false;
    }
    const Vector3f f = forward / forwardLength;

    Vector3f right = Cross(up, f);
    // `up` is not normalised, so a very short `up` fails here just as a parallel one does.
    const float rightLength = Magnitude(right);
    if (rightLength < 1e-5f)
    {
        m.SetIdentity();
        return false;
    }
    right /= rightLength;

    const Vector3f u = Cross(f, right);
    if (std::fabs(SqrMagnitude(u) - 1.0f) > 1e-6f)
        return false;

    m.SetColumn(0, right);
    m.SetColumn(1, u);
    m.SetColumn(2, f);
    return true;
}
