/*
 * Builds and tears down three process-wide objects and offers plug-ins a static table of functions
 * that reaches one of them. A plug-in's descriptor enters through
 * RegisterSubsystemDescriptorEntry, which passes it to the current list, and Register keeps it
 * only when the loaded build settings name its id. The objects are held by plain pointers without
 * a lock, null before CreateXRSubsystemManager and again after DestroyXRSubsystemManager, so the
 * getters can return null.
 */
#include "Modules/XR/XRSubsystemManager.h"

#include <cstring>

#include "Modules/XR/XRMemory.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
    XRSubsystemManager* s_XRSubsystemManager = nullptr;
    IVRDeviceShim* s_XRDeviceShim = nullptr;
    XRSubsystemDescriptorList* s_XRDescriptorList = nullptr;

    // Folds A to Z only and ignores the locale; bytes outside ASCII must match exactly.
    char XRLowerAscii(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    // Takes explicit lengths because a record's id may have no NUL to stop at. The length check
    // comes first, so the loop can index both texts with one counter.
    bool XRIdsEqual(const char* a, size_t aLength, const char* b, size_t bLength)
    {
        if (aLength != bLength)
            return false;
        for (size_t i = 0; i < aLength; ++i)
            if (XRLowerAscii(a[i]) != XRLowerAscii(b[i]))
                return false;
        return true;
    }

    size_t XRDescriptorIdLength(const XRSubsystemDescriptorRecord& record)
    {
        // A record from a plug-in may lack its NUL: the id ends with the record.
        const void* end = std::memchr(record.bytes, 0, sizeof(record.bytes));
        return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - record.bytes) : sizeof(record.bytes);
    }

    // Plug-ins hold this function through the static table and may call it when no list exists;
    // the record is then dropped, as a null one is.
    void RegisterSubsystemDescriptorEntry(const XRSubsystemDescriptorRecord* record)
    {
        if (record != nullptr && s_XRDescriptorList != nullptr)
            s_XRDescriptorList->Register(*record);
    }
    intptr_t XRForwardToVRDevice()
    {
        return 0;
    }
    intptr_t XRForwardToVRDeviceWithArgument(void*)
    {
        return 0;
    }

    const XRSubsystemPluginInterface s_XRSubsystemInterface = {&RegisterSubsystemDescriptorEntry, &XRForwardToVRDevice,
                                                    &XRForwardToVRDeviceWithArgument};

    template<class T>
    void DestroyAllXRObjects(dynamic_array<T*>& objects)
    {
        // The array is emptied only after the loop, so a destructor run here must not change the
        // same array.
        for (T* object : objects)
            DeleteXRObject(object);
        objects.clear();
    }
}

XRLibrary::XRLibrary(const char* path, const char* name, const char* entry, void* handle)
    : m_Path(path != nullptr ? path : "", kMemVR)
    , m_Name(name != nullptr ? name : "", kMemVR)
    , m_Entry(entry != nullptr ? entry : "", kMemVR)
    , m_Handle(handle)
{
}

XRSubsystemManager::XRSubsystemManager()
    : m_Libraries(kMemVR)
    , m_Descriptors(kMemVR)
    , m_Providers(kMemVR)
    , m_PendingLibraries(kMemVR)
    , m_PendingDescriptors(kMemDynamicArray)
    , m_Subsystems(kMemVR)
    , m_Instances(kMemDynamicArray)
{
}

XRSubsystemManager::~XRSubsystemManager()
{
    Cleanup();
}

