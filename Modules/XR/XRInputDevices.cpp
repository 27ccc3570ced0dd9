/*
 * Connects XR device providers with listeners. The registry subscribes to the event relay: on each
 * update it lets the providers sync their devices, then calls the listeners, and a scene unload or
 * the end of play mode makes it reset them. A device id holds the provider's slot in its upper
 * half, which is how lookups and commands find their provider. Feature values are read straight
 * from a device's state bytes after checks of index, type and range. Providers and listeners are
 * held as plain pointers and are not deleted here.
 */
#include "Modules/XR/XRInputDevices.h"

#include <algorithm>
#include <cstring>
#include <xxhash.h>

#include "Modules/XR/XREventRelay.h"
#include "Modules/XR/XRMemory.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"

namespace
{
    // A plain pointer without locking, so creation, use and destruction belong on one thread.
    XRInputDeviceRegistry* s_XRInputDeviceRegistry = nullptr;

    void XRRegistryUpdateEarly(void* registry)
    {
        // Update type 0 comes from relay list 2, in the early update; type 1 comes from list 4,
        // after late update.
        static_cast<XRInputDeviceRegistry*>(registry)->Update(0);
    }
    void XRRegistryUpdateLate(void* registry)
    {
        static_cast<XRInputDeviceRegistry*>(registry)->Update(1);
    }
    void XRRegistryResetListeners(void* registry)
    {
        static_cast<XRInputDeviceRegistry*>(registry)->ResetState();
    }

    // A listener may leave (or arrive) while the lists are walked: walk a copy.
    template<class Function>
    void ForEachXRListener(const dynamic_array<IXRInputSubsystemListener*>& listeners, Function function)
    {
        // A copy: a listener may add or remove listeners. The few a player
        // has (every frame calls them) are copied onto the stack.
        constexpr size_t kOnStack = 8;
        // Taken before any call, so a listener added during the walk is not called until the next
        // one.
        const size_t count = listeners.size();
        // A listener removed during the walk may already be destroyed, so each pointer is looked
        // up in the live list before use. With A, B, C listed and A removing B, slot 1 now holds C
        // and the search for B fails: B is skipped. C is no longer in slot 2, but the search finds
        // it and it is called.
        auto callEach = [&](IXRInputSubsystemListener** copy) {
            std::copy(listeners.begin(), listeners.end(), copy);
            for (size_t i = 0; i < count; ++i)
            {
                // Still in its place (the list mostly stays as it was): no search.
                const bool stillListed = (i < listeners.size() && listeners[i] == copy[i]) ||
                                         std::find(listeners.begin(), listeners.end(), copy[i]) != listeners.end();
                if (stillListed)
                    function(*copy[i]);
            }
        };
        if (count <= kOnStack)
        {
            IXRInputSubsystemListener* onStack[kOnStack];
            callEach(onStack);
            return;
        }
        dynamic_array<IXRInputSubsystemListener*> onHeap(kMemTempAlloc);
        onHeap.resize_uninitialized(count);
        callEach(onHeap.data());
    }

    template<class T>
    bool ReadXRFeatureState(const XRInputDevice& device, int32_t index, int32_t type, T* out, size_t count)
    {
        // Rejects the -1 of a failed FindFeatureIndex too, so callers may pass its result straight
        // on.
        if (index < 0 || static_cast<size_t>(index) >= device.features.size())
            return false;
        const XRInputFeature& feature = device.features[static_cast<size_t>(index)];
        if (feature.featureType != type)
            return false;
        // The offset is compared before the subtraction, which would wrap otherwise. With 8 state
        // bytes and a 4-byte float, offset 4 is read, offset 6 leaves 2 bytes and fails, and
        // offset 12 fails at the first test.
        const size_t bytes = sizeof(T) * count;
        // The offset comes from the provider: a value past the state is not read.
        if (feature.stateOffset > device.state.size() || device.state.size() - feature.stateOffset < bytes)
            return false;
        // Copied bytewise, so the offset need not be aligned for T.
        std::memcpy(out, device.state.data() + feature.stateOffset, bytes);
        return true;
    }
}

