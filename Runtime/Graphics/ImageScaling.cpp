// The scaled paths of BlitImage (point, bilinear, float bilinear, the
// high-quality resampler) and mip generation.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Positions are 16.16 fixed point, so the upper half is the source column. The clamp to the last
// column matters because stepping can land at or past the end of the row; count must be at least
// 1.
inline int64_t Column(uint32_t x, int64_t count)
{
    const int64_t c = (int64_t)(x >> 16);
    return c < count ? c : count - 1;
}

// Copies whole N-byte pixels without looking inside them, so any format of that size can use it.
// The row weight and second source row are ignored.
template<int N>
void PointRow(const ImageRowJob& j)
{
    uint32_t x = j.xStart;
    for (int64_t k = 0; k < j.count; ++k, x += j.xStep)
        std::memcpy(j.destination + k * N, j.source + Column(x, j.sourceCount) * N, N);
}

// Weights of `bits` bits taken from the top of the 16-bit fraction.
template<int Bits>
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f)
{
    // The two weights add up to 1 << Bits, so f = 0 returns a exactly and the result stays between
    // a and b, truncated. With 8 bits, a = 100, b = 200 and f = 128 give (12800 + 25600) >> 8 =
    // 150.
    return (a * ((1u << Bits) - f) + b * f) >> Bits;
}

// Blends C byte channels: first along x in the upper and lower rows, then between the two results
// by the row weight. Only the top 8 of the 16 fraction bits count.
template<int C>
void Bilinear8Row(const ImageRowJob& j)
{
    const uint32_t fy = (j.yWeight >> 8) & 0xFF;
    uint32_t x = j.xStart;
    for (int64_t k = 0; k < j.count; ++k, x += j.xStep)
    {
        // The right neighbour is clamped too, so the last column blends with itself instead of
        // reading past the row.
        const int64_t c0 = Column(x, j.sourceCount), c1 = std::min(c0 + 1, j.sourceCount - 1);
        const uint32_t fx = (x >> 8) & 0xFF;
        for (int c = 0; c < C; ++c)
        {
            const uint32_t t = Lerp<8>(j.source[c0 * C + c], j.source[c1 * C + c], fx);
            const uint32_t u = Lerp<8>(j.source2[c0 * C + c], j.source2[c1 * C + c], fx);
            j.destination[k * C + c] = (uint8_t)Lerp<8>(t, u, fy);
        }
    }
}

// Builds the value from bytes, low byte first, so the row needs no 2-byte alignment and the result
// doesn't depend on the machine's byte order.
inline uint32_t Word16(const uint8_t* p, int64_t i)
{
    return (uint32_t)(p[i * 2] | (p[i * 2 + 1] << 8));
}

// Each field is shifted down and masked before its blend, so rounding or carries can't spill into
// a neighbour. A blend of two values within the mask stays within it, which makes the final OR
// enough to rebuild the pixel.
template<int Bits, int Fields>
uint32_t LerpPacked(uint32_t a, uint32_t b, uint32_t f, const int (&shift)[Fields], const uint32_t (&mask)[Fields])
{
    uint32_t out = 0;
    for (int i = 0; i < Fields; ++i)
        out |= Lerp<Bits>((a >> shift[i]) & mask[i], (b >> shift[i]) & mask[i], f) << shift[i];
    return out;
}

// Every field shares one weight of Bits bits, whatever its own width. With Bits = 5, a fraction of
// 0x8000 becomes 16 of 32, an even mix.
template<int Bits, int Fields>
void BilinearPackedRow(const ImageRowJob& j, const int (&shift)[Fields], const uint32_t (&mask)[Fields])
{
    const uint32_t fy = (j.yWeight >> (16 - Bits)) & ((1u << Bits) - 1);
    uint32_t x = j.xStart;
    for (int64_t k = 0; k < j.count; ++k, x += j.xStep)
    {
        const int64_t c0 = Column(x, j.sourceCount), c1 = std::min(c0 + 1, j.sourceCount - 1);
        const uint32_t fx = (x >> (16 - Bits)) & ((1u << Bits) - 1);
        const uint32_t t = LerpPacked<Bits, Fields>(Word16(j.source, c0), Word16(j.source, c1), fx, shift, mask);
        const uint32_t u = LerpPacked<Bits, Fields>(Word16(j.source2, c0), Word16(j.source2, c1), fx, shift, mask);
        const uint32_t v = LerpPacked<Bits, Fields>(t, u, fy, shift, mask);
        j.destination[k * 2] = (uint8_t)v;
        j.destination[k * 2 + 1] = (uint8_t)(v >> 8);
    }
}

