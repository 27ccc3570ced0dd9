#pragma once

// The asset that names one managed script class by assembly, namespace and
// class name ("Outer/Inner" for nested classes), with its execution order
// and properties hash.

#include "Runtime/BaseClasses/TypeExecutionOrder.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/serialize/SerializeTraits.h"

class MonoScript : public TextAsset
{
    DECLARE_RUNTIME_TYPE(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MonoScript(MemLabelId label);
    ~MonoScript() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void PostLoadAssetWork() override;
    bool HasClassFlag() const override { return true; }

    void Init(const core::string& script, const core::string& className, const core::string& nameSpace,
              const core::string& assemblyName);

    // Finds the class through the loaded assemblies and takes the shared
    // cache for it; nothing while no assembly has loaded.
    void RebuildFromAwake();
    ScriptingClassPtr GetClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }

    // The script text is not part of the serialized form. The assembly name
    // is written as well as read, so that a written script reads back whole.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.SetVersion(5);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kFieldMetaRecordedSize);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kFieldMetaRecordedSize);
        transfer.Transfer(m_ClassName, "m_ClassName", kFieldMetaRecordedSize);
        transfer.Transfer(m_Namespace, "m_Namespace", kFieldMetaRecordedSize);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kFieldMetaRecordedSize);
    }

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

// The class name with its enclosing classes, outermost first, joined by "/".
core::string GetScriptClassNameWithNesting(ScriptingClassPtr klass);

// The first script of the manager's list whose class is klass; null when none.
MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass);
// "Name" matches the class name; "A.B.Name" the namespace "A.B" and class "Name".
MonoScript* FindMonoScriptByName(const char* name);
// A runtime MonoScript for the class, listed with the manager and with its cache built.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
// The engine's way down: destroys the scripts CreateMonoScriptForClass made that still exist.
void DestroyScriptsMadeForClasses();

// The shared cache of a class: the filed one (its order overwritten when
// executionOrder is non-zero) or a newly built one with one reference.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
// Drops a holder's reference; the manager lets go of its own when it is the last.
void ReleaseMonoScriptCache(MonoScriptCache* cache);

// A fixed entry's check of a found method: the method to keep, or null.
typedef ScriptingMethodPtr (*MonoScriptMethodValidator)(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
// Sets the name and check of fixed entry index (0..27), for modules at
// initialisation; a null name leaves the entry unused.
void RegisterMonoScriptFixedEntry(int index, MonoScriptMethodValidator validator, const char* name);
// The shared check of fixed entries: exactly the expected parameter count,
// each parameter System.Object or a class the expected class derives from.
ScriptingMethodPtr ValidateMonoScriptMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context,
                                                      const ScriptingClassPtr* expected, int count);

// The instance method of that name in the class or its parents, cached by
// class and name (misses too).
ScriptingMethodPtr FindMethodWithLazyCache(ScriptingClassPtr klass, const char* name);
void ClearLazyMethodCache();

// The order of the object of that id (a script host's by its class, else its
// type's); 0 when it resolves to nothing.
int32_t GetExecutionOrderOfObject(InstanceID id);
// Whether a has the smaller order.
bool CompareObjectsByExecutionOrder(InstanceID a, InstanceID b);

// Hooks that see every newly built cache of a usable class (the animation
// module marks state-machine classes here).
typedef void (*ScriptCacheCreatedCallback)(MonoScriptCache& cache);
void RegisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback);
void UnregisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback);

void RegisterMonoScriptType();
