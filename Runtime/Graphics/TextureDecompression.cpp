/*
 * Turns PVRTC, ETC-family and ASTC blocks into plain pixels on the CPU and tells callers when and
 * into which format that is done. Both DecompressTextureImage overloads and DecompressImageBlocks
 * end in one function, which clears the destination, checks the input and then branches on the
 * format code: PVRTCImage decodes here, DecompressASTC calls astcenc, and the remaining formats go
 * to DecompressETCImage. A PVRTC decode keeps its state in a local object, while the ASTC contexts
 * are shared by the whole process and guarded by mutexes.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    inline bool InDecoderRange(int32_t v, int32_t a, int32_t b) { return v >= a && v <= b; }

    // Includes the crunched codes 28, 29, 64 and 65, which HasSoftwareDecoder rejects, so a true
    // here doesn't promise that the data can be decoded.
    bool IsDeviceCompressedFormat(int32_t f)
    {
        return InDecoderRange(f, 10, 12) || InDecoderRange(f, 24, 34) || InDecoderRange(f, 41, 59) || f == 64 || f == 65;
    }

    // ---- PVRTC ---------------------------------------------------------

    struct PVRTCBlockColors
    {
        // Red, green, blue and alpha, already widened to 0 to 255, so Decode can blend opaque and
        // translucent blocks without knowing how they were stored.
        int32_t a[4];
        int32_t b[4];
    };

    inline int32_t Extend3To8(uint32_t v) { return (int32_t)(((v << 1) | (v >> 2)) * 17); }
    // Multiplying by 17 repeats the four bits in both halves of the byte: 10 becomes 170 (0xAA)
    // and 15 becomes 255.
    inline int32_t Extend4To8(uint32_t v) { return (int32_t)(v * 17); }
    // The top bits are copied into the empty low ones, which keeps both ends of the range: 31
    // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    inline int32_t Extend5To8(uint32_t v) { return (int32_t)((v << 3) | (v >> 2)); }

    // Assembles the word from single bytes, so the source needs no alignment and the host's byte
    // order doesn't matter.
    inline uint32_t ReadLE32(const uint8_t* p)
    {
        return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    }

    // Colour B is the top half of the colour word, colour A the bottom half
    // with one bit less of blue (bit 0 is the modulation mode).
    PVRTCBlockColors UnpackColors(uint32_t color)
    {
        PVRTCBlockColors c;
        const uint32_t b = color >> 16, a = color & 0xFFFF;
        // The top bit of each half marks an opaque colour with wider channels; when it is clear,
        // three bits go to alpha instead. The halves choose separately, so a block may pair an
        // opaque colour with a translucent one.
        if (b & 0x8000)
        {
            c.b[0] = Extend5To8((b >> 10) & 31);
            c.b[1] = Extend5To8((b >> 5) & 31);
            c.b[2] = Extend5To8(b & 31);
            c.b[3] = 255;
        }
        else
        {
            c.b[0] = Extend4To8((b >> 8) & 15);
            c.b[1] = Extend4To8((b >> 4) & 15);
            c.b[2] = Extend4To8(b & 15);
            c.b[3] = Extend3To8((b >> 12) & 7);
        }
        if (a & 0x8000)
        {
            // Four bits of blue are first widened to five by repeating the top bit, then to eight:
            // 8 becomes 17, then 140.
            const uint32_t blue = (a >> 1) & 15;
            c.a[0] = Extend5To8((a >> 10) & 31);
            c.a[1] = Extend5To8((a >> 5) & 31);
            c.a[2] = Extend5To8((blue << 1) | (blue >> 3));
            c.a[3] = 255;
        }
        else
        {
            // Three bits of blue become four in the same way before the last widening: 4 becomes
            // 9, then 153.
            const uint32_t blue = (a >> 1) & 7;
            c.a[0] = Extend4To8((a >> 8) & 15);
            c.a[1] = Extend4To8((a >> 4) & 15);
            c.a[2] = Extend4To8((blue << 1) | (blue >> 2));
            c.a[3] = Extend3To8((a >> 12) & 7);
        }
        return c;
    }

    // Maps a coordinate into 0 to size - 1, negative ones included: -2 with size 8 gives 6,
    // because the C++ remainder keeps the sign of v. The size must be above zero.
    inline int32_t Wrap(int32_t v, int32_t size)
    {
        v %= size;
        return v < 0 ? v + size : v;
    }

    // Decodes one PVRTC image whose colours are interpolated between four neighbouring blocks, so
    // no block can be decoded alone. Edges wrap round to the opposite side. The object only
    // borrows the source, which must outlive it and hold at least 8 bytes for each of the
    // m_BlocksX * m_BlocksY blocks.
    class PVRTCImage
    {
    public:
        PVRTCImage(const uint8_t* data, int32_t width, int32_t height, bool twoBpp)
            : m_Data(data), m_Width(width), m_Height(height), m_BlockWidth(twoBpp ? 8 : 4), m_TwoBpp(twoBpp)
        {
            // At least two blocks each way, however small the image: a 4 x 4 image at four bits
            // per pixel still reads a 2 x 2 grid, or 32 bytes.
            m_BlocksX = std::max(width / m_BlockWidth, 2);
            m_BlocksY = std::max(height / 4, 2);
        }

        void Decode(uint8_t* destination, int32_t destinationWidth)
        {
            // The four unpacked corners are kept while the block stays the same. No block has
            // index -1, so the first texel always loads them.
            int32_t cachedX = -1, cachedY = -1;
            PVRTCBlockColors corners[4];
            const int32_t halfWidth = m_BlockWidth / 2, weightTotal = m_BlockWidth * 4;
            for (int32_t y = 0; y < m_Height; ++y)
                for (int32_t x = 0; x < m_Width; ++x)
                {
                    // A block's colours belong to its centre, so coordinates move back by half a
                    // block before the block is chosen. In an 8 x 8 image with 4 x 4 blocks, texel
                    // (0, 0) becomes (6, 6) and blends block (1, 1) with its wrapped neighbours.
                    const int32_t px = Wrap(x - halfWidth, m_Width), py = Wrap(y - 2, m_Height);
                    const int32_t bx = (px / m_BlockWidth) % m_BlocksX, by = (py / 4) % m_BlocksY;
                    if (bx != cachedX || by != cachedY)
                    {
                        const int32_t nx = (bx + 1) % m_BlocksX, ny = (by + 1) % m_BlocksY;
                        corners[0] = UnpackColors(ColorWord(bx, by));
                        corners[1] = UnpackColors(ColorWord(nx, by));
                        corners[2] = UnpackColors(ColorWord(bx, ny));
                        corners[3] = UnpackColors(ColorWord(nx, ny));
                        cachedX = bx;
                        cachedY = by;
                    }
                    const int32_t fx = px % m_BlockWidth, fy = py % 4;
                    // The bilinear weights add up to weightTotal, which is 16 for 4-wide and 32
                    // for 8-wide blocks. With fx = 2 and fy = 2 in a 4-wide block, each corner
                    // weighs 4.
                    const int32_t w[4] = {(m_BlockWidth - fx) * (4 - fy), fx * (4 - fy), (m_BlockWidth - fx) * fy, fx * fy};
                    bool punchedOut = false;
                    // Uses the unshifted x and y, since modulation bits belong to the block the
                    // texel really lies in, unlike the colours.
                    const int32_t m = Modulation(x, y, punchedOut);
                    uint8_t* out = destination + ((size_t)y * (size_t)destinationWidth + (size_t)x) * 4;
                    for (int32_t c = 0; c < 4; ++c)
                    {
                        int32_t a = 0, b = 0;
                        for (int32_t k = 0; k < 4; ++k)
                        {
                            a += corners[k].a[c] * w[k];
                            b += corners[k].b[c] * w[k];
                        }
                        // Adding half the divisor rounds to the nearest value instead of down.
                        a = (a + weightTotal / 2) / weightTotal;
                        b = (b + weightTotal / 2) / weightTotal;
                        // Weight 0 gives a, and 8 gives b. With a = 100, b = 200 and m = 3 the
                        // result is 1100 >> 3 = 137. Both ends lie in 0 to 255, so the blend fits
                        // the byte.
                        out[c] = (uint8_t)((8 * a + m * (b - a)) >> 3);
                    }
                    // Must follow the loop, which has just written a blended alpha; the colour
                    // channels keep their blended values.
                    if (punchedOut)
                        out[3] = 0;
                }
        }

    private:
        // Blocks in Morton order: row bits at even positions, column bits
        // at odd ones, the larger dimension's remaining bits on top.
        const uint8_t* Block(int32_t bx, int32_t by) const
        {
            // In a 4 x 4 grid, block (3, 1) takes bit 0 from the row and bits 1 and 3 from the
            // column: 1 + 2 + 8 = 11, so its data starts at byte 88.
            uint32_t index = 0, shift = 0;
            const int32_t smaller = std::min(m_BlocksX, m_BlocksY);
            while ((1 << shift) < smaller)
            {
                index |= (((uint32_t)by >> shift) & 1u) << (2 * shift);
                index |= (((uint32_t)bx >> shift) & 1u) << (2 * shift + 1);
                ++shift;
            }
            // Only the longer side has bits left here. In a grid 8 wide and 4 high, block (5, 0)
            // has 2 from the interleaved bits and 1 << 4 from the rest, giving 18.
            const uint32_t rest = m_BlocksX > m_BlocksY ? ((uint32_t)bx >> shift) : ((uint32_t)by >> shift);
            index |= rest << (2 * shift);
            // Grids that are not powers of two stay inside the blocks there are.
            index %= (uint32_t)(m_BlocksX * m_BlocksY);
            return m_Data + (size_t)index * 8;
        }
        // The first four bytes of a block hold the modulation bits and the last four the colours.
        uint32_t ColorWord(int32_t bx, int32_t by) const { return ReadLE32(Block(bx, by) + 4); }

        // The modulation weight (0 to 8) of an image texel.
        int32_t Modulation(int32_t x, int32_t y, bool& punchedOut) const
        {
            x = Wrap(x, m_Width);
            y = Wrap(y, m_Height);
            const int32_t bx = (x / m_BlockWidth) % m_BlocksX, by = (y / 4) % m_BlocksY;
            const uint8_t* block = Block(bx, by);
            // Bit 0 of the colour word selects the mode for the whole block.
            const uint32_t bits = ReadLE32(block), mode = ReadLE32(block + 4) & 1;
            const int32_t lx = x % m_BlockWidth, ly = y % 4;
            if (!m_TwoBpp)
            {
                // Two bits per texel, row by row: texel (1, 2) of the block sits at bit 18.
                const uint32_t index = (bits >> (2 * (ly * 4 + lx))) & 3;
                if (mode == 0)
                {
                    static const int32_t kDirect[4] = {0, 3, 5, 8};
                    return kDirect[index];
                }
                static const int32_t kPunchThrough[4] = {0, 4, 4, 8};
                // Index 2 shares weight 4 with index 1 but also makes the texel transparent. No
                // other path writes the flag, so the caller has to clear it beforehand.
                punchedOut = index == 2;
                return kPunchThrough[index];
            }
            if (mode == 0)
                return ((bits >> (ly * 8 + lx)) & 1) ? 8 : 0;
            // In this mode two bits are stored for every second texel, in a checkerboard pattern.
            if (((lx + ly) & 1) == 0)
                return StoredModulation(bits, lx, ly);
            // The texels between the stored ones come from their neighbours:
            // bit 0 chooses all four, else bit 20 the vertical or horizontal pair.
            int32_t sum = 0, count = 0;
            // At least one pair is always chosen, so count is 2 or 4 and the division below can't
            // be by zero.
            const bool vertical = (bits & 1) == 0 || (bits >> 20) & 1;
            const bool horizontal = (bits & 1) == 0 || ((bits >> 20) & 1) == 0;
            if (horizontal)
            {
                sum += NeighbourModulation(x - 1, y) + NeighbourModulation(x + 1, y);
                count += 2;
            }
            if (vertical)
            {
                sum += NeighbourModulation(x, y - 1) + NeighbourModulation(x, y + 1);
                count += 2;
            }
            // Rounds to nearest: neighbours 3 and 8 give (11 + 1) / 2 = 6.
            return (sum + count / 2) / count;
        }

        // Eight texels in a row share four two-bit entries, hence the halving: texel (2, 1) uses
        // entry 5, at bits 10 and 11.
        static int32_t StoredModulation(uint32_t bits, int32_t lx, int32_t ly)
        {
            static const int32_t kStored[4] = {0, 3, 5, 8};
            return kStored[(bits >> (2 * ((ly * 8 + lx) / 2))) & 3];
        }

        // A neighbour may lie in another block, or across the image edge, so its block and that
        // block's own mode are looked up afresh. It reads stored bits only and never averages in
        // turn, so the lookup can't recurse.
        int32_t NeighbourModulation(int32_t x, int32_t y) const
        {
            x = Wrap(x, m_Width);
            y = Wrap(y, m_Height);
            const int32_t bx = (x / m_BlockWidth) % m_BlocksX, by = (y / 4) % m_BlocksY;
            const uint8_t* block = Block(bx, by);
            const uint32_t bits = ReadLE32(block), mode = ReadLE32(block + 4) & 1;
            const int32_t lx = x % m_BlockWidth, ly = y % 4;
            if (mode == 0)
                return ((bits >> (ly * 8 + lx)) & 1) ? 8 : 0;
            // Odd image sizes can put a neighbour between stored texels too.
            return StoredModulation(bits, lx & ~1, ly);
        }

        const uint8_t* m_Data;
        int32_t m_Width, m_Height, m_BlockWidth;
        bool m_TwoBpp;
        int32_t m_BlocksX = 0, m_BlocksY = 0;
    };

    // ---- ASTC ----------------------------------------------------------

    const int32_t kASTCBlockEdges[6] = {4, 5, 6, 8, 10, 12};

    // Shared decoder state, indexed like kASTCBlockEdges. The first mutex guards creation, and
    // each decodeMutex guards the use of one context, so images with different block sizes can
    // decode at the same time.
    struct ASTCContexts
    {
        std::mutex mutex;
        // Set once creation has been tried, even if it failed; a null context with a true flag
        // therefore means failure, and it isn't tried again.
        std::atomic<bool> built[6] = {};
        astcenc_context* contexts[6] = {};
        std::mutex decodeMutex[6];
        ~ASTCContexts()
        {
            for (astcenc_context*& c : contexts)
                if (c != nullptr)
                {
                    astcenc_context_free(c);
                    c = nullptr;
                }
        }
    };

    // A function-local static is constructed on the first call, safely even when several threads
    // arrive together, and its destructor frees the contexts at program exit.
    ASTCContexts& GetASTCContexts()
    {
        static ASTCContexts contexts;
        return contexts;
    }

    // One decompress-only context per block size, made on its first use.
    astcenc_context* GetASTCContext(ASTCContexts& s, int32_t sizeIndex)
    {
        // The acquire load pairs with the release store below: a thread that sees true also sees
        // the finished context pointer, without taking the lock.
        if (s.built[sizeIndex].load(std::memory_order_acquire))
            return s.contexts[sizeIndex];
        std::lock_guard<std::mutex> lock(s.mutex);
        // Checked again because another thread may have built the context while this one waited
        // for the mutex, which also makes a relaxed load enough.
        if (!s.built[sizeIndex].load(std::memory_order_relaxed))
        {
            astcenc_config config;
            const unsigned edge = (unsigned)kASTCBlockEdges[sizeIndex];
            if (astcenc_config_init(ASTCENC_PRF_LDR, edge, edge, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                                    &config) != ASTCENC_SUCCESS ||
                astcenc_context_alloc(&config, 1, &s.contexts[sizeIndex]) != ASTCENC_SUCCESS)
            {
                s.contexts[sizeIndex] = nullptr;
                ReportASTCInternalError(__FILE__, __LINE__);
            }
            // Stored last, after the pointer has its final value, because readers on the fast path
            // take no lock.
            s.built[sizeIndex].store(true, std::memory_order_release);
        }
        return s.contexts[sizeIndex];
    }

    void DecompressASTC(int32_t format, const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                        int32_t destinationWidth, int32_t destinationHeight)
    {
        // Codes 48 to 53 and 54 to 59 run through the same six block sizes: 57 gives 9 % 6 = 3, an
        // edge of 8.
        const int32_t sizeIndex = (format - 48) % 6, edge = kASTCBlockEdges[sizeIndex];
        ASTCContexts& s = GetASTCContexts();
        astcenc_context* context = GetASTCContext(s, sizeIndex);
        const size_t rowBytes = (size_t)width * 4, workBytes = rowBytes * (size_t)height;
        // The library writes tightly packed rows, while the destination may have wider ones, so
        // the image is decoded here first and copied row by row.
        uint8_t* work = static_cast<uint8_t*>(AllocateWithLabel(workBytes, kMemTempAlloc));
        // If there is no context or the decode fails at once, the copy below brings zeros rather
        // than leftover memory.
        std::memset(work, 0, workBytes);
        void* slices[1] = {work};
        astcenc_image image;
        image.dim_x = (unsigned)width;
        image.dim_y = (unsigned)height;
        image.dim_z = 1;
        image.data_type = ASTCENC_TYPE_U8;
        image.data = slices;
        const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        // Partial blocks at the right and bottom count as whole ones, at 16 bytes each: 100 x 50
        // pixels with an edge of 6 need 17 * 9 = 153 blocks, or 2448 bytes.
        const size_t blocks = (size_t)((width + edge - 1) / edge) * (size_t)((height + edge - 1) / edge);
        if (context != nullptr)
        {
            // A context decodes one image at a time.
            std::lock_guard<std::mutex> lock(s.decodeMutex[sizeIndex]);
            if (astcenc_decompress_image(context, source, blocks * 16, &image, &identity, 0) != ASTCENC_SUCCESS)
                ReportASTCInternalError(__FILE__, __LINE__);
            // Clears the context's decompression state for the next image, still under the lock so
            // that no other decode can be running on it.
            astcenc_decompress_reset(context);
        }
        const int32_t rows = std::min(height, destinationHeight);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(destination + (size_t)y * (size_t)destinationWidth * 4, work + (size_t)y * rowBytes, rowBytes);
        FreeWithLabel(work, kMemTempAlloc);
    }

    // What a decode writes per pixel: zeroed before it runs.
    int32_t DestinationBytesPerPixel(int32_t sourceFormat, int32_t destinationFormat)
    {
        if (InDecoderRange(sourceFormat, 30, 33) || InDecoderRange(sourceFormat, 48, 59))
            return 4;
        // The results must match what the decoders write, since DecompressTextureImage sizes its
        // clearing by them: 41 into 63 takes one byte per pixel, but 41 into anything else takes
        // four.
        switch (sourceFormat)
        {
            case 34: case 45: return destinationFormat == 7 ? 2 : destinationFormat == 4 ? 4 : 0;
            case 46: case 47: return destinationFormat == 13 ? 2 : destinationFormat == 4 ? 4 : 0;
            case 41: return destinationFormat == 63 ? 1 : 4;
            case 43: return destinationFormat == 62 ? 2 : 4;
            default: return GetBytesFromTextureFormat(destinationFormat);
        }
    }
}

// False for an uncompressed format even if the device can't sample it, as the capabilities aren't
// consulted then.
bool ShouldDecompressTextureFormat(int32_t textureFormat, bool sRGB)
{
    if (!IsDeviceCompressedFormat(textureFormat))
        return false;
    return !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(textureFormat, sRGB), 0, 0);
}

void PrintDecompressionWarning(int32_t f)
{
    // Crunched 64 and 65 are reported under their ETC families; only 28 and 29 are called Crunch.
    // Every code in IsDeviceCompressedFormat finds a name, so the numeric message is left for
    // other values.
    const char* name = nullptr;
    if (InDecoderRange(f, 10, 12))
        name = "DXT";
    else if (InDecoderRange(f, 30, 33))
        name = "PVRTC";
    else if (f == 34 || f == 64)
        name = "ETC";
    else if (InDecoderRange(f, 41, 44))
        name = "EAC";
    else if (InDecoderRange(f, 45, 47) || f == 65)
        name = "ETC2";
    else if (InDecoderRange(f, 48, 59))
        name = "ASTC";
    else if (f == 24 || f == 25)
        name = "BC6H/BC7";
    else if (f == 26 || f == 27)
        name = "BC4/BC5";
    else if (f == 28 || f == 29)
        name = "Crunch";
    if (name != nullptr)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", name);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", f);
}

int32_t GetDecompressionFormat(int32_t sourceFormat)
{
    if (sourceFormat == 24 && GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(17, false), 0, 0))
        return 17;
    return 4;
}

int32_t GetDecompressedBytesPerPixel(int32_t sourceFormat, int32_t destinationFormat)
{
    return DestinationBytesPerPixel(sourceFormat, destinationFormat);
}

// FillScriptingFormatCaps also relies on this list, so adding a code here makes that format count
// as supported for scripts on every device.
bool HasSoftwareDecoder(int32_t f)
{
    return InDecoderRange(f, 30, 34) || f == 41 || f == 43 || InDecoderRange(f, 45, 59);
}

int32_t GetASTCBlockEdge(int32_t f)
{
    return InDecoderRange(f, 48, 59) ? kASTCBlockEdges[(f - 48) % 6] : 0;
}

bool DecompressTextureImage(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                            const uint8_t* source, uint64_t sourceBytes, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination)
{
    // Refused before anything is written; the later refusals happen after the destination has been
    // cleared.
    if (destination == nullptr || destinationWidth <= 0 || destinationHeight <= 0)
        return false;
    // The buffer must hold the full padded size. The PVRTC and ASTC paths write only width x
    // height pixels, so the padding stays zero.
    std::memset(destination, 0,
                (size_t)destinationWidth * (size_t)destinationHeight * (size_t)DestinationBytesPerPixel(sourceFormat, destinationFormat));
    if (!HasSoftwareDecoder(sourceFormat) || source == nullptr || width <= 0 || height <= 0 ||
        destinationWidth < width || destinationHeight < height || sourceBytes < ComputeTextureSize(width, height, sourceFormat))
        return false;
    if (InDecoderRange(sourceFormat, 30, 33))
    {
        // Codes 30 and 31 use two bits per pixel, 32 and 33 four.
        PVRTCImage image(source, width, height, sourceFormat <= 31);
        image.Decode(destination, destinationWidth);
        return true;
    }
    if (InDecoderRange(sourceFormat, 48, 59))
    {
        DecompressASTC(sourceFormat, source, width, height, destination, destinationWidth, destinationHeight);
        return true;
    }
    // EAC into anything but its own layout becomes RGBA32.
    int32_t destination8 = destinationFormat;
    // Keeps the decoder in step with DestinationBytesPerPixel, which counted four bytes per pixel
    // for these pairs.
    if ((sourceFormat == 41 && destinationFormat != 63) || (sourceFormat == 43 && destinationFormat != 62))
        destination8 = 4;
    DecompressETCImage(sourceFormat, destination8, source, width, height, destination, destinationWidth, destinationHeight);
    return true;
}

bool DecompressTextureImage(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height, int32_t,
                            const uint8_t* source, uint64_t sourceBytes, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination)
{
    return DecompressTextureImage(sourceFormat, destinationFormat, width, height, source, sourceBytes, destinationWidth,
                                  destinationHeight, destination);
}

// The source size handed on is the very size it will be checked against, so that check can't catch
// a short buffer: the caller must supply the complete mip level.
bool DecompressImageBlocks(int32_t format, int32_t targetFormat, int32_t width, int32_t height, int32_t,
                           const uint8_t* source, int32_t paddedWidth, int32_t paddedHeight, uint8_t* target)
{
    return DecompressTextureImage(format, targetFormat, width, height, source, ComputeTextureSize(width, height, format),
                                  paddedWidth, paddedHeight, target);
}

void ReportASTCInternalError(const char* file, int32_t line)
{
    PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}