void Bilinear565Row(const ImageRowJob& j)
{
    // Shift and mask pairs must match by index; the middle field is 6 bits wide but is still
    // blended with 5-bit weights.
    static const int kShift[3] = {11, 5, 0};
    static const uint32_t kMask[3] = {31, 63, 31};
    BilinearPackedRow<5, 3>(j, kShift, kMask);
}

void Bilinear4444Row(const ImageRowJob& j)
{
    static const int kShift[4] = {12, 8, 4, 0};
    static const uint32_t kMask[4] = {15, 15, 15, 15};
    BilinearPackedRow<4, 4>(j, kShift, kMask);
}

// Same scheme as Lerp with the full 16-bit fraction. Since f stops at 65535, b is approached but
// not reached by truncation: a = 0, b = 255, f = 65535 gives 254.
inline uint32_t Lerp16(uint32_t a, uint32_t b, uint32_t f)
{
    return (uint32_t)(((uint64_t)a * (65536u - f) + (uint64_t)b * f) >> 16);
}

// Two channels of one byte each, blended with 16-bit weights; the intermediate results are bytes
// again, so the second blend starts from truncated values.
void BilinearRG16Row(const ImageRowJob& j)
{
    const uint32_t fy = j.yWeight & 0xFFFF;
    uint32_t x = j.xStart;
    for (int64_t k = 0; k < j.count; ++k, x += j.xStep)
    {
        const int64_t c0 = Column(x, j.sourceCount), c1 = std::min(c0 + 1, j.sourceCount - 1);
        const uint32_t fx = x & 0xFFFF;
        for (int c = 0; c < 2; ++c)
        {
            const uint32_t t = Lerp16(j.source[c0 * 2 + c], j.source[c1 * 2 + c], fx);
            const uint32_t u = Lerp16(j.source2[c0 * 2 + c], j.source2[c1 * 2 + c], fx);
            j.destination[k * 2 + c] = (uint8_t)Lerp16(t, u, fy);
        }
    }
}

// One 16-bit channel per pixel, low byte first, unlike the two-byte-channel row above, which has
// the same pixel size.
void BilinearR16Row(const ImageRowJob& j)
{
    const uint32_t fy = j.yWeight & 0xFFFF;
    uint32_t x = j.xStart;
    for (int64_t k = 0; k < j.count; ++k, x += j.xStep)
    {
        const int64_t c0 = Column(x, j.sourceCount), c1 = std::min(c0 + 1, j.sourceCount - 1);
        const uint32_t fx = x & 0xFFFF;
        const uint32_t t = Lerp16(Word16(j.source, c0), Word16(j.source, c1), fx);
        const uint32_t u = Lerp16(Word16(j.source2, c0), Word16(j.source2, c1), fx);
        const uint32_t v = Lerp16(t, u, fy);
        j.destination[k * 2] = (uint8_t)v;
        j.destination[k * 2 + 1] = (uint8_t)(v >> 8);
    }
}

// a and b are the left and right pixels of the upper row, a2 and b2 those of the lower row; c is
// the horizontal weight and w the vertical one.
inline float LerpF(float a, float b, float a2, float b2, float c, float w)
{
    return (1.0f - w) * ((1.0f - c) * a + c * b) + w * ((1.0f - c) * a2 + c * b2);
}

// Kind 0 floats, 1 halves, 2 shared exponent; N components per pixel.
template<int Kind, int N>
void BilinearFloatRow(const ImageRowJob& j)
{
    // A shared exponent pixel is one 32-bit word, so its size doesn't depend on N.
    constexpr int kBytes = Kind == 0 ? 4 * N : (Kind == 1 ? 2 * N : 4);
    // Expands one pixel to floats. For kinds 0 and 1 just the first N entries are filled, and the
    // blend below reads no more than those; memcpy avoids an alignment demand on the row.
    auto load = [](const uint8_t* pixel, float* out) {
        if constexpr (Kind == 0)
            std::memcpy(out, pixel, 4 * N);
        else if constexpr (Kind == 1)
        {
            for (int i = 0; i < N; ++i)
                out[i] = HalfToFloat((uint16_t)(pixel[2 * i] | (pixel[2 * i + 1] << 8)));
        }
        else
        {
            uint32_t v;
            std::memcpy(&v, pixel, 4);
            UnpackRGB9E5(v, out);
            // The blend loop runs over four values for this kind, so the fourth needs a defined
            // value; it is dropped again when the pixel is packed.
            out[3] = 1.0f;
        }
    };
    // This row function reads yWeightFloat, not the integer yWeight the other bilinear rows take,
    // so its caller has to fill that field.
    const float w = j.yWeightFloat;
    uint32_t x = j.xStart;
    for (int64_t k = 0; k < j.count; ++k, x += j.xStep)
    {
        const int64_t c0 = Column(x, j.sourceCount), c1 = std::min(c0 + 1, j.sourceCount - 1);
        const float c = (float)(x & 0xFFFF) * (1.0f / 65536.0f);
        float a[4], b[4], a2[4], b2[4], out[4];
        load(j.source + c0 * kBytes, a);
        load(j.source + c1 * kBytes, b);
        load(j.source2 + c0 * kBytes, a2);
        load(j.source2 + c1 * kBytes, b2);
        constexpr int kCount = Kind == 2 ? 4 : N;
        for (int i = 0; i < kCount; ++i)
            out[i] = LerpF(a[i], b[i], a2[i], b2[i], c, w);
        uint8_t* d = j.destination + k * kBytes;
        if constexpr (Kind == 0)
            std::memcpy(d, out, 4 * N);
        else if constexpr (Kind == 1)
        {
            for (int i = 0; i < N; ++i)
            {
                const uint16_t h = FloatToHalf(out[i]);
                d[2 * i] = (uint8_t)h;
                d[2 * i + 1] = (uint8_t)(h >> 8);
            }
        }
        else
        {
            const uint32_t v = PackRGB9E5(out[0], out[1], out[2]);
            std::memcpy(d, &v, 4);
        }
    }
}

