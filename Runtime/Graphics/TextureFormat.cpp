/*
 * Answers questions about numeric texture-format codes: bytes per pixel, block and minimum sizes,
 * alpha and float classes, and the matching graphics format. Most functions are plain lookups
 * without state; IsNPOTSupported also reads the device capabilities. FillScriptingFormatCaps
 * combines the lookups with the device's usage bits into per-format tables, so caps.formatUsage
 * has to be filled before it runs. FillTexturePropertyInfo stands apart and copies a texture's id,
 * sizes and decode values into a property record.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include <bit>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
// Indexed by texture-format code 0 .. 65; compressed codes and codes without
// a format have 0, so their sizes always go through the block rules.
const uint8_t kBytesPerPixel[66] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,  // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,   // 10-19
    16, 2, 4, 12, 0, 0, 0, 0, 0, 0, // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 50-59
    0, 0, 2, 1, 0, 0,               // 60-65
};

bool InRange(int32_t value, int32_t first, int32_t last)
{
    return value >= first && value <= last;
}

// The 4x4 block families, the crunched forms included.
bool IsFourByFourBlockFormat(int32_t f)
{
    // PVRTC (30 to 33) and ASTC (48 to 59) are left out, as their blocks aren't always 4 x 4.
    return InRange(f, 10, 12) || InRange(f, 24, 29) || f == 34 || InRange(f, 41, 47) || f == 64 || f == 65;
}
}

int32_t GetBytesFromTextureFormat(int32_t f)
{
    // The bounds test keeps negative and large codes out of the table; the few codes from 1000 up
    // are handled by the switch, and the rest give 0.
    if (f >= 0 && f < 66)
        return kBytesPerPixel[f];
    switch (f)
    {
        case 1000: return 4;
        case 1001: return 1;
        case 1002: return 2;
        default: return 0;
    }
}

// Gives 0 for compressed formats, which have no bytes per pixel; 256 pixels of format 4 give 1024.
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t f)
{
    return width * GetBytesFromTextureFormat(f);
}

int32_t GetUncompressedBytesPerPixel(int32_t f)
{
    // The same ranges appear in IsCompressedTextureFormat and in IsDeviceCompressedFormat of the
    // decompression code, so a new compressed code has to be added to all three.
    if (InRange(f, 10, 12) || InRange(f, 24, 34) || InRange(f, 41, 59) || f == 64 || f == 65)
        return 0;
    return GetBytesFromTextureFormat(f);
}

// Rejects the gaps at 35 to 40 and at 60 and 61, as well as 0 and the codes from 1000 up.
bool IsValidTextureFormat(int32_t f)
{
    return InRange(f, 1, 34) || InRange(f, 41, 59) || InRange(f, 62, 65);
}

// PVRTC and ASTC also give 1 here; the edge of an ASTC block comes from GetASTCBlockEdge.
int32_t GetTextureFormatBlockSize(int32_t f)
{
    return IsFourByFourBlockFormat(f) ? 4 : 1;
}

int32_t GetTextureFormatMinimumSize(int32_t f)
{
    // Two blocks of 8 pixels, and below two of 4, matching the two-block minimum across that
    // PVRTCImage assumes.
    if (f == 30 || f == 31)
        return 16;
    if (f == 32 || f == 33)
        return 8;
    return IsFourByFourBlockFormat(f) ? 4 : 1;
}

// The crunched codes also share their graphics formats with these results in
// kTextureGraphicsFormats, so the two lists must agree.
int32_t GetUncrunchedTextureFormat(int32_t f)
{
    switch (f)
    {
        case 28: return 10;
        case 29: return 12;
        case 64: return 34;
        case 65: return 47;
        default: return f;
    }
}

// ASTC codes 54 to 59 count as having alpha and 48 to 53 don't, although both groups share block
// sizes and graphics formats.
bool HasAlphaTextureFormat(int32_t f)
{
    return f == 1 || f == 2 || InRange(f, 4, 6) || InRange(f, 11, 14) || f == 17 || f == 20 || f == 25 || f == 29 ||
           f == 31 || f == 33 || f == 46 || f == 47 || InRange(f, 54, 59) || f == 65;
}

bool IsHalfTextureFormat(int32_t f)
{
    return InRange(f, 15, 17);
}

bool IsFloatTextureFormat(int32_t f)
{
    return f == 6 || InRange(f, 18, 20) || f == 23;
}

// Covers all half and float formats plus 22 and 24, which neither of those two tests accepts.
bool IsHDRTextureFormat(int32_t f)
{
    return f == 6 || InRange(f, 15, 20) || InRange(f, 22, 24);
}

bool IsReadbackTextureFormat(int32_t f, int32_t graphicsApi)
{
    if (InRange(f, 3, 6) || f == 9 || f == 17 || f == 20 || f == 62)
        return true;
    return f == 7 && (graphicsApi == 8 || graphicsApi == 11 || graphicsApi == 16);
}

// Render-texture formats have a numbering of their own, so a texture-format code must not be
// passed here or to the next function.
bool IsDepthRenderTextureFormat(int32_t f)
{
    return f == 1 || f == 3;
}

bool IsHalfOrFloatRenderTextureFormat(int32_t f)
{
    return f == 2 || InRange(f, 11, 15) || f == 22;
}

// Tells how many mip levels A lies below B, by comparing the position of each size's highest set
// bit: 256 against 1024 gives 23 - 21 = 2. The larger of the width and height differences wins,
// and a bigger A gives 0. A size of zero is well defined and counts 32 leading zeros.
int32_t ComputeMipDifference(uint32_t widthA, uint32_t heightA, uint32_t widthB, uint32_t heightB)
{
    const int32_t dw = std::countl_zero(widthA) - std::countl_zero(widthB);
    const int32_t dh = std::countl_zero(heightA) - std::countl_zero(heightB);
    const int32_t d = dw > dh ? dw : dh;
    return d > 0 ? d : 0;
}

// Level 1 is enough without mipmaps, while a mipmapped texture needs level 2.
bool IsNPOTSupported(bool mipmapped)
{
    const int32_t level = GetGraphicsCaps().npotSupport;
    return mipmapped ? level == 2 : level > 0;
}

namespace
{
// An srgb value of 0 means that the format has no sRGB variant.
struct GraphicsFormatPair
{
    int16_t textureFormat;
    int16_t linear;
    int16_t srgb;
};

const GraphicsFormatPair kTextureGraphicsFormats[] = {
    {1, 54, 0}, {2, 66, 0}, {3, 7, 3}, {4, 8, 4}, {5, 8, 4}, {6, 52, 0}, {7, 68, 0}, {8, 58, 56},
    {9, 21, 0}, {10, 97, 96}, {11, 99, 98}, {12, 101, 100}, {13, 66, 0}, {14, 59, 57}, {15, 45, 0},
    {16, 46, 0}, {17, 48, 0}, {18, 49, 0}, {19, 50, 0}, {20, 52, 0}, {21, 141, 0}, {22, 73, 0},
    {23, 51, 0}, {24, 106, 0}, {25, 109, 108}, {26, 102, 0}, {27, 104, 0}, {28, 97, 96}, {29, 101, 100},
    {30, 111, 110}, {31, 115, 114}, {32, 113, 112}, {33, 117, 116}, {34, 118, 0}, {41, 125, 0},
    {42, 126, 0}, {43, 127, 0}, {44, 128, 0}, {45, 120, 119}, {46, 122, 121}, {47, 124, 123},
    {48, 130, 129}, {49, 132, 131}, {50, 134, 133}, {51, 136, 135}, {52, 138, 137}, {53, 140, 139},
    {54, 130, 129}, {55, 132, 131}, {56, 134, 133}, {57, 136, 135}, {58, 138, 137}, {59, 140, 139},
    {62, 6, 2}, {63, 5, 1}, {64, 118, 0}, {65, 124, 123},
};
}

// A request for sRGB falls back to the linear format when there is no variant: 10 gives 96, but 34
// still gives 118. Unknown codes give 0.
int32_t GetGraphicsFormat(int32_t f, bool sRGB)
{
    for (const GraphicsFormatPair& pair : kTextureGraphicsFormats)
        if (pair.textureFormat == f)
            return (sRGB && pair.srgb != 0) ? pair.srgb : pair.linear;
    return 0;
}

bool IsCrunchedTextureFormat(int32_t f)
{
    return f == 28 || f == 29 || f == 64 || f == 65;
}

bool IsCompressedTextureFormat(int32_t f)
{
    return InRange(f, 10, 12) || InRange(f, 24, 34) || InRange(f, 41, 59) || f == 64 || f == 65;
}

void FillScriptingFormatCaps(GraphicsCaps& caps)
{
    caps.formats.assign(kGraphicsFormatCount, GraphicsFormatCaps{});
    // Entry 0 keeps its default values, since 0 stands for no graphics format.
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        GraphicsFormatCaps& record = caps.formats[(size_t)format];
        record.usages = caps.formatUsage[format];
        // The OpenGL ES device marks the formats it can sample with bit 1
        // (values 2, 10 and 26) and never with the sample bit itself.
        record.sample = (record.usages & (kFormatUsageSampleBit | 2u)) != 0;
        // Asked for the sample usage, scripts then get the same answer.
        if (record.sample)
            record.usages |= kFormatUsageSampleBit;
        record.render = (record.usages & kFormatUsageRenderBit) != 0;
    }
    caps.textureFormats.assign(66, false);
    // Runs after the first loop because it depends on the sample flags set there.
    for (int32_t format = 0; format < 66; ++format)
    {
        if (!IsValidTextureFormat(format))
            continue;
        const int32_t graphicsFormat = GetGraphicsFormat(format, false);
        const bool sampled = graphicsFormat != 0 && caps.GetFormatCaps(graphicsFormat).sample;
        // A compressed format the device can't sample still counts when it can be decoded in
        // software: 34 is then true, while 10 stays false.
        caps.textureFormats[(size_t)format] = sampled || (IsCompressedTextureFormat(format) && HasSoftwareDecoder(format));
    }
}

void FillTexturePropertyInfo(TexturePropertyInfo& info, const Texture* texture, bool usePlainID)
{
    if (texture == nullptr)
    {
        // Only the id is reset; the other fields keep what they held, so they mean nothing while
        // the id is 0.
        info.textureID = 0;
        return;
    }
    // The same flag picks the id here and the sizes below, so the stored id goes with the GPU
    // sizes and the other id with the data sizes.
    info.textureID = (int32_t)(usePlainID ? texture->GetStoredTextureID() : texture->GetTextureID()).m_ID;
    info.classValue0 = texture->GetDimension();
    info.stereoUsage = texture->GetVRUsage();
    info.classValue2 = texture->GetUsageMode();
    const Vector2f texel = texture->GetTexelSize();
    info.texelSizeX = texel.x;
    info.texelSizeY = texel.y;
    info.width = usePlainID ? texture->GetGPUWidth() : texture->GetDataWidth();
    info.height = usePlainID ? texture->GetGPUHeight() : texture->GetDataHeight();
    const Vector4f decode = GetTextureDecodeValues(texture->GetUsageMode(), GetActiveColorSpace() == 1);
    info.hdrDecode[0] = decode.x;
    info.hdrDecode[1] = decode.y;
    info.hdrDecode[2] = decode.z;
    info.hdrDecode[3] = decode.w;
}
