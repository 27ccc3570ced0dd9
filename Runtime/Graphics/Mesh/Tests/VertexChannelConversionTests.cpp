/*
 * Runs ConvertVertexChannels on one vertex and one channel at a time, checking rounding, clamping,
 * widening, integer narrowing, the fill of missing components, the correction of blend weight
 * bytes and the refusal of an unsupported pair. Each test builds a source and a destination
 * OneChannel, writes the source bytes, calls Convert and reads the destination bytes back.
 * Destination bytes start out as a fixed pattern, so anything the conversion leaves alone can be
 * recognised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Mesh/VertexChannelConversion.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace
{
// One channel, one vertex, in a one-stream layout each side.
struct OneChannel
{
    ChannelInfo channels[kVertexChannelCount];
    VertexStream streams[kVertexStreamCount];
    uint8_t bytes[32];

    OneChannel(uint32_t channel, uint8_t format, uint8_t dimension)
    {
        channels[channel].format = format;
        channels[channel].dimension = dimension;
        // Only the low four bits of the dimension count components: three Float32 components give
        // a stride of 12, and a dimension of 0 gives a stride of 0.
        streams[0].stride = uint32_t(GetVertexFormatSize(format)) * (dimension & 15u);
        std::memset(bytes, 0xAB, sizeof(bytes));
    }
};

// The channel is an index here; the shift makes it the one-bit mask that limits the conversion to
// that channel.
void Convert(uint32_t channel, const OneChannel& from, OneChannel& to, uint32_t vertexCount = 1)
{
    ConvertVertexChannels(vertexCount, 1u << channel, from.streams, from.channels, from.bytes, to.streams, to.channels, to.bytes);
}

template<class T>
T At(const OneChannel& c, int index)
{
    // The index counts in units of T, so index 3 of a float reads bytes 12 to 15. Copying avoids
    // alignment and aliasing trouble with the byte array.
    T v;
    std::memcpy(&v, c.bytes + index * sizeof(T), sizeof(T));
    return v;
}
}

TEST(VertexChannelConversion, FloatToNormalizedBytesRoundAsGiven)
{
    struct Case
    {
        float value;
        uint8_t format;
        int expected;
    };
    // The scaled value is rounded as floor(x + 0.5): 0.5 * 255 = 127.5 gives 128, -0.5 * 127 =
    // -63.5 gives -63, and -0.6 * 127 = -76.2 gives -76. Values out of range clamp to the ends,
    // with -127 rather than -128 as the signed minimum, and NaN becomes 0.
    const Case cases[] = {
        {0.5f, kVertexFormatUNorm8, 128},   {-0.5f, kVertexFormatSNorm8, -63}, {-0.6f, kVertexFormatSNorm8, -76},
        {2.0f, kVertexFormatSNorm8, 127},   {-2.0f, kVertexFormatSNorm8, -127}, {1.5f, kVertexFormatColorUNorm8, 255},
        {-0.1f, kVertexFormatUNorm8, 0},    {NAN, kVertexFormatUNorm8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " to format " << int(c.format));
        OneChannel from(kVertexChannelTexCoord0, kVertexFormatFloat32, 1);
        std::memcpy(from.bytes, &c.value, 4);
        OneChannel to(kVertexChannelTexCoord0, c.format, 1);
        Convert(kVertexChannelTexCoord0, from, to);
        // A signed result has to be read through int8_t, or -63 would show up as 193.
        EXPECT_EQ(c.format == kVertexFormatSNorm8 ? int(int8_t(to.bytes[0])) : int(to.bytes[0]), c.expected);
    }
}

TEST(VertexChannelConversion, BytesAndHalvesWiden)
{
    OneChannel unorm(kVertexChannelTexCoord0, kVertexFormatUNorm8, 1);
    unorm.bytes[0] = 255;
    OneChannel half(kVertexChannelTexCoord0, kVertexFormatFloat16, 1);
    Convert(kVertexChannelTexCoord0, unorm, half);
    EXPECT_EQ(At<uint16_t>(half, 0), 0x3C00);

    OneChannel snorm(kVertexChannelTexCoord0, kVertexFormatSNorm8, 1);
    // 0x80 is -128 as a signed byte, and -128 / 127 is about -1.0079: widening does not clamp to
    // -1.
    snorm.bytes[0] = 0x80;
    OneChannel single(kVertexChannelTexCoord0, kVertexFormatFloat32, 1);
    Convert(kVertexChannelTexCoord0, snorm, single);
    EXPECT_NEAR(At<float>(single, 0), -1.0079f, 1e-4f);

    // Integers: narrowing keeps the low bits, widening extends the sign.
    OneChannel u32(kVertexChannelBlendIndices, kVertexFormatUInt32, 1);
    const uint32_t index = 0x12345678u;
    std::memcpy(u32.bytes, &index, 4);
    OneChannel u16(kVertexChannelBlendIndices, kVertexFormatUInt16, 1);
    Convert(kVertexChannelBlendIndices, u32, u16);
    EXPECT_EQ(At<uint16_t>(u16, 0), 0x5678);
    OneChannel s16(kVertexChannelBlendIndices, kVertexFormatSInt16, 1);
    // Two 0xFF bytes are -1 in either byte order. The destination u32 is reused from above, so all
    // four of its bytes must be overwritten.
    s16.bytes[0] = s16.bytes[1] = 0xFF;
    Convert(kVertexChannelBlendIndices, s16, u32);
    EXPECT_EQ(At<uint32_t>(u32, 0), 0xFFFFFFFFu);
}

TEST(VertexChannelConversion, MissingComponentsFillWithWOnlyAcrossFormats)
{
    struct Case
    {
        uint32_t channel;
        uint8_t fromFormat, fromDimension, toFormat;
        float expectedW;
    };
    const Case cases[] = {
        {kVertexChannelPosition, kVertexFormatFloat32, 3, kVertexFormatFloat32, 0.0f},
        {kVertexChannelPosition, kVertexFormatFloat16, 3, kVertexFormatFloat32, 1.0f},
        {kVertexChannelNormal, kVertexFormatFloat16, 3, kVertexFormatFloat32, 0.0f},
        // A channel absent from the source is all fill.
        {kVertexChannelPosition, kVertexFormatFloat32, 0, kVertexFormatFloat32, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " from format " << int(c.fromFormat));
        OneChannel from(c.channel, c.fromFormat, c.fromDimension);
        // With a zeroed source, a 1.0 in component 3 can only come from the fill.
        std::memset(from.bytes, 0, sizeof(from.bytes));
        OneChannel to(c.channel, c.toFormat, 4);
        Convert(c.channel, from, to);
        EXPECT_EQ(At<float>(to, 3), c.expectedW);
    }
    // A position's fill into bytes: component 3 is 1.0 as 255, the rest 0.
    OneChannel absent(kVertexChannelPosition, kVertexFormatFloat32, 0);
    OneChannel bytes(kVertexChannelPosition, kVertexFormatUNorm8, 4);
    Convert(kVertexChannelPosition, absent, bytes);
    // The explicit length of 4 is needed because the expected bytes begin with zeros, which would
    // end a C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.bytes), 4), std::string("\0\0\0\xFF", 4));
}

TEST(VertexChannelConversion, BlendWeightBytesAreNudgedToSum255)
{
    struct Case
    {
        float weights[3];
        uint8_t expected[3];
    };
    // The first sum is 254, so the first weight gains 1. The second is 257, so the second and
    // third weights lose 1 each. The third is 240, too far from 255 to be nudged, and stays as it
    // is.
    const Case cases[] = {
        {{128, 64, 62}, {129, 64, 62}},
        {{128, 128, 1}, {128, 127, 0}},
        {{100, 100, 40}, {100, 100, 40}},
    };
    for (const Case& c : cases)
    {
        OneChannel from(kVertexChannelBlendWeights, kVertexFormatFloat32, 3);
        for (int i = 0; i < 3; ++i)
        {
            // Dividing by 255 makes each weight land on its whole number again, so a difference in
            // the result comes from the correction and not from rounding.
            const float w = c.weights[i] / 255.0f;
            std::memcpy(from.bytes + 4 * i, &w, 4);
        }
        OneChannel to(kVertexChannelBlendWeights, kVertexFormatUNorm8, 3);
        Convert(kVertexChannelBlendWeights, from, to);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(to.bytes[i], c.expected[i]) << c.weights[0] << " " << c.weights[1] << " " << c.weights[2] << " at " << i;
    }
}

TEST(VertexChannelConversion, UnsupportedPairsAreLoggedAndLeaveTheChannel)
{
    OneChannel from(kVertexChannelColor, kVertexFormatColorUNorm8, 4);
    OneChannel to(kVertexChannelColor, kVertexFormatUNorm8, 4);
    GfxLogCapture log;
    Convert(kVertexChannelColor, from, to);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Unsupported conversion of vertex data (format 2 to 3, dimensions 4 to 4)");
    // The whole array is checked, not just the four bytes of the channel, so a stray write beyond
    // it fails too.
    for (uint8_t b : to.bytes)
        EXPECT_EQ(b, 0xAB);
}
