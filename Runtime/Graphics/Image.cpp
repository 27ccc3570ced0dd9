/*
 * Holds pixel images in memory and does the size arithmetic for textures, mip chains and
 * compressed blocks. ImageReference is a view that points at pixels owned elsewhere; Image builds
 * on the same fields but allocates and frees its buffer. An invalid size or format leaves the
 * pixel pointer null, and the methods check for that before touching pixels. The block functions
 * work on raw bytes instead, and their layout has to agree with the sizes that ComputeTextureSize
 * reports.
 */
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Bytes per pixel and the bits each channel takes up; a mask of 0 means the format lacks that
// channel.
struct PixelFormatDesc
{
    int32_t bytes;
    uint32_t red, green, blue, alpha;
};

// Channel masks of one pixel read as a little-endian word.
PixelFormatDesc GetPixelFormatDesc(int32_t format)
{
    // Format 7, for instance, keeps red in the top 5 bits, green in the middle 6 and blue in the
    // low 5. Formats that fall to the default have no masks, so ClearImage leaves their pixels
    // alone.
    switch (format)
    {
        case 1: return {1, 0, 0, 0, 0xFF};
        case 2: return {2, 0x0F00, 0x00F0, 0x000F, 0xF000};
        case 3: return {3, 0xFF, 0xFF00, 0xFF0000, 0};
        case 4: return {4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u};
        case 5: return {4, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF};
        case 7: return {2, 0xF800, 0x07E0, 0x001F, 0};
        case 8: return {3, 0xFF0000, 0xFF00, 0xFF, 0};
        case 9: return {2, 0xFFFF, 0, 0, 0};
        case 13: return {2, 0xF000, 0x0F00, 0x00F0, 0x000F};
        case 14: return {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
        case 62: return {2, 0xFF, 0xFF00, 0, 0};
        case 63: return {1, 0xFF, 0, 0, 0};
        case 1000: return {4, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF};
        case 1002: return {2, 0x7C00, 0x03E0, 0x001F, 0x8000};
        default: return {GetBytesFromTextureFormat(format), 0, 0, 0, 0};
    }
}

// The 8-bit value with its top bit on the top bit of the mask, cut to it.
uint32_t PlaceInMask(uint8_t value, uint32_t mask)
{
    // Without this test a mask of 0 would give a top bit of -1 and a meaningless shift.
    if (mask == 0)
        return 0;
    const int32_t top = 31 - std::countl_zero(mask);
    // For mask 0x07E0 the top bit is 10, so 0xFF moves left by 3 to 0x7F8 and is cut to 0x7E0. For
    // 0x001F the top bit is 4, so it moves right by 3 to 0x1F. In a 16-bit mask the low byte stays
    // 0: 0xFF becomes 0xFF00.
    const uint32_t placed = top >= 7 ? (uint32_t)value << (top - 7) : (uint32_t)value >> (7 - top);
    return placed & mask;
}

bool IsFloatLikeClearFormat(int32_t f)
{
    return (f >= 15 && f <= 20) || f == 6 || f == 23 || f == 22;
}

int32_t MipShift(int32_t size, int32_t level)
{
    // A side never drops below 1: an 8x2 image is 2x1 at level 2. Masking the level keeps the
    // shift defined for 32-bit values, so level 32 counts as level 0.
    return std::max(size >> (level & 31), 1);
}

int32_t FloorLog2(uint32_t v)
{
    // The -1 for 0 lets callers add 1 and get a mip count of 0.
    return v == 0 ? -1 : 31 - std::countl_zero(v);
}

int64_t Blocks(int32_t size, int32_t edge)
{
    // Rounds up: size 5 with edge 4 gives 8 / 4 = 2. The 64-bit result lets callers multiply
    // counts and bytes without first widening them.
    return (size + edge - 1) / edge;
}
}

