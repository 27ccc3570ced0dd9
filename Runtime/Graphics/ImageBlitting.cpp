/*
 * Converts pixels between formats and copies or scales one image into another. BlitImage is the
 * main entry and picks a plain row copy, a conversion through RemapImage, or one of the scalers.
 * RemapImage asks GetFormatConversion for one or two row functions and runs ConvertRow on each
 * overlapping row. Those row functions live in gTable, which EnsureTable fills once and which is
 * only read afterwards, so EnsureTable has to run before a lookup. PackRGB9E5 and UnpackRGB9E5
 * hold the encoding that format 22 uses here.
 */
#include "Runtime/Graphics/ImageBlitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Must equal the number of entries in kSlotFormats: with fewer entries the tail would be zeros,
// and SlotOf would then find a slot for format 0.
constexpr int32_t kSlotCount = 24;
// The formats that convert, in slot order.
constexpr int32_t kSlotFormats[kSlotCount] = {5, 1001, 1, 7, 3, 1002, 2, 8, 1000, 13, 14, 4,
                                              63, 62, 9, 18, 19, 23, 20, 6, 15, 16, 17, 22};

// The slot indexes both dimensions of gTable. Test for -1 before indexing: it means the format
// takes no part in conversion.
int32_t SlotOf(int32_t format)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (kSlotFormats[i] == format)
            return i;
    return -1;
}

// A compile-time test because ConvertPixels selects its branches with it.
constexpr bool FloatLike(int32_t f)
{
    return f == 6 || (f >= 15 && f <= 20) || f == 22 || f == 23;
}

// Luminance weights, truncated per value once.
uint8_t gLumR[256], gLumG[256], gLumB[256];
// First index is the source slot, second the destination slot. Null means no direct converter, and
// GetFormatConversion then tries two steps. The diagonal stays null, as equal formats use
// CopyPixels.
ImageRowFunction gTable[kSlotCount][kSlotCount];
std::once_flag gTableOnce;

// The common form between Read8 and Write8, each channel 0 to 255 in a wider integer. Write8 does
// not clamp, so a larger value would spill into the neighbouring field of a packed format or index
// past the luminance tables.
struct Px8
{
    uint32_t r, g, b, a;
};

