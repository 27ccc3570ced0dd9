#include "Runtime/Shaders/TextureDecodeValues.h"

#include <bit>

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