// Formats with the same memory layout share a row function, since blending doesn't depend on
// channel order. A null result makes ScaleImage work in format 5 instead.
ImageRowFunction GetBilinearScaler(int32_t f)
{
    switch (f)
    {
        case 5: case 1000: case 14: case 4: return &Bilinear8Row<4>;
        case 1001: case 1: case 63: return &Bilinear8Row<1>;
        case 3: case 8: return &Bilinear8Row<3>;
        case 7: return &Bilinear565Row;
        case 2: case 13: return &Bilinear4444Row;
        case 62: return &BilinearRG16Row;
        case 9: return &BilinearR16Row;
        default: return nullptr;
    }
}

// Kept apart from GetBilinearScaler because these rows need the float row weight;
// ScaleImageFloatBilinear is the one that sets it.
ImageRowFunction GetFloatBilinearScaler(int32_t f)
{
    switch (f)
    {
        case 18: return &BilinearFloatRow<0, 1>;
        case 19: return &BilinearFloatRow<0, 2>;
        case 23: return &BilinearFloatRow<0, 3>;
        case 20: case 6: return &BilinearFloatRow<0, 4>;
        case 15: return &BilinearFloatRow<1, 1>;
        case 16: return &BilinearFloatRow<1, 2>;
        case 17: return &BilinearFloatRow<1, 4>;
        case 22: return &BilinearFloatRow<2, 4>;
        default: return nullptr;
    }
}

// Selected by pixel size alone. Sizes above 4 bytes get null, which sends ScaleImage to its 4-byte
// fallback.
ImageRowFunction GetPointScaler(int32_t bytes)
{
    switch (bytes)
    {
        case 1: return &PointRow<1>;
        case 2: return &PointRow<2>;
        case 3: return &PointRow<3>;
        case 4: return &PointRow<4>;
        default: return nullptr;
    }
}

// Gives the 16.16 source position of the first output pixel and the distance between neighbours,
// for s source and d output pixels along one axis. Both must be at least 1, and s has to fit the
// 16 integer bits of a position.
void Positions(int32_t mode, int32_t s, int32_t d, uint32_t& start, uint32_t& step)
{
    if (mode == 1)
    {
        // Point sampling takes the source pixel under the centre of each output pixel. From 4 to
        // 2, step is 2.0 and start 1.0, picking columns 1 and 3; from 2 to 4, positions 0.25,
        // 0.75, 1.25, 1.75 pick 0, 0, 1, 1.
        step = (uint32_t)((int64_t)s * 65536 / d);
        start = step >> 1;
    }
    else if (d < s)
    {
        // Shrinking also aligns centres, but the half pixel is taken off because a bilinear
        // position names the left of two blended pixels. From 4 to 2 the positions are 0.5 and
        // 2.5, so columns 0 and 1, then 2 and 3, are averaged. As d < s, step is at least 65536
        // and the subtraction can't wrap.
        step = (uint32_t)((int64_t)s * 65536 / d);
        start = (step >> 1) - 32768u;
    }
    else
    {
        // Enlarging, or keeping the size, pins the first output pixel to the first source pixel
        // and spreads the rest up to the last: 2 to 3 gives 0, 0.5 and 1. Equal sizes give a step
        // of exactly 1, hence an unblended copy. The max covers a single output pixel.
        step = (uint32_t)(((int64_t)s * 65536 - 65536) / std::max(d - 1, 1));
        start = 0;
    }
}

int32_t SourceRow(uint32_t y, int32_t height)
{
    return std::min((int32_t)(y >> 16), height - 1);
}
}

