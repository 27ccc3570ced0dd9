#pragma once

// Fake XR devices for the tests: features laid out one after the other in
// the device's state bytes, and the engine's own input provider holding the
// devices in a registry slot of its own.

#include <cstring>
#include <memory>
#include <vector>

#include "Modules/XR/VRInputSubsystem.h"
#include "Modules/XR/XRInputDevices.h"

namespace XRTest
{
    struct FakeDevice
    {
        XRInputDevice device;

        FakeDevice(const char* name, int32_t role, uint64_t id)
        {
            device.name = name;
            device.manufacturer = "Tallowin Labs";
            device.serialNumber = "SN-0001";
            device.deviceRole = role;
            device.deviceId = id;
        }
        // The feature index; its value starts zeroed.
        int32_t Add(const char* usage, int32_t type, const char* name = nullptr)
        {
            return AddWithHash(usage, HashInputFeatureUsage(usage), type, name);
        }
        int32_t AddWithHash(const char* usage, uint32_t hash, int32_t type, const char* name = nullptr)
        {
            XRInputFeature feature;
            feature.name = name != nullptr ? name : usage;
            feature.featureType = type;
            feature.usages.push_back(InputFeatureUsage{usage, hash});
            feature.stateOffset = static_cast<uint32_t>(device.state.size());
            const size_t size = type == kXRFeatureBinary ? 1 : type == kXRFeatureAxis1D ? 4 : type == kXRFeatureAxis2D ? 8 : 16;
            device.state.resize_initialized(device.state.size() + size);
            device.features.push_back(feature);
            return static_cast<int32_t>(device.features.size() - 1);
        }
        void SetBool(int32_t index, bool value) { device.state[device.features[index].stateOffset] = value ? 1 : 0; }
        void SetFloat(int32_t index, float value)
        {
            std::memcpy(device.state.data() + device.features[index].stateOffset, &value, sizeof(value));
        }
        void SetVector(int32_t index, float x, float y)
        {
            const float pair[2] = {x, y};
            std::memcpy(device.state.data() + device.features[index].stateOffset, pair, sizeof(pair));
        }
    };

    // The engine's provider in registry slot `slot`, owning its fake devices
    // (listeners keep pointers to them): they connect and disconnect through
    // the registry. Disconnects what is still connected and leaves the slot
    // empty when it goes.
    class ProviderScope
    {
    public:
        explicit ProviderScope(uint32_t slot, XRHapticBuffers* haptics = nullptr, const VRInputProviderCallbacks* callbacks = nullptr);
        ~ProviderScope();

        FakeDevice& Make(const char* name, int32_t role, uint32_t low);

        // The device's id gets the slot in its upper half.
        XRInputDevice& Connect(FakeDevice& device);
        void Disconnect(FakeDevice& device);
        VRInputSubsystem& Provider() { return m_Provider; }
        uint64_t IdFor(uint32_t low) const { return (uint64_t(m_Slot) << 32) | low; }

    private:
        uint32_t m_Slot;
        VRInputSubsystem m_Provider;
        std::vector<std::unique_ptr<FakeDevice>> m_Owned;
    };
}
