/*
 * Reads and writes single pixels and rectangles of raw texture data as colours. GetImagePixel and
 * SetImagePixel hold the per-format layouts, and the other functions work out addresses and call
 * them. Block-compressed data goes through DecompressImageRegion, which decodes the blocks around
 * a rectangle into a temporary buffer; CopyDecodedRegion takes out the wanted pixels, and
 * FreeDecodedRegion must follow. Rectangle functions return false on failure, while single-pixel
 * reads fall back to white. Except in ImageReference's own methods, rows are taken as tightly
 * packed.
 */
#include "Runtime/Graphics/ImagePixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Math/Gradient.h"

const char* const kUnsupportedPixelReadFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, R8, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kUnsupportedPixelWriteFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, R8, Alpha8 or one of float formats";
const char* const kNoPartialDecompression =
    "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).";

namespace
{
    // Both ends are included.
    inline bool InPixelFormatRange(int32_t v, int32_t a, int32_t b) { return v >= a && v <= b; }
    const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

    inline uint16_t Load16(const uint8_t* p)
    {
        // Pixel addresses need not be aligned, so the load and store helpers here go through
        // memcpy.
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    inline void Store16(uint8_t* p, uint32_t v)
    {
        const uint16_t w = (uint16_t)v;
        std::memcpy(p, &w, 2);
    }
    inline uint32_t Load32(const uint8_t* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    inline float LoadFloat(const uint8_t* p, int32_t i)
    {
        float v;
        std::memcpy(&v, p + i * 4, 4);
        return v;
    }
    inline void StoreFloat(uint8_t* p, int32_t i, float v) { std::memcpy(p + i * 4, &v, 4); }
    inline float Half(const uint8_t* p, int32_t i) { return HalfToFloat(Load16(p + i * 2)); }
    inline void StoreHalf(uint8_t* p, int32_t i, float v) { Store16(p + i * 2, FloatToHalf(v)); }

    // Maps 0 to 1 onto 0 to levels, rounding to nearest: 0.5 with 31 levels gives 15.5 + 0.5 = 16.
    // The result never exceeds levels, so packed fields can be shifted and combined without masks.
    inline uint32_t Quantize(float v, uint32_t levels)
    {
        // Written as a negated test so that NaN also gives 0 rather than reaching the integer
        // cast.
        if (!(v >= 0.0f))
            return 0;
        if (v > 1.0f)
            return levels;
        return (uint32_t)(v * (float)levels + 0.5f);
    }
    inline uint8_t Q8(float v) { return (uint8_t)Quantize(v, 255); }

    // Formats refused by the single-pixel and bilinear reads. Rectangle reads have their own test
    // and still accept 30 to 33 when the whole image is asked for.
    bool IsBlockWithoutPixelReads(int32_t f) { return InPixelFormatRange(f, 10, 12) || InPixelFormatRange(f, 24, 33); }
    // The same set as IsPartiallyDecompressibleFormat; change both together, or single-pixel and
    // rectangle reads will disagree.
    bool IsDecodableCompressed(int32_t f) { return f == 34 || InPixelFormatRange(f, 41, 59) || f == 64 || f == 65; }

    // Blocks are taken as square, with an edge of 4 unless the format has an ASTC edge. Formats 30
    // to 33 never get here, because DecompressImageRegion decodes them whole first.
    int32_t RegionBlockEdge(int32_t f)
    {
        const int32_t astc = GetASTCBlockEdge(f);
        return astc != 0 ? astc : 4;
    }
}

// Brings a coordinate into 0 to size - 1. With size 4, -1 becomes 0 when clamped and 3 when
// repeated, and 5 becomes 3 or 1.
int32_t AddressPixelCoordinate(int32_t value, int32_t size, bool clamp)
{
    // Guards the modulo against a zero divisor and std::clamp against an upper bound below the
    // lower one.
    if (size < 1)
        return 0;
    if (clamp)
        return std::clamp(value, 0, size - 1);
    const int32_t m = value % size;
    // The remainder takes the sign of the value in C++, so a negative one is moved up by one
    // period.
    return m < 0 ? m + size : m;
}

bool IsPartiallyDecompressibleFormat(int32_t f)
{
    return f == 34 || InPixelFormatRange(f, 41, 59) || f == 64 || f == 65;
}

// Decodes the pixel at p without bounds checks; p must hold all bytes of one pixel. Channels a
// format lacks read as 1, so format 1 gives white with alpha, whereas Read8 of the blitter gives
// black. Float formats come back unclamped.
ColorRGBAf GetImagePixel(const uint8_t* p, int32_t f)
{
    const float k255 = 255.0f;
    switch (f)
    {
        case 1: return ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] / k255);
        case 3: return ColorRGBAf(p[0] / k255, p[1] / k255, p[2] / k255, 1.0f);
        case 8: return ColorRGBAf(p[2] / k255, p[1] / k255, p[0] / k255, 1.0f);
        case 4: return ColorRGBAf(p[0] / k255, p[1] / k255, p[2] / k255, p[3] / k255);
        case 5: return ColorRGBAf(p[1] / k255, p[2] / k255, p[3] / k255, p[0] / k255);
        case 14: return ColorRGBAf(p[2] / k255, p[1] / k255, p[0] / k255, p[3] / k255);
        case 1000: return ColorRGBAf(p[3] / k255, p[2] / k255, p[1] / k255, p[0] / k255);
        case 62: return ColorRGBAf(p[0] / k255, p[1] / k255, 1.0f, 1.0f);
        case 63: return ColorRGBAf(p[0] / k255, 1.0f, 1.0f, 1.0f);
        case 1001: return ColorRGBAf(p[0] / k255, p[0] / k255, p[0] / k255, 1.0f);
        case 2:
        {
            const uint32_t v = Load16(p);
            const float k = 0.06666667f;
            return ColorRGBAf(((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k, ((v >> 12) & 15) * k);
        }
        case 13:
        {
            const uint32_t v = Load16(p);
            const float k = 0.06666667f;
            return ColorRGBAf(((v >> 12) & 15) * k, ((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k);
        }
        case 7:
        {
            const uint32_t v = Load16(p);
            return ColorRGBAf(((v >> 11) & 31) * 0.032258064f, ((v >> 5) & 63) * 0.015873017f, (v & 31) * 0.032258064f, 1.0f);
        }
        case 1002:
        {
            const uint32_t v = Load16(p);
            return ColorRGBAf(((v >> 10) & 31) * 0.032258064f, ((v >> 5) & 31) * 0.032258064f, (v & 31) * 0.032258064f,
                              (v >> 15) ? 1.0f : 0.0f);
        }
        case 9: return ColorRGBAf(Load16(p) / 65535.0f, 1.0f, 1.0f, 1.0f);
        case 15: return ColorRGBAf(Half(p, 0), 1.0f, 1.0f, 1.0f);
        case 16: return ColorRGBAf(Half(p, 0), Half(p, 1), 1.0f, 1.0f);
        case 17: return ColorRGBAf(Half(p, 0), Half(p, 1), Half(p, 2), Half(p, 3));
        case 18: return ColorRGBAf(LoadFloat(p, 0), 1.0f, 1.0f, 1.0f);
        case 19: return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), 1.0f, 1.0f);
        case 23: return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), 1.0f);
        case 20: return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3));
        case 6: return ColorRGBAf(LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3), LoadFloat(p, 0));
        case 22:
        {
            float rgb[3];
            UnpackRGB9E5(Load32(p), rgb);
            return ColorRGBAf(rgb[0], rgb[1], rgb[2], 1.0f);
        }
        default:
            // Compressed formats end here too, since a single address does not identify one of
            // their pixels.
            ErrorString(kUnsupportedPixelReadFormat);
            return kWhite;
    }
}

