/*
 * Binds native objects to managed wrappers and translates between native type records and managed
 * classes. BuildNativeTypeClassTables fills two tables kept by the scripting manager, one indexed
 * by runtime type index and one sorted by class, and the table lookups find nothing until it has
 * run. A wrapper request tries the object's handle first, then asks the first table for a class,
 * creates an instance and binds it. A binding has two halves, the native handle and the wrapper's
 * cached pointer, and ConnectScriptingWrapperToObject sets both under one lock.
 */
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <algorithm>

#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Order matters: FindEngineClassForNativeType stops at the first namespace that has the class
    // name, even when it then rejects that class.
    const char* const kEngineNamespaces[] = {
        "VezozEngine", "VezozEngine.Audio", "VezozEngine.Playables", "VezozEngine.Playables.Audio", "VezozEngine.U2D",
        "VezozEngine.AI", "VezozEngine.Profiling", "VezozEngine.XR", "VezozEngine.Rendering", "VezozEngine.Animations",
        "VezozEngine.Tilemaps", "VezozEngine.Experimental.U2D", "VezozEngine.Video", "VezozEngine.Experimental.VFX",
    };

    ScriptingClassPtr FindInImage(const char* assembly, const char* ns, const char* name)
    {
        mrt::Registry* domain = ScriptingDomainGet();
        mrt::Assembly* image = domain ? domain->FindAssembly(assembly) : nullptr;
        return image ? ScriptingClassFromName(image, ns, name) : nullptr;
    }

    // VezozEngine.Object: listed under "VezozEngine.dll", defined by the core module.
    ScriptingClassPtr EngineObjectClass()
    {
        if (ScriptingClassPtr klass = FindInImage("VezozEngine.dll", "VezozEngine", "Object"))
            return klass;
        return FindInImage("VezozEngine.CoreModule.dll", "VezozEngine", "Object");
    }

    const RuntimeTypeRecord* FindNativeType(const char* name)
    {
        return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(name) : nullptr;
    }

    bool IsScriptType(const RuntimeTypeRecord* type)
    {
        const RuntimeTypeRecord* monoBehaviour = FindNativeType("MonoBehaviour");
        return type != nullptr && monoBehaviour != nullptr && type->IsDerivedFrom(monoBehaviour);
    }
}

ScriptingObjectPtr ScriptingWrapperForObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    const ScriptingGCHandle& handle = object->GetScriptingHandle();
    // A strong cached handle already holds the object's address, so this path skips Resolve.
    if (handle.GetWeakness() == GCHANDLE_STRONG_CACHED && handle.GetCachedObject() != nullptr)
        return mrt::RefTo<mrt::Object>(handle.GetCachedObject());
    // A handle can have a target and still resolve to null; the code then goes on as if no wrapper
    // were bound.
    if (handle.HasTarget())
        if (ScriptingObjectPtr bound = handle.Resolve())
            return bound;
    // Tested after the handle, so a peer that is already bound is still returned; only the
    // creation of a new wrapper is refused.
    if (object->HasScriptOwnedManagedPeer())
        return nullptr;
    const RuntimeTypeRecord* stop = Object::GetTypeStatic();
    // The table already holds the nearest class for each type it covers, so the first step
    // normally succeeds. Climbing to the base helps when a type's own entry is null or its index
    // lies outside the table.
    for (const RuntimeTypeRecord* type = object->GetTypeRecord(); type != nullptr && type != stop; type = type->base)
        if (ScriptingClassPtr klass = ScriptingClassForNativeType(type))
            return ScriptingObjectNewConnected(klass, object);
    return nullptr;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(InstanceID id)
{
    if (id == 0)
        return nullptr;
    return ScriptingWrapperForObject(PPtr<Object>(id).Resolve());
}

ScriptingObjectPtr ScriptingWrapperForInstanceIDWithFlags(InstanceID id, uint32_t flags)
{
    if ((flags & kReadingForLoad) == 0)
        return ScriptingWrapperForInstanceID(id);
    // Zero is turned away before the registry and the persistent manager are asked. A failed load
    // leaves object null, which ScriptingWrapperForObject passes on as a null wrapper.
    if (id == 0)
        return nullptr;
    Object* object = FindObjectInRegistry(id);
    if (object == nullptr)
        if (IPersistentManager* persistent = GetPersistentManagerPtr())
            object = persistent->LoadObjectByInstanceID(id, 0);
    return ScriptingWrapperForObject(object);
}

