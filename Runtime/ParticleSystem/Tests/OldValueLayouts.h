#pragma once

// The version-1 stored layouts of the particle values, for the readers'
// conversion tests and fuzz target: the curve value kept its two constants
// in the curves' first keys, the colour value its colours as bytes.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

struct OldMinMaxCurve
{
    std::uint16_t mode = 3;
    float scalar = 2.0f;
    float minScalar = 9.0f;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "minMaxState");
        transfer.Align();
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
    }
};

struct OldMinMaxGradient
{
    std::uint16_t mode = 2;
    ColorRGBA32 minColor = ColorRGBA32(0, 0, 255, 128);
    ColorRGBA32 maxColor = ColorRGBA32(255, 0, 0, 128);
    Gradient maxGradient;
    Gradient minGradient;
    bool withMaxColor = true;
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "minMaxState");
        transfer.Align();
        transfer.Transfer(minColor, "minColor");
        if (withMaxColor)
            transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
    }
};