// Every array ends empty, so a second call finds nothing to stop or destroy.
void XRSubsystemManager::Cleanup()
{
    // The managed side lets go of its instances before the native ones stop,
    // and of its descriptors once the native records are gone.
    const bool scripting = GetMonoManagerPtr() != nullptr;
    if (scripting)
        Internal_SubsystemInstancesProxy::Internal_ClearManagedInstances();
    // All subsystems stop before the first is destroyed, so a Stop never runs beside an already
    // deleted neighbour.
    for (XRSubsystem* subsystem : m_Subsystems)
    {
        if (subsystem->m_Running)
            subsystem->Stop();
        subsystem->m_Running = false;
    }
    DestroyAllXRObjects(m_Subsystems);
    DestroyAllXRObjects(m_Libraries);
    DestroyAllXRObjects(m_Providers);
    DestroyAllXRObjects(m_Descriptors);
    if (scripting)
        Internal_SubsystemDescriptorsProxy::Internal_ClearManagedDescriptors();
    // These three arrays hold untyped pointers that are only forgotten here; nothing they point to
    // is freed.
    m_PendingLibraries.clear();
    m_PendingDescriptors.clear();
    m_Instances.clear();
}

XRSubsystemManager* GetXRSubsystemManager()
{
    return s_XRSubsystemManager;
}

IVRDeviceShim* GetVRDeviceShim()
{
    return s_XRDeviceShim;
}

core::string XRSubsystemDescriptorRecord::GetId() const
{
    return core::string(bytes, XRDescriptorIdLength(*this), kMemVR);
}

// A linear search. The index holds only until the next Register, which can remove a record and
// shift the ones behind it.
int XRSubsystemDescriptorList::Find(const char* id) const
{
    if (id == nullptr)
        return -1;
    const size_t length = std::strlen(id);
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (XRIdsEqual(m_Records[i].bytes, XRDescriptorIdLength(m_Records[i]), id, length))
            return static_cast<int>(i);
    return -1;
}

void XRSubsystemDescriptorList::Register(const XRSubsystemDescriptorRecord& record)
{
    const size_t length = XRDescriptorIdLength(record);
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    // Without loaded settings no id can be checked, so the record is dropped and not kept for
    // later.
    if (settings == nullptr)
        return;
    bool enabled = false;
    for (const core::string& device : settings->enabledVRDevices)
        if (XRIdsEqual(record.bytes, length, device.c_str(), device.size()))
        {
            enabled = true;
            break;
        }
    if (!enabled)
        return;
    // At most one record per id exists, so the search stops at the first match. The new record
    // goes to the end: with A and B held, registering A again leaves B, A.
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (XRIdsEqual(m_Records[i].bytes, XRDescriptorIdLength(m_Records[i]), record.bytes, length))
        {
            m_Records.erase(m_Records.begin() + i);
            break;
        }
    m_Records.push_back(record);
}

XRSubsystemDescriptorList* GetXRSubsystemDescriptorList()
{
    return s_XRDescriptorList;
}

const XRSubsystemPluginInterface& GetXRSubsystemPluginInterface()
{
    return s_XRSubsystemInterface;
}

void CreateXRSubsystemManager()
{
    // Each object is made only when absent, so a repeated call keeps the existing ones and their
    // contents.
    if (s_XRSubsystemManager == nullptr)
        s_XRSubsystemManager = NewXRObject<XRSubsystemManager>();
    if (s_XRDeviceShim == nullptr)
        s_XRDeviceShim = NewXRObject<IVRDeviceShim>();
    if (s_XRDescriptorList == nullptr)
        s_XRDescriptorList = NewXRObject<XRSubsystemDescriptorList>();
    // The cast only fits the registry's parameter; the table is a const object and must not be
    // written through this pointer.
    if (PluginInterfaces* registry = GetPluginInterfaces())
        registry->RegisterInterfaceSplit(kXRSubsystemInterfaceGUID.high, kXRSubsystemInterfaceGUID.low,
                                         const_cast<XRSubsystemPluginInterface*>(&s_XRSubsystemInterface));
}

void DestroyXRSubsystemManager()
{
    // The manager's destructor runs Cleanup. Clearing each pointer afterwards lets a later
    // start-up build new objects.
    DeleteXRObject(s_XRSubsystemManager);
    s_XRSubsystemManager = nullptr;
    DeleteXRObject(s_XRDeviceShim);
    s_XRDeviceShim = nullptr;
    DeleteXRObject(s_XRDescriptorList);
    s_XRDescriptorList = nullptr;
}
