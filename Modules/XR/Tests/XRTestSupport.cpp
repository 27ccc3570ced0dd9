/*
 * Puts a fake input provider into a registry slot and connects and disconnects devices through the
 * registry, as the XR tests need. A connection lists the device with the provider before
 * announcing it, and a disconnection announces first and unlists afterwards. The registry keeps a
 * plain pointer to the provider, so the scope must stay in place until its destructor clears the
 * slot.
 */
#include "Modules/XR/Tests/XRTestSupport.h"

#include <algorithm>

#include "testing/EngineTestEnvironment.h"

namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);
}

namespace XRTest
{
    ProviderScope::ProviderScope(uint32_t slot, XRHapticBuffers* haptics, const VRInputProviderCallbacks* callbacks)
        : m_Slot(slot), m_Provider(haptics, callbacks)
    {
        XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
        // Slot 1 in an empty list adds two null entries, and the second is then replaced.
        while (registry.m_Subsystems.size() <= slot)
            registry.m_Subsystems.push_back(nullptr);
        registry.m_Subsystems[slot] = &m_Provider;
    }

    ProviderScope::~ProviderScope()
    {
        XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
        while (!m_Provider.m_Devices.empty())
        {
            registry.OnDeviceDisconnected(*m_Provider.m_Devices.back().device);
            m_Provider.m_Devices.pop_back();
        }
        registry.m_Subsystems[m_Slot] = nullptr;
        // Only trailing nulls go, so the remaining providers keep the slot numbers their device
        // ids contain.
        while (!registry.m_Subsystems.empty() && registry.m_Subsystems.back() == nullptr)
            registry.m_Subsystems.pop_back();
    }

    FakeDevice& ProviderScope::Make(const char* name, int32_t role, uint32_t low)
    {
        m_Owned.push_back(std::make_unique<FakeDevice>(name, role, low));
        return *m_Owned.back();
    }

    XRInputDevice& ProviderScope::Connect(FakeDevice& device)
    {
        // Dropping the upper half first gives a reconnected device the same id again.
        const uint32_t low = static_cast<uint32_t>(device.device.deviceId);
        device.device.deviceId = IdFor(low);
        m_Provider.m_Devices.push_back(VRInputSubsystem::DeviceEntry{static_cast<int32_t>(low), &device.device});
        GetXRInputDeviceRegistry().OnDeviceConnected(device.device);
        return device.device;
    }

    void ProviderScope::Disconnect(FakeDevice& device)
    {
        GetXRInputDeviceRegistry().OnDeviceDisconnected(device.device);
        auto& devices = m_Provider.m_Devices;
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].device == &device.device)
            {
                devices.erase(devices.begin() + i);
                break;
            }
    }
}