// Decides whether an image may hold pixels. The formats that GetBlockRows knows are not on this
// list, so an Image in one of them keeps its size and format but gets no buffer.
bool IsValidImage(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return false;
    return (format >= 1 && format <= 9) || (format >= 13 && format <= 23) || format == 62 || format == 63 ||
           format == 1000 || format == 1002;
}

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // The size, row bytes and format are kept even when the pointer is refused, so a set format
    // does not mean that there are pixels.
    m_Image = (pixels != nullptr && IsValidImage(width, height, format)) ? static_cast<uint8_t*>(pixels) : nullptr;
}

// Returns a view into the same pixels with the parent's row bytes, so it is valid only as long as
// the parent's buffer. On a 10-wide image, x 8 with width 5 gives a width of 2; a negative x
// starts at 0 and leaves the requested width as it is. A rectangle with nothing inside the image
// gives a view without pixels.
ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    ImageReference result;
    result.m_Format = m_Format;
    if (m_Image == nullptr)
        return result;
    const int32_t cx = x < 0 ? 0 : std::min(x, m_Width);
    // The sum is done in 64 bits, so a very large width is cut to the image instead of
    // overflowing.
    const int32_t cw = std::max(0, (int32_t)std::min<int64_t>((int64_t)cx + width, m_Width) - cx);
    const int32_t cy = std::clamp(y, 0, m_Height);
    const int32_t ch = std::max(0, (int32_t)std::min<int64_t>((int64_t)cy + height, m_Height) - cy);
    uint8_t* start = m_Image + (intptr_t)cx * GetBytesFromTextureFormat(m_Format) + (intptr_t)cy * m_RowBytes;
    return ImageReference(cw, ch, m_RowBytes, m_Format, start);
}

// Swaps rows in place from the outside in; with an odd height the middle row stays put. Bytes
// between the end of a line and the next row are not touched.
void ImageReference::FlipVertically()
{
    if (m_Width <= 0 || m_Height <= 1 || m_Image == nullptr)
        return;
    const size_t lineBytes = (size_t)m_Width * GetBytesFromTextureFormat(m_Format);
    uint8_t* top = m_Image;
    uint8_t* bottom = m_Image + (intptr_t)(m_Height - 1) * m_RowBytes;
    uint8_t scratch[256];
    while (top < bottom)
    {
        // Lines longer than the scratch buffer are swapped in pieces: 600 bytes go as 256, 256 and
        // 88.
        for (size_t done = 0; done < lineBytes; done += sizeof(scratch))
        {
            const size_t n = std::min(sizeof(scratch), lineBytes - done);
            std::memcpy(scratch, top + done, n);
            std::memcpy(top + done, bottom + done, n);
            std::memcpy(bottom + done, scratch, n);
        }
        top += m_RowBytes;
        bottom -= m_RowBytes;
    }
}

