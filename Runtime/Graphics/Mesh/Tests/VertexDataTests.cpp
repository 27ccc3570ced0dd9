/*
 * Checks how VertexData places its streams, fills in defaults and has its formats widened to what
 * a device supports, and then how it survives being stored and read. Stored bytes are read back by
 * two routes: ReadObjectFromVector takes the bytes alone, while ReadValueWithTypeTree also needs
 * the TypeTree that describes them. For older layouts, VertexDataVersion1 writes the fields under
 * the type name of VertexData, and Store produces the matching tree and bytes. Damaged input must
 * leave the same empty object by either route.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// Entries beyond the list keep their values from kVertexStreamsDefault. The list must not be
// longer than layout.channels.
VertexStreamsLayout LayoutOf(std::initializer_list<uint8_t> bytes)
{
    VertexStreamsLayout layout = kVertexStreamsDefault;
    size_t i = 0;
    for (uint8_t b : bytes)
        layout.channels[i++] = b;
    return layout;
}

const uint32_t kPos = 1u << kVertexChannelPosition;
const uint32_t kColor = 1u << kVertexChannelColor;
const uint32_t kUV0 = 1u << kVertexChannelTexCoord0;

// Position in stream 0 and the first texture coordinates in stream 1.
void MakeTwoStreams(VertexData& data, uint32_t vertexCount)
{
    data.Resize(vertexCount, kPos | kUV0, 0, LayoutOf({0x00, 0x14}), kDefaultChannelFormats);
}

template<class T>
void Store(T& value, const char* className, TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    // Tree and bytes come from the same value, so the tree describes exactly the fields that were
    // written, including those that depend on the value's flags.
    BuildTypeTreeForValue(value, className, tree);
    WriteObjectToVector(value, bytes);
}
}

TEST(VertexData, StreamsAlignTo16AndSizeEndsAtTheLastStream)
{
    VertexData data;
    MakeTwoStreams(data, 3);
    EXPECT_EQ(data.GetStream(0).offset, 0u);
    EXPECT_EQ(data.GetStream(0).stride, 12u);
    // Three positions of 12 bytes end at 36, and the next multiple of 16 is 48.
    EXPECT_EQ(data.GetStream(1).offset, 48u);
    EXPECT_EQ(data.GetStream(1).stride, 8u);
    // Stream 1 adds 3 * 8 = 24 bytes to its offset of 48. The end is not rounded up, or the size
    // would be 80.
    EXPECT_EQ(data.GetDataSize(), 72u);
    EXPECT_EQ(data.GetChannel(kVertexChannelTexCoord0).offset, 0u) << "stream 1 runs its own offsets";
    EXPECT_NE(data.GetDataPtr(), nullptr);

    // Resize keeps the bytes of the channels that stay.
    float* p = reinterpret_cast<float*>(data.GetDataPtr());
    p[0] = 7.0f;
    // The mask names only the colour, yet the position stays: stream 0 then holds 12 bytes of
    // position and 4 of colour, hence the stride of 16.
    data.Resize(4, kColor, 0, LayoutOf({0x00, 0x03, 0x14}), kDefaultChannelFormats);
    EXPECT_EQ(data.GetStream(0).stride, 16u);
    EXPECT_EQ(reinterpret_cast<float*>(data.GetDataPtr())[0], 7.0f);

    data.Resize(0, 0, 0, kVertexStreamsDefault, kDefaultChannelFormats);
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.GetDataPtr(), nullptr);
}

TEST(VertexData, ColorDefaultsToAllOnesWhateverItsFormat)
{
    VertexData data;
    VertexChannelFormats formats = kDefaultChannelFormats;
    // Four floats make the colour 16 bytes and the vertex 28: bytes 0 to 11 are position and 12 to
    // 27 colour. The default is the raw byte 0xFF throughout, not 1.0f in each component.
    formats.channels[kVertexChannelColor] = {kVertexFormatFloat32, 4};
    data.Resize(2, kPos | kColor, 0, kVertexStreamsDefault, formats);
    data.SetChannelsToDefault(0, 2, kPos | kColor);
    const uint8_t* bytes = data.GetDataPtr();
    for (uint32_t v = 0; v < 2; ++v)
        for (uint32_t b = 0; b < 28; ++b)
            EXPECT_EQ(bytes[v * 28 + b], b < 12 ? 0 : 0xFF) << v << " " << b;
}

TEST(VertexData, SupportedFormatsWidenStepByStep)
{
    struct Case
    {
        uint8_t format, dimension;
        // Bit n allows n + 1 components: 0x4 allows three, 0x8 allows four and 0xF allows one to
        // four.
        uint8_t masks[3]; // allowed dimension masks of UNorm8, Float16, UInt32
        uint8_t outFormat, outDimension;
        bool changed;
    };
    // A larger dimension in the same format is preferred to a wider format. Three UNorm8
    // components become four where 0x8 allows it, otherwise three Float16 where 0x4 allows that,
    // otherwise Float32.
    const Case cases[] = {
        {kVertexFormatUNorm8, 3, {0x8, 0x0, 0xF}, kVertexFormatUNorm8, 4, true},
        {kVertexFormatUNorm8, 3, {0x0, 0x4, 0xF}, kVertexFormatFloat16, 3, true},
        {kVertexFormatUNorm8, 3, {0x0, 0x0, 0xF}, kVertexFormatFloat32, 3, true},
        // The high 4 bits name the dimension of the Float32 fallback.
        {uint8_t(kVertexFormatUNorm8), 0x23, {0x0, 0x0, 0xF}, kVertexFormatFloat32, 2, true},
        {kVertexFormatUNorm8, 4, {0xF, 0x0, 0xF}, kVertexFormatUNorm8, 4, false},
        // Nothing wider than UInt32: it stays as stored.
        {kVertexFormatUInt32, 2, {0x0, 0x0, 0x0}, kVertexFormatUInt32, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.format) << "x" << int(c.dimension));
        GraphicsCaps caps;
        caps.vertexFormatDimensions[kVertexFormatUNorm8] = c.masks[0];
        caps.vertexFormatDimensions[kVertexFormatFloat16] = c.masks[1];
        caps.vertexFormatDimensions[kVertexFormatUInt32] = c.masks[2];
        VertexData data;
        VertexChannelFormats formats = kDefaultChannelFormats;
        formats.channels[kVertexChannelTexCoord0] = {c.format, c.dimension};
        data.UpdateLayout(1, kPos | kUV0, 0, kVertexStreamsDefault, formats);
        // Writing the dimension straight into the channel makes sure the case's exact value is
        // what gets examined, high bits included. For 0x23 the low bits give three stored
        // components and the high bits two for the fallback.
        data.GetChannelsForWriting()[kVertexChannelTexCoord0].dimension = c.dimension;
        VertexChannelFormats out;
        uint32_t changed = 0;
        GetSupportedVertexFormats(caps, data, out, changed);
        EXPECT_EQ(out.channels[kVertexChannelTexCoord0].format, c.outFormat);
        EXPECT_EQ(out.channels[kVertexChannelTexCoord0].dimension, c.outDimension);
        // The result is a mask of channels, so this also proves that the position, present in
        // every case, was not reported as changed.
        EXPECT_EQ(changed, c.changed ? kUV0 : 0u);
    }

    // Skinned geometry on a device that skins floats only gets float positions.
    GraphicsCaps caps;
    caps.hasNonFloatSkinningInputs = false;
    VertexData data;
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[kVertexChannelPosition] = {kVertexFormatFloat16, 4};
    // The blend indices channel is the only thing in this layout that marks the geometry as
    // skinned.
    data.UpdateLayout(1, kPos | (1u << kVertexChannelBlendIndices), 0, kVertexStreamsDefault, formats);
    VertexChannelFormats out;
    uint32_t changed = 0;
    GetSupportedVertexFormats(caps, data, out, changed);
    EXPECT_EQ(out.channels[kVertexChannelPosition].format, kVertexFormatFloat32);
    // The four half components become three floats, so the dimension can shrink as the format
    // widens.
    EXPECT_EQ(out.channels[kVertexChannelPosition].dimension, 3);
    EXPECT_EQ(changed, kPos);
}

TEST(VertexDataTransfer, BinaryAndTypeTreeRoundTripsKeepChannelsStreamsAndBytes)
{
    VertexData data;
    MakeTwoStreams(data, 3);
    // Since 7 is odd, the 72 values are all different modulo 256, and a shifted or swapped byte is
    // noticed. The loop also fills the gap between the streams, bytes 36 to 47, which has to
    // survive as well.
    for (uint64_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = uint8_t(i * 7 + 1);

    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(data, bytes);
    VertexData binary;
    ASSERT_TRUE(ReadObjectFromVector(binary, bytes));

    TypeTree tree;
    // The tree comes from the same object as the bytes, so both readers work on one stored form.
    BuildTypeTreeForValue(data, "VertexData", tree);
    VertexData typed;
    ASSERT_TRUE(ReadValueWithTypeTree(typed, "VertexData", tree, bytes));

    for (const VertexData* back : {&binary, &typed})
    {
        EXPECT_TRUE(VertexData::LayoutEquals(*back, data));
        EXPECT_EQ(back->GetVertexCount(), 3u);
        ASSERT_EQ(back->GetDataSize(), data.GetDataSize());
        EXPECT_EQ(std::memcmp(back->GetDataPtr(), data.GetDataPtr(), size_t(data.GetDataSize())), 0);
    }
}

namespace
{
// The stored form of the older layouts, written as the older players did.
struct VertexDataVersion1
{
    int version = 1;
    // Chooses between the two stored forms: a mask ahead of the vertex count, or a list of
    // channels after it. A stored object never has both.
    bool withMask = false;
    uint32_t mask = 0;
    uint32_t vertexCount = 0;
    std::vector<ChannelInfo> channels;
    std::vector<uint8_t> bytes;

    // Gives the name of the real type, so the stored data passes for a VertexData and not for this
    // struct.
    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (withMask)
            transfer.Transfer(mask, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        if (!withMask)
            transfer.Transfer(channels, "m_Channels");
        // The header and the data that follows must carry the same count.
        int32_t count = int32_t(bytes.size());
        transfer.TransferTypelessDataHeader(count, "m_DataSize");
        transfer.TransferTypelessData(count, bytes.data());
    }
};

ChannelInfo Channel(uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
{
    ChannelInfo c;
    c.stream = stream;
    c.offset = offset;
    c.format = format;
    c.dimension = dimension;
    return c;
}
}

TEST(VertexDataTransfer, VersionOneChannelsComeInTheCurrentOrder)
{
    // Old order: position, normal, colour, uv0, uv1, tangent.
    VertexDataVersion1 old;
    old.vertexCount = 1;
    old.channels = {Channel(0, 0, kVertexFormatFloat32, 3), ChannelInfo(), Channel(0, 12, kVertexFormatColorUNorm8, 1),
                    Channel(0, 16, kVertexFormatFloat32, 2), ChannelInfo(), ChannelInfo()};
    // One vertex takes 12 bytes of position, 4 of colour and 8 of texture coordinates, which makes
    // 24.
    old.bytes.assign(24, 0);
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
    Store(old, "VertexData", tree, bytes);
    VertexData back;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "VertexData", tree, bytes));
    // Old slots 2 and 3 have to arrive as the colour and the first texture coordinates, wherever
    // those sit in the current order.
    EXPECT_EQ(back.GetChannelMask(), kPos | kColor | kUV0);
    EXPECT_EQ(back.GetChannel(kVertexChannelColor).GetDimension(), 4u) << "a one-component colour reads as four";
    EXPECT_EQ(back.GetChannel(kVertexChannelTexCoord0).offset, 16u);

    // Older still: only a mask (position, normal, tangent) and packed bytes.
    VertexDataVersion1 masked;
    masked.withMask = true;
    // The tangent is bit 5 in the old order and bit 2 in the current one, so this mask of 0x23 is
    // read back as 0x7.
    masked.mask = 0x1 | 0x2 | 0x20;
    masked.vertexCount = 2;
    // A vertex is 12 bytes of position, 12 of normal and 16 of tangent. That puts the tangent at
    // offset 24 and makes 80 bytes for two vertices.
    masked.bytes.resize(2 * 40);
    for (size_t i = 0; i < masked.bytes.size(); ++i)
        masked.bytes[i] = uint8_t(i);
    TypeTree maskTree;
    dynamic_array<uint8_t> maskBytes;
    Store(masked, "VertexData", maskTree, maskBytes);
    VertexData fromMask;
    ASSERT_TRUE(ReadValueWithTypeTree(fromMask, "VertexData", maskTree, maskBytes));
    EXPECT_EQ(fromMask.GetChannelMask(), 0x7u);
    EXPECT_EQ(fromMask.GetChannel(kVertexChannelTangent).offset, 24u);
    EXPECT_EQ(fromMask.GetDataSize(), 80u);
    EXPECT_EQ(std::memcmp(fromMask.GetDataPtr(), masked.bytes.data(), 80), 0);
}

TEST(VertexDataTransfer, DamagedChannelsOrSizesLeaveEmptyData)
{
    struct Case
    {
        const char* what;
        ChannelInfo extra;
        // Added to the 24 bytes that two positions need, so -4 stores 20 bytes and -24 stores
        // none.
        int32_t byteDelta;
        uint32_t vertexCount = 2;
        bool position = true;
    };
    const Case cases[] = {
        {"stream above 3", Channel(5, 0, kVertexFormatFloat32, 2), 0},
        {"format above 12", Channel(0, 12, 13, 2), 0},
        {"five components", Channel(0, 12, kVertexFormatFloat32, 5), 0},
        {"offset past its stream's vertex", Channel(0, 250, kVertexFormatFloat32, 2), 0},
        {"bytes short of the layout", ChannelInfo(), -4},
        {"bytes beyond the layout", ChannelInfo(), 4},
        // Without a channel the layout needs no bytes, so only the count
        // says how many vertices a draw reads: default streams of a billion
        // vertices would be made for it.
        {"vertices without any channel", ChannelInfo(), -24, 0x40000000u, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VertexDataVersion1 stored;
        stored.version = 2;
        stored.vertexCount = c.vertexCount;
        stored.channels.assign(14, ChannelInfo());
        if (c.position)
            stored.channels[0] = Channel(0, 0, kVertexFormatFloat32, 3);
        stored.channels[4] = c.extra;
        // A valid extra channel adds 16 bytes, as two vertices of two floats would need. The 0x55
        // filling has no meaning of its own.
        stored.bytes.assign(size_t(24 + c.byteDelta + (c.extra.IsValid() ? 16 : 0)), 0x55);
        dynamic_array<uint8_t> bytes;
        // The binary reader and the type-tree reader make the same refusal.
        TypeTree tree;
        Store(stored, "VertexData", tree, bytes);
        VertexData binary;
        VertexData typed;
        GfxLogCapture log;
        // The return values are left unused: what the test pins down is the state of each object
        // and the log.
        ReadObjectFromVector(binary, bytes);
        ReadValueWithTypeTree(typed, "VertexData", tree, bytes);
        for (const VertexData* back : {&binary, &typed})
        {
            EXPECT_EQ(back->GetChannelMask(), 0u);
            EXPECT_EQ(back->GetVertexCount(), 0u);
            EXPECT_EQ(back->GetDataSize(), 0u);
            EXPECT_EQ(back->GetDataPtr(), nullptr);
        }
        // Each reader logs once, the binary one first.
        ASSERT_EQ(log.messages.size(), 2u);
        EXPECT_NE(log.messages[0].find("Vertex data is damaged"), std::string::npos);
    }
}