uint32_t HashInputFeatureUsage(const char* name)
{
    // Usages match by hash alone, so both sides must be hashed with this seed. A null name gives
    // 0.
    return name != nullptr ? XXH32(name, std::strlen(name), kInputFeatureUsageSeed) : 0;
}

InputFeatureUsage MakeInputFeatureUsage(const char* name)
{
    // Keeps the pointer, not the text: the string must live as long as the usage's name is read.
    return InputFeatureUsage{name, HashInputFeatureUsage(name)};
}

IXRInputSubsystemListener::IXRInputSubsystemListener()
{
    // The derived part is not built yet at this point, so no announcement may run before its
    // constructor ends.
    GetXRInputDeviceRegistry().AddListener(this);
}

IXRInputSubsystemListener::~IXRInputSubsystemListener()
{
    // Asks without creating: a listener that outlives the registry must not bring up a new one.
    if (XRInputDeviceRegistry* registry = GetXRInputDeviceRegistryIfCreated())
        registry->RemoveListener(this);
}

void IXRInputSubsystemListener::ReplayConnectedDevices()
{
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    // Walks the live list, not a copy, so an OnDeviceConnected called from here must not connect
    // or disconnect devices. An id its provider no longer answers for is skipped.
    for (uint64_t id : registry.m_ConnectedDevices)
        if (XRInputDevice* device = registry.GetDevice(id))
            OnDeviceConnected(*device);
}

XRInputDeviceRegistry::XRInputDeviceRegistry() : m_Subsystems(kMemVR), m_ConnectedDevices(kMemVR), m_Listeners(kMemVR)
{
    // Creates the relay if it does not exist yet, so start-up order between the two does not
    // matter.
    XREventRelay& relay = GetXREventRelay();
    relay.GetList(2).Register(&XRRegistryUpdateEarly, this);
    relay.GetList(4).Register(&XRRegistryUpdateLate, this);
    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Register(&XRRegistryResetListeners, this);
    GetGlobalCallbacks().Get<kGlobalCallbackExitPlayMode>().Register(&XRRegistryResetListeners, this);
}

XRInputDeviceRegistry::~XRInputDeviceRegistry()
{
    // The relay may be gone already, and its lists with it; then there is nothing to unregister.
    if (XREventRelay* relay = GetXREventRelayIfCreated())
    {
        relay->GetList(2).Unregister(&XRRegistryUpdateEarly, this);
        relay->GetList(4).Unregister(&XRRegistryUpdateLate, this);
    }
    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Unregister(&XRRegistryResetListeners, this);
    GetGlobalCallbacks().Get<kGlobalCallbackExitPlayMode>().Unregister(&XRRegistryResetListeners, this);
}

void XRInputDeviceRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    // Null and repeated listeners are ignored, so each is called once per walk and one removal is
    // enough.
    if (listener != nullptr && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void XRInputDeviceRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    IXRInputSubsystemListener** found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end())
        m_Listeners.erase(found);
}

void XRInputDeviceRegistry::OnDeviceConnected(XRInputDevice& device)
{
    if (std::find(m_ConnectedDevices.begin(), m_ConnectedDevices.end(), device.deviceId) != m_ConnectedDevices.end())
        return;
    // Recorded before the listeners hear of it. A listener created during the walk is not in the
    // copy, but its replay finds the id here.
    m_ConnectedDevices.push_back(device.deviceId);
    ForEachXRListener(m_Listeners, [&](IXRInputSubsystemListener& listener) { listener.OnDeviceConnected(device); });
}

void XRInputDeviceRegistry::OnDeviceDisconnected(XRInputDevice& device)
{
    if (std::find(m_ConnectedDevices.begin(), m_ConnectedDevices.end(), device.deviceId) == m_ConnectedDevices.end())
        return;
    // The id stays listed while the listeners are told, and is looked up afresh afterwards because
    // a listener may have changed the list.
    ForEachXRListener(m_Listeners, [&](IXRInputSubsystemListener& listener) { listener.OnDeviceDisconnected(device); });
    uint64_t* found = std::find(m_ConnectedDevices.begin(), m_ConnectedDevices.end(), device.deviceId);
    if (found != m_ConnectedDevices.end())
        m_ConnectedDevices.erase(found);
}