// Encodes one colour at p, ignoring channels the format lacks. Integer formats clamp to 0 to 1 and
// round; the 32-bit float formats store values as they are. An unknown format is logged, leaves
// the bytes unchanged and returns false.
bool SetImagePixel(uint8_t* p, const ColorRGBAf& c, int32_t f)
{
    switch (f)
    {
        case 1: p[0] = Q8(c.a); return true;
        case 3: p[0] = Q8(c.r); p[1] = Q8(c.g); p[2] = Q8(c.b); return true;
        case 8: p[0] = Q8(c.b); p[1] = Q8(c.g); p[2] = Q8(c.r); return true;
        case 4: p[0] = Q8(c.r); p[1] = Q8(c.g); p[2] = Q8(c.b); p[3] = Q8(c.a); return true;
        case 5: p[0] = Q8(c.a); p[1] = Q8(c.r); p[2] = Q8(c.g); p[3] = Q8(c.b); return true;
        case 14: p[0] = Q8(c.b); p[1] = Q8(c.g); p[2] = Q8(c.r); p[3] = Q8(c.a); return true;
        case 1000: p[0] = Q8(c.a); p[1] = Q8(c.b); p[2] = Q8(c.g); p[3] = Q8(c.r); return true;
        case 62: p[0] = Q8(c.r); p[1] = Q8(c.g); return true;
        case 63: p[0] = Q8(c.r); return true;
        case 2:
            Store16(p, (Quantize(c.a, 15) << 12) | (Quantize(c.r, 15) << 8) | (Quantize(c.g, 15) << 4) | Quantize(c.b, 15));
            return true;
        case 13:
            Store16(p, (Quantize(c.r, 15) << 12) | (Quantize(c.g, 15) << 8) | (Quantize(c.b, 15) << 4) | Quantize(c.a, 15));
            return true;
        case 7: Store16(p, (Quantize(c.r, 31) << 11) | (Quantize(c.g, 63) << 5) | Quantize(c.b, 31)); return true;
        case 1002:
            // With one level, alpha rounds to a single bit: 0.5 and above sets it, less clears it.
            Store16(p, (Quantize(c.a, 1) << 15) | (Quantize(c.r, 31) << 10) | (Quantize(c.g, 31) << 5) | Quantize(c.b, 31));
            return true;
        case 9: Store16(p, Quantize(c.r, 65535)); return true;
        // The weighted sum is rounded once at the end, so white gives 255; the blitter's truncated
        // tables give 254.
        case 1001: p[0] = Q8(0.299f * c.r + 0.587f * c.g + 0.114f * c.b); return true;
        case 15: case 16: case 17:
        {
            // Requested before the first StoreHalf, because this path may run without the blitter
            // having prepared the half table.
            BuildFloatToHalfTable();
            const float v[4] = {c.r, c.g, c.b, c.a};
            const int32_t n = f == 15 ? 1 : f == 16 ? 2 : 4;
            for (int32_t i = 0; i < n; ++i)
                StoreHalf(p, i, v[i]);
            return true;
        }
        case 18: StoreFloat(p, 0, c.r); return true;
        case 19: StoreFloat(p, 0, c.r); StoreFloat(p, 1, c.g); return true;
        case 23: StoreFloat(p, 0, c.r); StoreFloat(p, 1, c.g); StoreFloat(p, 2, c.b); return true;
        case 20: StoreFloat(p, 0, c.r); StoreFloat(p, 1, c.g); StoreFloat(p, 2, c.b); StoreFloat(p, 3, c.a); return true;
        case 6: StoreFloat(p, 0, c.a); StoreFloat(p, 1, c.r); StoreFloat(p, 2, c.g); StoreFloat(p, 3, c.b); return true;
        case 22:
        {
            const uint32_t packed = PackRGB9E5(c.r, c.g, c.b);
            std::memcpy(p, &packed, 4);
            return true;
        }
        default:
            ErrorString(kUnsupportedPixelWriteFormat);
            return false;
    }
}