// Scales row by row in one working format: source rows are converted into it if needed, a row
// scaler fills an output row, and that row is converted to D's format if it differs. Mode 1 is
// point sampling; mode 2 blends two source rows.
void ScaleImage(const ImageReference& S, const ImageReference& D, int32_t mode)
{
    int32_t working = 0;
    if (S.m_Format == D.m_Format)
        working = S.m_Format;
    else if (mode == 1)
        working = S.m_Width > D.m_Width ? S.m_Format : D.m_Format;
    else
    {
        // Order is priority: the first entry matching either image wins, so a pair of 7 and 5
        // works in 5 whichever is the source. With no match working stays 0, for which no bilinear
        // scaler exists.
        static const int32_t kList[] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 62, 1001};
        for (int32_t f : kList)
            if (f == S.m_Format || f == D.m_Format)
            {
                working = f;
                break;
            }
    }
    ImageRowFunction scaler = mode == 1 ? GetPointScaler(GetBytesFromTextureFormat(working)) : GetBilinearScaler(working);
    // Format 1002 goes through format 5 even when its pixel size has a point scaler.
    if (scaler == nullptr || working == 1002)
    {
        working = 5;
        scaler = mode == 1 ? GetPointScaler(4) : GetBilinearScaler(5);
    }
    FormatConversion input, output;
    const bool convertIn = working != S.m_Format, convertOut = working != D.m_Format;
    // Without a needed conversion the function returns before any write, leaving D as it was.
    if ((convertIn && !GetFormatConversion(S.m_Format, working, input)) ||
        (convertOut && !GetFormatConversion(working, D.m_Format, output)))
        return;

    uint32_t xStart, xStep, yStart, yStep;
    Positions(mode, S.m_Width, D.m_Width, xStart, xStep);
    Positions(mode, S.m_Height, D.m_Height, yStart, yStep);

    const int32_t wb = GetBytesFromTextureFormat(working);
    const int32_t sb = GetBytesFromTextureFormat(S.m_Format), db = GetBytesFromTextureFormat(D.m_Format);
    // One length serves all three scratch rows: A and B hold a source row, C an output row, each
    // in working pixels.
    const size_t length = (size_t)std::max(S.m_Width, convertOut ? D.m_Width : 0) + 1;
    dynamic_array<uint8_t> rowA(kMemImage), rowB(kMemImage), rowC(kMemImage);
    if (convertIn)
    {
        rowA.resize_initialized(length * wb, 0);
        rowB.resize_initialized(length * wb, 0);
    }
    if (convertOut)
        rowC.resize_initialized(length * wb, 0);
    uint8_t* A = rowA.data();
    uint8_t* B = rowB.data();
    // The source row held by A and by B; -1 matches no row, so the first use converts.
    int32_t a = -1, b = -1;

    auto convertSourceRow = [&](int32_t row, uint8_t* into) {
        ImageRowJob job;
        job.source = S.GetRowPtr(row);
        job.destination = into;
        job.sourceBytesPerPixel = (uint8_t)sb;
        job.destinationBytesPerPixel = (uint8_t)wb;
        job.count = S.m_Width;
        ConvertRow(input, job);
    };

    for (int32_t k = 0; k < D.m_Height; ++k)
    {
        const uint32_t y = yStart + (uint32_t)k * yStep;
        const int32_t r = SourceRow(y, S.m_Height);
        // On the last source row the lower row is the same row, so the blend stays inside the
        // image.
        const int32_t r1 = r + 1 < S.m_Height ? r + 1 : r;
        const uint8_t* upper = S.GetRowPtr(r);
        const uint8_t* lower = S.GetRowPtr(r1);
        if (convertIn)
        {
            // Keeps converted rows between output rows. From 3 to 5 rows, r runs 0, 0, 1, 1, 2:
            // when r becomes 1, B already holds it, so swapping the pointers and their indices
            // leaves just row 2 to convert. The pointers and indices must change together, or a
            // stale row would be taken for the wanted one.
            if (r != a)
            {
                if (r == b)
                {
                    std::swap(A, B);
                    std::swap(a, b);
                }
                else
                {
                    convertSourceRow(r, A);
                    a = r;
                }
            }
            // Has to follow the step for A, since the swap may have put an old row into B. Point
            // sampling skips it, so b stays -1 there and no swap happens.
            if (mode == 2 && r1 != b)
            {
                convertSourceRow(r1, B);
                b = r1;
            }
            upper = A;
            lower = mode == 2 ? B : A;
        }
        ImageRowJob job;
        job.source = upper;
        job.source2 = lower;
        job.destination = convertOut ? rowC.data() : D.GetRowPtr(k);
        job.sourceBytesPerPixel = job.destinationBytesPerPixel = (uint8_t)wb;
        job.count = D.m_Width;
        job.sourceCount = S.m_Width;
        job.xStart = xStart;
        job.xStep = xStep;
        // The fraction of the row position is the weight of the lower row.
        job.yWeight = y & 0xFFFF;
        scaler(job);
        if (convertOut)
        {
            ImageRowJob out;
            out.source = rowC.data();
            out.destination = D.GetRowPtr(k);
            out.sourceBytesPerPixel = (uint8_t)wb;
            out.destinationBytesPerPixel = (uint8_t)db;
            out.count = D.m_Width;
            ConvertRow(output, out);
        }
    }
}

