/*
 * Translates engine format numbers into Metal ones and back through switches, tables and range
 * arithmetic, with no changing state, so calls may come in any order. Several engine formats can
 * share one Metal number, so a way back returns one representative, not necessarily the format
 * that went in. Numbers without an entry fall to a default instead of raising an error. The size,
 * block and capability queries take the Metal numbers that the mappings yield, so a pixel format
 * added to a mapping may need an entry in those too.
 */
#include "Runtime/GfxDevice/metal/MetalFormats.h"

namespace metal
{
    PixelFormat PixelFormatOfTextureFormat(int f, bool sRGB, int* storedAs)
    {
        // Formats 3, 5 and 8 are stored as 4 and format 2 as 13, matching the shared cases in the
        // switch below: each group has one pixel format, so its data must reach one layout. Any
        // other number, even an unknown one, is stored as itself.
        if (storedAs != nullptr)
            *storedAs = (f == 3 || f == 5 || f == 8) ? 4 : f == 2 ? 13 : f;
        // {linear, sRGB}; one value when both are the same.
        struct Pair
        {
            PixelFormat linear, srgb;
        };
        // Stays {0, 0} for a texture format without a case, so the caller gets the invalid pixel
        // format 0 whatever sRGB says.
        Pair p = {0, 0};
        switch (f)
        {
            case 1: p = {1, 1}; break;
            case 2: case 13: p = {42, 42}; break;
            case 3: case 4: case 5: case 8: p = {70, 71}; break;
            case 6: case 20: p = {125, 125}; break;
            case 7: p = {40, 40}; break;
            case 9: p = {20, 20}; break;
            case 14: p = {80, 81}; break;
            case 15: p = {25, 25}; break;
            case 16: p = {65, 65}; break;
            case 17: p = {115, 115}; break;
            case 18: p = {55, 55}; break;
            case 19: p = {105, 105}; break;
            case 21: p = {240, 240}; break;
            case 22: p = {93, 93}; break;
            case 30: p = {160, 161}; break;
            case 31: p = {164, 165}; break;
            case 32: p = {162, 163}; break;
            case 33: p = {166, 167}; break;
            case 34: case 45: p = {180, 181}; break;
            case 41: p = {170, 170}; break;
            case 42: p = {172, 172}; break;
            case 43: p = {174, 174}; break;
            case 44: p = {176, 176}; break;
            case 46: p = {182, 183}; break;
            case 47: p = {178, 179}; break;
            // From here to format 59 the linear number is the larger of the two, unlike the pairs
            // above, so the sRGB number can't be had by adding 1.
            case 48: case 54: p = {204, 186}; break;
            case 49: case 55: p = {206, 188}; break;
            case 50: case 56: p = {208, 190}; break;
            case 51: case 57: p = {212, 194}; break;
            case 52: case 58: p = {216, 198}; break;
            case 53: case 59: p = {218, 200}; break;
            case 62: p = {30, 31}; break;
            case 63: p = {10, 11}; break;
            default: break;
        }
        return sRGB ? p.srgb : p.linear;
    }

    PixelFormat PixelFormatOfRenderTextureFormat(int f, bool sRGB)
    {
        // Both tables are indexed by the render-texture format and must stay aligned, 29 entries
        // each. They differ only at 0, 7, 16, 20, 25, 26 and 27. A 0 entry, as at 1, 3 and 21,
        // means there is no pixel format.
        static const PixelFormat linear[29] = {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 110, 125, 105, 65, 55, 25, 10, 123, 103, 53, 80, 0, 92, 60, 113, 30, 552, 554, 20};
        static const PixelFormat srgb[29] = {81, 0, 115, 0, 40, 42, 41, 71, 90, 92, 110, 125, 105, 65, 55, 25, 11, 123, 103, 53, 81, 0, 92, 60, 113, 31, 553, 555, 20};
        if (f < 0 || f > 28)
            return 0;
        return sRGB ? srgb[f] : linear[f];
    }

    PixelFormat DepthPixelFormatOfDepthFormat(int depthFormat)
    {
        // Depth and stencil are separate pixel formats: depth format 2 yields 252 here and 253
        // from the stencil function, while any other non-zero one yields 252 and no stencil.
        return depthFormat != 0 ? 252 : 0;
    }

    PixelFormat StencilPixelFormatOfDepthFormat(int depthFormat)
    {
        return depthFormat == 2 ? 253 : 0;
    }

