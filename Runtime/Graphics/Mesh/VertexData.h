#pragma once

// The vertices of a mesh: which of the 14 channels are present, the format
// and component count of each, how they pack into up to four interleaved
// streams, and one buffer holding every stream.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct GraphicsCaps;

enum VertexChannel
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelTangent = 2,
    kVertexChannelColor = 3,
    kVertexChannelTexCoord0 = 4,
    kVertexChannelTexCoord7 = 11,
    kVertexChannelBlendWeights = 12,
    kVertexChannelBlendIndices = 13,
    kVertexChannelCount = 14,
    kVertexStreamCount = 4,
    kVertexChannelMaskAll = 0x3fff,
};

enum VertexChannelFormat : uint8_t
{
    kVertexFormatFloat32 = 0,
    kVertexFormatFloat16 = 1,
    kVertexFormatColorUNorm8 = 2,
    kVertexFormatUNorm8 = 3,
    kVertexFormatSNorm8 = 4,
    kVertexFormatUNorm16 = 5,
    kVertexFormatSNorm16 = 6,
    kVertexFormatUInt8 = 7,
    kVertexFormatSInt8 = 8,
    kVertexFormatUInt16 = 9,
    kVertexFormatSInt16 = 10,
    kVertexFormatUInt32 = 11,
    kVertexFormatSInt32 = 12,
    kVertexFormatCount = 13,
};

// Bytes per component; formats past the table have none.
int32_t GetVertexFormatSize(uint32_t format);

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    // Low 4 bits: components (0 = absent); high 4 bits: the dimension taken
    // when the device formats fall back to Float32.
    uint8_t dimension = 0;

    uint32_t GetDimension() const { return dimension & 15u; }
    void SetDimension(uint32_t d) { dimension = uint8_t((dimension & 0xF0u) | (d & 15u)); }
    bool IsValid() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
    // formatBytes x components, kept in 8 bits.
    uint32_t GetSize() const { return uint8_t(GetVertexFormatSize(format) * int32_t(GetDimension())); }

    static const char* GetTypeString() { return "ChannelInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

struct VertexChannelsInfo
{
    ChannelInfo channels[kVertexChannelCount];
};
static_assert(sizeof(VertexChannelsInfo) == 56, "the 56 channel bytes are a lookup key");

struct VertexChannelFormatDimension
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};
struct VertexChannelFormats
{
    VertexChannelFormatDimension channels[kVertexChannelCount];
};
// Each byte is stream << 4 | channel, in packing order.
struct VertexStreamsLayout
{
    uint8_t channels[kVertexChannelCount];
};

struct VertexStream
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

// The default format and dimension of every channel.
extern const VertexChannelFormats kDefaultChannelFormats;
// Every channel in stream 0, in index order.
extern const VertexStreamsLayout kVertexStreamsDefault;

// Whether the layout's leading channels are the float position, normal and
// tangent that the batching transform reads.
bool IsBatchableVertexLayout(const ChannelInfo* channels, const VertexStream* streams);

// Channels 0 to 2 (where present) are float 3, 3 and 4 components in stream
// 0 packed from offset 0, and the present channels from 3 up to the highest
// of 3 to 11 the mask names pack in stream 0 to a multiple of 4 bytes.
bool IsStandardVertexLayout(const VertexChannelsInfo& layout, uint32_t channelMask);

// size + 16 zero bytes, 32-byte aligned; null for size 0.
uint8_t* AllocateVertexDataBuffer(uint64_t size);
uint8_t* ReallocateVertexDataBuffer(uint8_t* buffer, uint64_t newSize, uint64_t oldSize);
void FreeVertexDataBuffer(uint8_t* buffer);

