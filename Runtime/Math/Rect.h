#pragma once

// Axis-aligned rectangles given by a corner and a size: float for layout
// and GUI, int for pixel and tile areas. Each is transferred as a unit
// (spelled out, so that the math area needs no transfer header).

#include <cstdint>

struct Rectf
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }

    friend bool operator==(const Rectf& a, const Rectf& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const Rectf& a, const Rectf& b) { return !(a == b); }

    static const char* GetTypeString() { return "Rectf"; }
    // Version 2: data of version 1 has the same four fields.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;

    constexpr RectInt() = default;
    constexpr RectInt(int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight) {}

    friend bool operator==(const RectInt& a, const RectInt& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const RectInt& a, const RectInt& b) { return !(a == b); }

    static const char* GetTypeString() { return "RectInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};