    int DepthFormatOfDepthPixelFormat(PixelFormat format)
    {
        // Only the combined format 260 tells of a stencil. 252 serves depth with or without one
        // and comes back as 1; 0 is never returned.
        return format == 260 ? 2 : 1;
    }

    int RenderTextureFormatOfPixelFormat(PixelFormat f)
    {
        switch (f)
        {
            case 10: case 11: return 16;
            case 25: return 15;
            case 30: case 31: return 25;
            case 40: return 4;
            case 41: return 6;
            case 42: return 5;
            case 53: return 19;
            case 55: return 14;
            case 60: return 23;
            case 65: return 13;
            case 71: return 7;
            case 90: return 8;
            // Render-texture formats 9 and 22 both map to 92, so the way back settles on 22.
            case 92: return 22;
            case 103: return 18;
            case 105: return 12;
            case 110: return 10;
            case 113: return 24;
            case 115: return 2;
            case 123: return 17;
            case 125: return 11;
            case 552: case 553: return 26;
            case 554: case 555: return 27;
            // 80 and 81 belong here: their format is 0, which is also the answer for an unknown
            // pixel format, so a caller can't tell the two apart.
            default: return 0;
        }
    }

    int ReadbackTextureFormatOfPixelFormat(PixelFormat f)
    {
        switch (f)
        {
            case 10: return 63;
            case 20: return 9;
            case 30: case 60: return 62;
            case 65: return 16;
            case 70: case 71: return 4;
            case 115: return 17;
            case 125: return 20;
            // 80 comes here too, and texture format 14 is the one that maps to 80 above.
            default: return 14;
        }
    }

    uint32_t BytesPerPixel(PixelFormat f)
    {
        switch (f)
        {
            case 10: case 11: case 253:
                return 1;
            case 20: case 25: case 30: case 31: case 40: case 41: case 42:
                return 2;
            case 53: case 55: case 60: case 65: case 70: case 71: case 80: case 81: case 90: case 92: case 93: case 252: case 554: case 555:
                return 4;
            case 103: case 105: case 110: case 113: case 115: case 260: case 552: case 553:
                return 8;
            case 123: case 125:
                return 16;
            default:
                // Block-compressed formats such as 160 or 204 end here, as do unknown ones. A
                // caller has to check for 0 before dividing by the result or sizing a buffer with
                // it.
                return 0;
        }
    }

    uint32_t BlockWidth(PixelFormat f)
    {
        switch (f)
        {
            case 160: case 161: case 164: case 165: return 16;
            case 162: case 163: case 166: case 167: return 8;
            case 170: case 172: case 174: case 176:
            case 178: case 179: case 180: case 181: case 182: case 183: return 4;
            case 186: case 204: return 4;
            case 188: case 206: return 5;
            case 190: case 208: return 6;
            case 194: case 212: return 8;
            case 198: case 216: return 10;
            case 200: case 218: return 12;
            // 1 rather than 0, so rounding to a multiple of the result leaves uncompressed sizes
            // unchanged and never divides by zero.
            default: return 1;
        }
    }

    bool IsColorRenderTargetFormat(PixelFormat f)
    {
        switch (f)
        {
            case 10: case 11: case 20: case 25: case 30: case 31: case 40: case 41: case 42: case 53: case 55: case 60: case 65:
            case 70: case 71: case 80: case 81: case 90: case 92: case 93: case 103: case 105: case 110: case 115: case 123: case 125:
            case 552: case 553: case 554: case 555:
                return true;
            default:
                return false;
        }
    }

    bool IsBlendableColorFormat(PixelFormat f)
    {
        // Builds on the render-target list, so a format added there counts as blendable unless it
        // is excluded here as well.
        return IsColorRenderTargetFormat(f) && f != 53 && f != 103 && f != 123;
    }

