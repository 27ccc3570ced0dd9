#include "Platform/Metal/MetalPixelFormatSizes.h"

namespace mtl
{
    uint32_t BytesPerPixelOfFormat(PixelFormat format)
    {
        switch (format)
        {
            case 1: // A8Unorm
            case 10: case 11: case 12: case 13: case 14: // R8 forms
            case 253: // Stencil8
                return 1;
            case 20: case 22: case 23: case 24: case 25: // R16 forms
            case 30: case 31: case 32: case 33: case 34: // RG8 forms
            case 40: case 41: case 42: case 43: // packed 16-bit forms
            case 250: // Depth16Unorm
                return 2;
            case 53: case 54: case 55: // R32 forms
            case 60: case 62: case 63: case 64: case 65: // RG16 forms
            case 70: case 71: case 72: case 73: case 74: // RGBA8 forms
            case 80: case 81: // BGRA8
            case 90: case 91: case 92: case 93: // RGB10A2, RG11B10, RGB9E5
            case 252: // Depth32Float
            case 554: case 555: // BGR10_XR
                return 4;
            case 103: case 104: case 105: // RG32 forms
            case 110: case 112: case 113: case 114: case 115: // RGBA16 forms
            case 260: // Depth32Float_Stencil8
            case 552: case 553: // BGRA10_XR
                return 8;
            case 123: case 124: case 125: // RGBA32 forms
                return 16;
            default:
                return 0;
        }
    }

    bool IsDepthOrStencilFormat(PixelFormat format)
    {
        return format == 250 || format == 252 || format == 253 || format == 255 || format == 260;
    }
}
