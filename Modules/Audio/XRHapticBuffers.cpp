/*
 * Keeps a record with its channels for each haptic device and turns impulse and buffer requests
 * into sample bytes that wait in a channel. A request first resolves the device id and channel
 * number through ChannelOf; it then goes to the provider, or is written to the channel with its
 * pending size set and its position back at 0. The map and the entry list hold the same devices
 * and must change together: the list owns them, the map only points at them.
 */
#include "Modules/Audio/XRHapticBuffers.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Enlarged to the length when shorter; a longer array keeps its size.
    void GrowTo(std::vector<uint8_t>& samples, size_t length)
    {
        if (samples.size() >= length)
            return;
        // Asks for just the length, since resize alone may reserve more; the added bytes are zero.
        if (length > samples.capacity())
            samples.reserve(length);
        samples.resize(length);
    }
}

uint32_t XRHapticCapabilities::GetBufferFrequency() const
{
    // Copied out because the record is a plain byte array, with no alignment promised for a
    // uint32_t; the bytes are taken in the machine's own order.
    uint32_t frequency = 0;
    std::memcpy(&frequency, bytes + 8, sizeof(frequency));
    return frequency;
}

uint32_t XRHapticCapabilities::GetBufferMaxSize() const
{
    uint32_t size = 0;
    std::memcpy(&size, bytes + 12, sizeof(size));
    return size;
}

void XRHapticBuffers::AddDevice(const Device& device)
{
    // A known device is overwritten in place, so pointers to its entry stay valid; pointers to its
    // old channels may not.
    if (Device* known = FindDevice(device.deviceId))
    {
        *known = device;
        return;
    }
    m_Entries.push_back(std::make_unique<Device>(device));
    m_Devices[device.deviceId] = m_Entries.back().get();
}

void XRHapticBuffers::RemoveDevice(int32_t deviceId)
{
    Device* device = FindDevice(deviceId);
    if (device == nullptr)
        return;
    // The map lets go first, while the pointer still names a live entry; the erase below destroys
    // the entry and its channels' samples.
    m_Devices.Erase(deviceId);
    m_Entries.erase(std::find_if(m_Entries.begin(), m_Entries.end(), [device](const std::unique_ptr<Device>& e) { return e.get() == device; }));
}

XRHapticBuffers::Device* XRHapticBuffers::FindDevice(int32_t deviceId)
{
    const auto found = m_Devices.Find(deviceId);
    return found != m_Devices.end() ? found->second : nullptr;
}

XRHapticBuffers::Channel* XRHapticBuffers::ChannelOf(int32_t deviceId, int32_t channel, Device** device)
{
    Device* entry = FindDevice(deviceId);
    if (entry == nullptr || channel < 0 || static_cast<size_t>(channel) >= entry->channels.size())
        return nullptr;
    if (device != nullptr)
        *device = entry;
    return &entry->channels[static_cast<size_t>(channel)];
}

int32_t XRHapticBuffers::GetCapabilities(int32_t deviceId, XRHapticCapabilities* out)
{
    const Device* device = FindDevice(deviceId);
    if (device == nullptr || out == nullptr)
        return 0;
    *out = device->capabilities;
    return 1;
}

int32_t XRHapticBuffers::SendImpulse(int32_t deviceId, int32_t channel, float amplitude, float duration)
{
    Channel* target = ChannelOf(deviceId, channel);
    if (target == nullptr || m_Provider == nullptr)
        return 0;
    if (m_Provider->sendImpulse != nullptr)
        return m_Provider->sendImpulse(deviceId, channel, amplitude, duration) ? 1 : 0;
    if (m_Provider->bufferSupport == nullptr || m_Provider->getCapabilities == nullptr)
        return 0;
    // The provider is asked for its record here; the copy kept with the device is not used.
    XRHapticCapabilities capabilities{};
    if (!m_Provider->getCapabilities(deviceId, &capabilities))
        return 0;
    // A negative, non-finite or huge duration must not become a huge
    // length: it is held to 0 .. the device's buffer size (one second of
    // samples when the device names none).
    const uint32_t frequency = capabilities.GetBufferFrequency();
    const uint32_t capacity = capabilities.GetBufferMaxSize() != 0 ? capabilities.GetBufferMaxSize() : frequency;
    double frames = static_cast<double>(static_cast<float>(frequency) * duration);
    if (!(frames > 0.0))
        frames = 0.0;
    // With a frequency of 1000, 0.25 s and a limit of 4096 this gives 250 bytes; 10 s would be cut
    // to 4096.
    const uint32_t length = static_cast<uint32_t>(std::min(frames, static_cast<double>(capacity)));
    GrowTo(target->samples, length);
    // The amplitude is held to 0 .. 1 (NaN is 0), so that any float the
    // caller passes is a sample value.
    const float held = amplitude > 0.0f ? std::min(amplitude, 1.0f) : 0.0f;
    // 0.5 becomes 127, as the fraction of 127.5 is dropped.
    const uint8_t value = static_cast<uint8_t>(held * 255.0f);
    if (length > 0)
        std::memset(target->samples.data(), value, length);
    target->pendingSize = static_cast<int32_t>(length);
    target->position = 0;
    return 1;
}

int32_t XRHapticBuffers::SendBuffer(int32_t deviceId, int32_t channel, const uint8_t* bytes, int32_t count)
{
    Channel* target = ChannelOf(deviceId, channel);
    if (target == nullptr || bytes == nullptr || count <= 0)
        return 0;
    // The bytes are copied, so the caller's array is not needed afterwards; whatever the channel
    // still had pending is replaced, not added to.
    GrowTo(target->samples, static_cast<size_t>(count));
    std::memcpy(target->samples.data(), bytes, static_cast<size_t>(count));
    target->pendingSize = count;
    target->position = 0;
    return 1;
}

int32_t XRHapticBuffers::GetChannelBuffer(int32_t deviceId, int32_t channel, Channel* out)
{
    // The copy carries the whole sample array, so bytes past the pending size may stem from an
    // earlier, longer request.
    const Channel* source = ChannelOf(deviceId, channel);
    if (source == nullptr || out == nullptr)
        return 0;
    *out = *source;
    return 1;
}

void XRHapticBuffers::Stop(int32_t deviceId)
{
    Device* device = FindDevice(deviceId);
    if (device == nullptr)
        return;
    // Pending samples are dropped only for a buffer-taking device marked active; the provider's
    // stop is called for any known device.
    if (device->capabilities.TakesBuffers() && device->active != 0)
        for (Channel& channel : device->channels)
        {
            channel.pendingSize = 0;
            channel.position = 0;
        }
    device->active = 0;
    if (m_Provider != nullptr && m_Provider->stop != nullptr)
        m_Provider->stop(deviceId);
}