    VertexFormat VertexFormatOfChannel(int f, int d)
    {
        // Rows of dimensions 1 to 4.
        static const VertexFormat table[13][4] = {
            {28, 29, 30, 31}, // float
            {0, 25, 26, 27},  // half
            {0, 7, 8, 9},     // unorm8
            {0, 7, 8, 9},     // unorm8 (colour)
            {0, 10, 11, 12},  // snorm8
            {0, 19, 20, 21},  // unorm16
            {0, 22, 23, 24},  // snorm16
            {0, 1, 2, 3},     // uint8
            {0, 4, 5, 6},     // sint8
            {0, 13, 14, 15},  // uint16
            {0, 16, 17, 18},  // sint16
            {36, 37, 38, 39}, // uint32
            {32, 33, 34, 35}, // sint32
        };
        // Both arguments index the table, so anything outside it is turned away first, negative
        // values included.
        if (f < 0 || f > 12 || d < 1 || d > 4)
            return 0;
        // Column 0 holds dimension 1: format 5 with dimension 3 reads table[5][2], which is 20.
        // Only the float, uint32 and sint32 rows have a one-component entry; the others give 0.
        return table[f][d - 1];
    }

    VertexFormat VertexFormatOfDataType(uint32_t t)
    {
        // Data types and vertex formats both run upwards by component count within a range, so the
        // offset carries over: 5 gives 28 + 2 = 30, the three-component float of the table above.
        if (t >= 3 && t <= 6)
            return 28 + (t - 3);
        if (t >= 17 && t <= 19)
            return 25 + (t - 17);
        if (t >= 29 && t <= 32)
            return 32 + (t - 29);
        if (t >= 33 && t <= 36)
            return 36 + (t - 33);
        if (t >= 42 && t <= 44)
            return 13 + (t - 42);
        if (t >= 50 && t <= 52)
            return 1 + (t - 50);
        return 0;
    }

    namespace
    {
        uint32_t NextPowerOfTwo(uint32_t v)
        {
            // 12 gives 16, and 0 gives 1. The loop ends only for v up to 2^31, beyond which p
            // would wrap to 0; the largest value passed below is 4 * 4 * 4 = 64.
            uint32_t p = 1;
            while (p < v)
                p <<= 1;
            return p;
        }
    }

    VertexFormat VertexFormatAndSizeOfDataType(uint32_t t, uint32_t* elementSize)
    {
        // Component bytes, rows and columns of the data type.
        uint32_t component = 0, rows = 1, columns = 1;
        VertexFormat format = 0;
        if (t >= 3 && t <= 6)
        {
            component = 4, rows = t - 2, format = 28 + (t - 3);
        }
        else if (t >= 7 && t <= 15)
        {
            // Nine matrix types, rows counting fastest: 12 is offset 5, so 5 / 3 gives 3 columns
            // and 5 % 3 gives 4 rows, 48 bytes rounded up to 64. A matrix gets a size, but its
            // format stays 0.
            component = 4, columns = 2 + (t - 7) / 3, rows = 2 + (t - 7) % 3;
        }
        else if (t == 16)
        {
            component = 2, format = 53;
        }
        else if (t >= 17 && t <= 19)
        {
            component = 2, rows = t - 15, format = 25 + (t - 17);
        }
        else if (t >= 20 && t <= 28)
        {
            component = 2, columns = 2 + (t - 20) / 3, rows = 2 + (t - 20) % 3;
        }
        else if (t >= 29 && t <= 32)
        {
            component = 4, rows = t - 28, format = 32 + (t - 29);
        }
        else if (t >= 33 && t <= 36)
        {
            component = 4, rows = t - 32, format = 36 + (t - 33);
        }
        else if (t >= 37 && t <= 40)
        {
            // The one-component type has a number outside the run of its wider siblings, so it is
            // picked apart: 37 gives 50, while 38 to 40 give 16 to 18. The next three branches do
            // the same.
            component = 2, rows = t - 36, format = t == 37 ? 50 : 16 + (t - 38);
        }
        else if (t >= 41 && t <= 44)
        {
            component = 2, rows = t - 40, format = t == 41 ? 49 : 13 + (t - 42);
        }
        else if (t >= 45 && t <= 48)
        {
            component = 1, rows = t - 44, format = t == 45 ? 46 : 4 + (t - 46);
        }
        else if (t >= 49 && t <= 52)
        {
            component = 1, rows = t - 48, format = t == 49 ? 45 : 1 + (t - 50);
        }
        else if (t >= 53 && t <= 56)
        {
            // These types have a size but no vertex format, so format stays 0.
            component = 1, rows = t - 52;
        }
        // A component of 0 marks a type that no branch matched. It needs its own test because
        // NextPowerOfTwo(0) is 1. For type 31, 4 * 3 = 12 bytes become 16.
        if (elementSize != nullptr)
            *elementSize = component == 0 ? 0 : NextPowerOfTwo(component * rows * columns);
        return format;
    }
}
