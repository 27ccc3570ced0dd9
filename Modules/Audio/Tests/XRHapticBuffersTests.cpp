/*
 * Checks how haptic impulses and raw buffers end up in the sample storage of a device's channel.
 * SendImpulse either passes the request to a provider that plays impulses itself, or turns it into
 * a run of equal bytes using the rate and size the capabilities callback reports; SendBuffer
 * stores the bytes it is given. The tests read the result back through GetChannelBuffer, where
 * only the first pendingSize samples count. An answer of 1 means accepted, 0 refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Modules/Audio/XRHapticBuffers.h"

namespace XRHapticBuffersTestsFile
{
    std::vector<int32_t> s_Stops;

    bool BufferRate320(int32_t, XRHapticCapabilities* out)
    {
        *out = XRHapticCapabilities{};
        // The rate sits at byte 8 and the buffer size at byte 12; leaving the latter zero
        // describes a device that names no size. memcpy writes the value without assuming the byte
        // array is aligned for it.
        const uint32_t frequency = 320;
        std::memcpy(out->bytes + 8, &frequency, sizeof(frequency));
        return true;
    }
    void RecordStop(int32_t deviceId) { s_Stops.push_back(deviceId); }
    // The threshold lets one provider give both answers: 0.5 is played, 0.1 is refused.
    bool PlaysImpulses(int32_t, int32_t, float amplitude, float) { return amplitude > 0.25f; }

    const int kSupport = 1;

    // A device of two channels that takes buffers.
    XRHapticBuffers::Device Pad(int32_t id)
    {
        XRHapticBuffers::Device device;
        device.deviceId = id;
        device.capabilities.bytes[5] = 1;
        device.channels.resize(2);
        return device;
    }

    TEST(XRHapticBuffers, AnImpulseBecomesABufferOfItsAmplitudeAtTheDevicesRate)
    {
        const XRHapticProvider provider{nullptr, &kSupport, &BufferRate320, &RecordStop};
        XRHapticBuffers buffers(&provider);
        buffers.AddDevice(Pad(7));
        ASSERT_EQ(buffers.SendImpulse(7, 1, 0.5f, 0.1f), 1);
        XRHapticBuffers::Channel channel;
        ASSERT_EQ(buffers.GetChannelBuffer(7, 1, &channel), 1);
        // 320 samples a second for 0.1 s makes 32, and 0.5 * 255 = 127.5 is cut to 127.
        EXPECT_EQ(channel.pendingSize, 32);
        EXPECT_EQ(channel.position, 0);
        ASSERT_GE(channel.samples.size(), 32u);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(channel.samples[static_cast<size_t>(i)], 127) << i;

        // A shorter buffer keeps the array's size; the pending size counts.
        const uint8_t bytes[3] = {1, 2, 3};
        ASSERT_EQ(buffers.SendBuffer(7, 1, bytes, 3), 1);
        buffers.GetChannelBuffer(7, 1, &channel);
        EXPECT_EQ(channel.pendingSize, 3);
        EXPECT_EQ(channel.samples.size(), 32u);
        EXPECT_EQ(channel.samples[2], 3);

        // Without buffer support an impulse is refused; a provider that plays
        // impulses answers for itself.
        const XRHapticProvider noBuffers{nullptr, nullptr, &BufferRate320, nullptr};
        XRHapticBuffers plain(&noBuffers);
        plain.AddDevice(Pad(1));
        // Pad has set the device's buffer flag, so the refusal here comes from the provider's
        // missing support.
        EXPECT_EQ(plain.SendImpulse(1, 0, 0.5f, 0.1f), 0);
        const XRHapticProvider own{&PlaysImpulses, nullptr, nullptr, nullptr};
        XRHapticBuffers direct(&own);
        direct.AddDevice(Pad(1));
        EXPECT_EQ(direct.SendImpulse(1, 0, 0.5f, 0.1f), 1);
        EXPECT_EQ(direct.SendImpulse(1, 0, 0.1f, 0.1f), 0);
    }

    bool BufferRate320Max64(int32_t id, XRHapticCapabilities* out)
    {
        BufferRate320(id, out);
        const uint32_t size = 64;
        std::memcpy(out->bytes + 12, &size, sizeof(size));
        return true;
    }

    TEST(XRHapticBuffers, AnImpulsesLengthStaysWithinTheDevicesBuffer)
    {
        struct Case
        {
            bool namesSize;
            float duration;
            int32_t length;
        };
        // Length is duration times 320, held between 0 and a cap: 0.1 gives 32, and 1e30 gives 64
        // where the device names that size. Where it names none the cap is 320, one second at this
        // rate. NaN and products too big for int32_t must be caught before a cast, whose result
        // would be undefined.
        const Case cases[] = {
            {false, -1.0f, 0},  {false, std::numeric_limits<float>::quiet_NaN(), 0}, {false, 0.0f, 0},
            {false, 1e30f, 320}, {false, std::numeric_limits<float>::infinity(), 320},   {true, 1e30f, 64},
            {true, 0.1f, 32},
        };
        for (const Case& c : cases)
        {
            const XRHapticProvider provider{nullptr, &kSupport, c.namesSize ? &BufferRate320Max64 : &BufferRate320, nullptr};
            XRHapticBuffers buffers(&provider);
            buffers.AddDevice(Pad(3));
            // Even an impulse that comes out with no samples is accepted and answers 1.
            ASSERT_EQ(buffers.SendImpulse(3, 0, 0.5f, c.duration), 1) << c.duration;
            XRHapticBuffers::Channel channel;
            ASSERT_EQ(buffers.GetChannelBuffer(3, 0, &channel), 1);
            EXPECT_EQ(channel.pendingSize, c.length) << c.duration;
        }
    }

    TEST(XRHapticBuffers, AnImpulsesAmplitudeIsHeldToOneByteOfSample)
    {
        struct Case
        {
            float amplitude;
            uint8_t sample;
        };
        // A sample is amplitude times 255, cut to a whole number and held to 0..255. Without the
        // upper limit 2.0 would give 510, which wraps to 254 in a byte. NaN fails ordered
        // comparisons, so it needs a result of its own, here 0.
        const Case cases[] = {
            {0.5f, 127}, {1.0f, 255}, {2.0f, 255}, {3.7e22f, 255}, {std::numeric_limits<float>::infinity(), 255},
            {-0.5f, 0},  {-3.7e22f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
        };
        for (const Case& c : cases)
        {
            const XRHapticProvider provider{nullptr, &kSupport, &BufferRate320, nullptr};
            XRHapticBuffers buffers(&provider);
            buffers.AddDevice(Pad(3));
            ASSERT_EQ(buffers.SendImpulse(3, 0, c.amplitude, 0.1f), 1) << c.amplitude;
            XRHapticBuffers::Channel channel;
            ASSERT_EQ(buffers.GetChannelBuffer(3, 0, &channel), 1);
            ASSERT_GE(channel.samples.size(), 32u);
            EXPECT_EQ(channel.samples[0], c.sample) << c.amplitude;
        }
    }

    TEST(XRHapticBuffers, UnknownDevicesAndChannelsAnswerZeroAndChangeNothing)
    {
        // The list is shared by the tests in this process, so stops left by another one must go
        // first.
        s_Stops.clear();
        const XRHapticProvider provider{nullptr, &kSupport, &BufferRate320, &RecordStop};
        XRHapticBuffers buffers(&provider);
        buffers.AddDevice(Pad(7));
        const uint8_t bytes[2] = {9, 9};
        XRHapticCapabilities capabilities{};
        XRHapticBuffers::Channel channel;
        // Pad makes channels 0 and 1, so these are the nearest indexes outside on either side.
        for (int32_t index : {-1, 2})
        {
            EXPECT_EQ(buffers.SendImpulse(7, index, 1.0f, 1.0f), 0) << index;
            EXPECT_EQ(buffers.SendBuffer(7, index, bytes, 2), 0) << index;
            EXPECT_EQ(buffers.GetChannelBuffer(7, index, &channel), 0) << index;
        }
        EXPECT_EQ(buffers.SendBuffer(7, 0, nullptr, 2), 0);
        EXPECT_EQ(buffers.SendBuffer(7, 0, bytes, 0), 0);
        EXPECT_EQ(buffers.SendBuffer(8, 0, bytes, 2), 0);
        EXPECT_EQ(buffers.GetCapabilities(8, &capabilities), 0);
        ASSERT_EQ(buffers.GetCapabilities(7, &capabilities), 1);
        EXPECT_TRUE(capabilities.TakesBuffers());
        // The refused calls must have left channel 0 as AddDevice made it, with no samples stored.
        buffers.GetChannelBuffer(7, 0, &channel);
        EXPECT_EQ(channel.pendingSize, 0);
        EXPECT_TRUE(channel.samples.empty());

        buffers.Stop(8);
        EXPECT_TRUE(s_Stops.empty()) << "a device not in the map calls nothing";

        // A stop while buffered haptics play clears every channel.
        buffers.SendBuffer(7, 0, bytes, 2);
        // Nothing in this test starts playback, so the flag is set by hand to make Stop see
        // haptics as playing.
        buffers.FindDevice(7)->active = 1;
        buffers.Stop(7);
        buffers.GetChannelBuffer(7, 0, &channel);
        EXPECT_EQ(channel.pendingSize, 0);
        EXPECT_EQ(buffers.FindDevice(7)->active, 0);
        EXPECT_EQ(s_Stops, (std::vector<int32_t>{7}));

        buffers.RemoveDevice(7);
        EXPECT_EQ(buffers.SendBuffer(7, 0, bytes, 2), 0) << "a device gone";
    }
}