void ImageReference::ClearImage(const ColorRGBA32& color, uint32_t channelMask)
{
    if (!HasPixels())
        return;
    if (IsFloatLikeClearFormat(m_Format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const PixelFormatDesc desc = GetPixelFormatDesc(m_Format);
    const uint32_t value = PlaceInMask(color.r, desc.red) | PlaceInMask(color.g, desc.green) |
                           PlaceInMask(color.b, desc.blue) | PlaceInMask(color.a, desc.alpha);
    // Bit 0 of channelMask selects the three colour channels together, bit 1 selects alpha.
    uint32_t writeMask = 0;
    if (channelMask & 1)
        writeMask |= desc.red | desc.green | desc.blue;
    if (channelMask & 2)
        writeMask |= desc.alpha;
    // Also ends an alpha-only clear of a format without alpha. The limit of 4 bytes keeps the
    // shifts below inside a 32-bit word.
    if (writeMask == 0 || desc.bytes < 1 || desc.bytes > 4)
        return;
    for (int32_t y = 0; y < m_Height; ++y)
    {
        uint8_t* p = GetRowPtr(y);
        for (int32_t x = 0; x < m_Width; ++x, p += desc.bytes)
        {
            uint32_t old = 0;
            for (int32_t b = 0; b < desc.bytes; ++b)
                old |= (uint32_t)p[b] << (8 * b);
            // Bits outside the write mask survive. Clearing the colours of format 2 to white turns
            // 0xA123 into 0xAFFF: the alpha nibble A stays. Going byte by byte also serves 3-byte
            // pixels and rows of odd alignment.
            const uint32_t word = (value & writeMask) | (old & ~writeMask);
            for (int32_t b = 0; b < desc.bytes; ++b)
                p[b] = (uint8_t)(word >> (8 * b));
        }
    }
}

Image::Image(int32_t width, int32_t height, int32_t format, MemLabelId label) : m_Label(label)
{
    // Allocate reads these fields, so they must be set first; rows are tightly packed.
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = width * GetBytesFromTextureFormat(format);
    Allocate();
}

Image::~Image()
{
    Free();
}

void Image::Allocate()
{
    // Overwrites the pointer without freeing it, so a caller that holds a buffer must call Free
    // first.
    m_Image = nullptr;
    if (!IsValidImage(m_Width, m_Height, m_Format))
        return;
    const size_t bytes = (size_t)m_RowBytes * (size_t)m_Height;
    m_Image = static_cast<uint8_t*>(AllocateWithLabel(bytes + kImagePaddingBytes, m_Label, 16, __FILE__, __LINE__));
    // Only the padding after the last row is cleared; the pixels themselves are left unset.
    std::memset(m_Image + bytes, 0, kImagePaddingBytes);
}

void Image::Free()
{
    if (m_Image != nullptr)
        FreeWithLabel(m_Image, m_Label);
    m_Image = nullptr;
}

// Changes the size and format without converting pixels: a reused buffer keeps its old bytes.
// Without exact a buffer that is large enough is kept; with it only one of equal size is.
void Image::SetImage(int32_t width, int32_t height, int32_t format, bool exact)
{
    // Must be worked out before the fields are overwritten. Going from 4x4 in format 4 to format 3
    // compares 64 + 4 with 48 + 3, so the buffer stays unless exact is set.
    const int64_t oldSize = (int64_t)m_Height * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = width * GetBytesFromTextureFormat(format);
    const int64_t newSize = (int64_t)height * m_RowBytes + GetBytesFromTextureFormat(format);
    if (m_Image != nullptr && ((!exact && oldSize >= newSize) || (exact && oldSize == newSize)))
        return;
    Free();
    if (format == 0)
        return;
    Allocate();
}

void Image::SetImage(const ImageReference& source, bool exact)
{
    // Catches only the same object. The source must not be a view into this image's buffer, which
    // the resize may free or reuse before the copy.
    if (&source == this)
        return;
    SetImage(source.m_Width, source.m_Height, source.m_Format, exact);
    if (m_Image != nullptr && source.m_Image != nullptr)
        BlitImage(source, 0);
}

void Image::ReformatImage(int32_t width, int32_t height, int32_t format, int32_t mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    const int32_t rowBytes = width * GetBytesFromTextureFormat(format);
    uint8_t* buffer = nullptr;
    if (IsValidImage(width, height, format))
    {
        const size_t bytes = (size_t)rowBytes * (size_t)height;
        buffer = static_cast<uint8_t*>(AllocateWithLabel(bytes + kImagePaddingBytes, m_Label, 16, __FILE__, __LINE__));
        std::memset(buffer + bytes, 0, kImagePaddingBytes);
    }
    ImageReference target(width, height, rowBytes, format, buffer);
    // The old pixels are the source, so the old buffer and fields have to last until the blit is
    // done. If the new size or format is not valid, the image ends up with the new values and no
    // pixels.
    target.BlitImage(*this, mode);
    Free();
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    m_Image = buffer;
}

// Bytes of one image level. Block formats round both sides up to whole blocks: 10x10 in format 10
// takes 3 * 3 * 8 = 72 bytes.
uint64_t ComputeTextureSize(int32_t w, int32_t h, int32_t f)
{
    if (w < 1 || h < 1)
        return 0;
    auto blocks = [&](int32_t edge, uint64_t bytes) { return (uint64_t)Blocks(w, edge) * (uint64_t)Blocks(h, edge) * bytes; };
    switch (f)
    {
        case 10: case 26: case 34: case 41: case 42: case 45: case 46:
            return blocks(4, 8);
        case 11: case 12: case 24: case 25: case 27: case 43: case 44: case 47: case 48: case 54:
            return blocks(4, 16);
        case 30: case 31:
            // Blocks here are 8 pixels wide and 8 bytes long, so the width rounded up to 8 is also
            // the bytes in a row of blocks. Even 1x1 is sized as 16x8, which gives 2 * 16 = 32
            // bytes.
            return (uint64_t)Blocks(std::max(h, 8), 4) * (uint64_t)((std::max(w, 16) + 7) / 8 * 8);
        case 32: case 33:
            return (uint64_t)Blocks(std::max(w, 8), 4) * (uint64_t)Blocks(std::max(h, 8), 4) * 8;
        case 49: case 55: return blocks(5, 16);
        case 50: case 56: return blocks(6, 16);
        case 51: case 57: return blocks(8, 16);
        case 52: case 58: return blocks(10, 16);
        case 53: case 59: return blocks(12, 16);
        case 21: return (uint64_t)w * (uint64_t)h * 2;
        default: return (uint64_t)h * (uint64_t)(uint32_t)GetRowBytesFromWidthAndFormat(w, f);
    }
}

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth)
{
    const int32_t m = std::max(std::max(width, height), depth);
    // A largest side of 256 gives 9 levels. Sides of 0 or less give 0, where CalculateFullMipCount
    // gives 1.
    return FloorLog2((uint32_t)std::max(m, 0)) + 1;
}

uint64_t CalculateMipLevelSize(int32_t width, int32_t height, int32_t format, int32_t level)
{
    return ComputeTextureSize(MipShift(width, level), MipShift(height, level), format);
}

uint64_t CalculateMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    if (width == 0 || height == 0)
        return 0;
    uint64_t total = 0;
    // Small levels still cost a whole block: the three levels of a 4x4 image in format 10 take 8
    // bytes each, 24 in all. Levels counted past 1x1 add the size of the 1x1 level again.
    for (int32_t level = 0; level < mipCount; ++level)
        total += CalculateMipLevelSize(width, height, format, level);
    return total;
}

