/*
 * Keeps a mirror object for each XR device that passes the checks at connection, and turns changes
 * in the device's state bytes into queued backend events. OnDeviceConnected builds a mirror,
 * registers it under a JSON description and stores it. OnUpdate then has each mirror compare the
 * live bytes with the copy inside its prebuilt event and queue that event when they differ. Calls
 * from the backend arrive through IOCTL, which answers two commands itself and passes the rest to
 * the device registry. A mirror holds a raw pointer to its XR device, so it must be dropped when
 * that device disconnects.
 */
#include "Modules/XR/XRInputToISX.h"

#include <cstring>

#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Modules/XR/XRMemory.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    XRInputToISX* s_XRInputToISX = nullptr;

    struct XRUsageHintJson
    {
        core::string content{kMemVR};
        uint32_t id = 0;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(content, "content");
            transfer.Transfer(id, "id");
        }
    };
    struct XRFeatureJson
    {
        core::string name{kMemVR};
        dynamic_array<XRUsageHintJson> usageHints{kMemVR};
        int32_t featureType = 0;
        uint32_t customSize = 0;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Transfer(usageHints, "usageHints");
            transfer.Transfer(featureType, "featureType");
            transfer.Transfer(customSize, "customSize");
        }
    };
    // The strings in the three Transfer methods are the keys of the JSON text. A member can be
    // renamed freely, but a changed string changes the document that readers of the capabilities
    // parse.
    struct XRCapabilitiesJson
    {
        core::string deviceName{kMemVR};
        core::string manufacturer{kMemVR};
        core::string serialNumber{kMemVR};
        int32_t deviceRole = 0;
        int64_t deviceId = 0;
        dynamic_array<XRFeatureJson> inputFeatures{kMemVR};
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(deviceName, "deviceName");
            transfer.Transfer(manufacturer, "manufacturer");
            transfer.Transfer(serialNumber, "serialNumber");
            transfer.Transfer(deviceRole, "deviceRole");
            transfer.Transfer(deviceId, "deviceId");
            transfer.Transfer(inputFeatures, "inputFeatures");
        }
    };

    // The biggest state an event's 16-bit size can carry.
    constexpr size_t kXRMaxStateBytes = 0xFFFF - sizeof(InputStateEventHeader);

    // Both the id and the serial must match, so a device that reuses an id with another serial
    // counts as a different one.
    bool IsSameXRDevice(const XRToISXDevice& mirror, const XRInputDevice& device)
    {
        return mirror.m_XRDeviceId == device.deviceId && mirror.m_Serial == device.serialNumber;
    }
}

// Works in two stages: the features are written to a JSON text of their own, and that text becomes
// one string field of the outer descriptor, which is then turned into JSON itself.
core::string BuildXRDeviceDescription(const XRInputDevice& device)
{
    XRCapabilitiesJson capabilities;
    capabilities.deviceName = device.name;
    capabilities.manufacturer = device.manufacturer;
    capabilities.serialNumber = device.serialNumber;
    capabilities.deviceRole = device.deviceRole;
    // The field is signed, so an id of 2^63 or more is written as a negative number: ~0ull comes
    // out as -1.
    capabilities.deviceId = static_cast<int64_t>(device.deviceId);
    for (const XRInputFeature& feature : device.features)
    {
        XRFeatureJson& written = capabilities.inputFeatures.emplace_back();
        written.name = feature.name;
        written.featureType = feature.featureType;
        written.customSize = feature.customSize;
        for (const InputFeatureUsage& usage : feature.usages)
        {
            XRUsageHintJson& hint = written.usageHints.emplace_back();
            // A usage may have no name. It is then written with empty content, and its hash still
            // identifies it.
            hint.content = core::string(usage.name != nullptr ? usage.name : "", kMemVR);
            hint.id = usage.hash;
        }
    }
    JsonWriteVisitor writer(0);
    capabilities.Transfer(writer);
    core::string capabilitiesText(kMemVR);
    writer.OutputToString(capabilitiesText, 0);

    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "XRInputV1";
    descriptor.product = device.name;
    descriptor.manufacturer = device.manufacturer;
    descriptor.serial = device.serialNumber;
    descriptor.capabilities = capabilitiesText;
    return InputDeviceDescriptionToJson(descriptor);
}

// Builds the whole event once, header and state together, so that later sends only patch the time
// and the payload. The size is taken from the device's state here and stays fixed for the mirror's
// life.
XRToISXDevice::XRToISXDevice(XRInputDevice& device)
    : m_XRDeviceId(device.deviceId), m_Device(&device), m_StateEvent(kMemVR), m_Serial(device.serialNumber.c_str(), kMemVR)
{
    const size_t stateSize = device.state.size();
    m_StateEvent.resize_initialized(sizeof(InputStateEventHeader) + stateSize);
    InputStateEventHeader header;
    // The cast to 16 bits loses nothing as long as the state is at most kXRMaxStateBytes, which
    // OnDeviceConnected checks before it creates a mirror. The device id is filled in by Register
    // and the time at each send.
    header.header = MakeInputEventHeader(kInputEventState, static_cast<uint16_t>(m_StateEvent.size()), 0, 0.0);
    header.stateFormat = kXRStateFormat;
    std::memcpy(m_StateEvent.data(), &header, sizeof(header));
    // Nothing sent yet: the bytes start zeroed, so the first change from
    // zero is the first send.
    std::memset(m_StateEvent.data() + sizeof(header), 0, stateSize);
}

