#pragma once

// The global game manager that loads the build's managed assemblies, keeps
// the native-type to managed-class tables and the per-class script caches,
// and holds the serialized lists of scripts and assemblies.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializeTraits.h"

class MonoScript;
struct RuntimeTypeRecord;

// The build's scripts: serialized as a "set" of script references.
class MonoScriptList : public std::vector<PPtr<MonoScript> >
{
};
template<>
struct SerializeContainerTraits<MonoScriptList>
{
    static constexpr bool kIsContainer = true;
    typedef PPtr<MonoScript> value_type;
    static const char* GetTypeString() { return "set"; }
    static void Resize(MonoScriptList& c, size_t n) { c.resize(n); }
};

class ScriptingManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(ScriptingManager, GlobalGameManager)
public:
    explicit ScriptingManager(MemLabelId label);
    ~ScriptingManager() override;

    typedef std::pair<ScriptingClassPtr, const RuntimeTypeRecord*> ClassTypePair;

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    // Native-type tables (rebuilt by BuildNativeTypeClassTables).
    std::vector<ScriptingClassPtr>& GetClassByTypeTable() { return m_ClassByType; }
    std::vector<ClassTypePair>& GetTypeByClassTable() { return m_TypeByClass; }
    const std::vector<ScriptingClassPtr>& GetClassByTypeTable() const { return m_ClassByType; }
    const std::vector<ClassTypePair>& GetTypeByClassTable() const { return m_TypeByClass; }

    // Script caches by key (the complement of the class address).
    MonoScriptCache* FindScriptCache(uint64_t key) const;
    // Files the cache under its key when the key is absent or maps to null;
    // the table then holds a reference of its own.
    void FileScriptCache(MonoScriptCache* cache);
    // The cache's count: above 1 nothing changes; otherwise the entry is
    // removed and the cache released once more.
    int32_t ReleaseScriptCache(uint64_t key);
    size_t GetScriptCacheCount() const { return m_ScriptCaches.size(); }

    MonoScriptList& GetScripts() { return m_Scripts; }
    // Sorted insert without duplicates (scripts made at runtime).
    void InsertScriptSorted(InstanceID id);

    std::vector<core::string>& GetAssemblyNames() { return m_AssemblyNames; }
    dynamic_array<int32_t>& GetAssemblyTypes() { return m_AssemblyTypes; }

    // Assembly queries.
    int32_t GetAssemblyCount() const { return (int32_t)m_AssemblyImages.size(); }
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int32_t index) const;
    // Empty unless the index is valid and its image loaded.
    core::string GetAssemblyName(int32_t index) const;
    bool HasLoadedAssemblies() const;

protected:
    MonoScriptList m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassByType;
    std::map<uint64_t, MonoScriptCache*> m_ScriptCaches;
    std::vector<ClassTypePair> m_TypeByClass;
    std::vector<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

class MonoManager : public ScriptingManager
{
    DECLARE_RUNTIME_TYPE(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MonoManager(MemLabelId label);
    ~MonoManager() override;

    void AwakeAfterLoad(int mode) override;
    virtual bool IsScriptingManagerOperation() const { return false; }

    // Opens the listed assemblies, indexes them and publishes the list.
    void LoadAssemblies();
    // Index of a name (the listed name or its bare file name), -1 when absent.
    int32_t FindAssemblyIndex(const char* name) const { return m_LoadedAssemblies.FindIndex(name); }
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(3);
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
    }

private:
    ScriptingLoadedAssemblies m_LoadedAssemblies;
    bool m_BeingDestroyed = false;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();

// Creates an object of the class without running its constructor.
ScriptingObjectPtr CreateScriptingInstance(ScriptingClassPtr klass);

namespace UI
{
class RectTransform;
}
// The rect transform's driven properties, reapplied by the core module's
// managed side; the start-up installs it as the rect transform's hook.
void ReapplyDrivenPropertiesInManagedCode(UI::RectTransform& rect);

// Registers ScriptingManager and MonoManager with the type registry.
void RegisterMonoManagerTypes();
