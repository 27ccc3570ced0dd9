#pragma once

// The process-wide registry of XR input devices: providers (input
// subsystems) publish their devices here, and listeners hear of every
// connection, disconnection, update and state reset. A device's features are
// found by the hash of a usage name. No provider exists in this player, so
// the registry stays empty; the tests connect a fake device.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// A named usage of a feature; only the hash is compared.
struct InputFeatureUsage
{
    const char* name;
    uint32_t hash;
};
inline constexpr uint32_t kInputFeatureUsageSeed = 0x8f37154bu;
uint32_t HashInputFeatureUsage(const char* name);
InputFeatureUsage MakeInputFeatureUsage(const char* name);

enum XRInputFeatureType : int32_t
{
    kXRFeatureBinary = 1,
    kXRFeatureAxis1D = 3,
    kXRFeatureAxis2D = 4,
};

enum XRInputDeviceRole : int32_t
{
    kXRRoleGeneric = 1,
    kXRRoleLeftHanded = 2,
    kXRRoleRightHanded = 3,
    kXRRoleGameController = 4,
    kXRRoleTrackingReference = 5,
    kXRRoleHardwareTracker = 6,
};

struct XRInputFeature
{
    explicit XRInputFeature(MemLabelId label = kMemVR) : name(label), usages(label) {}

    core::string name;
    int32_t featureType = 0;
    dynamic_array<InputFeatureUsage> usages;
    uint32_t customSize = 0;
    // Where the feature's value starts in the device's state bytes.
    uint32_t stateOffset = 0;
};

// A device as its provider keeps it; the registry and the listeners only
// read it.
struct XRInputDevice
{
    XRInputDevice() : name(kMemVR), manufacturer(kMemVR), serialNumber(kMemVR), features(kMemVR), state(kMemVR) {}

    core::string name;
    core::string manufacturer;
    core::string serialNumber;
    int32_t deviceRole = 0;
    // The upper 32 bits are the provider's place in the registry.
    uint64_t deviceId = 0;
    dynamic_array<XRInputFeature> features;
    dynamic_array<uint8_t> state;
};

// A provider of devices, as the registry calls it.
class IXRInputSubsystem
{
public:
    virtual ~IXRInputSubsystem() = default;
    virtual void SyncRegistration() = 0;
    virtual int32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void* data, int32_t size) = 0;
    virtual XRInputDevice* GetDevice(uint64_t deviceId) = 0;
};

// The base constructor adds the listener to the registry, the destructor
// removes it. A listener made after devices connected replays them with
// ReplayConnectedDevices (a base constructor cannot call the derived class).
class IXRInputSubsystemListener
{
public:
    IXRInputSubsystemListener();
    virtual ~IXRInputSubsystemListener();
    virtual void OnResetState() = 0;
    virtual void OnDeviceConnected(XRInputDevice& device) = 0;
    virtual void OnDeviceDisconnected(XRInputDevice& device) = 0;
    virtual void OnUpdate(int32_t updateType) = 0;

protected:
    void ReplayConnectedDevices();
};

class XRInputDeviceRegistry
{
public:
    XRInputDeviceRegistry();
    ~XRInputDeviceRegistry();

    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);
    void OnDeviceConnected(XRInputDevice& device);
    void OnDeviceDisconnected(XRInputDevice& device);
    // Null for a provider number out of range or an empty slot.
    XRInputDevice* GetDevice(uint64_t deviceId) const;
    int32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void* data, int32_t size) const;
    // Every provider syncs, then every listener updates.
    void Update(int32_t updateType);
    void ResetState();

    static int32_t FindFeatureIndex(const XRInputDevice& device, const char* usageName, uint32_t usageHash);
    static int32_t FindFeatureIndex(const XRInputDevice& device, const char* usageName)
    {
        return FindFeatureIndex(device, usageName, HashInputFeatureUsage(usageName));
    }
    static int32_t GetFeatureType(const XRInputDevice& device, int32_t index);
    // False out of range, for another type, or when the value lies outside
    // the state bytes.
    static bool TryGetFeatureValue(const XRInputDevice& device, int32_t index, bool& value);
    static bool TryGetFeatureValue(const XRInputDevice& device, int32_t index, float& value);
    static bool TryGetFeatureValue(const XRInputDevice& device, int32_t index, float& x, float& y);

    dynamic_array<IXRInputSubsystem*> m_Subsystems;
    dynamic_array<uint64_t> m_ConnectedDevices;
    dynamic_array<IXRInputSubsystemListener*> m_Listeners;
    bool m_Enabled = true;
};

// Created on first use.
XRInputDeviceRegistry& GetXRInputDeviceRegistry();
XRInputDeviceRegistry* GetXRInputDeviceRegistryIfCreated();
void DestroyXRInputDeviceRegistry();
