#pragma once

// The solver's small value types: 32-bit float vectors, rotations, poses,
// boxes and the swept motion of a body over a step. Matrices are stored by
// columns.

#include <cmath>
#include <cstdint>

namespace b2
{
inline constexpr float b2_epsilon = 1.1920929e-7f;
inline constexpr float b2_epsilonSquared = 1.4210855e-14f;
inline constexpr float b2_pi = 3.1415927f;
inline constexpr float b2_linearSlopMeters = 0.005f;
inline constexpr float b2_angularSlopRadians = 2.0f / 180.0f * b2_pi;
// The skin of thin shapes until a world gives its own.
inline constexpr float b2_defaultContactOffsetMeters = 0.01f;
inline constexpr int b2_maxPolygonVertices = 8;

struct b2Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    b2Vec2() = default;
    constexpr b2Vec2(float x_, float y_) : x(x_), y(y_) {}

    void SetZero() { x = 0.0f; y = 0.0f; }
    b2Vec2 operator-() const { return b2Vec2(-x, -y); }
    void operator+=(const b2Vec2& v) { x += v.x; y += v.y; }
    void operator-=(const b2Vec2& v) { x -= v.x; y -= v.y; }
    void operator*=(float s) { x *= s; y *= s; }
    float Length() const { return std::sqrt(x * x + y * y); }
    float LengthSquared() const { return x * x + y * y; }
    // Unit length when the length reaches epsilon, else left as it is.
    float Normalize()
    {
        const float length = Length();
        if (length < b2_epsilon)
            return 0.0f;
        const float inv = 1.0f / length;
        x *= inv;
        y *= inv;
        return length;
    }
    bool IsValid() const { return std::isfinite(x) && std::isfinite(y); }
};

struct b2Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    b2Vec3() = default;
    constexpr b2Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    void SetZero() { x = y = z = 0.0f; }
    void operator+=(const b2Vec3& v) { x += v.x; y += v.y; z += v.z; }
    void operator-=(const b2Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
    void operator*=(float s) { x *= s; y *= s; z *= s; }
};

inline b2Vec2 operator+(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(a.x + b.x, a.y + b.y); }
inline b2Vec2 operator-(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(a.x - b.x, a.y - b.y); }
inline b2Vec2 operator*(float s, const b2Vec2& a) { return b2Vec2(s * a.x, s * a.y); }
inline bool operator==(const b2Vec2& a, const b2Vec2& b) { return a.x == b.x && a.y == b.y; }
inline float b2Dot(const b2Vec2& a, const b2Vec2& b) { return a.x * b.x + a.y * b.y; }
inline float b2Cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }
inline b2Vec2 b2Cross(const b2Vec2& a, float s) { return b2Vec2(s * a.y, -s * a.x); }
inline b2Vec2 b2Cross(float s, const b2Vec2& a) { return b2Vec2(-s * a.y, s * a.x); }
inline float b2DistanceSquared(const b2Vec2& a, const b2Vec2& b) { return (a - b).LengthSquared(); }
inline float b2Distance(const b2Vec2& a, const b2Vec2& b) { return (a - b).Length(); }
inline b2Vec2 b2Min(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(std::fmin(a.x, b.x), std::fmin(a.y, b.y)); }
inline b2Vec2 b2Max(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(std::fmax(a.x, b.x), std::fmax(a.y, b.y)); }
inline b2Vec2 b2Abs(const b2Vec2& a) { return b2Vec2(std::fabs(a.x), std::fabs(a.y)); }

