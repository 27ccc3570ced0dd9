/*
 * Turns stored index lists into calls of static managed methods around a startup scene load. The
 * before-load lists run from a global callback that the type's registration installs; the
 * after-load lists run when the free RunAfterSceneLoadMethods is called. Both end in
 * RunMethodList, which goes from method to class to assembly and namespace names and then looks up
 * the managed method. The free functions fetch the manager from its slot and do nothing while
 * there is none.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(RuntimeInitializeOnLoadManager, &GlobalGameManager::s_TypeRecord, "RuntimeInitializeOnLoadManager", "",
                    300, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

namespace
{
    // The indices come from the data file.
    template<class T>
    const T* At(const dynamic_array<T>& array, int32_t index)
    {
        // With three elements, index 2 gives the last one, while 3 and -1 give null.
        return index >= 0 && (size_t)index < array.size() ? &array[(size_t)index] : nullptr;
    }

    bool IsStartupLoad(int32_t loadMode) { return loadMode == 2 || loadMode == 4; }
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label)
    : GlobalGameManager(label), m_AssemblyNames(kMemDefault), m_NamespaceNames(kMemDefault), m_ClassInfos(kMemDefault),
      m_ClassMethodInfos(kMemDefault), m_BeforeVezozMethodExecutionOrders(kMemDefault),
      m_AfterVezozMethodExecutionOrders(kMemDefault), m_BeforeMethodExecutionOrders(kMemDefault),
      m_AfterMethodExecutionOrders(kMemDefault)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

// The list holds indices into m_ClassMethodInfos; one listed twice runs its method twice. Found
// methods are not kept, so a later run looks the names up again.
void RuntimeInitializeOnLoadManager::RunMethodList(const dynamic_array<int32_t>& list) const
{
    for (int32_t methodIndex : list)
    {
        const RuntimeInitializeClassMethodInfo* method = At(m_ClassMethodInfos, methodIndex);
        if (method == nullptr)
            continue;
        const RuntimeInitializeClassInfo* info = At(m_ClassInfos, method->m_ClassIndex);
        if (info == nullptr)
            continue;
        const core::string* assembly = At(m_AssemblyNames, info->m_AssemblyNameIndex);
        const core::string* ns = At(m_NamespaceNames, info->m_NamespaceIndex);
        // Tests the table entries, not their text: an empty namespace name goes on to the lookup.
        if (assembly == nullptr || ns == nullptr)
            continue;
        ScriptingClassPtr klass = FindScriptingClassInAssembly(assembly->c_str(), ns->c_str(), info->m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        ScriptingMethodPtr function = ScriptingFindMethodByName(klass, method->m_MethodName.c_str(), -1);
        if (function == nullptr)
            continue;
        ScriptingInvocation invocation(function);
        invocation.logException = true;
        // The methods are static, so there is no instance to pass.
        invocation.Invoke(nullptr);
    }
}

void RuntimeInitializeOnLoadManager::RunAfterSceneLoadMethods() const
{
    RunMethodList(m_AfterVezozMethodExecutionOrders);
    RunMethodList(m_AfterMethodExecutionOrders);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    Object* manager = GetManagerFromSlotOrNull(kRuntimeInitializeOnLoadManagerSlot);
    // The slot hands out a plain Object, so its type is checked before the cast.
    return manager != nullptr && manager->Is<RuntimeInitializeOnLoadManager>()
               ? static_cast<RuntimeInitializeOnLoadManager*>(manager)
               : nullptr;
}

void RuntimeInitializeOnLoadBeforeSceneAwake(int32_t /*sceneHandle*/, LoadedObjectAwakeQueue& queue, int32_t loadMode)
{
    if (!IsStartupLoad(loadMode))
        return;
    const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr)
        return;
    // Comes before both lists, so the engine's methods find the hierarchies too, but only when the
    // game has before-load methods.
    if (!manager->m_BeforeMethodExecutionOrders.empty())
        queue.BuildMissingTransformHierarchies();
    manager->RunMethodList(manager->m_BeforeVezozMethodExecutionOrders);
    manager->RunMethodList(manager->m_BeforeMethodExecutionOrders);
}

void RunAfterSceneLoadMethods()
{
    // Tests no load mode, unlike the before-load callback; the caller decides when this runs.
    if (const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->RunAfterSceneLoadMethods();
}

namespace
{
    void InitializeRuntimeInitializeOnLoadClass()
    {
        GetGlobalCallbacks().Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Register(&RuntimeInitializeOnLoadBeforeSceneAwake);
    }
    void CleanupRuntimeInitializeOnLoadClass()
    {
        // Must name the same function that was registered, or the callback would stay installed
        // after cleanup.
        GetGlobalCallbacks().Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Unregister(&RuntimeInitializeOnLoadBeforeSceneAwake);
    }
}

void RegisterRuntimeInitializeOnLoadManagerType()
{
    RegisterTypeWithModule(RuntimeInitializeOnLoadManager::s_TypeRecord, "Core", ProduceHelper<RuntimeInitializeOnLoadManager>,
                           &InitializeRuntimeInitializeOnLoadClass, nullptr, &CleanupRuntimeInitializeOnLoadClass);
}
