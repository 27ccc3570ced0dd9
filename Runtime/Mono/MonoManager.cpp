/*
 * Loads the listed assemblies, publishes them as the global scripting list and brings the managed
 * side up in a fixed order. The ScriptingManager base owns the shared tables: scripts sorted by
 * instance id, script caches with one counted reference per entry, and assembly images whose index
 * matches the serialized name list. Deserialization fills the names and types, then AwakeAfterLoad
 * opens the images and runs the managed start-up hooks. Destruction goes the other way, from the
 * derived class's published list down to the base tables and the manager slot.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ScriptingManager, &GlobalGameManager::s_TypeRecord, "ScriptingManager", "", 0x7FFF0105, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(MonoManager, &ScriptingManager::s_TypeRecord, "MonoManager", "", 116, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

ScriptingManager::ScriptingManager(MemLabelId label) : GlobalGameManager(label), m_CommonClasses(), m_AssemblyTypes(kMemDynamicArray)
{
    // Taken in the constructor, so GetMonoManagerPtr finds the manager before it has been
    // deserialized or awoken.
    SetManagerInSlot(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    m_AssemblyImages.clear();
    m_AssemblyTypes.clear();
    m_AssemblyNames.clear();
    m_TypeByClass.clear();
    // Gives back the table's own reference to each cache. A cache that a script still holds
    // outlives the table.
    for (auto& entry : m_ScriptCaches)
        if (entry.second != nullptr)
            entry.second->Release();
    m_ScriptCaches.clear();
    m_ClassByType.clear();
    m_Scripts.clear();
    // A newer manager may have taken the slot by now; its registration must not be wiped.
    if (GetManagerFromSlotOrNull(kMonoManagerSlot) == this)
        SetManagerInSlot(kMonoManagerSlot, nullptr);
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint64_t key) const
{
    auto it = m_ScriptCaches.find(key);
    return it == m_ScriptCaches.end() ? nullptr : it->second;
}

// The first cache filed under a key stays. Filing it again, or filing another one with the same
// key, adds no reference, so callers may file without checking first.
void ScriptingManager::FileScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    // Indexing creates a null entry for an absent key, which makes absent and null the same case
    // below.
    MonoScriptCache*& slot = m_ScriptCaches[cache->key];
    if (slot != nullptr)
        return;
    cache->Retain();
    slot = cache;
}

// With a count of 3 the entry stays and 3 is returned. With a count of 1 the table is the last
// holder, so the entry goes and the result is what the final Release returns. An unknown key gives
// 0.
int32_t ScriptingManager::ReleaseScriptCache(uint64_t key)
{
    auto it = m_ScriptCaches.find(key);
    if (it == m_ScriptCaches.end() || it->second == nullptr)
        return 0;
    MonoScriptCache* cache = it->second;
    const int32_t count = cache->refCount.load(std::memory_order_acquire);
    if (count > 1)
        return count;
    // Erased before the release, so the table at no point holds a pointer to a freed cache.
    m_ScriptCaches.erase(it);
    return cache->Release();
}

// The binary search relies on m_Scripts being in ascending id order. With ids 10, 20 and 30,
// inserting 25 lands before 30, and inserting 20 again changes nothing.
void ScriptingManager::InsertScriptSorted(InstanceID id)
{
    auto it = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), id,
                               [](const PPtr<MonoScript>& entry, InstanceID value) { return entry.GetInstanceID() < value; });
    if (it != m_Scripts.end() && it->GetInstanceID() == id)
        return;
    m_Scripts.insert(it, PPtr<MonoScript>(id));
}

int32_t ScriptingManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    if (image == nullptr)
        return -1;
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return (int32_t)i;
    return -1;
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int32_t index) const
{
    return index >= 0 && index < GetAssemblyCount() ? m_AssemblyImages[index] : nullptr;
}

// A listed assembly that failed to open has a null image and so yields an empty name too.
core::string ScriptingManager::GetAssemblyName(int32_t index) const
{
    if (GetAssemblyImage(index) == nullptr || index >= (int32_t)m_AssemblyNames.size())
        return core::string();
    return m_AssemblyNames[index];
}

bool ScriptingManager::HasLoadedAssemblies() const
{
    for (ScriptingImagePtr image : m_AssemblyImages)
        if (image != nullptr)
            return true;
    return false;
}

void ReapplyDrivenPropertiesInManagedCode(UI::RectTransform& rect)
{
    ScriptingMethodPtr method = FindScriptingMethod("VezozEngine.CoreModule.dll", "VezozEngine", "RectTransform",
                                                    "SendReapplyDrivenProperties");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingWrapperForObject(&rect));
    invocation.Invoke(nullptr);
}

MonoManager::MonoManager(MemLabelId label) : ScriptingManager(label), m_LoadedAssemblies(kMemScriptManager)
{
}

MonoManager::~MonoManager()
{
    // Set before the unload notification, so that code it reaches can already see the manager
    // going down.
    m_BeingDestroyed = true;
    m_LoadedAssemblies.SetBeingDestroyed(true);
    NotifyScriptingAssembliesUnloaded();
    CleanupCommonScriptingClasses(m_CommonClasses);
    // The global pointer must leave this list before it is cleared and freed with the manager. If
    // another list is published, it stays.
    if (GetScriptingLoadedAssemblies() == &m_LoadedAssemblies)
        SetScriptingLoadedAssemblies(GetProgramScriptingLoadedAssemblies());
    m_LoadedAssemblies.Clear();
}

namespace
{
    // The runtime's assemblies are registered by file name; a listed name
    // may carry a directory.
    ScriptingImagePtr OpenAssembly(const core::string& name)
    {
        mrt::Registry* domain = ScriptingDomainGet();
        if (domain == nullptr)
            return nullptr;
        if (mrt::Assembly* assembly = domain->FindAssembly(name.c_str()))
            return assembly;
        // Second attempt, after the listed name itself: "Managed/Game.dll" is looked up again as
        // "Game.dll". A name without a directory is not searched twice.
        const core::string fileName = GetLastPathNameComponent(name);
        if (fileName != name)
            return domain->FindAssembly(fileName.c_str());
        return nullptr;
    }
}

// Can run again: it rebuilds the images and the list from the names. A failed assembly is logged
// and keeps its place with a null image, so later indices do not shift.
void MonoManager::LoadAssemblies()
{
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    // Withdrawn while it is rebuilt, so that nobody reads a half-filled list through the global
    // pointer.
    if (GetScriptingLoadedAssemblies() == &m_LoadedAssemblies)
        SetScriptingLoadedAssemblies(nullptr);
    m_LoadedAssemblies.Clear();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const core::string& name = m_AssemblyNames[i];
        // The type list may be shorter than the name list; missing entries count as 0.
        const int32_t type = i < m_AssemblyTypes.size() ? m_AssemblyTypes[i] : 0;
        ScriptingImagePtr image = nullptr;
        if (!name.empty())
        {
            image = OpenAssembly(name);
            if (image == nullptr)
                ErrorString(FormatString("Failed to load assembly '%s'.", name.c_str()).c_str());
        }
        m_AssemblyImages[i] = image;
        m_LoadedAssemblies.Add(name.c_str(), type, image);
    }
    SetScriptingLoadedAssemblies(&m_LoadedAssemblies);
}

// The order matters. Class lookups need the published assemblies, so those load first; the common
// classes and native-type tables are filled before listeners hear that scripting is ready. Until
// the load, HasLoadedAssemblies is false and MonoScript::RebuildFromAwake returns without building
// a cache.
void MonoManager::AwakeAfterLoad(int /*mode*/)
{
    LoadAssemblies();
    // Its table entry fills the core class table, which the pass below fills again.
    VezozSynchronizationContextProxy::InitializeSynchronizationContext();
    // Both through the core class table, which finds them in the core module
    // whatever the engine assembly holds.
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.unhandledExceptionHandler_RegisterUECatcher != nullptr)
        ScriptingInvocation(core.unhandledExceptionHandler_RegisterUECatcher).Invoke(nullptr);
    // Console output of managed code goes to the engine's log from here on.
    if (core.classLibraryInitializer_Init != nullptr)
        ScriptingInvocation(core.classLibraryInitializer_Init).Invoke(nullptr);

    SetupCommonScriptingClasses(m_CommonClasses);

    if (ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses().stackTraceUtility_SetProjectFolder)
    {
        GlobalFileSystem* fileSystem = GetFileSystem();
        core::string folder = fileSystem ? fileSystem->GetCurrentDirectory() : GetCurrentDirectory();
        // Gives the folder a trailing separator, "/proj" becoming "/proj/", while an unknown
        // folder stays empty instead of turning into the root.
        if (!folder.empty())
            folder += "/";
        ScriptingInvocation invocation(setProjectFolder);
        invocation.AddString(folder.c_str());
        invocation.Invoke(nullptr);
    }

    BuildNativeTypeClassTables(*this);
    NotifyScriptingAssembliesLoaded();
    CreateManagedHandlerTables();
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Invoke();
}

// For callers that know the manager exists; the pointer variant below suits start-up and shutdown,
// when the slot may be empty.
MonoManager& GetMonoManager()
{
    return *static_cast<MonoManager*>(GetManagerFromSlot(kMonoManagerSlot));
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerFromSlotOrNull(kMonoManagerSlot));
}

ScriptingObjectPtr CreateScriptingInstance(ScriptingClassPtr klass)
{
    return klass == nullptr ? ScriptingObjectPtr() : ScriptingObjectNew(klass);
}

void RegisterMonoManagerTypes()
{
    // The abstract base gets no factory; MonoManager is the one that can be produced.
    RegisterTypeWithModule(ScriptingManager::s_TypeRecord, "Core", nullptr);
    RegisterTypeWithModule(MonoManager::s_TypeRecord, "Core", ProduceHelper<MonoManager>);
}
