/*
 * Quantises floats, integers and unit quaternions into bit streams and restores them. Packing
 * settles the item count and width, sizes a zero-filled buffer and then writes the codes in order;
 * unpacking reads the same widths in the same order, so the two sides must change together. The
 * IsSound checks compare the stored count and width with the bytes present, which unpacking does
 * not do itself. Destinations must have room for what is unpacked, as no size is passed in.
 */
#include "Runtime/Math/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// One running bit cursor over a little-endian bit stream.
class BitWriter
{
public:
    explicit BitWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}
    // Bits are only ever set, so the buffer must already be zeroed and long enough. Writing 5 in 3
    // bits at bit 6 sets bit 6 of byte 0 and bit 0 of byte 1.
    void Write(uint32_t value, uint32_t bits)
    {
        for (uint32_t b = 0; b < bits; ++b, ++m_Bit)
            if ((value >> b) & 1u)
                m_Data[m_Bit >> 3] |= uint8_t(1u << (m_Bit & 7));
    }

private:
    dynamic_array<uint8_t>& m_Data;
    // 64 bits wide because a 32-bit item count times the width can exceed 32 bits.
    uint64_t m_Bit = 0;
};

class BitReader
{
public:
    BitReader(const dynamic_array<uint8_t>& data, uint64_t startBit) : m_Data(data), m_Bit(startBit) {}
    // Bits past the data read as zero.
    uint32_t Read(uint32_t bits)
    {
        uint32_t value = 0;
        for (uint32_t b = 0; b < bits; ++b, ++m_Bit)
        {
            const uint64_t byte = m_Bit >> 3;
            if (byte < m_Data.size() && ((m_Data[byte] >> (m_Bit & 7)) & 1u))
                value |= 1u << b;
        }
        return value;
    }

private:
    const dynamic_array<uint8_t>& m_Data;
    uint64_t m_Bit;
};

uint32_t MaxCode(uint32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, so the full width is handled apart; 9 bits give
    // 511.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// A stream of bit size 0 has no bytes that would bound its item count, so
// its count alone could ask for any amount of memory: such streams hold at
// most this many items.
const uint32_t kMaxUndescribedItems = 1u << 20;

bool HoldsItems(const dynamic_array<uint8_t>& data, uint32_t items, uint32_t bits)
{
    if (bits == 0)
        return items <= kMaxUndescribedItems;
    // Rounds up to whole bytes: 3 items of 10 bits are 30 bits and need 4 bytes.
    return data.size() >= (uint64_t(items) * bits + 7) / 8;
}

template<class T>
void PackInts(PackedBitVectorInt& v, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    // Finds the smallest width that holds the largest value: 5 needs 3 bits, and all zeros need
    // none and store no bytes. The test against 32 comes first so that the shift stays defined.
    uint32_t bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    v.m_BitSize = uint8_t(bits);
    v.m_NumItems = count;
    v.m_Data.clear();
    v.m_Data.resize_initialized((uint64_t(count) * bits + 7) / 8, 0);
    BitWriter writer(v.m_Data);
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i], bits);
}

template<class T>
void UnpackInts(const PackedBitVectorInt& v, T* out)
{
    BitReader reader(v.m_Data, 0);
    for (uint32_t i = 0; i < v.m_NumItems; ++i)
        out[i] = T(reader.Read(v.m_BitSize));
}
}

// ---------------------------------------------------------------------------
// Float vectors

void PackedBitVectorFloat::Pack(const float* values, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t chunkCount,
                                int32_t bitSize, bool adjustBitSize)
{
    m_NumItems = itemsPerChunk * chunkCount;
    m_Data.clear();
    // With no items the minimum and maximum below would stay infinite.
    if (m_NumItems == 0)
    {
        m_Range = m_Start = 0.0f;
        m_BitSize = 0;
        return;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    // chunkStride is in bytes, so one channel can be picked out of interleaved data; memcpy puts
    // no alignment demand on the source.
    auto at = [&](uint32_t chunk, uint32_t item) {
        float v;
        std::memcpy(&v, bytes + uint64_t(chunk) * chunkStride + item * 4u, 4);
        return v;
    };
    float mn = std::numeric_limits<float>::infinity();
    float mx = -std::numeric_limits<float>::infinity();
    for (uint32_t c = 0; c < chunkCount; ++c)
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float v = at(c, i);
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
    m_Range = mx - mn;
    m_Start = mn;
    // A range above 1 gets extra bits to keep the step size about the same: range 10 has log2 of
    // 3.32, so 12 bits become 16. A smaller range does not reduce the width.
    if (adjustBitSize && m_Range > 0.0f)
    {
        const int32_t extra = int32_t(std::ceil(std::log2(m_Range)));
        if (extra > 0)
            bitSize += extra;
    }
    // Equal values need no codes, since m_Start alone restores them. The cap of 24 matches IsSound
    // and keeps the largest code exact as a float.
    m_BitSize = mn == mx ? 0 : uint8_t(std::max(0, std::min(bitSize, 24)));
    m_Data.resize_initialized((uint64_t(m_BitSize) * m_NumItems + 7) / 8, 0);
    // Leaves before the division by m_Range, which is zero when all values are equal.
    if (bitSize <= 0 || mn == mx)
        return;
    const uint32_t maxCode = MaxCode(m_BitSize);
    const float inverseRange = 1.0f / m_Range;
    BitWriter writer(m_Data);
    for (uint32_t c = 0; c < chunkCount; ++c)
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float t = std::min(1.0f, std::max(0.0f, (at(c, i) - m_Start) * inverseRange));
            // Rounds to the nearest code. At 24 bits, 16777215 + 0.5 rounds up to 16777216 as a
            // float, so the minimum below keeps the code from spilling over its width.
            uint32_t q = uint32_t(float(maxCode) * t + 0.5f);
            writer.Write(std::min(q, maxCode), m_BitSize);
        }
}

