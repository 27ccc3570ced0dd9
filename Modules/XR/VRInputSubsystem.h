#pragma once

// The engine's own XR input provider: it announces its devices to the
// registry when the registry's enabled state changes, and answers device
// commands, the haptics ones through the devices' haptic buffers. Nothing in
// this player adds it to the registry; the tests do.

#include <cstdint>

#include "Modules/XR/XRInputDevices.h"

class XRHapticBuffers;

// Device command codes: four characters, the first in the top byte.
inline constexpr uint32_t kXRHapticCapabilitiesCommand = 0x58484330; // XHC0
inline constexpr uint32_t kXRHapticImpulseCommand = 0x58484930;      // XHI0
inline constexpr uint32_t kXRHapticStateCommand = 0x58485330;        // XHS0
inline constexpr uint32_t kXRHapticStopCommand = 0x58485354;         // XHST
inline constexpr uint32_t kXRHapticBufferCommand = 0x58485530;       // XHU0
inline constexpr uint32_t kXRProviderCommand = 0x58524330;           // XRC0

enum
{
    kXRHapticBufferPayloadBytes = 1024,
    // The code with which a provider command reaches the provider.
    kXRProviderCommandCode = 16,
};

#pragma pack(push, 4)
struct XRHapticImpulsePayload
{
    uint32_t channel;
    float amplitude;
    float duration;
};
struct XRHapticStatePayload
{
    uint32_t channel;
    uint32_t pendingSamples;
    uint32_t playedSamples;
};
struct XRHapticBufferPayload
{
    uint32_t channel;
    uint32_t length;
    uint8_t samples[kXRHapticBufferPayloadBytes];
};
#pragma pack(pop)
static_assert(sizeof(XRHapticImpulsePayload) == 12 && sizeof(XRHapticStatePayload) == 12, "the commands' payloads");
static_assert(sizeof(XRHapticBufferPayload) == 1032, "the buffer command's payload");

// The provider's callback for the commands it answers itself.
struct VRInputProviderCallbacks
{
    void (*onCommand)(void* userData, int32_t code, uint32_t command, int32_t deviceId, void* data, int32_t size) = nullptr;
    void* userData = nullptr;
};

class VRInputSubsystem : public IXRInputSubsystem
{
public:
    struct DeviceEntry
    {
        int32_t id;
        XRInputDevice* device;
    };

    VRInputSubsystem(XRHapticBuffers* haptics, const VRInputProviderCallbacks* callbacks);

    void SyncRegistration() override;
    int32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void* data, int32_t size) override;
    XRInputDevice* GetDevice(uint64_t deviceId) override { return FindDevice(deviceId); }
    XRInputDevice* FindDevice(uint64_t deviceId) const;

    bool m_Registered = true;
    int32_t m_Index = -1;
    int32_t m_Reserved = 0;
    dynamic_array<DeviceEntry> m_Devices;
    XRHapticBuffers* m_Haptics;
    const VRInputProviderCallbacks* m_Callbacks;
};