XRToISXDevice::~XRToISXDevice()
{
    // Zero means that Register was not called or was refused, so there is nothing to take out of
    // the backend.
    if (m_InputDeviceId != 0)
        GetNativeInputSystemBackend().RemoveDevice(m_InputDeviceId, -1.0);
}

bool XRToISXDevice::Register(const core::string& description)
{
    // The backend is given this object as its callbacks, so the mirror must stay at the same
    // address until the destructor removes the device.
    m_InputDeviceId = GetNativeInputSystemBackend().RegisterDevice(description, this);
    if (m_InputDeviceId == 0)
        return false;
    // The event header's id field is 16 bits wide, so the id is narrowed first and exactly those
    // two bytes are copied into the buffer.
    const uint16_t id = static_cast<uint16_t>(m_InputDeviceId);
    std::memcpy(m_StateEvent.data() + offsetof(InputEventHeader, deviceId), &id, sizeof(id));
    return true;
}

// Returns 1 when the command was handled and -1 when it was not. Commands not known here go to the
// registry under the XR device's own id, not the backend's.
int64_t XRToISXDevice::IOCTL(uint32_t command, void* data, int32_t size)
{
    if (command == kXRQueryRunInBackground)
    {
        if (size != 1 || data == nullptr)
            return -1;
        *static_cast<uint8_t*>(data) = 1;
        return 1;
    }
    if (command == kXRSyncCommand)
    {
        // Queues the event again with a new time but the payload of the last send; the live state
        // is not read here. Before the first change is sent, that payload is all zeros.
        const double now = NativeInputSystemBackend::GetCurrentTime();
        std::memcpy(m_StateEvent.data() + offsetof(InputEventHeader, time), &now, sizeof(now));
        GetNativeInputSystemBackend().QueueEvent(m_StateEvent.data());
        return 1;
    }
    XRInputDeviceRegistry* registry = GetXRInputDeviceRegistryIfCreated();
    if (registry == nullptr)
        return -1;
    return registry->SendDeviceCommand(command, m_XRDeviceId, data, size) != 0 ? 1 : -1;
}

void XRToISXDevice::SendStateIfChanged()
{
    const size_t payload = m_StateEvent.size() - sizeof(InputStateEventHeader);
    // The event has room for exactly the size seen at construction. If the state has another size
    // now, nothing is sent, since comparing or copying would run past one of the buffers.
    if (m_Device->state.size() != payload)
        return;
    uint8_t* sent = m_StateEvent.data() + sizeof(InputStateEventHeader);
    if (payload == 0 || std::memcmp(sent, m_Device->state.data(), payload) == 0)
        return;
    const double now = NativeInputSystemBackend::GetCurrentTime();
    std::memcpy(m_StateEvent.data() + offsetof(InputEventHeader, time), &now, sizeof(now));
    // This copy is both the payload to send and the baseline for the next comparison, so a state
    // that then stays the same is queued once.
    std::memcpy(sent, m_Device->state.data(), payload);
    GetNativeInputSystemBackend().QueueEvent(m_StateEvent.data());
}

XRInputToISX::XRInputToISX() : m_Devices(kMemDynamicArray)
{
    ReplayConnectedDevices();
}

XRInputToISX::~XRInputToISX()
{
    for (XRToISXDevice* device : m_Devices)
        DeleteXRObject(device);
}

void XRInputToISX::OnDeviceConnected(XRInputDevice& device)
{
    // The setting is read only at connection. Without loaded settings no mirror is made, and a
    // mirror that exists keeps sending whatever the setting becomes.
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    if (settings == nullptr || !settings->enableNativePlatformBackendsForNewInputSystem)
        return;
    for (const XRToISXDevice* mirror : m_Devices)
        if (IsSameXRDevice(*mirror, device))
            return;
    // A state too big for one event's size is never sent: no mirror for it.
    if (device.state.size() > kXRMaxStateBytes)
        return;
    XRToISXDevice* mirror = NewXRObject<XRToISXDevice>(device);
    if (!mirror->Register(BuildXRDeviceDescription(device)))
    {
        // The refused mirror still has a backend id of zero, so deleting it makes no RemoveDevice
        // call.
        DeleteXRObject(mirror);
        return;
    }
    m_Devices.push_back(mirror);
}

void XRInputToISX::OnDeviceDisconnected(XRInputDevice& device)
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (IsSameXRDevice(*m_Devices[i], device))
        {
            DeleteXRObject(m_Devices[i]);
            m_Devices.erase(m_Devices.begin() + i);
            // Stopping at the first match is enough, because OnDeviceConnected never stores two
            // mirrors with the same id and serial.
            return;
        }
}

void XRInputToISX::OnUpdate(int32_t)
{
    for (XRToISXDevice* device : m_Devices)
        device->SendStateIfChanged();
}

XRInputToISX* GetXRInputToISX()
{
    return s_XRInputToISX;
}

void CreateXRInputToISX()
{
    // The pointer is set only after the constructor has returned, so GetXRInputToISX still gives
    // null while the constructor runs.
    if (s_XRInputToISX == nullptr)
        s_XRInputToISX = NewXRObject<XRInputToISX>();
}

void DestroyXRInputToISX()
{
    // Cleared before the delete, so that code reached from the destructor gets null and not a
    // half-destroyed object. A second call does nothing.
    XRInputToISX* toISX = s_XRInputToISX;
    s_XRInputToISX = nullptr;
    DeleteXRObject(toISX);
}