InstanceID GetInstanceIDFromScriptingWrapper(mrt::Object* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper));
    return native ? native->GetInstanceID() : 0;
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(const ScriptingObjectPtr& wrapper, Object* object)
{
    // With a null object the wrapper comes back unbound, so a non-null result alone does not prove
    // that a native object stands behind it.
    if (!wrapper || object == nullptr)
        return wrapper;
    // The lock spans the check and both writes. When two threads have each made a wrapper for the
    // same object, the second to get here finds the first one's and returns it, leaving its own
    // unbound. Callers must therefore go on with the returned wrapper, not the one they passed in.
    ScopedMutexLock lock(GetObjectRegistryMutex());
    const ScriptingGCHandle& handle = object->GetScriptingHandle();
    if (handle.HasTarget())
        if (ScriptingObjectPtr existing = handle.Resolve())
            return existing;
    ScriptingObjectSetCachedPtr(wrapper.Get(), object);
    object->SetCachedScriptingObject(wrapper.Get());
    return wrapper;
}

ScriptingObjectPtr ScriptingObjectNewConnected(ScriptingClassPtr klass, Object* object)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (!wrapper)
        return nullptr;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr ScriptingObjectNewConnectedAndConstruct(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    // Cleared before anything can fail, so the caller's slot never keeps an exception from an
    // earlier call when this one returns early.
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    *slot = nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNewConnected(klass, object);
    if (!wrapper)
        return nullptr;
    // A class without a parameterless instance constructor is no error: the wrapper is returned
    // with no constructor run.
    if (mrt::MethodInfo* ctor = wrapper->GetClass()->FindMethod(".ctor", 0, mrt::MethodFilter::NoStatic))
        mrt::Invoke(ctor, wrapper.Get(), nullptr, 0, slot);
    // Logged only when the caller gave no slot. The wrapper is returned even after the constructor
    // threw, so a caller with a slot must check the slot rather than the result.
    if (exception == nullptr && local)
        LogScriptingException(local, object ? object->GetInstanceID() : 0, nullptr);
    return wrapper;
}

ScriptingObjectPtr GetOrCreateRecordWrapper(ScriptingGCHandle& handle, void* record, ScriptingClassPtr klass)
{
    if (handle.HasTarget())
    {
        if (ScriptingObjectPtr alive = handle.Resolve())
            return alive;
        // The target is gone but the handle still counts as occupied, so it is released before it
        // is acquired again below.
        handle.Release();
    }
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (!wrapper)
        return nullptr;
    ScriptingObjectSetCachedPtr(wrapper.Get(), record);
    handle.AcquireStrong(wrapper.Get());
    return wrapper;
}

ScriptingClassPtr FindEngineClassForNativeType(const char* className, const char* moduleName)
{
    if (className == nullptr || moduleName == nullptr)
        return nullptr;
    // For example, module "Physics" gives "VezozEngine.PhysicsModule.dll".
    const core::string assembly = FormatString("VezozEngine.%sModule.dll", moduleName);
    ScriptingClassPtr engineObject = EngineObjectClass();
    for (const char* ns : kEngineNamespaces)
    {
        ScriptingClassPtr klass = FindInImage(assembly.c_str(), ns, className);
        if (klass == nullptr)
            continue;
        // The first hit decides. A class that does not derive from the engine's Object gives null,
        // and later namespaces are not tried.
        return engineObject && (klass == engineObject || ScriptingClassIsSubclassOf(klass, engineObject)) ? klass : nullptr;
    }
    return nullptr;
}

