/*
 * Defines the vector types as bare floats with inline arithmetic, while the operations that throw,
 * format or take square roots are implemented in the source file. All three types follow one
 * pattern: tolerant operators built on the squared distance, an exact Equals with a matching
 * bit-based hash, and a Bind function for the runtime. Implicit conversions link the sizes, so a
 * vector can change its number of components without a cast. The assertions at the end guard the
 * memory layout.
 */
#pragma once

// VezozEngine.Vector2, Vector3 and Vector4: plain float values whose layout
// the engine reads and writes in place. `==` is tolerant (squared distance
// below 9.9999994e-11); `Equals` is exact and is what hashing containers use.

#include <bit>
#include <cstdint>

#include "managed/engine/Math/Mathf.h"

namespace VezozEngine
{
    struct Vector3;

    namespace VectorConstants
    {
        // 1e-5, its square as rounded in single precision, and the angle floor.
        inline constexpr float kNormalizeEpsilon = std::bit_cast<float>(0x3727C5ACu);
        // Compared with squared distances, never with plain ones, and strictly: a distance of
        // exactly 1e-5 already counts as different.
        inline constexpr float kEqualityEpsilon = std::bit_cast<float>(0x2EDBE6FEu);
        // The lower limit for the product of two vector lengths in the angle computation, below
        // which the angle is reported as 0.
        inline constexpr float kAngleEpsilon = std::bit_cast<float>(0x26901D7Du);
    }

    // Two floats without padding or virtual functions. Member order is part of the layout, so x
    // has to stay first.
    struct Vector2
    {
        float x, y;

        // Being defaulted, it keeps the type trivial: "Vector2 v;" leaves x and y indeterminate,
        // while "Vector2()" sets both to zero.
        Vector2() = default;
        constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

        // IndexOutOfRangeException outside 0..1; the value is unchanged.
        float operator[](int32_t index) const;
        float& operator[](int32_t index);
        void Set(float newX, float newY)
        {
            x = newX;
            y = newY;
        }
        static Vector2 Lerp(Vector2 a, Vector2 b, float t);
        static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
        void Normalize();
        Vector2 get_normalized() const;
        mrt::Ref<mrt::String> ToString() const;
        // The shift makes the hash depend on component order. With 1.0f as 0x3F800000 and 2.0f as
        // 0x40000000, (1, 2) hashes to 0x3F800000 but (2, 1) to 0xBE000000.
        int32_t GetHashCode() const { return FloatHash(x) ^ (FloatHash(y) << 2); }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        // Exact per component, except that NaN matches NaN; without that, a key holding NaN could
        // not be found again in a hashing container.
        bool Equals(const Vector2& other) const { return FloatEquals(x, other.x) && FloatEquals(y, other.y); }
        static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
        float get_magnitude() const;
        // Saves the square root, which is enough when lengths are only compared: (3, 4) gives 25,
        // to be set against a squared limit.
        float get_sqrMagnitude() const { return x * x + y * y; }
        float SqrMagnitude() const { return x * x + y * y; }
        // Degrees, 0..180; 0 when either vector is (almost) zero.
        static float Angle(Vector2 from, Vector2 to);
        static float Distance(Vector2 a, Vector2 b);

        static Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
        static Vector2 get_one() { return Vector2(1.0f, 1.0f); }
        static Vector2 get_up() { return Vector2(0.0f, 1.0f); }
        static Vector2 get_down() { return Vector2(0.0f, -1.0f); }
        static Vector2 get_left() { return Vector2(-1.0f, 0.0f); }
        static Vector2 get_right() { return Vector2(1.0f, 0.0f); }
        static Vector2 get_positiveInfinity() { return Vector2(Mathf::Infinity, Mathf::Infinity); }
        static Vector2 get_negativeInfinity() { return Vector2(-Mathf::Infinity, -Mathf::Infinity); }

