#pragma once

// Colour gradients over [0, 1]: up to eight colour keys and eight alpha keys,
// blended or stepped, and the compact 8-bit table the particle kernels read.

#include <cstdint>

#include "Runtime/Math/Color.h"

// Packs a float colour to bytes: each channel limited to [0, 1], x 255, + 0.5,
// truncated; a channel that is not a number gives 0.
ColorRGBA32 ToColorRGBA32(const ColorRGBAf& color);

// Four evaluated colours, one array per channel.
struct GradientColors4
{
    float r[4];
    float g[4];
    float b[4];
    float a[4];
};

enum GradientMode
{
    kGradientModeBlend = 0,
    kGradientModeFixed = 1,
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;
    // Key times are fractions of this.
    static constexpr float kTimeScale = 65535.0f;

    Gradient();

    // Fewer than two keys become two equal keys at times 0 and 65535.
    void SwitchToColorKeysFromConstant();
    void SwitchToAlphaKeysFromConstant();

    GradientColors4 EvaluateBlend4(const float times[4]) const;
    GradientColors4 EvaluateFixed4(const float times[4]) const;
    // By the mode: 0 blend, anything else fixed.
    GradientColors4 Evaluate4(const float times[4]) const;
    // The same, packed to bytes.
    void EvaluateColor32(const float times[4], ColorRGBA32 out[4]) const;

    // Same mode, counts, used times, used colour keys (r, g, b) and used
    // alpha keys (a).
    friend bool operator==(const Gradient& x, const Gradient& y);
    friend bool operator!=(const Gradient& x, const Gradient& y) { return !(x == y); }

    static const char* GetTypeString() { return "Gradient"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Key i holds colour key i in r, g, b and alpha key i in a.
    ColorRGBAf m_Keys[kMaxKeys];
    std::uint16_t m_ColorTimes[kMaxKeys];
    std::uint16_t m_AlphaTimes[kMaxKeys];
    std::uint8_t m_NumColorKeys;
    std::uint8_t m_NumAlphaKeys;
    std::int32_t m_Mode;
};

// The 8-bit table of a gradient: colours at ascending times with the inverse
// time steps, for kernels that interpolate bytes.
struct GradientColorTable
{
    static constexpr int kMaxEntries = 16;
    ColorRGBA32 colors[kMaxEntries];
    float times[kMaxEntries];
    float inverseDeltas[kMaxEntries];
    std::int32_t count;
};

void BuildGradientColorTable(const Gradient& gradient, GradientColorTable& table);

// Native side of the scripting API's Gradient.
namespace Gradient_Bindings
{
Gradient* Init();
void Cleanup(Gradient* gradient);
bool Internal_Equals(const Gradient* a, const Gradient* b);
}

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data packs each key into bytes; a key it lacks keeps its colour.
        for (int i = 0; i < kMaxKeys; ++i)
        {
            ColorRGBA32 packed;
            if (transfer.Transfer(packed, kKeyNames[i]))
                m_Keys[i] = ColorFromBytes(packed);
        }
    }
    else
    {
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
    }
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    // The two one-byte counts leave the stream unaligned for what follows.
    transfer.Align();
    if (transfer.IsReading())
    {
        // A damaged file must not make evaluation read past the eight keys.
        if (m_NumColorKeys > kMaxKeys)
            m_NumColorKeys = kMaxKeys;
        if (m_NumAlphaKeys > kMaxKeys)
            m_NumAlphaKeys = kMaxKeys;
        SwitchToColorKeysFromConstant();
        SwitchToAlphaKeysFromConstant();
    }
}