XRInputDevice* XRInputDeviceRegistry::GetDevice(uint64_t deviceId) const
{
    // Id 0x0000000200000005 means slot 2. The provider gets the whole id and takes its own part
    // from it.
    const uint64_t subsystem = deviceId >> 32;
    if (subsystem >= m_Subsystems.size() || m_Subsystems[subsystem] == nullptr)
        return nullptr;
    return m_Subsystems[subsystem]->GetDevice(deviceId);
}

int32_t XRInputDeviceRegistry::SendDeviceCommand(uint32_t command, uint64_t deviceId, void* data, int32_t size) const
{
    const uint64_t subsystem = deviceId >> 32;
    if (subsystem >= m_Subsystems.size() || m_Subsystems[subsystem] == nullptr)
        return 0;
    return m_Subsystems[subsystem]->SendDeviceCommand(command, deviceId, data, size);
}

void XRInputDeviceRegistry::Update(int32_t updateType)
{
    // Providers go first, so listeners get this update with the connections already brought up to
    // date.
    for (size_t i = 0; i < m_Subsystems.size(); ++i)
        if (m_Subsystems[i] != nullptr)
            m_Subsystems[i]->SyncRegistration();
    ForEachXRListener(m_Listeners, [&](IXRInputSubsystemListener& listener) { listener.OnUpdate(updateType); });
}

void XRInputDeviceRegistry::ResetState()
{
    ForEachXRListener(m_Listeners, [](IXRInputSubsystemListener& listener) { listener.OnResetState(); });
}

int32_t XRInputDeviceRegistry::FindFeatureIndex(const XRInputDevice& device, const char*, uint32_t usageHash)
{
    // The first feature with a matching usage wins. The name parameter is ignored.
    for (size_t i = 0; i < device.features.size(); ++i)
        for (const InputFeatureUsage& usage : device.features[i].usages)
            if (usage.hash == usageHash)
                return static_cast<int32_t>(i);
    return -1;
}

int32_t XRInputDeviceRegistry::GetFeatureType(const XRInputDevice& device, int32_t index)
{
    // The -1 equals none of the feature types, so a failed lookup passed in here matches no type.
    if (index < 0 || static_cast<size_t>(index) >= device.features.size())
        return -1;
    return device.features[static_cast<size_t>(index)].featureType;
}

bool XRInputDeviceRegistry::TryGetFeatureValue(const XRInputDevice& device, int32_t index, bool& value)
{
    // Any nonzero byte counts as pressed. On failure the caller's value is left as it was.
    uint8_t byte = 0;
    if (!ReadXRFeatureState(device, index, kXRFeatureBinary, &byte, 1))
        return false;
    value = byte != 0;
    return true;
}

bool XRInputDeviceRegistry::TryGetFeatureValue(const XRInputDevice& device, int32_t index, float& value)
{
    return ReadXRFeatureState(device, index, kXRFeatureAxis1D, &value, 1);
}

bool XRInputDeviceRegistry::TryGetFeatureValue(const XRInputDevice& device, int32_t index, float& x, float& y)
{
    // Read as a pair, x then y, so the caller gets both values or neither.
    float pair[2];
    if (!ReadXRFeatureState(device, index, kXRFeatureAxis2D, pair, 2))
        return false;
    x = pair[0];
    y = pair[1];
    return true;
}

XRInputDeviceRegistry& GetXRInputDeviceRegistry()
{
    if (s_XRInputDeviceRegistry == nullptr)
        s_XRInputDeviceRegistry = NewXRObject<XRInputDeviceRegistry>();
    return *s_XRInputDeviceRegistry;
}

XRInputDeviceRegistry* GetXRInputDeviceRegistryIfCreated()
{
    return s_XRInputDeviceRegistry;
}

void DestroyXRInputDeviceRegistry()
{
    XRInputDeviceRegistry* registry = s_XRInputDeviceRegistry;
    // Cleared before the delete, so code asking during the destructor gets null, not a
    // half-destroyed registry.
    s_XRInputDeviceRegistry = nullptr;
    DeleteXRObject(registry);
}