// Float counterpart of ScaleImage's mode 2, with the same positions but no conversion step:
// differing formats log an error, and a format without a float scaler returns silently with D
// unchanged.
void ScaleImageFloatBilinear(const ImageReference& S, const ImageReference& D)
{
    if (S.m_Format != D.m_Format)
    {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return;
    }
    const ImageRowFunction scaler = GetFloatBilinearScaler(S.m_Format);
    if (scaler == nullptr || !S.HasPixels() || !D.HasPixels())
        return;
    uint32_t xStart, xStep, yStart, yStep;
    Positions(2, S.m_Width, D.m_Width, xStart, xStep);
    Positions(2, S.m_Height, D.m_Height, yStart, yStep);
    const uint8_t bpp = (uint8_t)GetBytesFromTextureFormat(S.m_Format);
    for (int32_t k = 0; k < D.m_Height; ++k)
    {
        const uint32_t y = yStart + (uint32_t)k * yStep;
        const int32_t r = SourceRow(y, S.m_Height);
        ImageRowJob job;
        job.source = S.GetRowPtr(r);
        job.source2 = S.GetRowPtr(std::min(r + 1, S.m_Height - 1));
        job.destination = D.GetRowPtr(k);
        job.sourceBytesPerPixel = job.destinationBytesPerPixel = bpp;
        job.count = D.m_Width;
        job.sourceCount = S.m_Width;
        job.xStart = xStart;
        job.xStep = xStep;
        job.yWeightFloat = (float)(y & 0xFFFF) * (1.0f / 65536.0f);
        scaler(job);
    }
}

// Translates the format of S into an element type (0 bytes, 1 16-bit, 3 floats) and a channel
// count for ResampleImageBuffer. D's format isn't checked, so both images must share one; other
// formats leave D untouched.
void ResampleImage(const ImageReference& S, const ImageReference& D, bool sRGB)
{
    int32_t channels = 0, type = 0;
    switch (S.m_Format)
    {
        case 1: channels = 1; break;
        case 3: case 8: channels = 3; break;
        case 4: case 5: case 14: channels = 4; break;
        case 9: channels = 1; type = 1; break;
        case 23: channels = 3; type = 3; break;
        case 6: case 20: channels = 4; type = 3; break;
        default: return;
    }
    const bool floatLike = S.m_Format == 6 || (S.m_Format >= 15 && S.m_Format <= 20) || (S.m_Format >= 22 && S.m_Format <= 24);
    // Float data isn't clamped on output, so it shrinks with filter 6, whose weights are never
    // negative; integer data uses the sharper filter 5.
    const int32_t downFilter = floatLike ? 6 : 5;
    // Each axis chooses for itself, and one that keeps its size takes the same filter as an
    // enlarged one.
    const int32_t filterX = D.m_Width < S.m_Width ? downFilter : 3;
    const int32_t filterY = D.m_Height < S.m_Height ? downFilter : 3;
    ResampleImageBuffer(S.m_Image, S.m_Width, S.m_Height, S.m_RowBytes, D.m_Image, D.m_Width, D.m_Height, D.m_RowBytes,
                        type, channels, -1, 1, 1, 1, filterX, filterY, sRGB ? 1 : 0);
}

