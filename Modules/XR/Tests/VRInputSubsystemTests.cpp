/*
 * Sends device commands through the input device registry and checks what arrives at a haptics
 * table and a provider callback. Plain functions play the device side and log to file-wide
 * vectors, because they are passed as bare function pointers with no fixture behind them. The
 * fixture empties those logs, adds two haptic devices and installs a provider that points at them.
 * The tests then look at the answer, 1 for handled and 0 for refused, and at what was logged or
 * queued.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/Audio/XRHapticBuffers.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/VRInputSubsystem.h"

namespace VRInputSubsystemTestsFile
{
    struct Impulse
    {
        int32_t device, channel;
        float amplitude, duration;
    };
    std::vector<Impulse> s_Impulses;
    std::vector<int32_t> s_Stops;
    std::vector<int32_t> s_Commands;

    bool PlayImpulse(int32_t device, int32_t channel, float amplitude, float duration)
    {
        s_Impulses.push_back(Impulse{device, channel, amplitude, duration});
        return true;
    }
    void Stop(int32_t device) { s_Stops.push_back(device); }
    // Packs code and device into one number, so code 7 for device 4 would read 7004; the device
    // ids here stay below 1000.
    void OnCommand(void*, int32_t code, uint32_t, int32_t device, void*, int32_t) { s_Commands.push_back(code * 1000 + device); }

    const int kBuffers = 1;
    const XRHapticProvider kProvider{&PlayImpulse, &kBuffers, nullptr, &Stop};
    const VRInputProviderCallbacks kCallbacks{&OnCommand, nullptr};

    // Device 4 plays impulses and takes buffers; device 6 does neither.
    XRHapticBuffers::Device Pad(int32_t id, bool capable)
    {
        XRHapticBuffers::Device device;
        device.deviceId = id;
        // Byte 0 carries the same 2 as the number of channels made below, so channels 0 and 1
        // exist and 2 is the first that does not.
        device.capabilities.bytes[0] = 2;
        device.capabilities.bytes[4] = capable ? 1 : 0;
        device.capabilities.bytes[5] = capable ? 1 : 0;
        device.channels.resize(2);
        return device;
    }

    class VRInputSubsystemTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The logs outlive a fixture, so entries of an earlier test would otherwise be
            // counted.
            s_Impulses.clear();
            s_Stops.clear();
            s_Commands.clear();
            haptics.AddDevice(Pad(4, true));
            haptics.AddDevice(Pad(6, false));
        }
        int32_t Send(uint32_t command, int32_t device, void* data, size_t size)
        {
            // The id is built from the fixture's provider even for a device number that was never
            // added, which lets a test address an unknown device such as 9.
            return GetXRInputDeviceRegistry().SendDeviceCommand(command, provider.IdFor(static_cast<uint32_t>(device)), data,
                                                                static_cast<int32_t>(size));
        }
        // Declared before the provider, which is given its address: members are destroyed in
        // reverse order, so the haptics outlive the provider.
        XRHapticBuffers haptics{&kProvider};
        XRTest::ProviderScope provider{2, &haptics, &kCallbacks};
    };
}
using namespace VRInputSubsystemTestsFile;

TEST_F(VRInputSubsystemTest, EachHapticsCommandReachesTheDevicesBuffers)
{
    XRHapticCapabilities capabilities{};
    EXPECT_EQ(Send(kXRHapticCapabilitiesCommand, 4, &capabilities, sizeof(capabilities)), 1);
    EXPECT_EQ(capabilities.bytes[0], 2);
    EXPECT_TRUE(capabilities.TakesBuffers());

    // 0.5 and 0.25 are exact in binary, so the floats can be compared for equality below.
    XRHapticImpulsePayload impulse{1, 0.5f, 0.25f};
    EXPECT_EQ(Send(kXRHapticImpulseCommand, 4, &impulse, sizeof(impulse)), 1);
    ASSERT_EQ(s_Impulses.size(), 1u);
    EXPECT_EQ(s_Impulses[0].device, 4);
    EXPECT_EQ(s_Impulses[0].channel, 1);
    EXPECT_EQ(s_Impulses[0].amplitude, 0.5f);
    EXPECT_EQ(s_Impulses[0].duration, 0.25f);
    // A device without impulse support is answered but sent nothing.
    EXPECT_EQ(Send(kXRHapticImpulseCommand, 6, &impulse, sizeof(impulse)), 1);
    EXPECT_EQ(s_Impulses.size(), 1u);

    XRHapticBufferPayload buffer{};
    buffer.channel = 1;
    buffer.length = 3;
    buffer.samples[0] = 10, buffer.samples[1] = 20, buffer.samples[2] = 30;
    EXPECT_EQ(Send(kXRHapticBufferCommand, 4, &buffer, sizeof(buffer)), 1);
    // The leading 1 is the channel asked for. The 99s must be overwritten by the answer: 3 samples
    // were queued and nothing has played them yet.
    XRHapticStatePayload state{1, 99, 99};
    EXPECT_EQ(Send(kXRHapticStateCommand, 4, &state, sizeof(state)), 1);
    EXPECT_EQ(state.pendingSamples, 3u);
    EXPECT_EQ(state.playedSamples, 0u);

    EXPECT_EQ(Send(kXRHapticStopCommand, 4, nullptr, 0), 1);
    EXPECT_EQ(s_Stops, std::vector<int32_t>{4});

    EXPECT_EQ(Send(kXRProviderCommand, 4, nullptr, 0), 1);
    EXPECT_EQ(s_Commands, std::vector<int32_t>{kXRProviderCommandCode * 1000 + 4});
}

TEST_F(VRInputSubsystemTest, WrongSizesLengthsAndDevicesAnswerZero)
{
    XRHapticCapabilities capabilities{};
    XRHapticImpulsePayload impulse{0, 1.0f, 1.0f};
    XRHapticStatePayload state{0, 0, 0};
    XRHapticBufferPayload buffer{};
    // A valid length, so that the buffer cases below are not refused on its account but for their
    // size, device or command.
    buffer.length = 4;
    struct Case
    {
        const char* what;
        uint32_t command;
        int32_t device;
        void* data;
        size_t size;
    };
    const Case cases[] = {
        {"capabilities of 19 bytes", kXRHapticCapabilitiesCommand, 4, &capabilities, 19},
        {"capabilities of an unknown device", kXRHapticCapabilitiesCommand, 9, &capabilities, sizeof(capabilities)},
        {"an impulse of 16 bytes", kXRHapticImpulseCommand, 4, &impulse, 16},
        {"the state of 8 bytes", kXRHapticStateCommand, 4, &state, 8},
        {"the state of a channel past the last", kXRHapticStateCommand, 4, &(state = {2, 0, 0}), sizeof(state)},
        {"a buffer of 1031 bytes", kXRHapticBufferCommand, 4, &buffer, 1031},
        {"a buffer for a device that takes none", kXRHapticBufferCommand, 6, &buffer, sizeof(buffer)},
        {"an unknown command", 0x58585858, 4, &buffer, sizeof(buffer)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.command, c.device, c.data, c.size), 0) << c.what;

    // Length 0 does nothing; a length past the payload's 1024 bytes is refused
    // rather than read beyond it.
    for (uint32_t length : {0u, 1025u, 0xFFFFFFFFu})
    {
        // 1025 is the first length too long. 0xFFFFFFFF would be -1 if taken as signed and slip
        // past a check of the upper limit alone.
        buffer.length = length;
        EXPECT_EQ(Send(kXRHapticBufferCommand, 4, &buffer, sizeof(buffer)), 0) << length;
    }
    // Channel 0 is the one the zeroed payload names, so an empty queue there shows that the
    // refused buffers left nothing behind.
    XRHapticBuffers::Channel channel;
    ASSERT_EQ(haptics.GetChannelBuffer(4, 0, &channel), 1);
    EXPECT_EQ(channel.pendingSize, 0);
    EXPECT_TRUE(s_Impulses.empty());
}

TEST_F(VRInputSubsystemTest, WithoutAHapticsTableOnlyTheProvidersOwnCommandsAnswer)
{
    // A second provider beside the fixture's, with neither haptics nor callbacks. The ids below
    // come from it, so the fixture's table plays no part.
    XRTest::ProviderScope bare(3);
    XRHapticImpulsePayload impulse{0, 1.0f, 1.0f};
    const uint64_t id = bare.IdFor(4);
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    EXPECT_EQ(registry.SendDeviceCommand(kXRHapticImpulseCommand, id, &impulse, sizeof(impulse)), 0);
    EXPECT_EQ(registry.SendDeviceCommand(kXRHapticStopCommand, id, nullptr, 0), 0);
    EXPECT_EQ(registry.SendDeviceCommand(kXRProviderCommand, id, nullptr, 0), 1);
}

TEST_F(VRInputSubsystemTest, ASyncAnnouncesTheDevicesWhenTheRegistrysStateChanges)
{
    XRTest::FakeDevice& fake = provider.Make("Glove", kXRRoleLeftHanded, 4);
    provider.Connect(fake);
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    ASSERT_EQ(registry.m_ConnectedDevices.size(), 1u);
    // Setting the flag does nothing by itself: the next Update notices the change and drops the
    // devices, or announces them again once the flag is back.
    registry.m_Enabled = false;
    registry.Update(1);
    EXPECT_TRUE(registry.m_ConnectedDevices.empty());
    EXPECT_FALSE(provider.Provider().m_Registered);
    registry.m_Enabled = true;
    registry.Update(1);
    EXPECT_EQ(registry.m_ConnectedDevices.size(), 1u);
    EXPECT_TRUE(provider.Provider().m_Registered);
}