ColorRGBAf ImageReference::GetPixel(int32_t x, int32_t y) const
{
    // Offsets are computed in intptr_t: on a 64-bit host, row 10000 with 300000 bytes a row is
    // past the 32-bit range.
    return GetImagePixel(m_Image + (intptr_t)y * m_RowBytes + (intptr_t)x * GetBytesFromTextureFormat(m_Format), m_Format);
}

void ImageReference::SetPixel(int32_t x, int32_t y, bool clampX, bool clampY, const ColorRGBAf& color)
{
    // Addressing comes before the offset is formed, so coordinates outside the image land on an
    // edge or wrap around. The image must have pixels, as m_Image is not tested.
    x = AddressPixelCoordinate(x, m_Width, clampX);
    y = AddressPixelCoordinate(y, m_Height, clampY);
    SetImagePixel(m_Image + (intptr_t)y * m_RowBytes + (intptr_t)x * GetBytesFromTextureFormat(m_Format), color, m_Format);
}

// Decodes at least the requested rectangle, widened to whole blocks, into a temporary buffer. The
// caller checks decoded and passes the region to FreeDecodedRegion even when decoding failed. The
// rectangle must lie inside the image, and data must hold the full size computed from the
// dimensions and format.
DecodedImageRegion DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                                         int32_t y, int32_t w, int32_t h)
{
    DecodedImageRegion region;
    region.isFloat = format == 24;
    // Format 24 decodes to four floats a pixel, the others to four bytes. CopyDecodedRegion relies
    // on isFloat to pick the matching stride.
    const int32_t outFormat = region.isFloat ? 20 : 4;
    const uint64_t imageBytes = ComputeTextureSize(width, height, format);
    if (data == nullptr || width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return region;
    // Formats 30 to 33 are decoded whole even for a small rectangle, so the region may be much
    // larger than asked for.
    if ((x == 0 && y == 0 && w == width && h == height) || InPixelFormatRange(format, 30, 33))
    {
        region.rowLength = width;
        region.rows = height;
        region.buffer = static_cast<uint8_t*>(AllocateWithLabel((size_t)ComputeTextureSize(width, height, outFormat), kMemTempAlloc));
        region.decoded =
            DecompressTextureImage(format, outFormat, width, height, data, imageBytes, width, height, region.buffer);
        return region;
    }
    // Rounds the start down and the end up to block edges. With edge 4, x = 3 and w = 2 start at 0
    // and span 8 pixels, because the two pixels lie in different blocks; x = 5 and w = 2 start at
    // 4 and span 4.
    const int32_t b = RegionBlockEdge(format);
    region.originX = b * (x / b);
    region.originY = b * (y / b);
    region.rowLength = (x + w - 1) / b * b + b - region.originX;
    region.rows = (y + h - 1) / b * b + b - region.originY;
    const size_t rowBytes = (size_t)region.rowLength * (size_t)GetBytesFromTextureFormat(outFormat);
    region.buffer = static_cast<uint8_t*>(AllocateWithLabel(rowBytes * (size_t)region.rows, kMemTempAlloc));
    // Starts as true and is cleared by any failing block row; the loop still goes on with the
    // remaining rows.
    region.decoded = true;
    for (int32_t row = region.originY; row < region.originY + region.rows; row += b)
    {
        // Bytes of the full block rows above plus the blocks to the left. With 16-byte blocks of
        // edge 4, width 64, row 8 and origin 12, that is 2 * 16 * 16 + 3 * 16 = 560. An image
        // narrower than a block still stores a full one, hence the maximum.
        const uint64_t offset =
            ComputeTextureSize(std::max(width, b), row, format) + ComputeTextureSize(region.originX, b, format);
        uint8_t* out = region.buffer + (size_t)(row - region.originY) * rowBytes;
        // The offset is tested before the subtraction, which is unsigned and would wrap to a huge
        // remaining size.
        if (offset > imageBytes ||
            !DecompressTextureImage(format, outFormat, region.rowLength, b, data + offset, imageBytes - offset,
                                    region.rowLength, b, out))
            region.decoded = false;
    }
    return region;
}

// Clears the pointer after freeing, so a second call does nothing. The label must match the one
// used in DecompressImageRegion.
void FreeDecodedRegion(DecodedImageRegion& region)
{
    if (region.buffer != nullptr)
        FreeWithLabel(region.buffer, kMemTempAlloc);
    region.buffer = nullptr;
}

// Takes x and y in image coordinates and subtracts the region's origin. The rectangle must lie
// inside the decoded region, and out receives w * h colours with no gaps between rows.
void CopyDecodedRegion(const DecodedImageRegion& region, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBA32* out)
{
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
        {
            const size_t at = (size_t)(y + j - region.originY) * (size_t)region.rowLength + (size_t)(x + i - region.originX);
            ColorRGBA32& o = out[(size_t)j * (size_t)w + (size_t)i];
            if (region.isFloat)
            {
                // Four 32-bit floats make 16 bytes a pixel; the other branch copies 4 bytes in r,
                // g, b, a order.
                const uint8_t* p = region.buffer + at * 16;
                o = ToColorRGBA32(ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3)));
            }
            else
                std::memcpy(&o, region.buffer + at * 4, 4);
        }
}

