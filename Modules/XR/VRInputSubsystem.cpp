/*
 * Tells the registry about a provider's devices when its enabled flag changes, and carries out
 * commands sent to one device. Commands arrive with a 64-bit device id whose lower half names the
 * device here. Haptics commands go to the haptic buffers, and one further command goes to the
 * provider's callback. Both pointers are borrowed and may be null, and each use tests them first.
 */
#include "Modules/XR/VRInputSubsystem.h"

#include <cstring>

#include "Modules/Audio/XRHapticBuffers.h"

namespace
{
    // The capability bytes the buffers leave to the provider: byte 4 says
    // the device plays impulses (byte 5, buffers, the buffers read).
    bool XRSupportsImpulse(const XRHapticCapabilities& capabilities)
    {
        return capabilities.bytes[4] != 0;
    }
}

VRInputSubsystem::VRInputSubsystem(XRHapticBuffers* haptics, const VRInputProviderCallbacks* callbacks)
    : m_Devices(kMemVR), m_Haptics(haptics), m_Callbacks(callbacks)
{
}

void VRInputSubsystem::SyncRegistration()
{
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    // Work is done on a change of the flag alone. Both flags start true, so a first pass with the
    // registry enabled announces nothing.
    if (registry.m_Enabled == m_Registered)
        return;
    // The entries may change under a listener: announce from a copy.
    dynamic_array<DeviceEntry> devices(kMemTempAlloc);
    devices = m_Devices;
    for (const DeviceEntry& entry : devices)
    {
        if (registry.m_Enabled)
            registry.OnDeviceConnected(*entry.device);
        else
            registry.OnDeviceDisconnected(*entry.device);
    }
    m_Registered = registry.m_Enabled;
}

XRInputDevice* VRInputSubsystem::FindDevice(uint64_t deviceId) const
{
    // Drops the upper half, the provider's place in the registry: 0x0000000200000005 becomes id 5.
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(deviceId));
    for (const DeviceEntry& entry : m_Devices)
        if (entry.id == id)
            return entry.device;
    return nullptr;
}

int32_t VRInputSubsystem::SendDeviceCommand(uint32_t command, uint64_t deviceId, void* data, int32_t size)
{
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(deviceId));
    // The result is 1 for a command taken and 0 for one refused. Commands with a fixed payload
    // demand its exact size.
    switch (command)
    {
        case kXRHapticCapabilitiesCommand:
        {
            if (size != static_cast<int32_t>(sizeof(XRHapticCapabilities)) || data == nullptr || m_Haptics == nullptr)
                return 0;
            // Filled locally first, so the caller's bytes stay untouched when the query fails.
            XRHapticCapabilities capabilities{};
            if (m_Haptics->GetCapabilities(id, &capabilities) == 0)
                return 0;
            std::memcpy(data, &capabilities, sizeof(capabilities));
            return 1;
        }
        case kXRHapticImpulseCommand:
        {
            if (size != static_cast<int32_t>(sizeof(XRHapticImpulsePayload)) || data == nullptr || m_Haptics == nullptr)
                return 0;
            XRHapticImpulsePayload payload;
            std::memcpy(&payload, data, sizeof(payload));
            XRHapticCapabilities capabilities{};
            // A device that cannot play impulses still gets the answer 1 below: it says the
            // payload was accepted, not that anything played.
            if (m_Haptics->GetCapabilities(id, &capabilities) != 0 && XRSupportsImpulse(capabilities))
                m_Haptics->SendImpulse(id, static_cast<int32_t>(payload.channel), payload.amplitude, payload.duration);
            return 1;
        }
        case kXRHapticStateCommand:
        {
            if (size != static_cast<int32_t>(sizeof(XRHapticStatePayload)) || data == nullptr || m_Haptics == nullptr)
                return 0;
            XRHapticStatePayload payload;
            std::memcpy(&payload, data, sizeof(payload));
            XRHapticBuffers::Channel channel;
            // The payload goes both ways: its channel picks the buffer, and the two counts are
            // filled in and copied back.
            if (m_Haptics->GetChannelBuffer(id, static_cast<int32_t>(payload.channel), &channel) == 0)
                return 0;
            payload.pendingSamples = static_cast<uint32_t>(channel.pendingSize);
            payload.playedSamples = static_cast<uint32_t>(channel.position);
            std::memcpy(data, &payload, sizeof(payload));
            return 1;
        }
        case kXRHapticStopCommand:
            // Stop takes no payload, so data and size are ignored, and no channel is passed on.
            if (m_Haptics == nullptr)
                return 0;
            m_Haptics->Stop(id);
            return 1;
        case kXRHapticBufferCommand:
        {
            if (size != static_cast<int32_t>(sizeof(XRHapticBufferPayload)) || data == nullptr || m_Haptics == nullptr)
                return 0;
            const XRHapticBufferPayload* payload = static_cast<const XRHapticBufferPayload*>(data);
            // The samples are the payload's: a longer length would read past it.
            if (payload->length == 0 || payload->length > kXRHapticBufferPayloadBytes)
                return 0;
            XRHapticCapabilities capabilities{};
            if (m_Haptics->GetCapabilities(id, &capabilities) == 0 || !capabilities.TakesBuffers())
                return 0;
            // Here the buffers' own result is the answer, unlike for an impulse.
            return m_Haptics->SendBuffer(id, static_cast<int32_t>(payload->channel), payload->samples,
                                         static_cast<int32_t>(payload->length));
        }
        case kXRProviderCommand:
            // Data and size go on as they came, so judging them is the callback's task. It returns
            // nothing, and the answer is 1 even without a callback.
            if (m_Callbacks != nullptr && m_Callbacks->onCommand != nullptr)
                m_Callbacks->onCommand(m_Callbacks->userData, kXRProviderCommandCode, command, id, data, size);
            return 1;
        default:
            return 0;
    }
}
