/*
 * Provides rotations as four floats and transforms as sixteen, with the plain arithmetic on them.
 * One operator* joins two rotations, another turns a point, and TRS builds a matrix from a
 * position, a rotation and a scale. Quaternions have two equalities: operator== is a tolerant test
 * on Dot, while Equals compares component by component. Quaternion arguments are passed by value,
 * so the static functions return a new value and leave the caller's alone.
 */
#pragma once

// VezozEngine.Quaternion and Matrix4x4. Products, comparisons, Euler wrapping
// and normalisation are computed here; the conversions that need the
// engine's math are internal calls.

#include <cstdint>

#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    struct Quaternion
    {
        float x, y, z, w;

        // Quaternion q; leaves the floats unset and Quaternion{} gives four zeros, so neither is
        // the identity, whose w is 1.
        Quaternion() = default;
        constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

        static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
        static Quaternion Inverse(Quaternion rotation);
        static Quaternion Internal_FromEulerRad(Vector3 euler);
        static Vector3 Internal_ToEulerRad(Quaternion rotation);
        static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
        static Quaternion LookRotation(Vector3 forward) { return LookRotation(forward, Vector3::get_up()); }
        static Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }

        // Meant for unit quaternions, whose dot is the cosine of half the angle between them:
        // 0.999999 is about 0.16 degrees of turn. A NaN dot answers false.
        static bool IsEqualUsingDot(float dot) { return dot > 0.999999f; }
        static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
        // Each component below -0.005729578 gets 360 added, above 359.99426 360 taken away.
        static Vector3 Internal_MakePositive(Vector3 euler);
        // Turns the radians of Internal_ToEulerRad into degrees and then wraps them, so an engine
        // answer worth -1 degree comes out as about 359.
        Vector3 get_eulerAngles() const;
        static Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
        static Quaternion Euler(Vector3 euler);
        // The identity for a (near) zero quaternion.
        static Quaternion Normalize(Quaternion q);
        void Normalize() { *this = Normalize(*this); }
        Quaternion get_normalized() const { return Normalize(*this); }
        int32_t GetHashCode() const
        {
            // The differing shifts make the position of a component count, so the same values in
            // another order usually hash differently.
            return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
        }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const Quaternion& other) const
        {
            return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) && FloatEquals(w, other.w);
        }
        mrt::Ref<mrt::String> ToString() const;
        // Deprecated: radians, not degrees.
        Vector3 ToEuler() const { return Internal_ToEulerRad(*this); }
        // Radians as well: the engine's answer is passed on unconverted and unwrapped, unlike
        // get_eulerAngles.
        Vector3 ToEulerAngles() const { return Internal_ToEulerRad(*this); }

        friend Quaternion operator*(Quaternion a, Quaternion b)
        {
            // The order matters: a * b turns by b first and then by a. Two quarter turns about z,
            // each with z = w = 0.7071, give z = 0.5 + 0.5 = 1 and w = 0.5 - 0.5 = 0, a half turn.
            return Quaternion((a.w * b.x + a.x * b.w) + a.y * b.z - a.z * b.y, (a.w * b.y + a.y * b.w) + a.z * b.x - a.x * b.z,
                              (a.w * b.z + a.z * b.w) + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }
        friend Vector3 operator*(Quaternion rotation, Vector3 point);
        // q and -q are the same rotation but compare unequal.
        friend bool operator==(Quaternion a, Quaternion b) { return IsEqualUsingDot(Dot(a, b)); }
        friend bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

        static void Bind(mrt::ClassBuilder<Quaternion>& c);
    };

    // Sixteen floats stored column by column: element (row, column) is float
    // number row + 4 * column.
    struct Matrix4x4
    {
        float m00, m10, m20, m30;
        float m01, m11, m21, m31;
        float m02, m12, m22, m32;
        float m03, m13, m23, m33;

        Matrix4x4() = default;
        Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);

        static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
        // IndexOutOfRangeException outside 0..15 (and for the row-column form
        // through the same index); nothing changes.
        float operator[](int32_t index) const;
        void Set(int32_t index, float value);
        // Only the combined index is checked: (1, 2) reads float 9, which is m12, and (4, 0) reads
        // float 4, which is m01, without an exception.
        float operator()(int32_t row, int32_t column) const { return (*this)[row + column * 4]; }
        void Set(int32_t row, int32_t column, float value) { Set(row + column * 4, value); }
        int32_t GetHashCode() const;
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const Matrix4x4& other) const;
        // IndexOutOfRangeException outside 0..3.
        Vector4 GetColumn(int32_t index) const;
        // Divides by the w that the bottom row yields: with m32 = 1 and m33 = 0 the point (2, 4,
        // 2) has w = 2 and becomes (1, 2, 1).
        Vector3 MultiplyPoint(Vector3 point) const;
        Vector3 MultiplyPoint3x4(Vector3 point) const;
        // The translation in the last column is left out, as a direction has no position.
        Vector3 MultiplyVector(Vector3 vector) const;
        static Matrix4x4 get_identity();
        static Matrix4x4 get_zero();
        mrt::Ref<mrt::String> ToString() const;

        friend Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);

        static void Bind(mrt::ClassBuilder<Matrix4x4>& c);
    };

    static_assert(sizeof(Quaternion) == 16);
    // Pins the column order: m01 opens the second column after four floats, at byte 16, and m33 is
    // float 15, at byte 60.
    static_assert(sizeof(Matrix4x4) == 64 && offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m33) == 60);

    void RegisterQuaternionClasses(mrt::Assembly& coreModule);
}