// The float counterpart of the overload above: float regions keep their full range, byte regions
// are divided by 255. ReadRect chooses between the two by the type of its output pointer.
void CopyDecodedRegion(const DecodedImageRegion& region, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBAf* out)
{
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
        {
            const size_t at = (size_t)(y + j - region.originY) * (size_t)region.rowLength + (size_t)(x + i - region.originX);
            ColorRGBAf& o = out[(size_t)j * (size_t)w + (size_t)i];
            if (region.isFloat)
            {
                const uint8_t* p = region.buffer + at * 16;
                o = ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3));
            }
            else
            {
                const uint8_t* p = region.buffer + at * 4;
                o = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
            }
        }
}

// Reads one pixel with clamp or repeat addressing. A compressed pixel costs the decoding of its
// whole block, or of the whole image when that is a single block. Failure gives white.
ColorRGBAf GetImagePixelAt(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX, bool clampY,
                           int32_t x, int32_t y)
{
    // Coordinates already in range skip the call and its modulo.
    if (x < 0 || x >= width)
        x = AddressPixelCoordinate(x, width, clampX);
    if (y < 0 || y >= height)
        y = AddressPixelCoordinate(y, height, clampY);
    // Tested before the plain path, because block data has no per-pixel address for GetPixel to
    // use.
    if (IsDecodableCompressed(format))
    {
        DecodedImageRegion region = DecompressImageRegion(data, width, height, format, x, y, 1, 1);
        ColorRGBAf color = kWhite;
        if (region.decoded)
            CopyDecodedRegion(region, x, y, 1, 1, &color);
        else
            ErrorString(kUnsupportedPixelReadFormat);
        // Reached on both outcomes, since a failed decode can still hold a buffer.
        FreeDecodedRegion(region);
        return color;
    }
    if (IsBlockWithoutPixelReads(format))
    {
        ErrorString(kUnsupportedPixelReadFormat);
        return kWhite;
    }
    // The cast only satisfies the constructor; nothing is written through this view. An invalid
    // description leaves it without pixels, and the result is then white with no message.
    ImageReference image(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(data));
    if (!image.HasPixels())
        return kWhite;
    return image.GetPixel(x, y);
}

