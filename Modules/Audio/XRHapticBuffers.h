#pragma once

// The haptic (vibration) buffers of the connected XR input devices: per
// device its channels' sample bytes, and the requests that go on to the
// device provider. An impulse the provider cannot play itself becomes a
// buffer of constant amplitude at the device's buffer rate. The XR input's
// device commands are its one caller; no XR provider exists in this player,
// so nothing adds a device there and every request answers 0.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Utilities/DenseHashMap.h"

// The record a device's provider fills, shared with it whole.
struct XRHapticCapabilities
{
    uint8_t bytes[20];

    bool TakesBuffers() const { return bytes[5] != 0; }
    // In Hz.
    uint32_t GetBufferFrequency() const;
    // The longest buffer the device takes, in bytes; 0 when it names none.
    uint32_t GetBufferMaxSize() const;
};
static_assert(sizeof(XRHapticCapabilities) == 20, "the provider's record");

// The entries of a device provider's callback table that the buffers use.
struct XRHapticProvider
{
    // Null when the provider turns no impulse into vibration itself.
    bool (*sendImpulse)(int32_t deviceId, int32_t channel, float amplitude, float duration) = nullptr;
    // Non-null when the provider takes buffers.
    const void* bufferSupport = nullptr;
    bool (*getCapabilities)(int32_t deviceId, XRHapticCapabilities* out) = nullptr;
    void (*stop)(int32_t deviceId) = nullptr;
};

class XRHapticBuffers
{
public:
    struct Channel
    {
        // Grows, never shrinks: the pending size says what counts.
        std::vector<uint8_t> samples;
        int32_t pendingSize = 0;
        int32_t position = 0;
    };
    struct Device
    {
        int32_t deviceId = 0;
        XRHapticCapabilities capabilities{};
        std::vector<Channel> channels;
        // Non-zero while buffered haptics play (set by the XR input).
        int32_t active = 0;
    };

    explicit XRHapticBuffers(const XRHapticProvider* provider) : m_Provider(provider) {}

    // A device connected (again: its entry is replaced) or gone.
    void AddDevice(const Device& device);
    void RemoveDevice(int32_t deviceId);
    Device* FindDevice(int32_t deviceId);

    // Each answers 1 on success, 0 for a device not in the map or a channel
    // outside the device's channels.
    int32_t GetCapabilities(int32_t deviceId, XRHapticCapabilities* out);
    int32_t SendImpulse(int32_t deviceId, int32_t channel, float amplitude, float duration);
    // Also 0 for null bytes or a count of 0.
    int32_t SendBuffer(int32_t deviceId, int32_t channel, const uint8_t* bytes, int32_t count);
    int32_t GetChannelBuffer(int32_t deviceId, int32_t channel, Channel* out);
    void Stop(int32_t deviceId);

private:
    Channel* ChannelOf(int32_t deviceId, int32_t channel, Device** device = nullptr);

    // The map keeps plain data: the entries live in their own list.
    IntKeyHashMap<Device*> m_Devices;
    std::vector<std::unique_ptr<Device>> m_Entries;
    const XRHapticProvider* m_Provider;
};
