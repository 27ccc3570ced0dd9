#pragma once
// 3x3 matrices in the layout vector code works in.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/Vector4.h"

class Matrix4x4f;

// 3x3 matrix as three columns of four floats, the layout vector code works
// in; the fourth float of each column carries no value.
struct SimdMatrix3x3f
{
    Vector4f column[3];

    float& Get(int row, int c) { return column[c][row]; }
    const float& Get(int row, int c) const { return column[c][row]; }
};

// Nine floats, column-major: element (row r, column c) at index 3c + r.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() { SetIdentity(); }
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    {
        Get(0, 0) = m00; Get(0, 1) = m01; Get(0, 2) = m02;
        Get(1, 0) = m10; Get(1, 1) = m11; Get(1, 2) = m12;
        Get(2, 0) = m20; Get(2, 1) = m21; Get(2, 2) = m22;
    }
    // The upper-left 3x3 of a 4x4 matrix.
    explicit Matrix3x3f(const Matrix4x4f& m);
    explicit Matrix3x3f(const SimdMatrix3x3f& m)
    {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                Get(r, c) = m.Get(r, c);
    }

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }

    Vector3f GetColumn(int c) const { return Vector3f(m_Data[3 * c], m_Data[3 * c + 1], m_Data[3 * c + 2]); }
    void SetColumn(int c, const Vector3f& v) { m_Data[3 * c] = v.x; m_Data[3 * c + 1] = v.y; m_Data[3 * c + 2] = v.z; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Column c multiplied by s[c].
    Matrix3x3f& Scale(const Vector3f& s);
    float GetDeterminant() const;
    // this = this * other.
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);
    Matrix3x3f& Transpose();
    // Inverts through the general 4x4 inverse; on failure the matrix becomes
    // all zeros and false is returned.
    bool Invert();
    // Invert, then transpose; returns Invert's result.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m);
// Rotation matrix to unit quaternion.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
// Rotation turning unit `from` into unit `to`.
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& m);
// Basis (right, up, forward) as columns. Returns false with the identity for
// a zero forward or an up parallel to it; false with `m` unchanged when the
// basis found is not orthonormal.
bool LookRotationMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& m);
