/*
 * Moves vertex channels from one layout to another, one channel at a time, walking both buffers by
 * their stream strides. A channel takes one of three routes: a byte copy when the formats match,
 * an integer route through 64 bits, or a component converter picked once before its vertex loop; a
 * pair with no route is logged and skipped. The float helpers clamp and round, while bytes widened
 * to half are looked up in tables built on first use. Blend weights that end up as UNorm8 get a
 * last pass that pulls their sum towards 255.
 */
#include "Runtime/Graphics/Mesh/VertexChannelConversion.h"

#include <cstring>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// The line the unsupported-conversion message carries.
const int32_t kUnsupportedConversionLine = 841;

// One component from one format to another; the pair is chosen before the loop.
using ComponentConverter = void (*)(const uint8_t* source, uint8_t* destination);

// These helpers go through memcpy because a channel's address inside a packed vertex need not be
// aligned for its type.
float ReadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteFloat(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}
uint16_t ReadHalf(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void WriteHalf(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// The comparisons send NaN to the lower bound, so no NaN reaches an integer.
uint8_t FloatToUNorm8(float v)
{
    v = v > 0.0f ? v : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    // Adding 0.5 before the cut rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, cut to 255.
    return uint8_t(v * 255.0f + 0.5f);
}
int8_t FloatToSNorm8(float v)
{
    v = v > -1.0f ? v : -1.0f;
    v = v < 1.0f ? v : 1.0f;
    // For -0.5, r is -63.0, and the double sum below is -63.99999994, which cuts to -63. The same
    // sum in float would round to -64 and give the wrong whole number.
    const float r = v * 127.0f + 0.5f;
    // Negative results round half up: step down by just under one, kept
    // exact so that a whole number stays itself.
    if (r < 0.0f)
        return int8_t(int32_t(double(r) + double(-0.99999994f)));
    return int8_t(int32_t(r));
}

// Holds the half value of each possible byte, so widening costs one lookup. The snorm table is
// indexed by the raw byte: entry 255 holds -1/127, and entry 128 holds -128/127, slightly below
// -1, because nothing clamps it.
struct ByteToHalfTables
{
    uint16_t unorm[256];
    uint16_t snorm[256];
    ByteToHalfTables()
    {
        for (int k = 0; k < 256; ++k)
        {
            unorm[k] = FloatToHalf(float(k) / 255.0f);
            snorm[k] = FloatToHalf(float(int8_t(uint8_t(k))) / 127.0f);
        }
    }
};
const ByteToHalfTables& GetByteToHalfTables()
{
    // Built on the first call; C++ makes concurrent first callers wait until the constructor is
    // done.
    static const ByteToHalfTables tables;
    return tables;
}

void F32ToUN8(const uint8_t* s, uint8_t* d) { *d = FloatToUNorm8(ReadFloat(s)); }
void F32ToSN8(const uint8_t* s, uint8_t* d) { *d = uint8_t(FloatToSNorm8(ReadFloat(s))); }
void F32ToF16(const uint8_t* s, uint8_t* d) { WriteHalf(d, FloatToHalf(ReadFloat(s))); }
void F16ToF32(const uint8_t* s, uint8_t* d) { WriteFloat(d, HalfToFloat(ReadHalf(s))); }
void F16ToUN8(const uint8_t* s, uint8_t* d) { *d = FloatToUNorm8(HalfToFloat(ReadHalf(s))); }
void F16ToSN8(const uint8_t* s, uint8_t* d) { *d = uint8_t(FloatToSNorm8(HalfToFloat(ReadHalf(s)))); }
void UN8ToF32(const uint8_t* s, uint8_t* d) { WriteFloat(d, float(*s) / 255.0f); }
void UN8ToF16(const uint8_t* s, uint8_t* d) { WriteHalf(d, GetByteToHalfTables().unorm[*s]); }
void SN8ToF32(const uint8_t* s, uint8_t* d) { WriteFloat(d, float(int8_t(*s)) * 0.007874016f); }
void SN8ToF16(const uint8_t* s, uint8_t* d) { WriteHalf(d, GetByteToHalfTables().snorm[*s]); }

bool IsIntegerFormat(uint32_t f)
{
    // Relies on the integer formats forming one unbroken run of the enumeration, so a format added
    // inside that run is treated as an integer.
    return f >= kVertexFormatUInt8 && f <= kVertexFormatSInt32;
}
bool IsUNorm8Like(uint32_t f)
{
    return f == kVertexFormatColorUNorm8 || f == kVertexFormatUNorm8;
}

// A 64-bit result holds the full range of both UInt32 and SInt32, so sign survives until
// WriteInteger narrows it. The default case reads SInt32; callers pass integer formats only.
int64_t ReadInteger(const uint8_t* p, uint32_t format)
{
    switch (format)
    {
        case kVertexFormatUInt8: return *p;
        case kVertexFormatSInt8: return int8_t(*p);
        case kVertexFormatUInt16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        case kVertexFormatSInt16: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case kVertexFormatUInt32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
        default: { int32_t v; std::memcpy(&v, p, 4); return v; }
    }
}
void WriteInteger(uint8_t* p, uint32_t format, int64_t value)
{
    // Narrowing keeps the low bits.
    const uint32_t bits = uint32_t(uint64_t(value));
    // Copies the leading bytes of bits, which are the low ones on a little-endian machine. There
    // 300 written as UInt8 becomes 44, and -1 written as UInt32 becomes all ones.
    std::memcpy(p, &bits, size_t(GetVertexFormatSize(format)));
}

// Picks the function for one format pair, or null when the pair has none, which sends
// ConvertVertexChannels to its logging branch. Equal formats and integer pairs are handled before
// this is asked.
ComponentConverter ChooseConverter(uint32_t from, uint32_t to)
{
    if (from == kVertexFormatFloat32)
    {
        if (IsUNorm8Like(to)) return &F32ToUN8;
        if (to == kVertexFormatSNorm8) return &F32ToSN8;
        if (to == kVertexFormatFloat16) return &F32ToF16;
    }
    else if (from == kVertexFormatFloat16)
    {
        if (to == kVertexFormatFloat32) return &F16ToF32;
        if (IsUNorm8Like(to)) return &F16ToUN8;
        if (to == kVertexFormatSNorm8) return &F16ToSN8;
    }
    else if (IsUNorm8Like(from))
    {
        if (to == kVertexFormatFloat32) return &UN8ToF32;
        if (to == kVertexFormatFloat16) return &UN8ToF16;
    }
    else if (from == kVertexFormatSNorm8)
    {
        if (to == kVertexFormatFloat32) return &SN8ToF32;
        if (to == kVertexFormatFloat16) return &SN8ToF16;
    }
    return nullptr;
}

// Nudges each vertex's weight bytes to sum to 255 where the error is small.
void FixUpBlendWeights(uint8_t* data, uint32_t step, uint32_t vertexCount, uint32_t n)
{
    for (uint32_t v = 0; v < vertexCount; ++v, data += step)
    {
        int32_t sum = 0;
        for (uint32_t i = 0; i < n; ++i)
            sum += data[i];
        // Only an error smaller than the component count is taken as rounding; with four weights
        // that means sums of 252 to 254 here and 256 to 258 below. Larger errors stay. Zero bytes
        // are skipped, so an unused influence stays unused.
        if (sum > 255 - int32_t(n) && sum < 255)
        {
            for (uint32_t i = 0; i < n && sum < 255; ++i)
                if (data[i] != 0)
                {
                    ++data[i];
                    ++sum;
                }
        }
        else if (sum >= 256 && sum < 255 + int32_t(n))
        {
            // Works from the last weight back, so the earlier ones keep their value: 0.5 and 0.5
            // become 128 and 128, sum 256, and end as 128 and 127.
            for (int32_t i = int32_t(n) - 1; i >= 0 && sum > 255; --i)
                if (data[i] != 0)
                {
                    --data[i];
                    --sum;
                }
        }
    }
}
}

// Both buffers must hold vertexCount vertices in their layouts and must not overlap, since the
// plain copy uses memcpy. Stream offsets are added here, so the data pointers are the starts of
// the whole buffers.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const VertexStream* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData)
{
    for (uint32_t c = 0; c < kVertexChannelCount && (channelMask >> c) != 0; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& sc = sourceChannels[c];
        const ChannelInfo& dc = destinationChannels[c];
        // A stream number past the table would index outside the stream arrays, so such a channel
        // is passed over without a message.
        if (sc.stream >= kVertexStreamCount || dc.stream >= kVertexStreamCount)
            continue;
        const VertexStream& ss = sourceStreams[sc.stream];
        const VertexStream& ds = destinationStreams[dc.stream];
        const uint8_t* src = sourceData + ss.offset + sc.offset;
        uint8_t* dst = destinationData + ds.offset + dc.offset;
        const uint32_t srcStep = ss.stride & 0xFFu;
        const uint32_t dstStep = ds.stride & 0xFFu;
        const uint32_t srcDim = sc.GetDimension();
        const uint32_t dstDim = dc.GetDimension();
        const uint32_t from = sc.format;
        const uint32_t to = dc.format;

        if (from == to && from < kVertexFormatCount)
        {
            const uint32_t b = uint32_t(GetVertexFormatSize(from));
            // Shared components are copied and those the source lacks become zero bytes: two
            // floats into three copy 8 bytes and clear 4.
            const uint32_t copied = (srcDim < dstDim ? srcDim : dstDim) * b;
            const uint32_t fill = dstDim * b - copied;
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStep, dst += dstStep)
            {
                std::memcpy(dst, src, copied);
                std::memset(dst + copied, 0, fill);
            }
        }
        else if (from < kVertexFormatCount && to < kVertexFormatCount && IsIntegerFormat(from) && IsIntegerFormat(to))
        {
            const uint32_t n = srcDim < dstDim ? srcDim : dstDim;
            const uint32_t sb = uint32_t(GetVertexFormatSize(from));
            const uint32_t db = uint32_t(GetVertexFormatSize(to));
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStep, dst += dstStep)
            {
                for (uint32_t i = 0; i < n; ++i)
                    WriteInteger(dst + i * db, to, ReadInteger(src + i * sb, from));
                std::memset(dst + n * db, 0, (dstDim - n) * db);
            }
        }
        else if (ComponentConverter convert = from < kVertexFormatCount && to < kVertexFormatCount ? ChooseConverter(from, to) : nullptr)
        {
            const uint32_t n = srcDim < dstDim ? srcDim : dstDim;
            const uint32_t sb = uint32_t(GetVertexFormatSize(from));
            const uint32_t db = uint32_t(GetVertexFormatSize(to));
            // The fill of a fourth component: 1 for positions, 0 elsewhere,
            // in the destination's format.
            const float w = c == kVertexChannelPosition ? 1.0f : 0.0f;
            // Four bytes are enough, since the widest format a converter writes is Float32. A fill
            // of 1 becomes 127 in SNorm8 and 255 in the UNorm8 formats.
            uint8_t wBytes[4] = {0, 0, 0, 0};
            if (to == kVertexFormatFloat32)
                WriteFloat(wBytes, w);
            else if (to == kVertexFormatFloat16)
                F32ToF16(reinterpret_cast<const uint8_t*>(&w), wBytes);
            else if (to == kVertexFormatSNorm8)
                F32ToSN8(reinterpret_cast<const uint8_t*>(&w), wBytes);
            else
                F32ToUN8(reinterpret_cast<const uint8_t*>(&w), wBytes);
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStep, dst += dstStep)
            {
                for (uint32_t i = 0; i < n; ++i)
                    convert(src + i * sb, dst + i * db);
                for (uint32_t i = n; i < dstDim; ++i)
                {
                    if (i == 3)
                        std::memcpy(dst + i * db, wBytes, db);
                    else
                        std::memset(dst + i * db, 0, db);
                }
            }
        }
        else
        {
            const core::string message = FormatString("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)",
                                                      int(from), int(to), int(srcDim), int(dstDim));
            ReportLogMessage(message.c_str(), kLogModeError, kUnsupportedConversionLine);
            continue;
        }

        // Runs after the copying route too, not just after a conversion. The unsupported branch
        // has already left through its continue, so untouched data is not adjusted.
        if (c == kVertexChannelBlendWeights && to == kVertexFormatUNorm8 && vertexCount != 0)
            FixUpBlendWeights(destinationData + ds.offset + dc.offset, dstStep, vertexCount, dstDim);
    }
}
