/*
 * Four-float arithmetic that treats w like the other lanes, plus declarations of constants for
 * vectorised code.
 */
#pragma once

// Four floats x, y, z, w; a plain value.
struct Vector4f
{
    float x, y, z, w;

    constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // Counts from x, so i must be 0 to 3, with w at 3.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend bool operator==(const Vector4f& a, const Vector4f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend bool operator!=(const Vector4f& a, const Vector4f& b) { return !(a == b); }

    // The struct is still incomplete here, so a constant of its own type can only be declared and
    // needs one definition in a source file.
    static const Vector4f zero;
};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4f operator*(const Vector4f& a, float s) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
// All four lanes count: (1, 2, 3, 4) with itself gives 1 + 4 + 9 + 16 = 30.
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Constants the vectorised quaternion and matrix code multiplies by to flip
// the signs of chosen lanes.
extern const Vector4f kZeroFloat4;
extern const float kZeroFloat;
extern const Vector4f kSignPPPP, kSignMMMM, kSignPMPM, kSignMPMP, kSignPPMM, kSignMMPP, kSignMPPM, kSignPMMP,
    kSignMMMP, kSignPPPM;