void BuildNativeTypeClassTables(ScriptingManager& manager)
{
    std::vector<ScriptingClassPtr>& classByType = manager.GetClassByTypeTable();
    std::vector<ScriptingManager::ClassTypePair>& pairs = manager.GetTypeByClassTable();
    pairs.clear();
    // Sized to the runtime type count and filled with null, so a rebuild drops every earlier
    // entry. Without a type registry both tables end up empty.
    classByType.assign(HasTypeRegistry() ? GetRuntimeTypeCount() : 0, nullptr);
    if (!HasTypeRegistry())
        return;

    dynamic_array<const RuntimeTypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(Object::GetTypeStatic(), types, 0);
    ScriptingClassPtr engineObject = EngineObjectClass();
    const RuntimeTypeRecord* objectType = Object::GetTypeStatic();

    for (const RuntimeTypeRecord* type : types)
    {
        ScriptingClassPtr own = type == objectType ? engineObject : FindEngineClassForNativeType(type->className, type->module);
        ScriptingClassPtr nearest = own;
        // Climbs only when the type has no class of its own. If type C has none and its base B
        // does, C's entry becomes B's class, but no pair is added for C, so B's class still maps
        // back to B alone.
        for (const RuntimeTypeRecord* t = type->base; nearest == nullptr && t != nullptr; t = t->base)
            nearest = t == objectType ? engineObject : FindEngineClassForNativeType(t->className, t->module);
        if (type->runtimeTypeIndex < classByType.size())
            classByType[type->runtimeTypeIndex] = nearest;
        if (own != nullptr)
            pairs.emplace_back(own, type);
    }

    struct Extra
    {
        ScriptingClassPtr klass;
        const char* typeName;
    };
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    const Extra extras[] = {
        {FindEngineClassForNativeType("Collision", "Physics"), "Collision"},
        {FindEngineClassForNativeType("Collision2D", "Physics2D"), "Collision2D"},
        {common.boolean, "bool"},
        {common.int32, "int"},
        {common.floatSingle, "float"},
    };
    // Extras go only into the class-to-type pairs, behind the engine types; one whose class or
    // native type is not found is skipped.
    for (const Extra& extra : extras)
        if (extra.klass != nullptr)
            if (const RuntimeTypeRecord* type = FindNativeType(extra.typeName))
                pairs.emplace_back(extra.klass, type);

    // Stability matters because unique keeps the first of equal classes: a pair from the type loop
    // wins over an extra for the same class. std::less gives a total order even for unrelated
    // pointers, and the binary search in NativeTypeForScriptingClassExact must use the same order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const ScriptingManager::ClassTypePair& a, const ScriptingManager::ClassTypePair& b) {
        return std::less<ScriptingClassPtr>()(a.first, b.first);
    });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const ScriptingManager::ClassTypePair& a, const ScriptingManager::ClassTypePair& b) { return a.first == b.first; }),
                pairs.end());
}

ScriptingClassPtr ScriptingClassForNativeType(const RuntimeTypeRecord* type)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || type == nullptr)
        return nullptr;
    const std::vector<ScriptingClassPtr>& table = manager->GetClassByTypeTable();
    return type->runtimeTypeIndex < table.size() ? table[type->runtimeTypeIndex] : nullptr;
}

const RuntimeTypeRecord* NativeTypeForScriptingClassExact(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    const std::vector<ScriptingManager::ClassTypePair>& pairs = manager->GetTypeByClassTable();
    auto it = std::lower_bound(pairs.begin(), pairs.end(), klass, [](const ScriptingManager::ClassTypePair& p, ScriptingClassPtr k) {
        return std::less<ScriptingClassPtr>()(p.first, k);
    });
    // lower_bound yields the first class not ordered before klass, which may be a different one,
    // hence the equality test.
    return it != pairs.end() && it->first == klass ? it->second : nullptr;
}

const RuntimeTypeRecord* NativeTypeForScriptingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr engineObject = EngineObjectClass();
    if (engineObject == nullptr)
        return nullptr;
    ScriptingClassPtr monoBehaviour = ReadCoreScriptingClasses().monoBehaviour;
    ScriptingClassPtr scriptableObject = ReadCoreScriptingClasses().scriptableObject;
    auto derives = [](ScriptingClassPtr k, ScriptingClassPtr parent) {
        return parent != nullptr && (k == parent || ScriptingClassIsSubclassOf(k, parent));
    };
    // Walks from the class towards its parents and ends with null once a class no longer derives
    // from the engine's Object. Types are matched by bare class name, without the namespace and
    // without the tables.
    for (ScriptingClassPtr k = klass; k != nullptr && derives(k, engineObject); k = ScriptingClassGetParent(k))
    {
        const char* name = ScriptingClassGetName(k);
        // The scriptable object class is looked up under the native type name "MonoBehaviour".
        if (k == scriptableObject)
            name = "MonoBehaviour";
        const RuntimeTypeRecord* type = FindNativeType(name);
        if (type == nullptr)
            continue;
        // Guards against chance name matches. A script class called Light that derives from
        // MonoBehaviour could hit a native type Light; that type is not a script type, so the two
        // flags differ and the walk goes on to the parent.
        const bool scriptClass = derives(k, monoBehaviour) || derives(k, scriptableObject);
        if (scriptClass == IsScriptType(type))
            return type;
    }
    return nullptr;
}
