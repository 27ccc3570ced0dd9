#pragma once
// 4x4 float matrices, column-major.
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

// Sixteen floats, column-major: element (row r, column c) at index 4c + r.
// Columns 0..2 are the images of the axes, column 3 the translation; vectors
// are multiplied on the right (M * v).
class Matrix4x4f
{
public:
    float m_Data[16];

    constexpr Matrix4x4f() : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
    explicit Matrix4x4f(const Matrix3x3f& m) { SetFromMatrix3x3(m); }
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetRow(int r) const { return Vector4f(m_Data[r], m_Data[r + 4], m_Data[r + 8], m_Data[r + 12]); }
    Vector4f GetColumn(int c) const { return Vector4f(m_Data[4 * c], m_Data[4 * c + 1], m_Data[4 * c + 2], m_Data[4 * c + 3]); }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndAxes(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);

    // View space looks down -Z; clip z in [-1, 1]. Field of view in degrees.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Rewrites the depth mapping of an existing perspective or orthographic
    // projection for new clip planes.
    void AdjustDepthRange(float zNear, float zFar);

    // this = this * other.
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);
    // this = this * diag(s, 1).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * translation(v).
    Matrix4x4f& Translate(const Vector3f& v);
    Matrix4x4f& Transpose();

    float GetDeterminant() const;
    float GetAxisXLength() const;
    // Column lengths; x negated when the 3x3 part mirrors.
    Vector3f GetLossyScale() const;

    static bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        Vector4f r;
        for (int i = 0; i < 4; ++i)
            r[i] = m_Data[i] * v.x + m_Data[4 + i] * v.y + m_Data[8 + i] * v.z + m_Data[12 + i] * v.w;
        return r;
    }

    // out[i] = 3x3 part * in[i] for `count` vectors; strides in bytes.
    static void TransformVectors3(const Matrix4x4f& matrix, const Vector3f* in, std::size_t inStride, Vector3f* out,
                                  std::size_t outStride, std::size_t count);
    // out[i] = 3x3 part * in[i] + translation.
    static void TransformPoints3(const Matrix4x4f& matrix, const Vector3f* in, std::size_t inStride, Vector3f* out,
                                 std::size_t outStride, std::size_t count);

    friend bool operator==(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.m_Data[i] != b.m_Data[i])
                return false;
        return true;
    }

    static const Matrix4x4f identity;
};

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    MultiplyMatrices4x4(a, b, r);
    return r;
}
// out = a * b for affine matrices; the bottom row of out is (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
void Matrix4x4fToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// General inverse; in and out may be the same matrix. On failure out is all
// zeros and false is returned.
bool InvertMatrix4x4Full(const float* in, float* out);
inline bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out) { return InvertMatrix4x4Full(in.m_Data, out.m_Data); }
// Inverse of an affine matrix (bottom row not read); false with zeros when
// the 3x3 part is singular.
bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out);

void CopyMatrix4x4f(const float* source, float* destination);
// Copies, then negates the third row when `negateZ` is non-zero, so that M * v
// has its z negated.
void CopyMatrix4x4fNegateZRow(int negateZ, const float* source, float* destination);

enum TransformScaleKind
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2
};
// 0 no scale, 1 uniform, 2 non-uniform (a zero column included).
int ClassifyMatrixScale(const Matrix4x4f& matrix, float epsilon);