// Blends the four pixels around a normalised position, with no half-pixel shift: width 4 and u =
// 0.375 give 1.5, an even mix of columns 1 and 2. Near the far edge the second column comes from
// addressing: u = 0.9 gives 3.6, so it is column 3 when clamped and 0 when repeated.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX,
                                 bool clampY, float u, float v)
{
    const float px = (float)width * u, py = (float)height * v;
    const float fx0 = std::floor(px), fy0 = std::floor(py);
    // Negated so that NaN and infinity fail as well. The bound keeps the integer casts defined and
    // leaves room for adding 1.
    if (!(std::fabs(fx0) < 2.0e9f) || !(std::fabs(fy0) < 2.0e9f))
        return kWhite;
    const int32_t x0 = (int32_t)fx0, y0 = (int32_t)fy0;
    if (IsBlockWithoutPixelReads(format))
    {
        ErrorString(kUnsupportedPixelReadFormat);
        return kWhite;
    }
    ColorRGBAf c[4];
    // True when the 2 by 2 block needs no addressing and can be read as one rectangle.
    const bool inside = x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height;
    if (IsDecodableCompressed(format))
    {
        // One rectangle read shares the decoded blocks between all four pixels. At an edge, or if
        // that read fails, each pixel is addressed and decoded separately.
        if (!inside || !ReadImageRect(data, width, height, format, x0, y0, 2, 2, c))
            for (int32_t k = 0; k < 4; ++k)
                c[k] = GetImagePixelAt(data, width, height, format, clampX, clampY, x0 + (k & 1), y0 + (k >> 1));
    }
    else
    {
        ImageReference image(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(data));
        if (!image.HasPixels())
            return kWhite;
        // Bit 0 of k steps in x and bit 1 in y, the same order in which ReadImageRect fills the
        // array.
        for (int32_t k = 0; k < 4; ++k)
        {
            int32_t x = x0 + (k & 1), y = y0 + (k >> 1);
            if (x < 0 || x >= width)
                x = AddressPixelCoordinate(x, width, clampX);
            if (y < 0 || y >= height)
                y = AddressPixelCoordinate(y, height, clampY);
            c[k] = image.GetPixel(x, y);
        }
    }
    const float fx = px - fx0, fy = py - fy0;
    // Blends along x in both rows, then along y between them. The member pointer lets one
    // expression serve every channel, alpha included.
    auto mix = [&](float ColorRGBAf::*m) {
        return (c[0].*m * (1.0f - fx) + c[1].*m * fx) * (1.0f - fy) + (c[2].*m * (1.0f - fx) + c[3].*m * fx) * fy;
    };
    return ColorRGBAf(mix(&ColorRGBAf::r), mix(&ColorRGBAf::g), mix(&ColorRGBAf::b), mix(&ColorRGBAf::a));
}