// Builds the value low byte first, whatever the host's byte order or the pointer's alignment.
inline uint16_t Load16(const uint8_t* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline uint32_t Load32(const uint8_t* p)
{
    // Copied with memcpy because a pixel address need not be aligned for a 32-bit load.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Widens 5 bits to 8 by repeating the top bits, so both ends of the range are reached: 31 gives
// 248 | 7 = 255, 16 gives 128 | 4 = 132.
inline uint32_t W5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t W6(uint32_t v) { return (v << 2) | (v >> 4); }

// Decodes one pixel of an integer format chosen at compile time; a missing alpha reads as opaque.
// The static_assert depends on F, so it fires only when a format without a branch is instantiated.
template<int F>
inline Px8 Read8(const uint8_t* p)
{
    if constexpr (F == 5) return {p[1], p[2], p[3], p[0]};
    else if constexpr (F == 1001) return {p[0], p[0], p[0], 255};
    // Alpha alone reads as black.
    else if constexpr (F == 1) return {0, 0, 0, p[0]};
    else if constexpr (F == 7)
    {
        const uint32_t w = Load16(p);
        return {W5(w >> 11), W6((w >> 5) & 63), W5(w & 31), 255};
    }
    else if constexpr (F == 3) return {p[0], p[1], p[2], 255};
    else if constexpr (F == 1002)
    {
        const uint32_t w = Load16(p);
        return {W5((w >> 10) & 31), W5((w >> 5) & 31), W5(w & 31), (w & 0x8000) ? 255u : 0u};
    }
    else if constexpr (F == 2)
    {
        // A nibble times 17 repeats itself in both halves of the byte: 15 gives 255, 8 gives 136.
        const uint32_t w = Load16(p);
        return {((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17, (w >> 12) * 17};
    }
    else if constexpr (F == 8) return {p[2], p[1], p[0], 255};
    else if constexpr (F == 1000) return {p[3], p[2], p[1], p[0]};
    else if constexpr (F == 13)
    {
        const uint32_t w = Load16(p);
        return {(w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17};
    }
    else if constexpr (F == 14) return {p[2], p[1], p[0], p[3]};
    else if constexpr (F == 4) return {p[0], p[1], p[2], p[3]};
    else if constexpr (F == 63) return {p[0], 255, 255, 255};
    else if constexpr (F == 62) return {p[0], p[1], 255, 255};
    else if constexpr (F == 9) return {(uint32_t)(Load16(p) >> 8), 255, 255, 255};
    else static_assert(F < 0, "not an integer format");
}

// Packed formats drop the low bits without rounding, so a value widened by Read8 packs back to the
// same bits: 16 reads as 132, and 132 >> 3 is 16 again. Format 9 stores the byte times 257, so 128
// becomes 0x8080. Format 1001 reads the luminance tables, so BuildTable must have run.
template<int F>
inline void Write8(uint8_t* p, const Px8& c)
{
    if constexpr (F == 5) { p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; }
    else if constexpr (F == 1001) p[0] = (uint8_t)(gLumR[c.r] + gLumG[c.g] + gLumB[c.b]);
    else if constexpr (F == 1) p[0] = c.a;
    else if constexpr (F == 7) Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    else if constexpr (F == 3) { p[0] = c.r; p[1] = c.g; p[2] = c.b; }
    else if constexpr (F == 1002) Store16(p, ((c.a >= 128) ? 0x8000u : 0u) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    else if constexpr (F == 2) Store16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
    else if constexpr (F == 8) { p[0] = c.b; p[1] = c.g; p[2] = c.r; }
    else if constexpr (F == 1000) { p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; }
    else if constexpr (F == 13) Store16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
    else if constexpr (F == 14) { p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; }
    else if constexpr (F == 4) { p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; }
    else if constexpr (F == 63) p[0] = c.r;
    else if constexpr (F == 62) { p[0] = c.r; p[1] = c.g; }
    else if constexpr (F == 9) Store16(p, c.r * 257);
    else static_assert(F < 0, "not an integer format");
}

constexpr float kByteToFloat = 0.003921569f;

inline uint32_t FloatToByte(float v)
{
    // NaN reads as 0.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    return (uint32_t)(v * 255.0f + 0.5f);
}

inline float LoadF(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreF(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}
inline float LoadH(const uint8_t* p)
{
    return HalfToFloat(Load16(p));
}
inline void StoreH(uint8_t* p, float v)
{
    Store16(p, FloatToHalf(v));
}

// Components r, g, b, a; those a format lacks read as 1.
template<int F>
inline void ReadF(const uint8_t* p, float* c)
{
    if constexpr (F == 18) { c[0] = LoadF(p); c[1] = c[2] = c[3] = 1.0f; }
    else if constexpr (F == 19) { c[0] = LoadF(p); c[1] = LoadF(p + 4); c[2] = c[3] = 1.0f; }
    else if constexpr (F == 23) { c[0] = LoadF(p); c[1] = LoadF(p + 4); c[2] = LoadF(p + 8); c[3] = 1.0f; }
    else if constexpr (F == 20) { c[0] = LoadF(p); c[1] = LoadF(p + 4); c[2] = LoadF(p + 8); c[3] = LoadF(p + 12); }
    else if constexpr (F == 6) { c[3] = LoadF(p); c[0] = LoadF(p + 4); c[1] = LoadF(p + 8); c[2] = LoadF(p + 12); }
    else if constexpr (F == 15) { c[0] = LoadH(p); c[1] = c[2] = c[3] = 1.0f; }
    else if constexpr (F == 16) { c[0] = LoadH(p); c[1] = LoadH(p + 2); c[2] = c[3] = 1.0f; }
    else if constexpr (F == 17) { c[0] = LoadH(p); c[1] = LoadH(p + 2); c[2] = LoadH(p + 4); c[3] = LoadH(p + 6); }
    else if constexpr (F == 22) { UnpackRGB9E5(Load32(p), c); c[3] = 1.0f; }
    else
    {
        // Integer formats arrive through 8 bits, so format 9 loses its low byte here; the 9 to 6
        // branch of ConvertPixels avoids that.
        const Px8 x = Read8<F>(p);
        c[0] = (float)x.r * kByteToFloat;
        c[1] = (float)x.g * kByteToFloat;
        c[2] = (float)x.b * kByteToFloat;
        c[3] = (float)x.a * kByteToFloat;
    }
}

// Mirrors ReadF. The 32-bit float formats store values unclamped, while integer formats pass
// through FloatToByte and end up in 0 to 1. Format 6 keeps alpha first, hence its shifted offsets.
template<int F>
inline void WriteF(uint8_t* p, const float* c)
{
    if constexpr (F == 18) StoreF(p, c[0]);
    else if constexpr (F == 19) { StoreF(p, c[0]); StoreF(p + 4, c[1]); }
    else if constexpr (F == 23) { StoreF(p, c[0]); StoreF(p + 4, c[1]); StoreF(p + 8, c[2]); }
    else if constexpr (F == 20) { StoreF(p, c[0]); StoreF(p + 4, c[1]); StoreF(p + 8, c[2]); StoreF(p + 12, c[3]); }
    else if constexpr (F == 6) { StoreF(p, c[3]); StoreF(p + 4, c[0]); StoreF(p + 8, c[1]); StoreF(p + 12, c[2]); }
    else if constexpr (F == 15) StoreH(p, c[0]);
    else if constexpr (F == 16) { StoreH(p, c[0]); StoreH(p + 2, c[1]); }
    else if constexpr (F == 17) { StoreH(p, c[0]); StoreH(p + 2, c[1]); StoreH(p + 4, c[2]); StoreH(p + 6, c[3]); }
    else if constexpr (F == 22)
    {
        const uint32_t v = PackRGB9E5(c[0], c[1], c[2]);
        std::memcpy(p, &v, 4);
    }
    else
        Write8<F>(p, Px8{FloatToByte(c[0]), FloatToByte(c[1]), FloatToByte(c[2]), FloatToByte(c[3])});
}

// RGBA32 and ARGB32 differ by one byte of rotation of the pixel word.
template<int S, int D>
constexpr bool kIsByteRotation = (S == 4 && D == 5) || (S == 5 && D == 4);

// Each table entry is one instance, with its branch settled at compile time. Branch order matters:
// the special pairs also satisfy the general float test and would be swallowed by it if they came
// later.
template<int S, int D>
void ConvertPixels(const ImageRowJob& job)
{
    if constexpr (kIsByteRotation<S, D>)
    {
        // The word loop assumes tightly packed 4-byte pixels; other strides fall through to the
        // general loop.
        if (job.sourceBytesPerPixel == 4 && job.destinationBytesPerPixel == 4)
        {
            for (int64_t i = 0; i < job.count; ++i)
            {
                uint32_t v;
                std::memcpy(&v, job.source + i * 4, 4);
                // On a little-endian host the bytes R, G, B, A load as 0xAABBGGRR; rotating left
                // by 8 gives 0xBBGGRRAA, which is stored as A, R, G, B. The opposite direction
                // rotates right.
                v = S == 4 ? (v << 8) | (v >> 24) : (v >> 8) | (v << 24);
                std::memcpy(job.destination + i * 4, &v, 4);
            }
            return;
        }
    }
    const uint8_t* s = job.source;
    uint8_t* d = job.destination;
    const int32_t sb = job.sourceBytesPerPixel, db = job.destinationBytesPerPixel;
    for (int64_t i = 0; i < job.count; ++i, s += sb, d += db)
    {
        if constexpr (S == 9 && D == 6)
        {
            // Keeps all 16 bits and spreads the value over the four channels, alpha included. The
            // general branch would read only the high byte and set the other channels to 1.
            const float v = (float)Load16(s) / 65535.0f;
            const float c[4] = {v, v, v, v};
            WriteF<D>(d, c);
        }
        else if constexpr (S == 6 && D == 9)
            Store16(d, (uint32_t)(int64_t)(LoadF(s + 4) * 65535.0f));
        else if constexpr (D == 22 && !FloatLike(S))
        {
            // Alpha is dropped because format 22 has no field for it.
            const Px8 x = Read8<S>(s);
            const float c[4] = {(float)x.r / 255.0f, (float)x.g / 255.0f, (float)x.b / 255.0f, 1.0f};
            WriteF<D>(d, c);
        }
        else if constexpr (FloatLike(S) || FloatLike(D))
        {
            float c[4];
            ReadF<S>(s, c);
            WriteF<D>(d, c);
        }
        else
            Write8<D>(d, Read8<S>(s));
    }
}

void CopyPixels(const ImageRowJob& job)
{
    // Equal strides allow one copy for the whole row. Otherwise each pixel copies the smaller
    // stride, and the extra bytes of a wider destination pixel stay as they were.
    if (job.sourceBytesPerPixel == job.destinationBytesPerPixel)
    {
        std::memcpy(job.destination, job.source, (size_t)job.count * job.sourceBytesPerPixel);
        return;
    }
    const size_t n = std::min(job.sourceBytesPerPixel, job.destinationBytesPerPixel);
    for (int64_t i = 0; i < job.count; ++i)
        std::memcpy(job.destination + i * job.destinationBytesPerPixel, job.source + i * job.sourceBytesPerPixel, n);
}

// Both formats must be listed in kSlotFormats, or SlotOf would give -1 as an index.
template<int S, int D>
void Set()
{
    gTable[SlotOf(S)][SlotOf(D)] = &ConvertPixels<S, D>;
}

template<int S, int... D>
void SetAll()
{
    (Set<S, D>(), ...);
}

// Format 5 is the hub: it converts to and from every other slot format, so a two-step route exists
// for any pair. Format 20 does the same among float-like formats. A new format needs a slot and
// both directions to format 5, plus format 20 if it is float-like.
void BuildTable()
{
    for (int32_t v = 0; v < 256; ++v)
    {
        // Each weight is truncated on its own, so white gives 76 + 149 + 29 = 254. The sum
        // therefore always fits a byte.
        gLumR[v] = (uint8_t)(int32_t)((float)v * 0.299f);
        gLumG[v] = (uint8_t)(int32_t)((float)v * 0.587f);
        gLumB[v] = (uint8_t)(int32_t)((float)v * 0.114f);
    }
    std::memset(gTable, 0, sizeof(gTable));
    SetAll<5, 1001, 1, 7, 3, 1002, 2, 8, 1000, 13, 14, 4, 63, 62, 9, 18, 19, 23, 20, 6, 15, 16, 17, 22>();
    SetAll<1001, 5, 7, 3, 2>();
    SetAll<1, 5>();
    SetAll<7, 5, 1001, 3, 2, 8>();
    SetAll<3, 5, 1001, 7, 2>();
    SetAll<1002, 5, 4>();
    SetAll<2, 5, 1001, 7, 3, 1000>();
    SetAll<8, 5>();
    SetAll<1000, 5>();
    SetAll<13, 5, 1000>();
    SetAll<14, 5, 1000, 4>();
    SetAll<4, 5, 1002, 1000>();
    SetAll<63, 5, 18>();
    SetAll<62, 5, 19>();
    SetAll<9, 5, 6>();
    SetAll<18, 5, 63, 19, 23, 20, 6, 15, 16, 17>();
    SetAll<19, 5, 18, 23, 20, 6, 15, 16, 17>();
    SetAll<23, 5, 18, 19, 20, 6, 15, 16, 17>();
    SetAll<20, 5, 18, 19, 23, 6, 15, 16, 17, 22>();
    SetAll<6, 5, 9, 18, 19, 23, 20, 15, 16, 17>();
    SetAll<15, 5, 18, 19, 23, 20, 6, 16, 17>();
    SetAll<16, 5, 18, 19, 23, 20, 6, 15, 17>();
    SetAll<17, 5, 18, 19, 23, 20, 6, 15, 16>();
    SetAll<22, 5, 20>();
}

void EnsureTable()
{
    // Concurrent first callers wait here until the table is complete. The half table is requested
    // outside the flag, on every call, before a converter that writes halves can run.
    std::call_once(gTableOnce, BuildTable);
    BuildFloatToHalfTable();
}
}

FormatConversion::FormatConversion() : buffer(kMemImage)
{
}

bool IsFloatLikeFormat(int32_t format)
{
    return FloatLike(format);
}

// Prefers a plain copy, then a direct converter, then two steps. Equal formats need only a known
// pixel size, so they can succeed even without a slot.
bool GetFormatConversion(int32_t a, int32_t b, FormatConversion& conversion)
{
    EnsureTable();
    // Cleared first so that a reused object keeps no function from an earlier pair; its buffer is
    // kept.
    conversion.first = conversion.second = nullptr;
    conversion.intermediateBytesPerPixel = 0;
    const int32_t sa = SlotOf(a), sb = SlotOf(b);
    if (a == b && GetBytesFromTextureFormat(a) > 0)
    {
        conversion.first = &CopyPixels;
        return true;
    }
    if (sa >= 0 && sb >= 0 && gTable[sa][sb] != nullptr)
    {
        conversion.first = gTable[sa][sb];
        return true;
    }
    if (sa < 0 || sb < 0)
        return false;
    // Two float-like formats meet in format 20 to keep range and precision, such as 22 to 17.
    // Other pairs meet in format 5 with 8 bits a channel, such as 3 to 4.
    const int32_t intermediate = (FloatLike(a) && FloatLike(b)) ? 20 : 5;
    const int32_t si = SlotOf(intermediate);
    if (gTable[sa][si] == nullptr || gTable[si][sb] == nullptr)
        return false;
    conversion.first = gTable[sa][si];
    conversion.second = gTable[si][sb];
    conversion.intermediateBytesPerPixel = GetBytesFromTextureFormat(intermediate);
    return true;
}

// Needs a successful GetFormatConversion first. The two-step path writes to the conversion's
// buffer, so one object must not serve two threads at once.
void ConvertRow(FormatConversion& conversion, const ImageRowJob& job)
{
    if (conversion.second == nullptr)
    {
        conversion.first(job);
        return;
    }
    const size_t bpp = (size_t)conversion.intermediateBytesPerPixel;
    // Room for the row plus one pixel: 100 pixels through format 20 take 101 * 16 = 1616 bytes.
    // The buffer only grows, so later rows of the same width reuse it.
    const size_t needed = ((size_t)job.count + 1) * bpp;
    if (conversion.buffer.size() < needed)
    {
        conversion.buffer.resize_uninitialized(needed);
        std::memset(conversion.buffer.data() + needed - bpp, 0, bpp);
    }
    // The job's strides describe the outer formats, so each step replaces the one on the
    // intermediate side.
    ImageRowJob step = job;
    step.destination = conversion.buffer.data();
    step.destinationBytesPerPixel = (uint8_t)bpp;
    conversion.first(step);
    step = job;
    step.source = conversion.buffer.data();
    step.sourceBytesPerPixel = (uint8_t)bpp;
    conversion.second(step);
}

// Converts the overlap of both images from their first pixel, without scaling; the rest of a
// larger destination is left alone. An unsupported pair is logged and writes nothing.
void RemapImage(const ImageReference& source, const ImageReference& destination)
{
    // Looked up once for the whole image, so all rows share the functions and the buffer.
    FormatConversion conversion;
    if (!GetFormatConversion(source.m_Format, destination.m_Format, conversion))
    {
        ErrorString(FormatString("Remapping between formats %d -> %d is not supported", source.m_Format, destination.m_Format));
        return;
    }
    ImageRowJob job;
    job.sourceBytesPerPixel = (uint8_t)GetBytesFromTextureFormat(source.m_Format);
    job.destinationBytesPerPixel = (uint8_t)GetBytesFromTextureFormat(destination.m_Format);
    job.count = std::min(source.m_Width, destination.m_Width);
    const int32_t rows = std::min(source.m_Height, destination.m_Height);
    for (int32_t y = 0; y < rows; ++y)
    {
        job.source = source.GetRowPtr(y);
        job.destination = destination.GetRowPtr(y);
        ConvertRow(conversion, job);
    }
}

// Does nothing when either image lacks pixels or the mode is unknown. Mode 0 never scales: with
// different sizes it handles only the overlap.
void ImageReference::BlitImage(const ImageReference& source, int32_t mode)
{
    EnsureTable();
    if (!HasPixels() || !source.HasPixels())
        return;
    if (mode == 3)
    {
        ResampleImageHighQuality(source, *this, false);
        return;
    }
    if (mode < 0 || mode > 3)
        return;
    // Modes 1 and 2 with equal sizes need no scaler and become a copy or conversion.
    const bool scale = (source.m_Width != m_Width || source.m_Height != m_Height) && (mode == 1 || mode == 2);
    if (!scale && source.m_Format == m_Format)
    {
        // Copied row by row because the two images may have different row strides.
        const int32_t rows = std::min(source.m_Height, m_Height);
        const size_t bytes = (size_t)std::min(source.m_Width, m_Width) * GetBytesFromTextureFormat(m_Format);
        for (int32_t y = 0; y < rows; ++y)
            std::memmove(GetRowPtr(y), source.GetRowPtr(y), bytes);
        return;
    }
    const bool sourceFloat = FloatLike(source.m_Format), destinationFloat = FloatLike(m_Format);
    if (!sourceFloat && !destinationFloat)
    {
        if (scale)
            ScaleImage(source, *this, mode);
        else
            RemapImage(source, *this);
        return;
    }
    if (!scale)
    {
        RemapImage(source, *this);
        return;
    }
    // With a float-like format on either side, scaling is bilinear for mode 1 as well as mode 2.
    if (sourceFloat && destinationFloat)
        ScaleImageFloatBilinear(source, *this);
    else if (sourceFloat)
    {
        // Scales in the source's format and converts last, so rounding to the integer format
        // happens once, after interpolation.
        Image scaled(m_Width, m_Height, source.m_Format);
        ScaleImageFloatBilinear(source, scaled);
        RemapImage(scaled, *this);
    }
    else
    {
        // Converts first, so that interpolation already runs in the destination's float-like
        // format.
        Image converted(source.m_Width, source.m_Height, m_Format);
        RemapImage(source, converted);
        ScaleImageFloatBilinear(converted, *this);
    }
}

void ImageReference::BlitImageAt(int32_t x, int32_t y, const ImageReference& source)
{
    if (!HasPixels() || !source.HasPixels())
        return;
    // Clips in 64 bits so that x plus a width cannot overflow. With x = -10, a 30-pixel source and
    // a 100-pixel destination, left is 0 and right is 20: 20 pixels are copied, starting at source
    // column 10.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(m_Width, (int64_t)x + source.m_Width);
    const int64_t bottom = std::min<int64_t>(m_Height, (int64_t)y + source.m_Height);
    const int32_t w = (int32_t)std::max<int64_t>(0, right - left), h = (int32_t)std::max<int64_t>(0, bottom - top);
    if (w == 0 || h == 0)
        return;
    const int32_t db = GetBytesFromTextureFormat(m_Format), sb = GetBytesFromTextureFormat(source.m_Format);
    // Both views borrow the original pixels and keep the original row stride, so stepping to the
    // next row still works inside the clipped part.
    ImageReference to(w, h, m_RowBytes, m_Format, m_Image + top * m_RowBytes + left * db);
    ImageReference from(w, h, source.m_RowBytes, source.m_Format,
                        source.m_Image + (top - y) * source.m_RowBytes + (left - x) * sb);
    to.BlitImage(from, 0);
}

// Three 9-bit mantissas share one 5-bit exponent, chosen from the largest channel. For 1.0 the
// exponent is 16 and the step 2^-8, so the mantissa is 256.
uint32_t PackRGB9E5(float r, float g, float b)
{
    // The largest encodable value: 511 * 2^(31 - 24) = 65408. The comparison in clampChannel also
    // turns NaN and negatives into 0.
    static constexpr float kMax = 65408.0f;
    auto clampChannel = [](float v) { return (v >= 0.0f) ? std::min(v, kMax) : 0.0f; };
    const float rc = clampChannel(r), gc = clampChannel(g), bc = clampChannel(b);
    const float maxrgb = std::max(rc, std::max(gc, bc));
    int32_t floorLog2 = -16;
    if (maxrgb > 0.0f)
    {
        int32_t e = 0;
        // frexp gives a mantissa from 0.5 up to 1, so e - 1 is the floor of the base-2 logarithm.
        // The lower bound of -16 keeps the stored exponent at 0 or above.
        std::frexp(maxrgb, &e);
        floorLog2 = std::max(-16, e - 1);
    }
    int32_t exponent = floorLog2 + 1 + 15;
    const double scale = std::ldexp(1.0, exponent - 15 - 9);
    const int32_t maxs = (int32_t)std::floor(maxrgb / scale + 0.5);
    // Rounding can push the largest mantissa to 512, which needs ten bits. For 1.999 the step 2^-8
    // gives 512, so the exponent rises to 17 and the mantissa becomes 256.
    if (maxs == 512)
        ++exponent;
    const double denominator = std::ldexp(1.0, exponent - 15 - 9);
    const uint32_t rs = (uint32_t)std::floor(rc / denominator + 0.5);
    const uint32_t gs = (uint32_t)std::floor(gc / denominator + 0.5);
    const uint32_t bs = (uint32_t)std::floor(bc / denominator + 0.5);
    return (std::min(rs, 511u)) | (std::min(gs, 511u) << 9) | (std::min(bs, 511u) << 18) | ((uint32_t)exponent << 27);
}

void UnpackRGB9E5(uint32_t packed, float* rgb)
{
    // Removes the bias of 15 and the 9 mantissa bits in one go: exponent 16 gives -8, and 256 *
    // 2^-8 = 1.0. Only three floats are written; callers supply alpha.
    const int32_t exponent = (int32_t)(packed >> 27) - 15 - 9;
    rgb[0] = std::ldexp((float)(packed & 511), exponent);
    rgb[1] = std::ldexp((float)((packed >> 9) & 511), exponent);
    rgb[2] = std::ldexp((float)((packed >> 18) & 511), exponent);
}