int32_t CalculateFullMipCount(int32_t width, int32_t height)
{
    return std::max(FloorLog2((uint32_t)std::max(std::max(width, height), 0)) + 1, 1);
}

uint64_t CalculateFullMipChainSize(int32_t width, int32_t height, int32_t format)
{
    return CalculateMipChainSize(width, height, format, CalculateFullMipCount(width, height));
}

// Treats the top-left w by h pixels as the picture and fills the rest by repeating its last column
// and last row. With 3x3 used in a 4x4 image, column 3 copies column 2 and row 3 copies row 2. An
// empty area returns early, as it has no edge pixel to repeat.
void PadImageEdges(const ImageReference& image, int32_t w, int32_t h)
{
    if (image.m_Image == nullptr || w <= 0 || h <= 0)
        return;
    const int32_t W = image.m_Width, H = image.m_Height;
    w = std::min(w, W);
    h = std::min(h, H);
    const int32_t b = GetBytesFromTextureFormat(image.m_Format);
    if (w < W)
    {
        for (int32_t y = 0; y < h; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int32_t x = w; x < W; ++x)
                std::memcpy(row + x * b, row + (w - 1) * b, b);
        }
    }
    if (h < H)
    {
        const uint8_t* last = image.GetRowPtr(h - 1);
        for (int32_t y = h; y < H; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            std::memcpy(row, last, (size_t)w * b);
            // The corner beyond both edges takes the picture's last pixel.
            for (int32_t x = w; x < W; ++x)
                std::memcpy(row + x * b, last + (w - 1) * b, b);
        }
    }
}

