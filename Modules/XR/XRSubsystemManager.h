#pragma once

// The dormant holders of the XR runtime: the subsystem manager with its
// arrays of libraries, descriptors, providers and running subsystems, the VR
// device shim, and the list of subsystem descriptors that native XR plug-ins
// hand in through the plug-in interface registry. This player loads no XR
// plug-in, so every array stays empty; start-up and shutdown make and
// destroy the containers.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// A loaded XR plug-in library; forgetting it drops the handle, it does not
// unload the library.
class XRLibrary
{
public:
    XRLibrary(const char* path, const char* name, const char* entry, void* handle);
    ~XRLibrary() { m_Handle = nullptr; }

    core::string m_Path;
    core::string m_Name;
    core::string m_Entry;
    void* m_Handle;
};

// What the manager owns and destroys; the concrete kinds come with providers.
class XRSubsystemDescriptor
{
public:
    virtual ~XRSubsystemDescriptor() = default;
};
class XRSubsystemProvider
{
public:
    virtual ~XRSubsystemProvider() = default;
};
class XRSubsystem
{
public:
    virtual ~XRSubsystem() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    bool m_Running = false;
};

// Everything the manager's arrays of pointers own is made with NewXRObject.
class XRSubsystemManager
{
public:
    XRSubsystemManager();
    // Stops and destroys every running subsystem, then every library,
    // provider and descriptor; every array ends empty.
    ~XRSubsystemManager();
    void Cleanup();

    dynamic_array<XRLibrary*> m_Libraries;
    dynamic_array<XRSubsystemDescriptor*> m_Descriptors;
    dynamic_array<XRSubsystemProvider*> m_Providers;
    dynamic_array<void*> m_PendingLibraries;
    dynamic_array<void*> m_PendingDescriptors;
    dynamic_array<XRSubsystem*> m_Subsystems;
    dynamic_array<void*> m_Instances;
};

XRSubsystemManager* GetXRSubsystemManager();

// The engine's VR device, as a plug-in expects it; never installed as the
// engine's device, so nothing consults it.
class IVRDeviceShim : public IVRDevice
{
public:
    uintptr_t m_Words[5] = {};
};

IVRDeviceShim* GetVRDeviceShim();

// A descriptor as a plug-in hands it in: 856 bytes that begin with the
// descriptor's id, a NUL-terminated string compared without case.
enum
{
    kXRSubsystemDescriptorSize = 856
};
struct XRSubsystemDescriptorRecord
{
    char bytes[kXRSubsystemDescriptorSize];

    // The id up to its NUL, or the whole record when it has none.
    core::string GetId() const;
};
static_assert(sizeof(XRSubsystemDescriptorRecord) == kXRSubsystemDescriptorSize, "the plug-ins' record");

class XRSubsystemDescriptorList
{
public:
    XRSubsystemDescriptorList() : m_Records(kMemVR) {}

    // Copies the record in when its id is one of the build's enabled VR
    // devices (case ignored), in place of an earlier record of the same id.
    void Register(const XRSubsystemDescriptorRecord& record);
    // The index of the record of that id (case ignored), or -1.
    int Find(const char* id) const;
    const dynamic_array<XRSubsystemDescriptorRecord>& GetRecords() const { return m_Records; }

private:
    dynamic_array<XRSubsystemDescriptorRecord> m_Records;
};

XRSubsystemDescriptorList* GetXRSubsystemDescriptorList();

// The interface that XR plug-ins find in the plug-in interface registry.
inline constexpr PluginInterfaceGUID kXRSubsystemInterfaceGUID{0x80ccba4f19682df3ull, 0x3c1feeff22f14e65ull};
struct XRSubsystemPluginInterface
{
    void (*RegisterSubsystemDescriptor)(const XRSubsystemDescriptorRecord* record);
    // Forwards to the engine's VR device, which this system never has: both
    // do nothing and answer 0.
    intptr_t (*ForwardToVRDevice)();
    intptr_t (*ForwardToVRDeviceWithArgument)(void* argument);
};
const XRSubsystemPluginInterface& GetXRSubsystemPluginInterface();

// Start-up: the manager, the shim and the descriptor list, and the plug-in
// interface registered (when the registry exists; the table is static, so a
// registry that outlives the manager never holds a dangling entry; with no
// list its registration does nothing). Shutdown: all three destroyed.
void CreateXRSubsystemManager();
void DestroyXRSubsystemManager();
