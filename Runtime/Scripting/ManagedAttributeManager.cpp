/*
 * Answers questions about script-class attributes by calling a managed helper once per class and
 * caching the result. Each query looks in its own map first, and on a miss goes through AskHelper,
 * converts the managed answer and stores it. Required components share one flat array, in which
 * each class owns a slice. The manager subscribes to the callback for changed managed type data,
 * which empties the caches so that later queries ask again.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    ManagedAttributeManager* s_Manager = nullptr;

    // The managed answer for a class: helper(Type) called with logging on.
    ScriptingObjectPtr AskHelper(const char* method, ScriptingClassPtr klass)
    {
        ScriptingMethodPtr m = FindScriptingMethod("VezozEngine.CoreModule.dll", "VezozEngine", "AttributeHelperEngine", method);
        // A missing helper method or a null class gives a null answer without entering managed
        // code.
        if (m == nullptr || klass == nullptr)
            return nullptr;
        ScriptingInvocation invocation(m);
        invocation.AddObject(ScriptingClassGetSystemType(klass));
        ScriptingExceptionPtr exception;
        return invocation.Invoke(&exception);
    }
}

ManagedAttributeManager::ManagedAttributeManager(MemLabelId label)
    : m_Label(label), m_DisallowMultiple(kMemScriptingNativeRuntime), m_Required(kMemScriptingNativeRuntime),
      m_RequiredStorage(kMemScriptingNativeRuntime), m_ExecutionOrder(kMemScriptingNativeRuntime)
{
    GetGlobalCallbacks().Get<kGlobalCallbackManagedTypeDataChanged>().Register(&ClearCachesCallback, this);
}

ManagedAttributeManager::~ManagedAttributeManager()
{
    // Must name the same function and object as the constructor did, or the callback would later
    // run on a destroyed manager.
    GetGlobalCallbacks().Get<kGlobalCallbackManagedTypeDataChanged>().Unregister(&ClearCachesCallback, this);
}

void ManagedAttributeManager::ClearCachesCallback(void* self)
{
    static_cast<ManagedAttributeManager*>(self)->ClearCaches();
}

void ManagedAttributeManager::ClearCaches()
{
    m_DisallowMultiple.clear();
    // Cleared together with the storage, since each entry holds an index into it.
    m_Required.clear();
    m_RequiredStorage.clear();
    m_ExecutionOrder.clear();
}

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    auto it = m_DisallowMultiple.find(klass);
    // The test is on presence, not on value, so a stored null counts as an answer and the helper
    // is not asked again.
    if (it != m_DisallowMultiple.end())
        return it->second;
    ScriptingObjectPtr type = AskHelper("GetParentTypeDisallowingMultipleInclusion", klass);
    ScriptingClassPtr result = ScriptingClassFromSystemType(type.Get());
    m_DisallowMultiple.insert(klass, result);
    return result;
}

void ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    out.clear();
    auto it = m_Required.find(klass);
    if (it == m_Required.end())
    {
        ScriptingArrayPtr types = mrt::As<mrt::ArrayBase>(AskHelper("GetRequiredComponents", klass));
        // Taken after the managed call returns, so anything added to the storage during that call
        // lies before this slice. With 5 classes stored and 2 found, the slice is first 5, count
        // 2.
        RequiredList list{static_cast<uint32_t>(m_RequiredStorage.size()), 0};
        for (int32_t i = 0; types && i < types->Length(); ++i)
            if (ScriptingClassPtr c = ScriptingClassFromSystemType(types->GetReference(i).Get()))
            {
                // Skipped elements add neither a class nor a count, which keeps the slice
                // contiguous.
                m_RequiredStorage.push_back(c);
                ++list.count;
            }
        it = m_Required.insert(klass, list).first;
    }
    out.reserve(it->second.count);
    for (uint32_t i = 0; i < it->second.count; ++i)
        out.push_back(m_RequiredStorage[it->second.first + i]);
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    auto it = m_ExecutionOrder.find(klass);
    if (it != m_ExecutionOrder.end())
        return it->second;
    ScriptingObjectPtr boxed = AskHelper("GetDefaultExecutionOrderFor", klass);
    int32_t order = 0;
    // Unboxing needs exactly an int; null or another type leaves the order at 0, and that is
    // cached as well.
    if (boxed && boxed->GetClass() == mrt::TypeOf<int32_t>::Get())
        order = mrt::Unbox<int32_t>(boxed);
    m_ExecutionOrder.insert(klass, order);
    return order;
}

void CreateManagedAttributeManager()
{
    if (s_Manager == nullptr)
        s_Manager = new ManagedAttributeManager(kMemManagedAttributeManager);
}

void DestroyManagedAttributeManager()
{
    delete s_Manager;
    // Reset so that the getter answers null and a later create can build a new manager.
    s_Manager = nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_Manager;
}