        friend Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
        friend Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
        // Multiplies component by component and yields a vector; the scalar product is Dot.
        friend Vector2 operator*(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
        friend Vector2 operator/(Vector2 a, Vector2 b) { return Vector2(a.x / b.x, a.y / b.y); }
        friend Vector2 operator-(Vector2 a) { return Vector2(-a.x, -a.y); }
        friend Vector2 operator*(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
        friend Vector2 operator*(float d, Vector2 a) { return Vector2(d * a.x, d * a.y); }
        // No check for zero: a zero d gives infinities, or NaN for components that are zero
        // themselves.
        friend Vector2 operator/(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
        // Offsets of 3e-6 and 4e-6 give 9e-12 + 1.6e-11 = 2.5e-11, which is below 1e-10, so the
        // vectors are equal. The relation is not transitive: x values of 0, 6e-6 and 1.2e-5 match
        // their neighbours, but the first and last do not. Such equal vectors can have different
        // hashes, so == must not be paired with GetHashCode.
        friend bool operator==(Vector2 a, Vector2 b)
        {
            const float dx = a.x - b.x;
            const float dy = a.y - b.y;
            return dx * dx + dy * dy < VectorConstants::kEqualityEpsilon;
        }
        // Defined as the negation of ==, so a vector with a NaN component is != to itself.
        friend bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

        static void Bind(mrt::ClassBuilder<Vector2>& c);
    };

    // Three floats laid out as x, y, z. It converts to and from Vector2 implicitly, so passing a
    // Vector3 where a Vector2 is expected compiles and silently loses z.
    struct Vector3
    {
        float x, y, z;

        Vector3() = default;
        constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
        constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
        // The implicit conversions with Vector2: z = 0 one way, dropped the other.
        constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
        constexpr operator Vector2() const { return Vector2(x, y); }

        static Vector3 Lerp(Vector3 a, Vector3 b, float t);
        // IndexOutOfRangeException outside 0..2; the value is unchanged.
        float operator[](int32_t index) const;
        float& operator[](int32_t index);
        static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
        // Changes this vector in place, unlike the static overload, which returns the product and
        // leaves both inputs alone.
        void Scale(Vector3 s)
        {
            x *= s.x;
            y *= s.y;
            z *= s.z;
        }
        // Order matters, as swapping l and r negates the result. For (1, 0, 0) and (0, 1, 0) only
        // the last term survives, 1 * 1 - 0 * 0 = 1, giving (0, 0, 1).
        static Vector3 Cross(Vector3 l, Vector3 r)
        {
            return Vector3(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
        }
        // FloatHash is signed, so the right shift copies the sign bit: a negative z also sets the
        // top bits of its term.
        int32_t GetHashCode() const { return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2); }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const Vector3& other) const
        {
            return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z);
        }
        static Vector3 Normalize(Vector3 value);
        // The static overload takes a copy, so assigning its result back over the source is fine.
        void Normalize() { *this = Normalize(*this); }
        Vector3 get_normalized() const { return Normalize(*this); }
        static float Dot(Vector3 l, Vector3 r) { return l.x * r.x + l.y * r.y + l.z * r.z; }
        static float Angle(Vector3 from, Vector3 to);
        static float Distance(Vector3 a, Vector3 b);
        static float Magnitude(Vector3 v);
        float get_magnitude() const { return Magnitude(*this); }
        static float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
        float get_sqrMagnitude() const { return SqrMagnitude(*this); }
        // Chosen per component, so the result may be neither input: (0, 9, 1) and (5, 2, 1) give
        // (0, 2, 1).
        static Vector3 Min(Vector3 a, Vector3 b) { return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)); }
        static Vector3 Max(Vector3 a, Vector3 b) { return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)); }
        mrt::Ref<mrt::String> ToString() const;

        static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
        static Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
        static Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
        static Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
        static Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
        static Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }
        // Forward is +z, with up as +y and right as +x; code that mixes in another axis convention
        // has to convert.
        static Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
        static Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }
        static Vector3 get_positiveInfinity() { return Vector3(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity); }
        static Vector3 get_negativeInfinity() { return Vector3(-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity); }

        friend Vector3 operator+(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        friend Vector3 operator-(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        friend Vector3 operator-(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
        friend Vector3 operator*(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
        friend Vector3 operator*(float d, Vector3 a) { return Vector3(d * a.x, d * a.y, d * a.z); }
        friend Vector3 operator/(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
        // Same strict test as for Vector2 with the z difference added, so any NaN component makes
        // it false.
        friend bool operator==(Vector3 a, Vector3 b)
        {
            const float dx = a.x - b.x;
            const float dy = a.y - b.y;
            const float dz = a.z - b.z;
            return (dx * dx + dy * dy) + dz * dz < VectorConstants::kEqualityEpsilon;
        }
        friend bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

        static void Bind(mrt::ClassBuilder<Vector3>& c);
    };

    // Four floats laid out as x, y, z, w. It offers fewer operations than the smaller vectors: no
    // addition, Lerp or Normalize.
    struct Vector4
    {
        float x, y, z, w;

        Vector4() = default;
        constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
        // The implicit conversions: from Vector2 with z = w = 0, to Vector3 dropping w.
        constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
        // w is dropped, not divided by: (2, 4, 6, 2) becomes (2, 4, 6).
        constexpr operator Vector3() const { return Vector3(x, y, z); }

        // IndexOutOfRangeException outside 0..3; the value is unchanged.
        float operator[](int32_t index) const;
        float& operator[](int32_t index);
        int32_t GetHashCode() const
        {
            // Each component has its own shift, so that equal values in different places do not
            // simply cancel out. (0, 0, 0, 1) hashes to 0x3F800000 >> 1 = 0x1FC00000.
            return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
        }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const Vector4& other) const
        {
            return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) && FloatEquals(w, other.w);
        }
        static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
        float get_sqrMagnitude() const { return SqrMagnitude(*this); }
        static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
        mrt::Ref<mrt::String> ToString() const;

        static Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
        static Vector4 get_one() { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }
        static Vector4 get_positiveInfinity() { return Vector4(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity); }
        static Vector4 get_negativeInfinity()
        {
            return Vector4(-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity);
        }

        friend Vector4 operator-(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
        friend Vector4 operator*(Vector4 a, float d) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
        friend Vector4 operator/(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
        // The length of the difference vector, still squared, is what meets the threshold.
        friend bool operator==(Vector4 a, Vector4 b) { return SqrMagnitude(a - b) < VectorConstants::kEqualityEpsilon; }
        friend bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

        static void Bind(mrt::ClassBuilder<Vector4>& c);
    };

    // An added member or a virtual function would change these sizes and stop the build, instead
    // of shifting every value in memory that is read in place: 2, 3 and 4 floats of 4 bytes each.
    static_assert(sizeof(Vector2) == 8 && alignof(Vector2) == 4);
    static_assert(sizeof(Vector3) == 12 && alignof(Vector3) == 4);
    static_assert(sizeof(Vector4) == 16 && alignof(Vector4) == 4);
    // Guarantees that the values may be copied as raw bytes; a hand-written copy constructor or
    // destructor would break this.
    static_assert(std::is_trivially_copyable_v<Vector2> && std::is_trivially_copyable_v<Vector3> &&
                  std::is_trivially_copyable_v<Vector4>);

    void RegisterVectorClasses(mrt::Assembly& coreModule);
}
