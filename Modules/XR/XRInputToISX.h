#pragma once

// The listener that mirrors each XR device into the event-based input
// backend: one backend device per XR device, described by a JSON document
// ("XRInputV1" with the device's features as capabilities), whose state goes
// out as a state event whenever it changes. Only when the player settings
// turn the native backends on.

#include <cstdint>

#include "Modules/XR/XRInputDevices.h"
#include "Runtime/Input/NativeInputSystemBackend.h"

inline constexpr uint32_t kXRStateFormat = 0x58525330;      // XRS0
inline constexpr uint32_t kXRQueryRunInBackground = 0x51524942; // QRIB
inline constexpr uint32_t kXRSyncCommand = 0x53594E43;       // SYNC

class XRToISXDevice : public InputDeviceCallbacks
{
public:
    XRToISXDevice(XRInputDevice& device);
    ~XRToISXDevice() override;

    int64_t IOCTL(uint32_t command, void* data, int32_t size) override;
    void Poll() override {}
    bool NeedsPolling() override { return false; }

    // Registers the device with the backend; false when the backend refused.
    bool Register(const core::string& description);
    // Queues the state event when the device's state changed since the last.
    void SendStateIfChanged();

    int32_t m_InputDeviceId = 0;
    uint64_t m_XRDeviceId;
    XRInputDevice* m_Device;
    dynamic_array<uint8_t> m_StateEvent;
    core::string m_Serial;
};

// The device's description as the backend keeps it.
core::string BuildXRDeviceDescription(const XRInputDevice& device);

class XRInputToISX : public IXRInputSubsystemListener
{
public:
    XRInputToISX();
    ~XRInputToISX() override;

    void OnResetState() override {}
    void OnDeviceConnected(XRInputDevice& device) override;
    void OnDeviceDisconnected(XRInputDevice& device) override;
    void OnUpdate(int32_t updateType) override;

    const dynamic_array<XRToISXDevice*>& GetDevices() const { return m_Devices; }

private:
    dynamic_array<XRToISXDevice*> m_Devices;
};

XRInputToISX* GetXRInputToISX();
void CreateXRInputToISX();
void DestroyXRInputToISX();