// Chooses a working format ResampleImage can handle, then converts before, after or on both sides
// of the resampling, with a temporary image for each conversion.
void ResampleImageHighQuality(const ImageReference& S, const ImageReference& D, bool sRGB)
{
    static const int32_t kList[] = {1, 3, 8, 4, 14, 5, 9, 23, 6, 20};
    int32_t working = 0;
    // D's format may be the working format only if that loses no alpha. With alpha in S and none
    // in D, S's format or a later fallback is used and alpha is dropped in the last conversion.
    const bool alphaFits = !HasAlphaTextureFormat(S.m_Format) || HasAlphaTextureFormat(D.m_Format);
    for (int32_t f : kList)
        if (f == S.m_Format || (f == D.m_Format && alphaFits))
        {
            working = f;
            break;
        }
    // The packed formats 2, 13 and 7 can't be resampled directly, so they are widened to a listed
    // format with byte channels.
    if (working == 0)
    {
        auto either = [&](int32_t f) { return S.m_Format == f || D.m_Format == f; };
        working = either(2) ? 5 : either(13) ? 4 : either(7) ? 3 : 0;
    }
    // Equal sizes need just a conversion. The test comes before the one for a missing working
    // format, so a pair that can't be resampled still gets its blit.
    if (S.m_Width == D.m_Width && S.m_Height == D.m_Height)
    {
        const_cast<ImageReference&>(D).BlitImage(S, 0);
        return;
    }
    if (working == 0)
        return;
    const bool isS = working == S.m_Format, isD = working == D.m_Format;
    if (isS && isD)
        ResampleImage(S, D, sRGB);
    else if (isS)
    {
        // S is already in the working format, so it is resampled first and the conversion runs on
        // an image of D's size.
        Image t(D.m_Width, D.m_Height, working);
        ResampleImage(S, t, sRGB);
        const_cast<ImageReference&>(D).BlitImage(t, 0);
    }
    else if (isD)
    {
        // D is already in the working format, so S is converted at its own size and the resampler
        // writes straight into D.
        Image t(S.m_Width, S.m_Height, working);
        t.BlitImage(S, 0);
        ResampleImage(t, D, sRGB);
    }
    else
    {
        Image t1(S.m_Width, S.m_Height, working);
        t1.BlitImage(S, 0);
        Image t2(D.m_Width, D.m_Height, working);
        ResampleImage(t1, t2, sRGB);
        const_cast<ImageReference&>(D).BlitImage(t2, 0);
    }
}

namespace
{
// The two-parameter cubic filter: symmetric, and zero from a distance of 2 on. B = 1, C = 0 gives
// the smooth B-spline, with 2/3 at 0 and 1/6 at 1; B = C = 1/3 is sharper but dips below zero
// between 1 and 2.
float Mitchell(float x, float B, float C)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return ((12.0f - 9.0f * B - 6.0f * C) * x * x * x + (-18.0f + 12.0f * B + 6.0f * C) * x * x + (6.0f - 2.0f * B)) / 6.0f;
    if (x < 2.0f)
        return ((-B - 6.0f * C) * x * x * x + (6.0f * B + 30.0f * C) * x * x + (-12.0f * B - 48.0f * C) * x +
                (8.0f * B + 24.0f * C)) / 6.0f;
    return 0.0f;
}

float Kernel(int32_t filter, float x)
{
    switch (filter)
    {
        case 3: return Mitchell(x, 1.0f, 0.0f);
        // Adding 2/27 lifts the negative lobes, about -0.036 at their lowest, above zero, so
        // results can't leave the range of the input. The lift adds 4 * 2/27 to an area of 1,
        // making 35/27, which the factor 27/35 undoes. The cut at 2 keeps the offset from reaching
        // further out.
        case 6: return std::fabs(x) < 2.0f ? (Mitchell(x, 1.0f / 3.0f, 1.0f / 3.0f) + 2.0f / 27.0f) * (27.0f / 35.0f) : 0.0f;
        default: return Mitchell(x, 1.0f / 3.0f, 1.0f / 3.0f);
    }
}

// Per output pixel: the first input index and the weights of its taps,
// edges clamped into the image.
struct AxisWeights
{
    // May be negative or run past the image near the edges; the passes that read pixels do the
    // clamping.
    dynamic_array<int32_t> first{kMemImage};
    dynamic_array<float> weights{kMemImage};
    int32_t taps = 0;

    // When shrinking, the kernel is stretched by the ratio so that every input pixel contributes.
    // From 4 to 2, support is 4 and taps 9; output 0 has its centre at 0.5 and starts at input -3.
    // When enlarging, the kernel keeps its width of 2 on each side, giving 5 taps.
    void Build(int32_t in, int32_t out, int32_t filter)
    {
        const float ratio = (float)in / (float)out;
        const float scale = ratio > 1.0f ? ratio : 1.0f;
        const float support = 2.0f * scale;
        taps = (int32_t)std::ceil(support) * 2 + 1;
        first.resize_uninitialized(out);
        weights.resize_initialized((size_t)out * taps, 0.0f);
        for (int32_t i = 0; i < out; ++i)
        {
            const float center = ((float)i + 0.5f) * ratio - 0.5f;
            const int32_t lo = (int32_t)std::floor(center - support) + 1;
            first[i] = lo;
            float* w = &weights[(size_t)i * taps];
            float sum = 0.0f;
            for (int32_t t = 0; t < taps; ++t)
            {
                w[t] = Kernel(filter, ((float)(lo + t) - center) / scale);
                sum += w[t];
            }
            // Sampling the kernel at whole pixels doesn't sum to exactly 1; dividing by the sum
            // keeps a flat area at its own value.
            if (sum != 0.0f)
                for (int32_t t = 0; t < taps; ++t)
                    w[t] /= sum;
        }
    }
};