namespace
{
    // Blocks of a block-compressed format laid out in rows, as
    // ComputeTextureSize counts them: edge width and height in pixels, bytes
    // a block, and the smallest image the format stores (PVRTC pads small
    // images). False for data that is not rows of blocks.
    struct BlockRows
    {
        // The defaults describe 4x4 blocks of 16 bytes, so the cases in GetBlockRows set only what
        // differs.
        int32_t edgeX = 4, edgeY = 4, bytes = 16, minWidth = 1, minHeight = 1;
    };

    bool GetBlockRows(int32_t format, BlockRows& out)
    {
        static const int32_t kAstcEdges[5] = {5, 6, 8, 10, 12};
        out = BlockRows();
        switch (format)
        {
            case 10: case 26: case 34: case 41: case 42: case 45: case 46:
                out.bytes = 8;
                return true;
            case 11: case 12: case 24: case 25: case 27: case 43: case 44: case 47: case 48: case 54:
                return true;
            case 30: case 31:
                out.edgeX = 8, out.bytes = 8, out.minWidth = 16, out.minHeight = 8;
                return true;
            case 32: case 33:
                out.bytes = 8, out.minWidth = 8, out.minHeight = 8;
                return true;
            default:
                break;
        }
        if ((format >= 49 && format <= 53) || (format >= 55 && format <= 59))
        {
            // Both runs of five formats share one table of edges: 49 and 55 map to 5, 51 and 57 to
            // 8.
            out.edgeX = out.edgeY = kAstcEdges[format - (format <= 53 ? 49 : 55)];
            return true;
        }
        return false;
    }
}

// Copies compressed data between two image sizes without decoding it, keeping the blocks that both
// have, counted from the first row and column. The two buffers must not overlap. Without zeroFill,
// destination bytes that have no source are left as they were.
void ConvertImageBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                               uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    BlockRows rows;
    if (!GetBlockRows(format, rows))
    {
        // Not rows of blocks: the bytes both sizes hold, the rest cleared.
        const uint64_t from = ComputeTextureSize(sourceWidth, sourceHeight, format);
        const uint64_t to = ComputeTextureSize(destinationWidth, destinationHeight, format);
        // A format of no known size copies nothing (its source may be no buffer at all).
        if (const size_t common = (size_t)std::min(from, to); common > 0)
            std::memcpy(destination, source, common);
        if (zeroFill && to > from)
            std::memset(destination + from, 0, (size_t)(to - from));
        return;
    }
    // The same minimum sizes that ComputeTextureSize applies; otherwise small images would be
    // stepped through with too short a row.
    const int32_t sw = std::max(sourceWidth, rows.minWidth), sh = std::max(sourceHeight, rows.minHeight);
    const int32_t dw = std::max(destinationWidth, rows.minWidth), dh = std::max(destinationHeight, rows.minHeight);
    // A source taller than the destination is cut to it: only whole rows of
    // the destination are written.
    const int64_t sourceRows = std::min(Blocks(sh, rows.edgeY), Blocks(dh, rows.edgeY));
    const int64_t sourceRow = Blocks(sw, rows.edgeX) * rows.bytes;
    const int64_t destinationRow = Blocks(dw, rows.edgeX) * rows.bytes;
    for (int64_t r = 0; r < sourceRows; ++r)
    {
        // From width 16 to 8 in format 10 the rows are 32 and 16 bytes: 16 are copied, and the
        // pointers then advance by 32 and 16, which skips the blocks that do not fit.
        std::memcpy(destination, source, (size_t)std::min(sourceRow, destinationRow));
        if (zeroFill && destinationRow > sourceRow)
            std::memset(destination + sourceRow, 0, (size_t)(destinationRow - sourceRow));
        source += sourceRow;
        destination += destinationRow;
    }
    if (zeroFill)
    {
        // The destination pointer now stands just past the last copied row, so the rows that
        // remain can be cleared in one go.
        const int64_t extra = Blocks(dh, rows.edgeY) - sourceRows;
        if (extra > 0)
            std::memset(destination, 0, (size_t)(extra * destinationRow));
    }
}
