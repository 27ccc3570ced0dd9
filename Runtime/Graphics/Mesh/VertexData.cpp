/*
 * Keeps a mesh's vertices in one zero-padded buffer split into up to four streams, and derives
 * strides, offsets and total size from the channel table. Layout changes go through UpdateLayout,
 * which packs the channels and calls UpdateStreams and PlaceStreams; the buffer is allocated
 * afterwards from the resulting size, and old vertices are carried over by ConvertVertexChannels.
 * Free functions build single-stream channel tables and choose formats the graphics device can
 * fetch. Transfer reads and writes the whole, converts older channel tables, and drops vertices
 * whose layout and byte count disagree.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexChannelConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// Bytes per component, indexed by format number, so the order must follow the format enumeration.
const uint8_t kVertexFormatSizes[kVertexFormatCount] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
// Added behind the vertices in each allocation and not counted in m_DataSize.
const size_t kVertexDataPadding = 16;
const size_t kVertexDataAlignment = 32;
}

int32_t GetVertexFormatSize(uint32_t format)
{
    // An unknown format has size 0, so this lookup never reads past the table.
    return format < kVertexFormatCount ? kVertexFormatSizes[format] : 0;
}

// One entry per channel, with the channel number as index. ConvertLegacyChannelMask also takes its
// sizes from here, so changing an entry changes how old data that stored only a mask is laid out.
const VertexChannelFormats kDefaultChannelFormats = {{
    {kVertexFormatFloat32, 3}, {kVertexFormatFloat32, 3}, {kVertexFormatFloat32, 4}, {kVertexFormatColorUNorm8, 4},
    {kVertexFormatFloat32, 2}, {kVertexFormatFloat32, 2}, {kVertexFormatFloat32, 2}, {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2}, {kVertexFormatFloat32, 2}, {kVertexFormatFloat32, 2}, {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 4}, {kVertexFormatUInt32, 4},
}};

// Accepts a layout whose first three channels, where present, are packed floats from the start of
// stream 0, and whose channels from color on follow each other without gaps in channel order. With
// all three leading channels the offsets must be 0, 12 and 24.
bool IsStandardVertexLayout(const VertexChannelsInfo& layout, uint32_t channelMask)
{
    static const uint32_t kLeadingDimensions[3] = {3, 3, 4};
    uint32_t end = 0;
    for (int c = 0; c < 3; ++c)
    {
        const ChannelInfo& channel = layout.channels[c];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || channel.format != kVertexFormatFloat32 || channel.GetDimension() != kLeadingDimensions[c] ||
            channel.offset != end)
            return false;
        end += channel.GetSize();
    }
    // The scan below ends at the highest channel the mask asks for. Valid channels before it are
    // checked even when the mask lacks them, because their bytes lie in between.
    int highest = -1;
    for (int c = kVertexChannelTexCoord7; c >= kVertexChannelColor; --c)
        if ((channelMask & (1u << c)) != 0)
        {
            highest = c;
            break;
        }
    uint32_t total = 0;
    bool first = true;
    uint32_t next = 0;
    for (int c = kVertexChannelColor; c <= highest; ++c)
    {
        const ChannelInfo& channel = layout.channels[c];
        if (!channel.IsValid())
            continue;
        // The first channel found may start anywhere; each later one must begin where the previous
        // ended.
        if (channel.stream != 0 || (!first && channel.offset != next))
            return false;
        first = false;
        next = channel.offset + channel.GetSize();
        total += channel.GetSize();
    }
    // The bytes behind the leading channels must come to a multiple of 4, as TransformVertices
    // requires of its extra bytes.
    return total % 4 == 0;
}

// Each entry packs the stream in the upper four bits and the channel in the lower four. These
// values place the channels in stream 0 in channel order.
const VertexStreamsLayout kVertexStreamsDefault = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};

bool IsBatchableVertexLayout(const ChannelInfo* channels, const VertexStream* streams)
{
    // Position first as three floats in stream 0, then optionally the float
    // normal and tangent right behind it, as the batching transform reads them.
    const ChannelInfo& p = channels[kVertexChannelPosition];
    if (!p.IsValid() || p.stream != 0 || p.offset != 0 || p.format != kVertexFormatFloat32 || p.GetDimension() != 3)
        return false;
    // The next free offset: 12 after the position, 24 once a normal follows. A tangent without a
    // normal must therefore start at 12. Channels after the tangent do not matter here.
    uint32_t expected = 12;
    const ChannelInfo& n = channels[kVertexChannelNormal];
    if (n.IsValid())
    {
        if (n.stream != 0 || n.offset != expected || n.format != kVertexFormatFloat32 || n.GetDimension() != 3)
            return false;
        expected += 12;
    }
    const ChannelInfo& t = channels[kVertexChannelTangent];
    if (t.IsValid() && (t.stream != 0 || t.offset != expected || t.format != kVertexFormatFloat32 || t.GetDimension() != 4))
        return false;
    return streams[0].stride != 0;
}

// Returns null both for size 0 and when memory runs out, so callers must test the result. The
// whole block is cleared, padding included, and channels that no conversion fills therefore read
// as zero.
uint8_t* AllocateVertexDataBuffer(uint64_t size)
{
    if (size == 0)
        return nullptr;
    void* p = AllocateWithOptions(size_t(size) + kVertexDataPadding, kVertexDataAlignment, kMemVertexData,
                                  kAllocateOptionReturnNullIfOutOfMemory);
    if (p != nullptr)
        std::memset(p, 0, size_t(size) + kVertexDataPadding);
    return static_cast<uint8_t*>(p);
}

// Grows or shrinks the block, keeping the bytes that fit. On failure it returns null and the old
// block still belongs to the caller, who must free it, as Resize does.
uint8_t* ReallocateVertexDataBuffer(uint8_t* buffer, uint64_t newSize, uint64_t oldSize)
{
    if (newSize == oldSize)
        return buffer;
    void* p = ReallocateWithLabel(buffer, size_t(newSize) + kVertexDataPadding, kVertexDataAlignment, kMemVertexData,
                                  kAllocateOptionReturnNullIfOutOfMemory);
    if (p == nullptr)
        return nullptr;
    // The min stops the length below from wrapping when the block shrinks. From 100 to 200 bytes,
    // bytes 100 to 215 are cleared; from 200 to 100, from is 116 and nothing is cleared.
    const size_t from = size_t(std::min(oldSize, newSize + kVertexDataPadding));
    std::memset(static_cast<uint8_t*>(p) + from, 0, size_t(newSize) + kVertexDataPadding - from);
    return static_cast<uint8_t*>(p);
}

void FreeVertexDataBuffer(uint8_t* buffer)
{
    if (buffer != nullptr)
        FreeWithLabel(buffer, kMemVertexData);
}

VertexData::VertexData(MemLabelId ownerLabel) : m_OwnerLabel(ownerLabel)
{
}

// The object owns its buffer; Swap hands ownership over together with the layout that describes
// it.
VertexData::~VertexData()
{
    FreeVertexDataBuffer(m_Data);
}

void VertexData::FreeData()
{
    FreeVertexDataBuffer(m_Data);
    m_Data = nullptr;
}

// Replaces the buffer with a cleared one of m_DataSize bytes, so the layout must be set first and
// the old vertices are lost. m_Data stays null when the size is 0 or memory runs out.
void VertexData::AllocateData()
{
    FreeData();
    m_Data = AllocateVertexDataBuffer(m_DataSize);
}

// Rebuilds everything derived from the channel table and vertex count. Channel offsets are left
// alone and the buffer is not touched, so a caller that changes the size must also replace the
// buffer.
void VertexData::UpdateStreams()
{
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    for (VertexStream& s : m_Streams)
        s = VertexStream();
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& c = m_Channels[i];
        if (!c.IsValid())
            continue;
        const uint32_t size = c.GetSize();
        m_VertexSize += size;
        m_CurrentChannels |= 1u << i;
        VertexStream& s = m_Streams[c.stream & 3u];
        s.channelMask |= 1u << i;
        // The stride is the sum of the channel sizes, which assumes a stream without gaps: three
        // position floats and a four-byte color give 16.
        s.stride += size;
    }
    PlaceStreams();
    m_BatchableLayout = IsBatchableVertexLayout(m_Channels, m_Streams);
}

// Lays the streams one after another, each start rounded up to 16 bytes. With 3 vertices, a stride
// of 12 fills 36 bytes, so a second stream starts at 48; with stride 8 it ends at 72, which
// becomes m_DataSize. The end is not rounded.
void VertexData::PlaceStreams()
{
    uint64_t offset = 0;
    for (VertexStream& s : m_Streams)
    {
        if (s.stride == 0)
            continue;
        offset = (offset + 15) & ~uint64_t(15);
        s.offset = uint32_t(offset);
        // Widened before multiplying, so a large vertex count does not wrap the product at 32
        // bits.
        offset += uint64_t(s.stride) * m_VertexCount;
    }
    m_DataSize = offset;
}

void VertexData::TakeLayoutForCount(const VertexData& layout, uint32_t vertexCount)
{
    const uint64_t oldSize = m_DataSize;
    // CopyLayout overwrites the label as well, so this object's own is saved and put back.
    const MemLabelId owner = m_OwnerLabel;
    CopyLayout(layout, *this);
    m_OwnerLabel = owner;
    m_VertexCount = vertexCount;
    PlaceStreams();
    // A buffer of the right size is kept with its old bytes, which may belong to another layout,
    // while a new one is cleared. Callers must therefore write the vertices and not count on
    // zeros.
    if (m_Data != nullptr && m_DataSize == oldSize)
        return;
    FreeData();
    m_Data = AllocateVertexDataBuffer(m_DataSize);
}

// Adds and removes channels, then packs the remaining ones in the order the layout lists them.
// Kept channels retain their format; only added ones take theirs from formats. The layout must
// name each channel of the new mask, since one it leaves out gets no new place. The buffer is left
// to the caller.
void VertexData::UpdateLayout(uint32_t vertexCount, uint32_t added, uint32_t removed, const VertexStreamsLayout& layout,
                              const VertexChannelFormats& formats)
{
    m_VertexCount = vertexCount;
    // A channel both added and removed stays in the mask: its old entry is cleared below, and it
    // is then set up anew from formats.
    const uint32_t mask = added | (m_CurrentChannels & ~removed);
    m_CurrentChannels = mask;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        if (removed & (1u << i))
            m_Channels[i] = ChannelInfo();
    uint32_t running[kVertexStreamCount] = {0, 0, 0, 0};
    uint32_t unplaced = mask;
    for (uint32_t k = 0; k < kVertexChannelCount && unplaced != 0; ++k)
    {
        // An entry of 0x14 means channel 4 in stream 1. Numbers past the last channel, and a
        // second mention of a placed channel, are skipped.
        const uint32_t c = layout.channels[k] & 15u;
        const uint32_t s = (layout.channels[k] >> 4) & 3u;
        if (c >= kVertexChannelCount || (unplaced & (1u << c)) == 0)
            continue;
        ChannelInfo& info = m_Channels[c];
        info.stream = uint8_t(s);
        // A byte is enough: 14 channels of at most four 4-byte components end at 224.
        info.offset = uint8_t(running[s]);
        if (added & (1u << c))
        {
            info.format = formats.channels[c].format;
            info.SetDimension(formats.channels[c].dimension);
        }
        running[s] += info.GetSize();
        unplaced &= ~(1u << c);
    }
    UpdateStreams();
}

// Changes count and layout while keeping the vertices that fit. The old layout is saved first
// because UpdateLayout overwrites it and the conversion needs both. Channels that are new read as
// zero, not as the values SetChannelsToDefault writes. If memory runs out, the layout is the new
// one but m_Data is null.
void VertexData::Resize(uint32_t vertexCount, uint32_t added, uint32_t removed, const VertexStreamsLayout& layout,
                        const VertexChannelFormats& formats)
{
    ChannelInfo oldChannels[kVertexChannelCount];
    VertexStream oldStreams[kVertexStreamCount];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    const uint64_t oldSize = m_DataSize;

    UpdateLayout(vertexCount, added, removed, layout, formats);
    if (vertexCount == 0)
    {
        FreeData();
        return;
    }
    // The stream comparison includes offsets. Going from 4 to 8 vertices at stride 12 moves a
    // second stream from 48 to 96, so its bytes cannot stay in place and the conversion below is
    // needed. With one stream the buffer can simply grow.
    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        // A failed reallocation leaves no data rather than a short buffer.
        m_Data = ReallocateVertexDataBuffer(oldData, m_DataSize, oldSize);
        // The failed call left the old block with us, and no member points to it any more.
        if (m_Data == nullptr)
            FreeVertexDataBuffer(oldData);
        return;
    }
    // The old block is freed only after the conversion has read from it. Only vertices and
    // channels present on both sides are carried over.
    m_Data = AllocateVertexDataBuffer(m_DataSize);
    if (oldData != nullptr && m_Data != nullptr)
        ConvertVertexChannels(std::min(vertexCount, oldCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData,
                              m_Streams, m_Channels, m_Data);
    FreeVertexDataBuffer(oldData);
}

// Describes one channel alone in stream 0 without allocating a buffer. The other channel entries
// are not cleared, so the object should not have had any channels before.
void VertexData::InitSingleChannel(uint32_t vertexCount, uint32_t channel, uint32_t format, uint32_t dimension)
{
    ChannelInfo& c = m_Channels[channel];
    c.format = uint8_t(format);
    c.SetDimension(dimension);
    m_VertexCount = vertexCount;
    m_CurrentChannels = 1u << channel;
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = c.GetSize();
    m_VertexSize = c.GetSize();
    m_DataSize = uint64_t(vertexCount) * c.GetSize();
    m_BatchableLayout = IsBatchableVertexLayout(m_Channels, m_Streams);
}

bool VertexData::HasChannelsInOffsetOrder() const
{
    // Starting at -1 lets a first channel at offset 0 pass. Streams are tracked apart, so offsets
    // are compared only within one stream.
    int32_t last[kVertexStreamCount] = {-1, -1, -1, -1};
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& c = m_Channels[i];
        if (!c.IsValid())
            continue;
        int32_t& l = last[c.stream & 3u];
        if (int32_t(c.offset) < l)
            return false;
        l = c.offset;
    }
    return true;
}

// Gives the layout list that makes UpdateLayout place the present channels in their current
// streams and order. If offsets already rise with the channel number, the list is simply in
// channel order; otherwise it is sorted.
VertexStreamsLayout VertexData::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    if (HasChannelsInOffsetOrder())
    {
        for (uint32_t i = 0; i < kVertexChannelCount; ++i)
            layout.channels[i] = uint8_t(((m_Channels[i].stream & 15u) << 4) | i);
        return layout;
    }
    uint32_t keys[kVertexChannelCount];
    uint32_t count = 0;
    // A key holds stream, offset and channel from high to low bits, so sorting orders by stream
    // and then offset. Channel 4 in stream 1 at offset 8 gives 0x01000804 and ends up as entry
    // 0x14.
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        if (m_CurrentChannels & (1u << i))
            keys[count++] = (uint32_t(m_Channels[i].stream) << 24) | (uint32_t(m_Channels[i].offset) << 8) | i;
    // At most 14 keys: an insertion sort.
    for (uint32_t i = 1; i < count; ++i)
        for (uint32_t j = i; j > 0 && keys[j - 1] > keys[j]; --j)
            std::swap(keys[j - 1], keys[j]);
    uint32_t k = 0;
    for (; k < count; ++k)
        layout.channels[k] = uint8_t((((keys[k] >> 24) & 15u) << 4) | (keys[k] & 0xFFu));
    // Absent channels follow in stream 0, so the list is complete and UpdateLayout can place one
    // that is added later.
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        if ((~m_CurrentChannels & kVertexChannelMaskAll) & (1u << i))
            layout.channels[k++] = uint8_t(i);
    return layout;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        formats.channels[i].format = m_Channels[i].format;
        formats.channels[i].dimension = uint8_t(m_Channels[i].GetDimension());
    }
    return formats;
}

// Fills the chosen channels of a vertex range, leaving absent ones out. The range is not checked
// against the vertex count, so firstVertex + count must stay within it.
void VertexData::SetChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr)
        return;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        if ((channelMask & m_CurrentChannels & (1u << i)) == 0)
            continue;
        const ChannelInfo& c = m_Channels[i];
        const VertexStream& s = m_Streams[c.stream & 3u];
        const uint32_t step = s.stride & 0xFFu;
        uint8_t* p = m_Data + s.offset + c.offset + uint64_t(firstVertex) * step;
        // The value is repeated in each byte, so a four-byte UNorm8 color becomes 255 in each
        // component, which reads as 1.0.
        const int value = i == kVertexChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v, p += step)
            std::memset(p, value, c.GetSize());
    }
}

void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (uint32_t s = 0; s < kVertexStreamCount; ++s)
    {
        const VertexStream& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + uint64_t(v) * stream.stride;
            // Summed from the channel sizes instead of read from the offsets, so a stream's
            // channels must lie packed in channel order, the order HasChannelsInOffsetOrder tests.
            uint32_t position = 0;
            for (uint32_t i = 0; i < kVertexChannelCount; ++i)
            {
                const ChannelInfo& c = m_Channels[i];
                if (!c.IsValid() || c.stream != s)
                    continue;
                uint8_t* p = vertex + position;
                const uint32_t dim = c.GetDimension();
                if (c.format == kVertexFormatFloat32)
                    for (uint32_t k = 0; k < dim; ++k)
                    {
                        std::swap(p[4 * k], p[4 * k + 3]);
                        std::swap(p[4 * k + 1], p[4 * k + 2]);
                    }
                else if (c.format == kVertexFormatFloat16)
                    for (uint32_t k = 0; k < dim; ++k)
                        std::swap(p[2 * k], p[2 * k + 1]);
                position += c.GetSize();
            }
        }
    }
}

// Exchanges layout, label and buffer together, so each buffer stays with the layout and memory
// label it was made under. Nothing is allocated or copied.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_BatchableLayout, other.m_BatchableLayout);
    std::swap(m_OwnerLabel, other.m_OwnerLabel);
    std::swap(m_Data, other.m_Data);
}

// Compares channels and streams byte by byte. Stream offsets depend on the vertex count, but the
// count itself is not compared: two single-stream layouts of different length can be equal.
bool VertexData::LayoutEquals(const VertexData& a, const VertexData& b)
{
    return std::memcmp(a.m_Channels, b.m_Channels, sizeof(a.m_Channels)) == 0 &&
           std::memcmp(a.m_Streams, b.m_Streams, sizeof(a.m_Streams)) == 0;
}

// Copies everything except the buffer, including vertex count, size and label. The target's old
// buffer may no longer fit, so the caller must replace it, as TakeLayoutForCount does.
void VertexData::CopyLayout(const VertexData& from, VertexData& to)
{
    // Copying onto itself would give memcpy overlapping ranges, which is undefined.
    if (&from == &to)
        return;
    std::memcpy(to.m_Channels, from.m_Channels, sizeof(to.m_Channels));
    std::memcpy(to.m_Streams, from.m_Streams, sizeof(to.m_Streams));
    to.m_VertexSize = from.m_VertexSize;
    to.m_CurrentChannels = from.m_CurrentChannels;
    to.m_VertexCount = from.m_VertexCount;
    to.m_DataSize = from.m_DataSize;
    to.m_BatchableLayout = from.m_BatchableLayout;
    to.m_OwnerLabel = from.m_OwnerLabel;
}

// Builds a new object holding the channels of mask in the given layout and formats; the caller
// owns it and must delete it. Its buffer may be null when there is nothing to allocate or memory
// runs out, and it stays zeroed when the source has no data.
VertexData* VertexData::CreateConverted(MemLabelId label, const VertexData& source, uint32_t mask,
                                        const VertexStreamsLayout& layout, const VertexChannelFormats& formats)
{
    VertexData* result = new VertexData(label);
    result->UpdateLayout(source.m_VertexCount, mask, 0, layout, formats);
    result->m_Data = AllocateVertexDataBuffer(result->m_DataSize);
    if (result->m_Data == nullptr || source.m_Data == nullptr)
        return result;
    // Size, channels and layout must all agree before the bytes can be taken over as they are;
    // otherwise the channels are moved one by one.
    if (result->m_DataSize == source.m_DataSize && mask == source.m_CurrentChannels && LayoutEquals(*result, source))
        std::memcpy(result->m_Data, source.m_Data, size_t(source.m_DataSize));
    else
        ConvertVertexChannels(source.m_VertexCount, mask, source.m_Streams, source.m_Channels, source.m_Data, result->m_Streams,
                              result->m_Channels, result->m_Data);
    return result;
}

// Passing the source's own streams and formats to UpdateLayout keeps each chosen channel's stream,
// order and format, and closes the gaps left by dropped channels. The caller owns the result.
VertexData* VertexData::CreateCopy(MemLabelId label, const VertexData& source, uint32_t mask)
{
    VertexData* result = new VertexData(label);
    result->UpdateLayout(source.m_VertexCount, mask, 0, source.GetStreamsLayout(), source.GetChannelFormats());
    result->m_Data = AllocateVertexDataBuffer(result->m_DataSize);
    if (result->m_Data == nullptr || source.m_Data == nullptr)
        return result;
    if (result->m_DataSize == source.m_DataSize)
        std::memcpy(result->m_Data, source.m_Data, size_t(source.m_DataSize));
    else
        ConvertVertexChannels(source.m_VertexCount, mask, source.m_Streams, source.m_Channels, source.m_Data, result->m_Streams,
                              result->m_Channels, result->m_Data);
    return result;
}

// The objects supply only the layouts; the bytes may lie elsewhere. Stream offsets were computed
// for each object's own vertex count, so both buffers must be arranged for those counts.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, const uint8_t* sourceData,
                        const VertexData& destination, uint8_t* destinationData)
{
    ConvertVertexChannels(vertexCount, channelMask, source.GetStreams(), source.GetChannels(), sourceData,
                          destination.GetStreams(), destination.GetChannels(), destinationData);
}

namespace
{
// Packs the real channels into stream 0 and returns the stride. An alias takes no space and points
// at the nearest real channel before it. With default formats, real channels 0 and 4 and alias 5,
// the offsets are 0, 12 and 12, and the stride is 20.
uint32_t BuildSingleStream(VertexChannelsInfo& out, uint32_t realMask, uint32_t aliasMask,
                           const VertexChannelFormatDimension* (*formatOf)(uint32_t, const void*), const void* context)
{
    out = VertexChannelsInfo();
    const uint32_t mask = realMask | aliasMask;
    uint32_t offset = 0;
    const ChannelInfo* last = nullptr;
    for (uint32_t i = 0; i < kVertexChannelCount && (mask >> i) != 0; ++i)
    {
        ChannelInfo& c = out.channels[i];
        if (realMask & (1u << i))
        {
            const VertexChannelFormatDimension* f = formatOf(i, context);
            c.stream = 0;
            c.offset = uint8_t(offset);
            c.format = f->format;
            c.SetDimension(f->dimension);
            offset += c.GetSize();
            last = &c;
        }
        else if (aliasMask & (1u << i))
            c = last != nullptr ? *last : ChannelInfo();
    }
    return offset;
}
}

uint32_t BuildSingleStreamChannels(VertexChannelsInfo& out, const VertexChannelFormats& formats, uint32_t realMask,
                                   uint32_t aliasMask)
{
    // A lambda without captures converts to a plain function pointer, so the format table travels
    // as the context argument and is needed only during this call.
    return BuildSingleStream(
        out, realMask, aliasMask,
        [](uint32_t i, const void* f) { return &static_cast<const VertexChannelFormats*>(f)->channels[i]; }, &formats);
}

uint32_t BuildSingleStreamChannels(VertexChannelsInfo& out, uint32_t realMask, uint32_t aliasMask)
{
    return BuildSingleStreamChannels(out, kDefaultChannelFormats, realMask, aliasMask);
}

uint32_t BuildSingleStreamChannelsWithFormats(VertexChannelsInfo& out, const VertexChannelFormats& explicitFormats,
                                              uint32_t explicitMask, uint32_t defaultMask, uint32_t aliasMask)
{
    // Starts from the defaults and overwrites the explicit channels, so a channel in both masks
    // uses its explicit format.
    VertexChannelFormats merged = kDefaultChannelFormats;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        if (explicitMask & (1u << i))
            merged.channels[i] = explicitFormats.channels[i];
    return BuildSingleStreamChannels(out, merged, explicitMask | defaultMask, aliasMask);
}

// Finds the formats the device can fetch for this data without changing the data. outChanged marks
// the channels that differ, and 0 means the present formats will do. The result has the form
// CreateConverted takes.
void GetSupportedVertexFormats(const GraphicsCaps& caps, const VertexData& data, VertexChannelFormats& outFormats,
                               uint32_t& outChanged)
{
    outChanged = 0;
    outFormats = data.GetChannelFormats();
    auto allowed = [&](uint32_t format, uint32_t dim) {
        // Bit dim - 1 of a format's entry stands for that component count, so three components
        // test the value 4.
        return format < kVertexFormatCount && dim >= 1 && dim <= 4 && (caps.vertexFormatDimensions[format] & (1u << (dim - 1))) != 0;
    };
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& c = data.GetChannel(i);
        uint32_t format = c.format;
        uint32_t dim = c.GetDimension();
        // Absent channels need no format, and Float32 is accepted without asking the caps.
        if (dim == 0 || format == kVertexFormatFloat32)
            continue;
        // Tries one more component first, then a wider format, and repeats. Three SNorm8
        // components become four if the device takes those, otherwise three Float16, and Float32
        // ends the search.
        while (!allowed(format, dim))
        {
            if (dim <= 3 && allowed(format, dim + 1))
            {
                ++dim;
                continue;
            }
            uint32_t wider = format;
            switch (format)
            {
                case kVertexFormatUInt8: wider = kVertexFormatUInt16; break;
                case kVertexFormatSInt8: wider = kVertexFormatSInt16; break;
                case kVertexFormatUInt16: wider = kVertexFormatUInt32; break;
                case kVertexFormatSInt16: wider = kVertexFormatSInt32; break;
                case kVertexFormatUNorm8:
                case kVertexFormatSNorm8: wider = kVertexFormatFloat16; break;
                case kVertexFormatFloat16:
                case kVertexFormatColorUNorm8:
                case kVertexFormatUNorm16:
                case kVertexFormatSNorm16:
                    wider = kVertexFormatFloat32;
                    // On the step to Float32 a count in the upper four bits of the dimension byte,
                    // when set, replaces the one reached so far.
                    if ((c.dimension >> 4) != 0)
                        dim = c.dimension >> 4;
                    break;
                default: break;
            }
            // A format with nothing wider, such as UInt32, ends the loop here; without this the
            // search would never stop.
            if (wider == format)
                break;
            format = wider;
            // Float32 is always fetchable.
            if (format == kVertexFormatFloat32)
                break;
        }
        if (format != c.format || dim != c.GetDimension())
        {
            outFormats.channels[i].format = uint8_t(format);
            outFormats.channels[i].dimension = uint8_t(dim);
            outChanged |= 1u << i;
        }
    }
    // Without non-float skinning inputs, the first three channels of a skinned mesh must be floats
    // with 3, 3 and 4 components. This comes last so that it overrides the choices made above.
    if ((data.GetChannelMask() & (1u << kVertexChannelBlendIndices)) && !caps.hasNonFloatSkinningInputs)
    {
        const uint32_t forced[3] = {3, 3, 4};
        for (uint32_t i = 0; i < 3; ++i)
        {
            if ((data.GetChannelMask() & (1u << i)) == 0)
                continue;
            VertexChannelFormatDimension& f = outFormats.channels[i];
            if (f.format != kVertexFormatFloat32 || f.dimension != forced[i])
            {
                f.format = kVertexFormatFloat32;
                f.dimension = uint8_t(forced[i]);
                outChanged |= 1u << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Transfer

namespace
{
// Version 1 stored the channels in another order and, earlier still, only a mask.
void ConvertLegacyChannelMask(uint32_t oldMask, std::vector<ChannelInfo>& channels)
{
    // Maps an old channel number to the present one, used here only to look up the format. The
    // entries stay in the old order, and ConvertLegacyChannelOrder moves them afterwards. A mask
    // with old bits 0, 2 and 5 gives offsets 0, 12 and 16.
    static const uint32_t kNewChannelOfOld[6] = {0, 1, 3, 4, 5, 2};
    channels.assign(6, ChannelInfo());
    uint32_t offset = 0;
    for (uint32_t i = 0; i < 6; ++i)
    {
        if ((oldMask & (1u << i)) == 0)
            continue;
        const VertexChannelFormatDimension& f = kDefaultChannelFormats.channels[kNewChannelOfOld[i]];
        ChannelInfo& c = channels[i];
        c.stream = 0;
        c.offset = uint8_t(offset);
        c.format = f.format;
        c.dimension = f.dimension;
        offset += c.GetSize();
    }
}

// Moves the last old entry to slot 2 and shifts those from old slot 2 on up by one: six entries
// end in the order 0, 1, 5, 2, 3, 4. Streams and offsets travel with the entries, so the stored
// bytes still match. The caller makes sure there are at least six.
void ConvertLegacyChannelOrder(std::vector<ChannelInfo>& channels)
{
    const size_t oldCount = channels.size();
    std::vector<ChannelInfo> result(kVertexChannelCount);
    result[0] = channels[0];
    result[1] = channels[1];
    result[2] = channels[oldCount - 1];
    for (size_t k = 3; k < oldCount && k < kVertexChannelCount; ++k)
        result[k] = channels[k - 1];
    ChannelInfo& color = result[kVertexChannelColor];
    // An 8-bit color is counted as four one-byte components, whatever count was stored.
    if (color.format == kVertexFormatColorUNorm8)
        color.SetDimension(4);
    channels.swap(result);
}

// Lets the steps for older versions compile only for the visitor that reads through a type tree.
template<class T> inline constexpr bool kIsTypeTreeReader = std::is_same_v<T, TypeTreeReadVisitor>;
}

// Must hold before the channels index the stream and size tables. Entries that are not valid are
// ignored, since nothing reads through them.
bool VertexData::ChannelsAreSound() const
{
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& c = m_Channels[i];
        if (!c.IsValid())
            continue;
        if (c.stream >= kVertexStreamCount || c.format >= kVertexFormatCount || c.GetDimension() > 4)
            return false;
    }
    return true;
}

// Swaps in a fresh object made with the same label, because Swap exchanges labels too. The old
// layout goes away with the temporary.
void VertexData::BecomeEmpty()
{
    FreeData();
    const MemLabelId label = m_OwnerLabel;
    VertexData empty(label);
    Swap(empty);
}

// Carries the vertex count, the channel table, the byte count and then the bytes, in that order
// for reading and writing. When reading, the layout is rebuilt from the channels, and the byte
// count must match it exactly before a buffer is allocated.
template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_VertexCount, "m_VertexCount");

    std::vector<ChannelInfo> channels;
    if (!transfer.IsReading())
        channels.assign(m_Channels, m_Channels + kVertexChannelCount);
    bool hasChannels = transfer.Transfer(channels, "m_Channels");
    if constexpr (kIsTypeTreeReader<TransferFunction>)
    {
        if (!hasChannels && transfer.IsVersionAtMost(1))
        {
            uint32_t oldMask = 0;
            if (transfer.Transfer(oldMask, "m_CurrentChannels"))
            {
                ConvertLegacyChannelMask(oldMask, channels);
                hasChannels = true;
            }
        }
        // Channels built from a mask pass through here as well, since that list has six entries.
        if (hasChannels && transfer.IsVersionAtMost(1) && channels.size() > 5)
            ConvertLegacyChannelOrder(channels);
    }

    bool sound = true;
    if (transfer.IsReading())
    {
        // Entries missing from a shorter stored list become empty, and any beyond the table are
        // ignored.
        for (uint32_t i = 0; i < kVertexChannelCount; ++i)
            m_Channels[i] = i < channels.size() ? channels[i] : ChannelInfo();
        // A stream or format past its table would index outside the stream
        // and size tables below; such data is refused whole.
        sound = ChannelsAreSound();
        if (sound)
        {
            UpdateStreams();
            // Each channel must lie inside its stream's vertex, or every
            // access to it would run past the buffer's last vertex.
            for (uint32_t i = 0; i < kVertexChannelCount && sound; ++i)
            {
                const ChannelInfo& c = m_Channels[i];
                // In a stream of stride 20, 8 bytes at offset 12 end exactly at 20 and pass, while
                // 8 bytes at offset 16 would end at 24 and fail.
                sound = !c.IsValid() || c.offset + c.GetSize() <= m_Streams[c.stream].stride;
            }
        }
    }

    // When writing, a missing buffer is stored as 0 bytes even if the layout asks for some.
    int32_t byteCount = int32_t(m_Data != nullptr ? m_DataSize : 0);
    transfer.TransferTypelessDataHeader(byteCount, "m_DataSize");
    if (transfer.IsReading())
    {
        // The old buffer was sized for the previous layout, which UpdateStreams may already have
        // replaced.
        FreeData();
        // Vertices need at least one channel: with none the layout asks for
        // no bytes, and a damaged count alone would size every default
        // stream and index check of a draw.
        if (sound && m_DataSize == 0 && m_VertexCount != 0)
        {
            transfer.TransferTypelessData(byteCount, nullptr);
            ErrorString(FormatString("Vertex data is damaged: %u vertices stored without any channel; the vertices are dropped.",
                                     m_VertexCount));
            BecomeEmpty();
            return;
        }
        // sound is tested first because an unsound table never reached UpdateStreams, so
        // m_DataSize would still be the old one. A negative byte count turns into a huge unsigned
        // value and fails the comparison.
        if (!sound || uint64_t(byteCount) != m_DataSize)
        {
            transfer.TransferTypelessData(byteCount, nullptr);
            if (sound)
                ErrorString(FormatString("Vertex data is damaged: %d bytes stored where its layout needs %llu; the vertices are dropped.",
                                         byteCount, (unsigned long long)m_DataSize));
            else
                ErrorString("Vertex data is damaged: a channel names a stream, format or dimension out of range, or lies outside its stream; the vertices are dropped.");
            BecomeEmpty();
            return;
        }
        m_Data = AllocateVertexDataBuffer(m_DataSize);
        // When the allocation fails, this call asks for 0 bytes and the next passes the full count
        // without a destination. Count and layout then remain, with no buffer behind them.
        transfer.TransferTypelessData(m_Data != nullptr ? byteCount : 0, m_Data);
        if (m_Data == nullptr)
            transfer.TransferTypelessData(byteCount, nullptr);
        if constexpr (kIsTypeTreeReader<TransferFunction>)
        {
            if (transfer.IsVersionAtMost(1) && m_Data != nullptr && (m_CurrentChannels & (1u << kVertexChannelTangent)))
            {
                VertexData* converted = CreateConverted(m_OwnerLabel, *this, m_CurrentChannels, GetStreamsLayout(), GetChannelFormats());
                // After the swap the temporary holds the old buffer, and deleting it frees that
                // one.
                Swap(*converted);
                delete converted;
            }
        }
    }
    else
        transfer.TransferTypelessData(byteCount, m_Data);
}

// The template's body is in this source file, so each visitor type used elsewhere must be
// instantiated here or linking fails.
template void VertexData::Transfer(BinaryReadVisitor&);
template void VertexData::Transfer(BinaryWriteVisitor&);
template void VertexData::Transfer(TypeTreeBuildVisitor&);
template void VertexData::Transfer(TypeTreeReadVisitor&);
template void VertexData::Transfer(PPtrRemapVisitor&);