void PackedBitVectorFloat::Unpack(float* destination, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t startItem,
                                  int32_t chunkCount) const
{
    if (itemsPerChunk == 0)
        return;
    // Items that do not fill a chunk are left out: 10 items in chunks of 3 give 3 chunks.
    const uint32_t chunks = chunkCount < 0 ? m_NumItems / itemsPerChunk : uint32_t(chunkCount);
    // Width 0 has a largest code of 0, which cannot be divided by; every code then reads as 0 and
    // each value comes out as m_Start.
    const double scale = m_BitSize == 0 ? double(m_Range) : double(m_Range) / double(MaxCode(m_BitSize));
    BitReader reader(m_Data, uint64_t(startItem) * m_BitSize);
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    for (uint32_t c = 0; c < chunks; ++c)
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            const uint32_t q = reader.Read(m_BitSize);
            const float v = float(scale * double(q) + double(m_Start));
            std::memcpy(out + uint64_t(c) * chunkStride + i * 4u, &v, 4);
        }
}

bool PackedBitVectorFloat::IsSound() const
{
    return m_BitSize <= 24 && HoldsItems(m_Data, m_NumItems, m_BitSize);
}

// ---------------------------------------------------------------------------
// Integer vectors

void PackedBitVectorInt::Pack(const uint32_t* values, uint32_t count) { PackInts(*this, values, count); }
void PackedBitVectorInt::Pack(const uint16_t* values, uint32_t count) { PackInts(*this, values, count); }
void PackedBitVectorInt::Unpack(uint32_t* destination) const { UnpackInts(*this, destination); }
// Keeps the low 16 bits of each code, so the stored values must fit in 16 bits.
void PackedBitVectorInt::Unpack(uint16_t* destination) const { UnpackInts(*this, destination); }

bool PackedBitVectorInt::IsSound() const
{
    // Wider codes would make the reader and writer shift a 32-bit value by 32 or more.
    return m_BitSize <= 32 && HoldsItems(m_Data, m_NumItems, m_BitSize);
}

// ---------------------------------------------------------------------------
// Quaternions

void PackedBitVectorQuat::Pack(const float* q, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(m_Data);
    for (uint32_t n = 0; n < count; ++n)
    {
        const float* c = q + 4 * n;
        // Picks the component of greatest magnitude; the strict comparisons leave ties with the
        // lower index.
        uint32_t largest = 0;
        if (std::fabs(c[1]) > std::fabs(c[0]))
            largest = 1;
        if (std::fabs(c[2]) > std::fabs(c[largest]) && std::fabs(c[2]) > std::fabs(c[largest == 0 ? 1 : 0]))
            largest = 2;
        if (std::fabs(c[3]) > std::fabs(c[0]) && std::fabs(c[3]) > std::fabs(c[1]) && std::fabs(c[3]) > std::fabs(c[2]))
            largest = 3;
        // Index in the low two bits, sign in the third: a negative w as the largest gives 3 + 4 =
        // 7.
        writer.Write(largest + (c[largest] < 0.0f ? 4u : 0u), 3);
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the largest, wrapping round, gets 9 bits, so that 3 + 9 + 10 +
            // 10 fills 32 bits. Unpack repeats this choice.
            const uint32_t bits = k == (largest + 1) % 4 ? 9 : 10;
            const float t = std::min(1.0f, std::max(0.0f, (c[k] + 1.0f) * 0.5f));
            // Truncates instead of rounding: a zero component in 10 bits gives 511.5, stored as
            // 511 and read back as about -0.001.
            writer.Write(uint32_t(float(MaxCode(bits)) * t), bits);
        }
    }
}

bool PackedBitVectorQuat::IsSound() const
{
    return m_Data.size() >= uint64_t(m_NumItems) * 4;
}

void PackedBitVectorQuat::Unpack(float* destination) const
{
    BitReader reader(m_Data, 0);
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        float* c = destination + 4 * n;
        const uint32_t m = reader.Read(3);
        const uint32_t largest = m & 3u;
        float sum = 0.0f;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = k == (largest + 1) % 4 ? 9 : 10;
            c[k] = float(double(reader.Read(bits)) / (double(MaxCode(bits)) * 0.5) - 1.0);
            sum += c[k] * c[k];
        }
        // The dropped component follows from unit length, so the input of Pack must be normalised.
        // Quantisation can push the sum above 1, and the clamp keeps the root real.
        c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (m & 4u)
            c[largest] = -c[largest];
    }
}
