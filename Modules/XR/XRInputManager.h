#pragma once

// The listener that maps XR controller features onto the legacy input
// manager's joysticks: generic "ButtonIdN" and "AxisIdN" usages by number,
// and the hand controllers' named features by a table per hand. Each device
// with a mapping gets a joystick row of its own (by its name); row 0's
// buttons merge all devices.

#include <cstdint>

#include "Modules/XR/XRInputDevices.h"

class XRInputManager : public IXRInputSubsystemListener
{
public:
    enum
    {
        kAnyButtonCount = 20,
        kNoValue = 255,
    };

    struct Mapping
    {
        int32_t featureIndex;
        int32_t featureType;
        int32_t axisOrButton;
        int32_t secondAxis;
        bool invertY;
    };
    struct DeviceRecord
    {
        DeviceRecord() : mappings(kMemVR) {}
        uint64_t deviceId = ~0ull;
        XRInputDevice* device = nullptr;
        dynamic_array<Mapping> mappings;
    };

    XRInputManager();
    ~XRInputManager() override;

    void OnResetState() override;
    void OnDeviceConnected(XRInputDevice& device) override;
    void OnDeviceDisconnected(XRInputDevice& device) override;
    void OnUpdate(int32_t updateType) override;

    // The mappings a device would get (empty: it gets no record).
    static void BuildMappings(const XRInputDevice& device, dynamic_array<Mapping>& out);

    const dynamic_array<DeviceRecord*>& GetRecords() const { return m_Records; }
    // [button][0 or 1]; m_Parity picks this frame's byte.
    uint8_t m_AnyButtons[kAnyButtonCount][2];
    uint8_t m_Parity = 0;

private:
    dynamic_array<DeviceRecord*> m_Records;
};

XRInputManager* GetXRInputManager();
void CreateXRInputManager();
void DestroyXRInputManager();