inline b2Vec3 operator+(const b2Vec3& a, const b2Vec3& b) { return b2Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline b2Vec3 operator-(const b2Vec3& a, const b2Vec3& b) { return b2Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline b2Vec3 operator-(const b2Vec3& a) { return b2Vec3(-a.x, -a.y, -a.z); }
inline b2Vec3 operator*(float s, const b2Vec3& a) { return b2Vec3(s * a.x, s * a.y, s * a.z); }
inline float b2Dot(const b2Vec3& a, const b2Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline b2Vec3 b2Cross(const b2Vec3& a, const b2Vec3& b)
{
    return b2Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

struct b2Mat22
{
    b2Vec2 ex;
    b2Vec2 ey;

    // The inverse; a zero determinant gives a zero factor (and so zero).
    b2Mat22 GetInverse() const;
};

inline b2Vec2 b2Mul(const b2Mat22& m, const b2Vec2& v) { return b2Vec2(m.ex.x * v.x + m.ey.x * v.y, m.ex.y * v.x + m.ey.y * v.y); }

struct b2Mat33
{
    b2Vec3 ex;
    b2Vec3 ey;
    b2Vec3 ez;

    b2Mat33() = default;
    b2Mat33(const b2Vec3& c1, const b2Vec3& c2, const b2Vec3& c3) : ex(c1), ey(c2), ez(c3) {}

    // A zero determinant stands in a factor of 0 for its inverse, so a
    // singular system answers the zero vector rather than failing.
    b2Vec3 Solve33(const b2Vec3& b) const;
    b2Vec2 Solve22(const b2Vec2& b) const;
    void GetInverse22(b2Mat33* out) const;
    void GetSymInverse33(b2Mat33* out) const;
};

inline b2Vec3 b2Mul(const b2Mat33& m, const b2Vec3& v) { return v.x * m.ex + v.y * m.ey + v.z * m.ez; }
inline b2Vec2 b2Mul22(const b2Mat33& m, const b2Vec2& v) { return b2Vec2(m.ex.x * v.x + m.ey.x * v.y, m.ex.y * v.x + m.ey.y * v.y); }

struct b2Rot
{
    float s = 0.0f;
    float c = 1.0f;

    b2Rot() = default;
    explicit b2Rot(float angle) : s(std::sin(angle)), c(std::cos(angle)) {}
    void Set(float angle) { s = std::sin(angle); c = std::cos(angle); }
    void SetIdentity() { s = 0.0f; c = 1.0f; }
    float GetAngle() const { return std::atan2(s, c); }
};

inline b2Vec2 b2Mul(const b2Rot& q, const b2Vec2& v) { return b2Vec2(q.c * v.x - q.s * v.y, q.s * v.x + q.c * v.y); }
inline b2Vec2 b2MulT(const b2Rot& q, const b2Vec2& v) { return b2Vec2(q.c * v.x + q.s * v.y, -q.s * v.x + q.c * v.y); }

struct b2Transform
{
    b2Vec2 p;
    b2Rot q;

    b2Transform() = default;
    b2Transform(const b2Vec2& position, const b2Rot& rotation) : p(position), q(rotation) {}
    void Set(const b2Vec2& position, float angle) { p = position; q.Set(angle); }
    void SetIdentity() { p.SetZero(); q.SetIdentity(); }
};

inline b2Vec2 b2Mul(const b2Transform& t, const b2Vec2& v) { return b2Mul(t.q, v) + t.p; }
inline b2Vec2 b2MulT(const b2Transform& t, const b2Vec2& v) { return b2MulT(t.q, v - t.p); }

struct b2AABB
{
    b2Vec2 lowerBound;
    b2Vec2 upperBound;

    b2Vec2 GetCenter() const { return 0.5f * (lowerBound + upperBound); }
    b2Vec2 GetExtents() const { return 0.5f * (upperBound - lowerBound); }
    float GetPerimeter() const
    {
        return 2.0f * ((upperBound.x - lowerBound.x) + (upperBound.y - lowerBound.y));
    }
    void Combine(const b2AABB& a, const b2AABB& b)
    {
        lowerBound = b2Min(a.lowerBound, b.lowerBound);
        upperBound = b2Max(a.upperBound, b.upperBound);
    }
    // Edges included: a box inside with touching sides is contained.
    bool Contains(const b2AABB& box) const
    {
        return lowerBound.x <= box.lowerBound.x && lowerBound.y <= box.lowerBound.y &&
               box.upperBound.x <= upperBound.x && box.upperBound.y <= upperBound.y;
    }
};

// Boxes that only touch edge to edge overlap.
inline bool b2TestOverlap(const b2AABB& a, const b2AABB& b)
{
    if (b.lowerBound.x > a.upperBound.x || b.lowerBound.y > a.upperBound.y)
        return false;
    if (a.lowerBound.x > b.upperBound.x || a.lowerBound.y > b.upperBound.y)
        return false;
    return true;
}

// The swept centre and angle of a body over a step.
struct b2Sweep
{
    b2Vec2 localCenter;
    b2Vec2 c0, c;
    float a0 = 0.0f, a = 0.0f;
    float alpha0 = 0.0f;

    // The pose at fraction beta of the interval.
    void GetTransform(b2Transform* xf, float beta) const;
    // Brings a0 into [0, 2 pi) and moves a by the same amount.
    void Normalize();
    // Moves the start of the sweep along its own path to fraction alpha of
    // the step (alpha0 < alpha < 1); the end stays.
    void Advance(float alpha);
};
}
