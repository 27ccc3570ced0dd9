#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "testing/EngineTestEnvironment.h"

// What the test device makes: the channel table it was asked for.
struct VertexDeclaration
{
    VertexChannelsInfo channels;
};

namespace
{
// The fixed vertex formats are resolved by the engine's start.
const EngineTestSetup s_Setup(nullptr);

class DeclaringDevice : public RecordingGfxDevice
{
public:
    std::vector<std::unique_ptr<VertexDeclaration>> made;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo* channels) override
    {
        made.push_back(std::make_unique<VertexDeclaration>());
        made.back()->channels = *channels;
        return made.back().get();
    }
};

const uint32_t kPos = 0x1, kNormal = 0x2, kUV0 = 0x10, kUV1 = 0x20;

VertexChannelsInfo PositionAndUV0()
{
    VertexChannelsInfo channels{};
    BuildSingleStreamChannels(channels, kPos | kUV0, 0);
    return channels;
}

bool SameChannel(const ChannelInfo& a, const ChannelInfo& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool MadeBy(const DeclaringDevice& device, const VertexDeclaration* declaration)
{
    for (const std::unique_ptr<VertexDeclaration>& made : device.made)
        if (made.get() == declaration)
            return true;
    return false;
}
}

TEST(VertexLayout, MissingChannelsReadALowerSetOrTheDefaultStream)
{
    DeclaringDevice device;
    VertexLayout layout(PositionAndUV0());
    VertexDeclaration* withUV1 = layout.GetVertexDeclaration(device, kPos | kUV1);
    ASSERT_NE(withUV1, nullptr);
    EXPECT_TRUE(SameChannel(withUV1->channels.channels[5], layout.GetChannels().channels[4]));

    VertexDeclaration* withNormal = layout.GetVertexDeclaration(device, kPos | kNormal);
    const ChannelInfo& normal = withNormal->channels.channels[kVertexChannelNormal];
    EXPECT_EQ(normal.stream, 1u) << "the stream after the layout's own";
    EXPECT_EQ(normal.offset, 0u);
    EXPECT_EQ(normal.format, kVertexFormatColorUNorm8);
    EXPECT_EQ(normal.dimension, 4u);

    // Cached per index: asking again builds nothing.
    const size_t made = device.made.size();
    EXPECT_EQ(layout.GetVertexDeclaration(device, kPos | kNormal), withNormal);
    EXPECT_EQ(device.made.size(), made);
    EXPECT_EQ(VertexLayout::GetDeclarationCacheIndex(0x0013, layout.GetAvailableChannels()), 1u);
    EXPECT_EQ(VertexLayout::GetDeclarationCacheIndex(0x0033, layout.GetAvailableChannels()), 3u);
}

TEST(VertexLayout, AnExtraLayoutsChannelPastStreamThreeIsDropped)
{
    DeclaringDevice device;
    VertexChannelsInfo main{};
    BuildSingleStreamChannels(main, kPos, 0);
    main.channels[kVertexChannelTexCoord0] = main.channels[kVertexChannelPosition];
    main.channels[kVertexChannelTexCoord0].stream = 1;
    main.channels[kVertexChannelTexCoord0].dimension = 2;
    VertexLayout layout(main);
    ASSERT_EQ(layout.GetStreamCount(), 2u);

    VertexChannelsInfo extraChannels{};
    extraChannels.channels[kVertexChannelColor].stream = 3;
    extraChannels.channels[kVertexChannelColor].format = kVertexFormatColorUNorm8;
    extraChannels.channels[kVertexChannelColor].dimension = 4;
    extraChannels.channels[kVertexChannelTexCoord7].stream = 0;
    extraChannels.channels[kVertexChannelTexCoord7].dimension = 2;
    VertexLayout extra(extraChannels);
    VertexDeclaration* d = layout.GetVertexDeclaration(device, kPos | kUV0 | 0x8 | 0x800, &extra);
    // Colour moved to stream 5 and was dropped, so it reads the default stream.
    EXPECT_EQ(d->channels.channels[kVertexChannelColor].offset, 8u);
    EXPECT_EQ(d->channels.channels[kVertexChannelTexCoord7].stream, 2u);
}

