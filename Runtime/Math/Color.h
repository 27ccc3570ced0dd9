#pragma once
// Colour values: linear float colour and eight-bit colour.
#include <cstdint>

// Linear colour, four floats r, g, b, a.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    friend bool operator==(const ColorRGBAf& x, const ColorRGBAf& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// Eight-bit colour: bytes r, g, b, a in memory order; as one word
// r | g << 8 | b << 16 | a << 24.
struct ColorRGBA32
{
    std::uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(std::uint8_t inR, std::uint8_t inG, std::uint8_t inB, std::uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit constexpr ColorRGBA32(std::uint32_t word)
        : r(std::uint8_t(word)), g(std::uint8_t(word >> 8)), b(std::uint8_t(word >> 16)), a(std::uint8_t(word >> 24)) {}

    constexpr std::uint32_t GetUInt32() const
    {
        return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
    }

    friend bool operator==(const ColorRGBA32& x, const ColorRGBA32& y) { return x.GetUInt32() == y.GetUInt32(); }
};

// Older data kept colours as bytes: each channel byte divided by 255.
inline ColorRGBAf ColorFromBytes(const ColorRGBA32& c)
{
    return ColorRGBAf((float)(c.r / 255.0), (float)(c.g / 255.0), (float)(c.b / 255.0), (float)(c.a / 255.0));
}
