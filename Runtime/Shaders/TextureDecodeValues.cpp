/*
 * Selects a four-component decode vector by usage mode, either fixed or scaled by an intensity
 * that may first pass through the gamma curve below.
 */
#include "Runtime/Shaders/TextureDecodeValues.h"

#include <bit>
#include <cmath>

Vector4f GetTextureDecodeValues(int32_t usageMode, bool linear)
{
    switch (usageMode)
    {
        case 2:
        case 5:
        case 9:
            // 5 and 2 raised to the single-precision 2.2, rounded to float.
            return linear ? Vector4f(std::bit_cast<float>(0x4209F915u), 2.2f, 0.0f, 1.0f) : Vector4f(5.0f, 1.0f, 0.0f, 1.0f);
        case 1:
        case 7:
            return linear ? Vector4f(std::bit_cast<float>(0x4093088Du), 1.0f, 0.0f, 0.0f) : Vector4f(2.0f, 1.0f, 0.0f, 0.0f);
        case 4:
            return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

namespace
{
float GammaToLinear(float v)
{
    // Zero and negative input end here, so the powers below never see a negative base.
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v == 1.0f)
        return 1.0f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    // Above one the curve is a plain power: 2 gives about 4.5948, the same factor as the fixed
    // linear vector of modes 1 and 7.
    return std::pow(v, 2.2f);
}
}

Vector4f GetTextureDecodeValuesForIntensity(int32_t usageMode, bool linear, int32_t colorSpace, float v)
{
    const float i = colorSpace == 1 ? GammaToLinear(v) : v;
    switch (usageMode)
    {
        case 0:
            return Vector4f(i, 1.0f, 0.0f, 0.0f);
        case 1:
        case 7:
        {
            // Doubling comes before the conversion, and the linear flag alone decides whether to
            // convert; colorSpace has no effect in these modes.
            float d = 2.0f * v;
            if (linear)
                d = GammaToLinear(d);
            return Vector4f(d, 1.0f, 0.0f, 0.0f);
        }
        case 2:
        case 5:
        case 9:
            return linear ? Vector4f(GammaToLinear(v) * std::bit_cast<float>(0x4209F915u), 2.2f, 0.0f, 1.0f)
                          : Vector4f(i * 5.0f, 1.0f, 0.0f, 1.0f);
        // The intensity is ignored here and in the default case.
        case 4:
            return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}