TEST(VertexLayout, DefaultStreamRules)
{
    EXPECT_FALSE(NeedsDefaultVertexStream(0x40 | 0x20, 0x20));
    EXPECT_TRUE(NeedsDefaultVertexStream(0x10 | 0x20, 0x20));
    EXPECT_FALSE(NeedsDefaultVertexStream(0x1, 0x0));
    EXPECT_TRUE(NeedsDefaultVertexStream(0x2, 0x1));
    EXPECT_EQ(GetDefaultChannelMask(0x2 | 0x20, 0x1), 0x2u | 0x10u);

    // The default buffers a draw appends: sized for the range, each slot once.
    RecordingGfxDevice device;
    GfxVertexStream streams[4];
    int32_t count = 1;
    GfxDrawRange range;
    range.baseVertex = 3;
    range.vertexCount = 10;
    AddDefaultVertexStreamIfNeeded(device, streams, count, range, 0x1 | 0x2, 0x1);
    EXPECT_EQ(count, 2);
    AddDefaultVertexStreams(device, streams, count, 7, 0x1 | 0x2 | 0x4 | 0x8, 0x1, true);
    EXPECT_EQ(count, 4);
    // The device makes the default streams as it answers (its buffer calls
    // are left out here).
    std::vector<std::string> defaults;
    for (const RecordingGfxDevice::Call& call : device.calls)
        if (std::string(call.name) == "GetDefaultVertexBuffer")
            defaults.push_back(call.arguments);
    EXPECT_EQ(defaults, (std::vector<std::string>{"0, 13, ptr", "1, 7, ptr", "0, 7, ptr"}));
}

// A layout shared by every draw hands each device the declarations that
// device made: two devices at once, and a device made where the previous
// one was, after that one went with its declarations.
TEST(VertexLayout, EachDeviceGetsTheDeclarationsItMade)
{
    DeclaringDevice a, b;
    VertexLayout layout(PositionAndUV0());
    VertexDeclaration* fromA = layout.GetVertexDeclaration(a, kPos | kUV0);
    VertexDeclaration* fromB = layout.GetVertexDeclaration(b, kPos | kUV0);
    EXPECT_TRUE(MadeBy(a, fromA));
    EXPECT_TRUE(MadeBy(b, fromB)) << "the second device was handed the first one's";
    EXPECT_EQ(layout.GetVertexDeclaration(a, kPos | kUV0), fromA) << "the first device's cache answers it again";

    // The engine's shared blit layout, one device after the other in one storage.
    VertexLayout* shared = GetBlitQuadVertexFormat().GetLayout();
    ASSERT_NE(shared, nullptr);
    alignas(DeclaringDevice) unsigned char storage[sizeof(DeclaringDevice)];
    DeclaringDevice* first = new (storage) DeclaringDevice();
    EXPECT_TRUE(MadeBy(*first, shared->GetVertexDeclaration(*first, kPos | kUV0)));
    first->~DeclaringDevice();
    DeclaringDevice* second = new (storage) DeclaringDevice();
    EXPECT_TRUE(MadeBy(*second, shared->GetVertexDeclaration(*second, kPos | kUV0))) << "the gone device's declaration was kept";
    second->~DeclaringDevice();
}

TEST(MeshVertexFormatManager, EqualChannelBytesShareOneLayout)
{
    MeshVertexFormatManager manager;
    VertexLayout* a = manager.GetVertexLayout(PositionAndUV0());
    VertexLayout* b = manager.GetVertexLayout(PositionAndUV0());
    EXPECT_EQ(a, b);
    VertexChannelsInfo other{};
    BuildSingleStreamChannels(other, kPos, 0);
    EXPECT_NE(manager.GetVertexLayout(other), a);
    // The engine's start resolved the fixed formats.
    ASSERT_NE(GetHaloVertexFormat().GetLayout(), nullptr);
    EXPECT_EQ(GetHaloVertexFormat().GetLayout()->GetAvailableChannels(), 0x19u);
}