// Standard sRGB decoding of a value from 0 to 1; 0.5 becomes about 0.214.
float SrgbToLinear(float v)
{
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// Inverse of SrgbToLinear. The caller clamps to 0..1 first, as filtering can overshoot.
float LinearToSrgb(float v)
{
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
}

// Filters in two passes, along rows into a float buffer and then along columns into the output.
// Bad arguments return false before anything is written. An alpha of -1 means no channel is left
// out of the sRGB conversion; the unnamed parameters have no effect.
bool ResampleImageBuffer(const void* input, int32_t inW, int32_t inH, int32_t inRowBytes, void* output, int32_t outW,
                         int32_t outH, int32_t outRowBytes, int32_t type, int32_t channels, int32_t alpha, uint32_t,
                         int32_t, int32_t, int32_t filterX, int32_t filterY, int32_t colorSpace)
{
    if (channels < 1 || channels > 64 || filterX > 6 || filterY > 6 || alpha >= channels)
        return false;
    if (input == nullptr || output == nullptr || inW <= 0 || inH <= 0 || outW <= 0 || outH <= 0)
        return false;
    if (type != 0 && type != 1 && type != 3)
        return false;
    AxisWeights wx, wy;
    wx.Build(inW, outW, filterX);
    wy.Build(inH, outH, filterY);
    // The sRGB conversion applies to byte data alone; 16-bit and float input is filtered as
    // stored.
    const bool srgb = colorSpace == 1 && type == 0;
    const float range = type == 0 ? 255.0f : 65535.0f;

    // Returns one channel as a float in its stored scale, 0..255 for bytes. Linearised values are
    // multiplied back to that scale, so both passes and the rounding treat them like the others.
    auto read = [&](int32_t x, int32_t y, int32_t c) -> float {
        const uint8_t* row = static_cast<const uint8_t*>(input) + (intptr_t)y * inRowBytes;
        const size_t i = (size_t)x * channels + c;
        float v;
        if (type == 0)
            v = row[i];
        else if (type == 1)
            v = (float)(row[i * 2] | (row[i * 2 + 1] << 8));
        else
            std::memcpy(&v, row + i * 4, 4);
        if (srgb && c != alpha)
            v = SrgbToLinear(v / range) * range;
        return v;
    };

    // Horizontal pass into floats, input rows by output columns.
    dynamic_array<float> horizontal(kMemImage);
    horizontal.resize_initialized((size_t)inH * outW * channels, 0.0f);
    for (int32_t y = 0; y < inH; ++y)
        for (int32_t x = 0; x < outW; ++x)
        {
            const float* w = &wx.weights[(size_t)x * wx.taps];
            float* out = &horizontal[((size_t)y * outW + x) * channels];
            for (int32_t t = 0; t < wx.taps; ++t)
            {
                if (w[t] == 0.0f)
                    continue;
                // Taps beyond the edge repeat the border pixel and keep their weight, so the
                // weights still sum to 1.
                const int32_t sx = std::clamp(wx.first[x] + t, 0, inW - 1);
                for (int32_t c = 0; c < channels; ++c)
                    out[c] += w[t] * read(sx, y, c);
            }
        }

    // Accumulates the channels of one output pixel, so it is cleared for each. From here on the
    // input is no longer read.
    dynamic_array<float> column(kMemImage);
    column.resize_initialized((size_t)channels, 0.0f);
    for (int32_t y = 0; y < outH; ++y)
    {
        uint8_t* row = static_cast<uint8_t*>(output) + (intptr_t)y * outRowBytes;
        const float* w = &wy.weights[(size_t)y * wy.taps];
        for (int32_t x = 0; x < outW; ++x)
        {
            std::fill(column.begin(), column.end(), 0.0f);
            for (int32_t t = 0; t < wy.taps; ++t)
            {
                if (w[t] == 0.0f)
                    continue;
                const int32_t sy = std::clamp(wy.first[y] + t, 0, inH - 1);
                const float* in = &horizontal[((size_t)sy * outW + x) * channels];
                for (int32_t c = 0; c < channels; ++c)
                    column[c] += w[t] * in[c];
            }
            for (int32_t c = 0; c < channels; ++c)
            {
                float v = column[c];
                const size_t i = (size_t)x * channels + c;
                // Floats are stored as filtered, without clamping or rounding.
                if (type == 3)
                {
                    std::memcpy(row + i * 4, &v, 4);
                    continue;
                }
                if (srgb && c != alpha)
                    v = LinearToSrgb(std::clamp(v / range, 0.0f, 1.0f)) * range;
                // Rounds to nearest and clamps before the cast, because converting a negative
                // float to unsigned is undefined and filters with negative lobes can produce one.
                const uint32_t q = (uint32_t)std::clamp(v + 0.5f, 0.0f, range);
                if (type == 0)
                    row[i] = (uint8_t)q;
                else
                {
                    row[i * 2] = (uint8_t)q;
                    row[i * 2 + 1] = (uint8_t)(q >> 8);
                }
            }
        }
    }
    return true;
}

// Fills in the smaller levels behind the base level in the same buffer, each made from the one
// before it. The caller provides room for the whole chain: 8x4 needs 32 + 8 + 2 + 1 = 43 pixels.
void CreateMipMaps(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount)
{
    if (width == 0 || height == 0)
    {
        WarningString(FormatString("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height));
        return;
    }
    const int32_t bpp = GetBytesFromTextureFormat(format);
    if (pixels == nullptr || bpp == 0 || width < 0 || height < 0 || depth < 1)
        return;
    auto floorLog2 = [](int32_t v) { int32_t n = 0; while (v > 1) { v >>= 1; ++n; } return n; };
    // The largest dimension sets the chain length, down to 1x1x1. mipCount includes the base
    // level, hence the minus 1; zero or less asks for the full chain.
    int32_t levels = std::max(std::max(floorLog2(width), floorLog2(height)), floorLog2(depth));
    if (mipCount > 0)
        levels = std::min(levels, mipCount - 1);
    int32_t w = width, h = height, d = depth;
    uint8_t* current = pixels;
    uint8_t* scratch = nullptr;
    for (int32_t i = 0; i < levels; ++i)
    {
        const int32_t nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        uint8_t* next = current + (size_t)w * h * d * bpp;
        const size_t sliceBytes = (size_t)w * h * bpp, nextSliceBytes = (size_t)nw * nh * bpp;
        if (d < 2)
        {
            ImageReference from(w, h, w * bpp, format, current);
            ImageReference to(nw, nh, nw * bpp, format, next);
            to.BlitImage(from, 2);
        }
        else
        {
            // Allocated once, at the first level with depth. Later levels have slices no larger,
            // so the same block is reused until it is freed at the end.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(AllocateWithLabel(nextSliceBytes + bpp, kMemImage, 16, __FILE__, __LINE__));
            // Each output slice averages two input slices. An odd depth leaves the last one out:
            // with d = 3, nd is 1 and slices 0 and 1 are used.
            for (int32_t j = 0; j < nd; ++j)
            {
                ImageReference even(w, h, w * bpp, format, current + sliceBytes * (2 * j));
                ImageReference odd(w, h, w * bpp, format, current + sliceBytes * (2 * j + 1));
                ImageReference to(nw, nh, nw * bpp, format, next + nextSliceBytes * j);
                ImageReference temp(nw, nh, nw * bpp, format, scratch);
                // The even slice is scaled directly into the output and the odd one into scratch;
                // the loops below then average scratch into the output in place.
                to.BlitImage(even, 2);
                temp.BlitImage(odd, 2);
                uint8_t* out = next + nextSliceBytes * j;
                // Halves must be decoded, averaged and encoded again, since averaging their bytes
                // would mix exponent and mantissa bits.
                if (IsHalfTextureFormat(format))
                {
                    for (size_t k = 0; k + 1 < nextSliceBytes; k += 2)
                    {
                        const float a = HalfToFloat((uint16_t)(out[k] | (out[k + 1] << 8)));
                        const float b = HalfToFloat((uint16_t)(scratch[k] | (scratch[k + 1] << 8)));
                        const uint16_t v = FloatToHalf((a + b) * 0.5f);
                        out[k] = (uint8_t)v;
                        out[k + 1] = (uint8_t)(v >> 8);
                    }
                }
                else if (IsFloatTextureFormat(format))
                {
                    for (size_t k = 0; k + 3 < nextSliceBytes; k += 4)
                    {
                        float a, b;
                        std::memcpy(&a, out + k, 4);
                        std::memcpy(&b, scratch + k, 4);
                        a = (a + b) * 0.5f;
                        std::memcpy(out + k, &a, 4);
                    }
                }
                else
                {
                    // The sum is computed as int, so 255 + 255 doesn't wrap; the shift rounds
                    // down, so 10 and 13 give 11.
                    for (size_t k = 0; k < nextSliceBytes; ++k)
                        out[k] = (uint8_t)((out[k] + scratch[k]) >> 1);
                }
            }
        }
        current = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
        FreeWithLabel(scratch, kMemImage);
}
