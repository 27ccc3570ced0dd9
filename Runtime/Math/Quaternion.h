#pragma once
// Rotations as unit quaternions.
#include "Runtime/Math/Vector3.h"

#include <cmath>

// Rotation as a unit quaternion: (x, y, z) the vector part, w the scalar part.
// A product a * b applied to a vector rotates by b first, then by a.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend bool operator==(const Quaternionf& a, const Quaternionf& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend bool operator!=(const Quaternionf& a, const Quaternionf& b) { return !(a == b); }
};

// Hamilton product.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator-(const Quaternionf& a) { return Quaternionf(-a.x, -a.y, -a.z, -a.w); }
inline Quaternionf operator*(const Quaternionf& a, float s) { return Quaternionf(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Quaternionf operator/(const Quaternionf& a, float s) { return Quaternionf(a.x / s, a.y / s, a.z / s, a.w / s); }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// Rotates v by the unit quaternion q.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf p = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(p.x, p.y, p.z);
}

// Spherical interpolation along the shorter arc; close quaternions
// (dot at least 0.95) are blended linearly and renormalised.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);

// Rotation turning the direction of `from` into that of `to`; the identity
// when either is shorter than 1e-5.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
// The same for vectors already of unit length.
Quaternionf FromToRotationUnit(const Vector3f& from, const Vector3f& to);

// Rotation whose forward (+Z) is `forward` and whose up lies in the plane of
// forward and `up`. Returns false and leaves `out` unchanged when the vectors
// do not span a basis.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out);
