/*
 * Float pair arithmetic for 2D values: indexed access, exact comparison and a few free operators
 * that return new values and leave their operands alone.
 */
#pragma once

// Two floats x, y; a plain value.
struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Compares the floats exactly: 0.0f equals -0.0f, and a vector holding a NaN differs even from
    // itself.
    friend bool operator==(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Vector2f& a, const Vector2f& b) { return !(a == b); }
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& a, float s) { return Vector2f(a.x * s, a.y * s); }
inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