class VertexData
{
public:
    explicit VertexData(MemLabelId ownerLabel = kMemVertexData);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    void UpdateStreams();
    void UpdateLayout(uint32_t vertexCount, uint32_t addedMask, uint32_t removedMask, const VertexStreamsLayout& layout,
                      const VertexChannelFormats& formats);
    void Resize(uint32_t vertexCount, uint32_t addedMask, uint32_t removedMask, const VertexStreamsLayout& layout,
                const VertexChannelFormats& formats);
    void InitSingleChannel(uint32_t vertexCount, uint32_t channel, uint32_t format, uint32_t dimension);
    bool HasChannelsInOffsetOrder() const;
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelFormats GetChannelFormats() const;
    void SetChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    void SwapEndianness();
    void FreeData();
    void Swap(VertexData& other);

    static VertexData* CreateConverted(MemLabelId ownerLabel, const VertexData& source, uint32_t channelMask,
                                       const VertexStreamsLayout& layout, const VertexChannelFormats& formats);
    static VertexData* CreateCopy(MemLabelId ownerLabel, const VertexData& source, uint32_t channelMask);
    static bool LayoutEquals(const VertexData& a, const VertexData& b);
    static void CopyLayout(const VertexData& from, VertexData& to);
    // Becomes vertexCount vertices in the channels and streams of another
    // data, whose own count does not matter: only the stream offsets and the
    // size follow the count, so a fixed layout is not worked out anew. The
    // buffer is kept, bytes and all, when its size stays; else the new one
    // starts zeroed.
    void TakeLayoutForCount(const VertexData& layout, uint32_t vertexCount);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(uint32_t channel) const { return m_Channels[channel]; }
    const VertexStream& GetStream(uint32_t stream) const { return m_Streams[stream]; }
    const VertexStream* GetStreams() const { return m_Streams; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint64_t GetDataSize() const { return m_DataSize; }
    bool IsBatchable() const { return m_BatchableLayout; }
    MemLabelId GetOwnerLabel() const { return m_OwnerLabel; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    // For the owner that fills the channel table by hand (tests, readers).
    ChannelInfo* GetChannelsForWriting() { return m_Channels; }
    // Points a data without bytes of its own at another owner's bytes in
    // this layout for the time of one call (nullptr lets go again); borrowed
    // bytes are never freed here.
    void BorrowData(uint8_t* data) { m_Data = data; }
    // Allocates m_DataSize zeroed bytes, freeing what was there.
    void AllocateData();

private:
    // The read path's checks: true when the channel table can be laid out.
    bool ChannelsAreSound() const;
    void BecomeEmpty();
    // The stream offsets and the data size from the strides and the count.
    void PlaceStreams();

    ChannelInfo m_Channels[kVertexChannelCount];
    VertexStream m_Streams[kVertexStreamCount];
    uint32_t m_VertexSize = 0;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint64_t m_DataSize = 0;
    bool m_BatchableLayout = true;
    MemLabelId m_OwnerLabel;
    uint8_t* m_Data = nullptr;
};

// Converts channels between two layouts (see ConvertVertexChannels).
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, const uint8_t* sourceData,
                        const VertexData& destination, uint8_t* destinationData);

// Builds one-stream channels and returns the stride. Alias channels share the
// data of the last channel written before them.
uint32_t BuildSingleStreamChannels(VertexChannelsInfo& out, const VertexChannelFormats& formats, uint32_t realMask,
                                   uint32_t aliasMask);
uint32_t BuildSingleStreamChannels(VertexChannelsInfo& out, uint32_t realMask, uint32_t aliasMask);
uint32_t BuildSingleStreamChannelsWithFormats(VertexChannelsInfo& out, const VertexChannelFormats& explicitFormats,
                                              uint32_t explicitMask, uint32_t defaultMask, uint32_t aliasMask);

// The formats to upload to the device; changedMask gets the channels whose
// format or dimension differ from the stored ones.
void GetSupportedVertexFormats(const GraphicsCaps& caps, const VertexData& data, VertexChannelFormats& outFormats,
                               uint32_t& outChangedMask);
