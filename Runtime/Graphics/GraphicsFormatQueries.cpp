/*
 * Answers questions about graphics formats from the table behind GetGraphicsFormatDesc, works out
 * how many bytes an image takes, and converts pixels from one format to another. The yes-or-no
 * queries look at the flags, component counts and block size of a format's entry. The conversion
 * uses the size functions to step from slice to slice: uncompressed pixels go straight through a
 * blit, block-compressed ones are first decoded into a temporary RGBA image. The MSAA lookups
 * stand apart and use a small fixed table of their own.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const GraphicsFormatDesc& Desc(int32_t f)
{
    return GetGraphicsFormatDesc(f);
}

// Can be zero, so callers that divide by it test it first.
int32_t ComponentCount(const GraphicsFormatDesc& d)
{
    return d.colorComponents + d.alphaComponents;
}

// Entry 0 doubles as the fallback of both lookups below.
const MSAAUsageEntry kMSAAUsages[4] = {{3, 1}, {9, 2}, {10, 4}, {11, 8}};
}

int32_t GetColorComponentCount(int32_t f) { return Desc(f).colorComponents; }
int32_t GetAlphaComponentCount(int32_t f) { return Desc(f).alphaComponents; }
bool IsCompressedFormat(int32_t f) { return (Desc(f).flags & kFormatFlagBlockCompressed) != 0; }
bool IsPacked16BitColorFormat(int32_t f)
{
    // Formats from 141 up are refused whatever their components and block size; 141 itself is one
    // that GetGraphicsFormatString calls YUV.
    return Desc(f).colorComponents >= 3 && Desc(f).blockSize == 2 && f < 141;
}
int32_t GetBlockSize(int32_t f) { return Desc(f).blockSize; }
bool IsDepthFormat(int32_t f) { return (Desc(f).flags & kFormatFlagDepth) != 0; }
bool IsStencilFormat(int32_t f) { return (Desc(f).flags & kFormatFlagStencil) != 0; }
bool IsFloatFormat(int32_t f) { return (Desc(f).flags & kFormatFlagFloat) != 0; }
bool IsFloat32Format(int32_t f)
{
    const GraphicsFormatDesc& d = Desc(f);
    // Bytes per component: a 16-byte block with four components gives 4 and passes. The division
    // drops remainders, so three components packed into 4 bytes give 1 and count neither as
    // float32 nor as half.
    return (d.flags & kFormatFlagFloat) != 0 && ComponentCount(d) > 0 && d.blockSize / ComponentCount(d) == 4;
}
bool IsHalfFormat(int32_t f)
{
    const GraphicsFormatDesc& d = Desc(f);
    return (d.flags & kFormatFlagFloat) != 0 && ComponentCount(d) > 0 && d.blockSize / ComponentCount(d) == 2;
}
bool IsIntegerFormat(int32_t f) { return (Desc(f).flags & kFormatFlagInteger) != 0; }
bool IsSRGBFormat(int32_t f) { return (Desc(f).flags & kFormatFlagSRGB) != 0; }

uint32_t GetRowSize(int32_t f, uint32_t width)
{
    const GraphicsFormatDesc& d = Desc(f);
    // Multiplies before dividing and does not round up to whole blocks: width 8 with 8-byte blocks
    // 4 wide gives 16. A table entry without a block width gives 0 instead of a division by zero.
    return d.blockWidth == 0 ? 0 : width * d.blockSize / d.blockWidth;
}

uint32_t GetMinimumSize(int32_t f)
{
    const GraphicsFormatDesc& d = Desc(f);
    // One number serves as the minimum of both width and height, so it is the longest block edge:
    // blocks of 8x4 give 8.
    if (d.flags & kFormatFlagMobileCompressed)
        return std::max<uint32_t>(d.blockWidth, std::max<uint32_t>(d.blockHeight, d.blockDepth));
    return 1;
}

uint64_t ComputeGraphicsFormatSize(int32_t f, int32_t width, int32_t height)
{
    // Has to come before the clamps below, which would turn an empty image into one of the minimum
    // size.
    if (width <= 0 || height <= 0)
        return 0;
    const GraphicsFormatDesc& d = Desc(f);
    const int32_t minimum = (int32_t)GetMinimumSize(f);
    width = std::max(width, minimum);
    height = std::max(height, minimum);
    if (f >= 110 && f <= 128)
    {
        // The table keeps no block bytes for PVRTC: its own size rule.
        if (d.blockSize == 0)
            return ComputeTextureSize(width, height, (int32_t)d.textureFormat);
        // Bits per pixel: 8-byte blocks of 4x4 give 64 / 4 / 4 = 4, so an 8x8 image takes 4 * 64 /
        // 8 = 32 bytes. The + 7 rounds a part byte up, and the max calls charge for at least one
        // block each way.
        const uint64_t bits = (uint64_t)d.blockSize * 8 / d.blockWidth / d.blockHeight;
        return (bits * (uint64_t)std::max<int32_t>(width, d.blockWidth) * (uint64_t)std::max<int32_t>(height, d.blockHeight) + 7) / 8;
    }
    if (d.flags & kFormatFlagBlockCompressed)
    {
        // Rounds up to whole blocks: width 10 with 4-wide blocks gives 13 / 4 = 3. Widening to 64
        // bits first keeps the sum from overflowing.
        const uint64_t across = ((uint64_t)width + d.blockWidth - 1) / d.blockWidth;
        const uint64_t down = ((uint64_t)height + d.blockHeight - 1) / d.blockHeight;
        return (uint64_t)d.blockSize * across * down;
    }
    return (uint64_t)width * (uint64_t)height * d.blockSize;
}

uint64_t ComputeGraphicsFormatSize3D(int32_t f, int32_t width, int32_t height, int32_t depth)
{
    // A negative depth counts as 0; cast unclamped it would become a huge factor.
    return ComputeGraphicsFormatSize(f, width, height) * (uint64_t)std::max(depth, 0);
}

int32_t GetTextureFormatOfGraphicsFormat(int32_t f)
{
    return (int32_t)Desc(f).textureFormat;
}

MSAAUsageEntry GetMSAAUsageEntry(int32_t index)
{
    return (index >= 0 && index < 4) ? kMSAAUsages[index] : kMSAAUsages[0];
}

// A sample count that is not in the table gives 0, the same answer as a match on the first entry,
// so the result alone does not tell the two apart.
int32_t GetMSAAUsageIndex(int32_t samples)
{
    for (int32_t i = 0; i < 4; ++i)
        if (kMSAAUsages[i].samples == samples)
            return i;
    return 0;
}

namespace
{
    // Compressed slices through the software decoder into RGBA32, then into
    // the destination's format.
    bool DecompressGraphicsFormatPixels(int32_t from, const void* source, int32_t to, void* destination,
                                        uint32_t destinationRowBytes, int32_t width, int32_t height, int32_t depth)
    {
        // Here from and to are texture formats, already translated by ConvertGraphicsFormatPixels.
        // Depth is not tested: 0 or less still decodes one slice, because the loop runs at least
        // once.
        if (!HasSoftwareDecoder(from) || width <= 0 || height <= 0)
            return false;
        const uint64_t sourceSlice = ComputeTextureSize(width, height, from);
        const uint64_t destinationSlice = (uint64_t)destinationRowBytes * (uint64_t)height;
        const uint8_t* s = static_cast<const uint8_t*>(source);
        uint8_t* d = static_cast<uint8_t*>(destination);
        // One RGBA32 image serves as scratch for the whole loop and is freed on either way out.
        Image decoded(width, height, 4, kMemTempAlloc);
        for (int32_t slice = 0; slice < std::max(depth, 1); ++slice)
        {
            // A failure part way leaves the slices converted so far in the destination.
            if (!DecompressTextureImage(from, 4, width, height, s, sourceSlice, width, height, decoded.GetImageData()))
                return false;
            ImageReference out(width, height, (int32_t)destinationRowBytes, to, d);
            out.BlitImage(decoded, 0);
            s += sourceSlice;
            d += destinationSlice;
        }
        return true;
    }
}

bool ConvertGraphicsFormatPixels(int32_t sourceFormat, const void* source, int32_t destinationFormat, void* destination,
                                 uint32_t destinationRowBytes, int32_t width, int32_t height, int32_t depth)
{
    if (source == nullptr || destination == nullptr)
        return false;
    const int32_t from = GetTextureFormatOfGraphicsFormat(sourceFormat), to = GetTextureFormatOfGraphicsFormat(destinationFormat);
    // The test needs the graphics format, while the decoder and the blit take the texture formats
    // worked out above.
    if (IsCompressedFormat(sourceFormat))
        return DecompressGraphicsFormatPixels(from, source, to, destination, destinationRowBytes, width, height, depth);
    const uint32_t sourceRow = GetRowSize(sourceFormat, (uint32_t)width);
    const uint64_t sourceSlice = ComputeGraphicsFormatSize(sourceFormat, width, height);
    // Clamped so that a negative height cannot wrap round in the unsigned product.
    const uint64_t destinationSlice = (uint64_t)destinationRowBytes * (uint64_t)std::max(height, 0);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (int32_t slice = 0; slice < depth; ++slice)
    {
        // ImageReference takes a writable pointer, hence the cast; this one serves as the blit's
        // source. Source rows are taken as tightly packed, while the destination's row size is the
        // caller's.
        ImageReference in(width, height, (int32_t)sourceRow, from, const_cast<uint8_t*>(s));
        ImageReference out(width, height, (int32_t)destinationRowBytes, to, d);
        out.BlitImage(in, 0);
        s += sourceSlice;
        d += destinationSlice;
    }
    return true;
}

// Builds the name from letters, bits per component and a number type: swizzle 0, 1, 2, 3 in a
// 4-byte block flagged normalized and unsigned gives "RGBA8 UNorm". The few formats tested first
// have fixed names.
core::string GetGraphicsFormatString(int32_t f)
{
    if (f == 0)
        return "None";
    if (f == 53)
        return "Luminance8 UNorm";
    if (f == 141 || f == 146)
        return "YUV";
    const GraphicsFormatDesc& d = Desc(f);
    core::string text;
    const bool depthOrStencil = (d.flags & (kFormatFlagDepth | kFormatFlagStencil)) != 0;
    // Named formats take their text from the table and get no bit count further down.
    const bool named = (d.flags & kFormatFlagPacked) != 0 || (depthOrStencil && d.name != nullptr && d.name[0] != 0);
    if (named)
        text = d.name;
    else if (d.colorComponents == 0 && d.alphaComponents == 1)
        text = "Alpha";
    else
    {
        static const char* const kNames[6] = {"R", "G", "B", "A", "", ""};
        // Codes 0 to 3 add a letter; from 4 up nothing is added, and codes past the array are sent
        // to entry 4.
        for (uint32_t c : d.swizzle)
            text += kNames[c < 6 ? c : 4];
    }
    if (d.flags & kFormatFlagBlockCompressed)
    {
        text += " Compressed ";
        text += d.name;
    }
    else if (!named)
    {
        const int32_t count = ComponentCount(d);
        text += std::to_string(count == 0 ? 0 : d.blockSize * 8 / count).c_str();
    }
    if (!depthOrStencil)
    {
        const uint32_t fl = d.flags;
        // The order decides: sRGB is tested first, so a format also flagged normalized and
        // unsigned ends in "sRGB", not "UNorm".
        if (fl & kFormatFlagSRGB)
            text += " sRGB";
        else if ((fl & kFormatFlagUnsigned) && (fl & kFormatFlagFloat))
            text += " UFloat";
        else if ((fl & kFormatFlagSigned) && (fl & kFormatFlagFloat))
            text += " SFloat";
        else if ((fl & kFormatFlagNormalized) && (fl & kFormatFlagUnsigned))
            text += " UNorm";
        else if ((fl & kFormatFlagNormalized) && (fl & kFormatFlagSigned))
            text += " SNorm";
        else if ((fl & kFormatFlagInteger) && (fl & kFormatFlagUnsigned))
            text += " UInt";
        else if ((fl & kFormatFlagInteger) && (fl & kFormatFlagSigned))
            text += " SInt";
    }
    return text;
}

void WarnFormatDecompressed(int32_t f)
{
    PrintConsole("WARNING: %s format is not supported, decompressing texture\n", GetGraphicsFormatString(f).c_str());
}
