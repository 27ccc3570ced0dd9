/*
 * Implements rotations and 4x4 matrices for scripts. Building rotations from directions or angles,
 * inverting them and composing TRS matrices are handed to internal calls, while rotating vectors,
 * multiplying matrices and transforming points are computed here. Angles are degrees on the public
 * side and radians in the internal calls, with the conversion done in Euler and get_eulerAngles.
 * Matrices act on column vectors, so in a product the right-hand matrix applies first.
 */
#include "managed/engine/Math/Quaternion.h"

#include <cmath>
#include <cstring>

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/SharedInternals/VezozString.h"

// Each list must be defined directly before its own include; the pair is repeated for the matrix
// calls.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Quaternion.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Matrix4x4.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // 0.0001 radian in degrees either side of 0..360.
        constexpr float kNegativeFlip = -0.005729578f;
        constexpr float kPositiveFlip = 359.99426f;

        // Shifts by one turn at most: -90 becomes 270. The small margins leave rounding noise
        // around zero alone, so -0.001 stays as it is instead of jumping to 359.999, and 359.999
        // becomes about -0.001.
        float MakePositive(float degrees)
        {
            if (degrees < kNegativeFlip)
                return degrees + 360.0f;
            if (degrees > kPositiveFlip)
                return degrees - 360.0f;
            return degrees;
        }
    }

    // The pattern of the internal calls in this file: arguments go by address, and the answer is
    // written into a local that was zeroed beforehand.
    Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
    {
        Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
        icall::Quaternion::FromToRotation_Injected(&fromDirection, &toDirection, &result);
        return result;
    }

    Quaternion Quaternion::Inverse(Quaternion rotation)
    {
        Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
        icall::Quaternion::Inverse_Injected(&rotation, &result);
        return result;
    }

    Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
    {
        Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
        icall::Quaternion::Internal_FromEulerRad_Injected(&euler, &result);
        return result;
    }

    Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
    {
        Vector3 result{0.0f, 0.0f, 0.0f};
        icall::Quaternion::Internal_ToEulerRad_Injected(&rotation, &result);
        return result;
    }

    Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
    {
        Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
        icall::Quaternion::LookRotation_Injected(&forward, &upwards, &result);
        return result;
    }

    Vector3 Quaternion::Internal_MakePositive(Vector3 euler)
    {
        return Vector3(MakePositive(euler.x), MakePositive(euler.y), MakePositive(euler.z));
    }

    Vector3 Quaternion::get_eulerAngles() const
    {
        const Vector3 radians = Internal_ToEulerRad(*this);
        // The conversion to degrees must come first, because the wrap limits are in degrees.
        return Internal_MakePositive(Vector3(radians.x * Mathf::Rad2Deg, radians.y * Mathf::Rad2Deg, radians.z * Mathf::Rad2Deg));
    }

    Quaternion Quaternion::Euler(Vector3 euler)
    {
        // The inverse direction of get_eulerAngles. Angles are not wrapped beforehand, so 370 is
        // passed on as 370 degrees in radians.
        return Internal_FromEulerRad(Vector3(euler.x * Mathf::Deg2Rad, euler.y * Mathf::Deg2Rad, euler.z * Mathf::Deg2Rad));
    }

    Quaternion Quaternion::Normalize(Quaternion q)
    {
        const float magnitude = std::sqrt(Dot(q, q));
        // A quaternion too short to divide by becomes the identity, so zero input does not produce
        // NaN. Otherwise (0, 0, 0, 2) has magnitude 2 and gives (0, 0, 0, 1).
        if (magnitude < Mathf::Epsilon)
            return get_identity();
        return Quaternion(q.x / magnitude, q.y / magnitude, q.z / magnitude, q.w / magnitude);
    }

    bool Quaternion::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        // The boxed type must match exactly; null or another type compares as unequal.
        const Quaternion* q = AsBoxed<Quaternion>(other);
        return q != nullptr && Equals(*q);
    }

    mrt::Ref<mrt::String> Quaternion::ToString() const
    {
        return VezozString::Format(u"({0:F1}, {1:F1}, {2:F1}, {3:F1})", {x, y, z, w});
    }

    // Expands the quaternion into its 3x3 rotation matrix and applies that to p. It expects unit
    // length and does not normalise, so other lengths distort the result. A quarter turn about z,
    // (0, 0, 0.7071, 0.7071), makes zz and wz 1 and takes (1, 0, 0) to (0, 1, 0).
    Vector3 operator*(Quaternion q, Vector3 p)
    {
        const float X = q.x * 2.0f;
        const float Y = q.y * 2.0f;
        const float Z = q.z * 2.0f;
        const float xx = q.x * X, yy = q.y * Y, zz = q.z * Z;
        const float xy = q.x * Y, xz = q.x * Z, yz = q.y * Z;
        const float wx = q.w * X, wy = q.w * Y, wz = q.w * Z;
        return Vector3((1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                       (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                       (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z);
    }

    void Quaternion::Bind(mrt::ClassBuilder<Quaternion>& c)
    {
        c.Field("x", &Quaternion::x);
        c.Field("y", &Quaternion::y);
        c.Field("z", &Quaternion::z);
        c.Field("w", &Quaternion::w);
    }

    // Each argument is a column, not a row: column3 fills m03, m13 and m23, the translation that
    // MultiplyPoint adds.
    Matrix4x4::Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
        : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
          m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
          m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
          m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w)
    {
    }

    Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
    {
        Matrix4x4 result = get_zero();
        icall::Matrix4x4::TRS_Injected(&position, &rotation, &scale, &result);
        return result;
    }

    float Matrix4x4::operator[](int32_t index) const
    {
        // The check must come before the raw copy, which would otherwise read beyond the matrix.
        // ThrowIndexOutOfRange does not return.
        if (index < 0 || index >= 16)
            ThrowIndexOutOfRange("Invalid matrix index!");
        float value;
        // Reads the float at that position in memory, so index follows the field layout and
        // depends on the sixteen floats being contiguous.
        std::memcpy(&value, reinterpret_cast<const char*>(this) + index * sizeof(float), sizeof(float));
        return value;
    }

    void Matrix4x4::Set(int32_t index, float value)
    {
        // The same bound as the reader above; here it prevents a write outside the matrix.
        if (index < 0 || index >= 16)
            ThrowIndexOutOfRange("Invalid matrix index!");
        std::memcpy(reinterpret_cast<char*>(this) + index * sizeof(float), &value, sizeof(float));
    }

    Vector4 Matrix4x4::GetColumn(int32_t index) const
    {
        switch (index)
        {
            case 0: return Vector4(m00, m10, m20, m30);
            case 1: return Vector4(m01, m11, m21, m31);
            case 2: return Vector4(m02, m12, m22, m32);
            case 3: return Vector4(m03, m13, m23, m33);
            // Needs no return value, as the call is declared noreturn.
            default: ThrowIndexOutOfRange("Invalid column index!");
        }
    }

    int32_t Matrix4x4::GetHashCode() const
    {
        // A different shift per column makes the hash depend on column order, so swapping two
        // columns usually changes it.
        return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
               (GetColumn(3).GetHashCode() >> 1);
    }

    bool Matrix4x4::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Matrix4x4* m = AsBoxed<Matrix4x4>(other);
        return m != nullptr && Equals(*m);
    }

    bool Matrix4x4::Equals(const Matrix4x4& other) const
    {
        // Uses Vector4's Equals on each column and stops at the first difference.
        for (int32_t column = 0; column < 4; ++column)
            if (!GetColumn(column).Equals(other.GetColumn(column)))
                return false;
        return true;
    }

    Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
    {
        // A separate result lets either operand be the matrix being assigned to, as in m = m * n.
        // The loops set all sixteen elements.
        Matrix4x4 result;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                result.Set(row, column,
                           ((lhs(row, 0) * rhs(0, column) + lhs(row, 1) * rhs(1, column)) + lhs(row, 2) * rhs(2, column)) +
                               lhs(row, 3) * rhs(3, column));
        return result;
    }

    Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
    {
        const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
        const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
        const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
        // The perspective divide. With a bottom row of (0, 0, 0, 1) it is 1 and the result matches
        // MultiplyPoint3x4. An identity matrix with m33 set to 2 takes (4, 6, 8) to (2, 3, 4).
        const float w = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
        return Vector3(x * w, y * w, z * w);
    }

    // Ignores the bottom row and skips the divide, so it suits affine matrices such as those with
    // a bottom row of (0, 0, 0, 1), not projections.
    Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
    {
        return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                       m20 * p.x + m21 * p.y + m22 * p.z + m23);
    }

    // Leaves out the fourth column, so directions are rotated and scaled but not translated.
    Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
    {
        return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z);
    }

    Matrix4x4 Matrix4x4::get_identity()
    {
        return Matrix4x4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
    }

    Matrix4x4 Matrix4x4::get_zero()
    {
        return Matrix4x4(Vector4::get_zero(), Vector4::get_zero(), Vector4::get_zero(), Vector4::get_zero());
    }

    mrt::Ref<mrt::String> Matrix4x4::ToString() const
    {
        // Prints one matrix row per line, so the arguments run row by row, unlike the column order
        // of the constructor. Every row, the last included, ends in a newline.
        return VezozString::Format(u"{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                   u"{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                   {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33});
    }

    // Fields are bound column by column, in the order the constructor fills them.
    void Matrix4x4::Bind(mrt::ClassBuilder<Matrix4x4>& c)
    {
        c.Field("m00", &Matrix4x4::m00);
        c.Field("m10", &Matrix4x4::m10);
        c.Field("m20", &Matrix4x4::m20);
        c.Field("m30", &Matrix4x4::m30);
        c.Field("m01", &Matrix4x4::m01);
        c.Field("m11", &Matrix4x4::m11);
        c.Field("m21", &Matrix4x4::m21);
        c.Field("m31", &Matrix4x4::m31);
        c.Field("m02", &Matrix4x4::m02);
        c.Field("m12", &Matrix4x4::m12);
        c.Field("m22", &Matrix4x4::m22);
        c.Field("m32", &Matrix4x4::m32);
        c.Field("m03", &Matrix4x4::m03);
        c.Field("m13", &Matrix4x4::m13);
        c.Field("m23", &Matrix4x4::m23);
        c.Field("m33", &Matrix4x4::m33);
    }

    void RegisterQuaternionClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Quaternion>("VezozEngine", "Quaternion");
        coreModule.Register<Matrix4x4>("VezozEngine", "Matrix4x4");
    }
}