namespace
{
    // Logs the reason and returns false unless the rectangle is non-empty and fully inside the
    // image. Unlike single-pixel reads, nothing is clamped or repeated.
    bool CheckReadRect(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        if (w <= 0 || h <= 0)
        {
            ErrorString("Width and height must be positive");
            return false;
        }
        // Summed in 64 bits, so a large x plus w cannot wrap and pass the test.
        if (x >= 0 && y >= 0 && (int64_t)x + w <= width && (int64_t)y + h <= height)
            return true;
        // Each applicable test overwrites the text: the last one is reported.
        char message[256] = {};
        if (x < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        if ((int64_t)x + w > width)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
        if ((int64_t)y + h > height)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
        ErrorString(static_cast<const char*>(message));
        return false;
    }

    // Narrower than what GetImagePixel can decode: formats such as 8, 16, 18 and 62 work one pixel
    // at a time but are refused for rectangles.
    bool IsRectReadFormat(int32_t f)
    {
        switch (f)
        {
            case 1: case 3: case 4: case 5: case 7: case 9: case 14: case 15: case 17: case 20: case 22: case 63:
                return true;
            default:
                return false;
        }
    }

    ColorRGBAf ReadRectPixelF(const uint8_t* p, int32_t f)
    {
        // Dividing makes a full channel exactly 1.0, while GetImagePixel multiplies by rounded
        // reciprocals. The two can therefore differ in the last bits for format 7.
        if (f == 7)
        {
            const uint32_t v = Load16(p);
            return ColorRGBAf(((v >> 11) & 31) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f);
        }
        return GetImagePixel(p, f);
    }

    // Byte formats are reordered directly, without passing through float. The default serves 15,
    // 17, 20 and 22, the remaining formats that IsRectReadFormat lets through.
    ColorRGBA32 ReadRectPixel32(const uint8_t* p, int32_t f)
    {
        switch (f)
        {
            case 1: return ColorRGBA32(255, 255, 255, p[0]);
            case 3: return ColorRGBA32(p[0], p[1], p[2], 255);
            case 4: return ColorRGBA32(p[0], p[1], p[2], p[3]);
            case 5: return ColorRGBA32(p[1], p[2], p[3], p[0]);
            case 14: return ColorRGBA32(p[2], p[1], p[0], p[3]);
            case 63: return ColorRGBA32(p[0], 255, 255, 255);
            case 9: return ColorRGBA32((uint8_t)(Load16(p) >> 8), 255, 255, 255);
            case 7:
            {
                // Repeats the top bits to fill 8, the same widening as in the blitter, so both
                // give equal bytes: red 16 becomes 132.
                const uint32_t v = Load16(p), r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                return ColorRGBA32((uint8_t)((r << 3) | (r >> 2)), (uint8_t)((g << 2) | (g >> 4)), (uint8_t)((b << 3) | (b >> 2)), 255);
            }
            default: return ToColorRGBA32(GetImagePixel(p, f));
        }
    }

    // Shared body of both public rectangle reads. Out selects the CopyDecodedRegion overload for
    // compressed data, and convert handles each pixel of the rest. The checks precede any output,
    // so a false result leaves out unwritten.
    template<class Out, class Convert>
    bool ReadRect(const uint8_t* pixels, int32_t width, int32_t height, int32_t f, int32_t x, int32_t y, int32_t w,
                  int32_t h, Out* out, Convert convert)
    {
        if (!CheckReadRect(width, height, x, y, w, h))
            return false;
        if (IsCompressedTextureFormat(f))
        {
            const bool whole = x == 0 && y == 0 && w == width && h == height;
            // Formats 30 to 33 are accepted only for the whole image; other compressed formats
            // must allow partial decoding.
            if (!IsPartiallyDecompressibleFormat(f) && !(InPixelFormatRange(f, 30, 33) && whole))
            {
                ErrorString(kNoPartialDecompression);
                return false;
            }
            DecodedImageRegion region = DecompressImageRegion(pixels, width, height, f, x, y, w, h);
            const bool decoded = region.decoded;
            if (decoded)
                CopyDecodedRegion(region, x, y, w, h, out);
            else
                ErrorString(kUnsupportedPixelReadFormat);
            FreeDecodedRegion(region);
            return decoded;
        }
        if (!IsRectReadFormat(f))
        {
            ErrorString(kUnsupportedPixelReadFormat);
            return false;
        }
        const int32_t bpp = GetBytesFromTextureFormat(f);
        // Rows are taken as width times the pixel size, without padding, so an image with a wider
        // stride must not be passed here.
        const size_t rowBytes = (size_t)width * (size_t)bpp;
        for (int32_t j = 0; j < h; ++j)
        {
            const uint8_t* row = pixels + (size_t)(y + j) * rowBytes + (size_t)x * bpp;
            for (int32_t i = 0; i < w; ++i)
                out[(size_t)j * (size_t)w + (size_t)i] = convert(row + (size_t)i * bpp, f);
        }
        return true;
    }
}

// The output must hold w * h colours, row by row starting at y.
bool ReadImageRect(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                   int32_t w, int32_t h, ColorRGBAf* out)
{
    return ReadRect(pixels, width, height, format, x, y, w, h, out, &ReadRectPixelF);
}

// Byte output through ReadRectPixel32. Float sources are converted by ToColorRGBA32, and format 9
// keeps only its high byte.
bool ReadImageRect32(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                     int32_t w, int32_t h, ColorRGBA32* out)
{
    return ReadRect(pixels, width, height, format, x, y, w, h, out, &ReadRectPixel32);
}

// Stores w * h colours, row by row, into an uncompressed image with tightly packed rows. Every
// check comes before the first write, so a false result means the pixels are unchanged.
bool WriteImageRect(uint8_t* pixels, int32_t width, int32_t height, int32_t f, int32_t x, int32_t y, int32_t w,
                    int32_t h, int64_t count, const ColorRGBAf* in)
{
    if (IsCompressedTextureFormat(f))
    {
        ErrorString(kUnsupportedPixelWriteFormat);
        return false;
    }
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The count is in colours, not bytes. The product is formed in 64 bits, as 65536 * 65536 would
    // overflow 32.
    if (count < (int64_t)w * h)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || (int64_t)x + w > width || (int64_t)y + h > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Each format listed here needs a case in SetImagePixel, because the loop below ignores its
    // return value. SetImagePixel handles more formats, such as 2, 8 and 14, which are refused
    // here.
    switch (f)
    {
        case 1: case 9: case 18: case 19: case 20: case 15: case 22: case 3: case 4: case 5: case 7: case 16: case 17:
        case 62: case 63:
            break;
        default:
            ErrorString(kUnsupportedPixelWriteFormat);
            return false;
    }
    const int32_t bpp = GetBytesFromTextureFormat(f);
    const size_t rowBytes = (size_t)width * (size_t)bpp;
    for (int32_t j = 0; j < h; ++j)
    {
        uint8_t* row = pixels + (size_t)(y + j) * rowBytes + (size_t)x * bpp;
        for (int32_t i = 0; i < w; ++i)
            SetImagePixel(row + (size_t)i * bpp, in[(size_t)j * (size_t)w + (size_t)i], f);
    }
    return true;
}
