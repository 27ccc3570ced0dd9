#include "Runtime/Mono/ManagedMonoBehaviourRef.h"

#include <atomic>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    std::atomic<const ManagedFieldTransferFunctions*> s_FieldTransfer{nullptr};

    MonoScript* ResolveScript(InstanceID id)
    {
        Object* object = id != 0 ? PPtrResolve(id) : nullptr;
        return object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
    }
}

void SetManagedFieldTransferFunctions(const ManagedFieldTransferFunctions* functions)
{
    s_FieldTransfer.store(functions, std::memory_order_release);
}

const ManagedFieldTransferFunctions* GetManagedFieldTransferFunctions()
{
    return s_FieldTransfer.load(std::memory_order_acquire);
}

SerializableManagedRef::~SerializableManagedRef()
{
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        ReleaseMonoScriptCache(cache);
    }
}

ScriptingObjectPtr SerializableManagedRef::GetInstanceOf(const Object& host)
{
    const ScriptingGCHandle& handle = host.GetScriptingHandle();
    if (handle.GetWeakness() == GCHANDLE_STRONG_CACHED)
        return mrt::Ref<mrt::Object>(handle.GetCachedObject());
    return handle.HasTarget() ? handle.Resolve() : ScriptingObjectPtr();
}

bool SerializableManagedRef::IsInstanceAlive(const Object& host)
{
    ScriptingObjectPtr instance = GetInstanceOf(host);
    return instance && ScriptingObjectGetCachedPtr(instance.Get()) != nullptr;
}

void SerializableManagedRef::SetInstance(Object& host, const ScriptingObjectPtr& instance)
{
    if (instance)
        ScriptingObjectSetCachedPtr(instance.Get(), &host);
    host.SetCachedScriptingObject(instance.Get());
}

core::string SerializableManagedRef::GetNameForMessages(const Object&) const
{
    return GetScriptClassName();
}

void SerializableManagedRef::Release(Object& host)
{
    if (HasInstance(host))
        SetInstance(host, ScriptingObjectPtr());
    SetCache(nullptr);
}

MonoScript* SerializableManagedRef::GetScript() const
{
    return ResolveScript(m_Script);
}

core::string SerializableManagedRef::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetClass())
        return ScriptingClassGetName(klass);
    return core::string();
}

ScriptingMethodPtr SerializableManagedRef::FindMethod(const char* name) const
{
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return ScriptingFindMethodWithFlags(klass, name, kScriptingMethodNoStatic);
}

core::string SerializableManagedRef::GetScriptTypeMessage() const
{
    const int32_t code = GetScriptType();
    if (code >= 0)
        return core::string();
    core::string name = GetScriptClassName();
    if (name.empty())
        name = "Unknown";
    const char* format = nullptr;
    switch (code)
    {
        case kScriptTypeClassMissing: format = "The referenced script (%s) on this Behaviour is missing!"; break;
        case kScriptTypeClassIsGeneric: format = "The class named '%s' is generic. Generic MonoBehaviours are not supported!"; break;
        case kScriptTypeClassIsInterface: format = "The class named '%s' is an interface. The script can't be an interface!"; break;
        case kScriptTypeClassIsAbstract: format = "The class named '%s' is abstract. The script class can't be abstract!"; break;
        case kScriptTypeClassNotFound: format = "The class named '%s' does not exist!"; break;
        case kScriptTypeNotInherited: format = "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!"; break;
        default: format = "The class named '%s' is not yet initialized!"; break;
    }
    return FormatString(format, name.c_str());
}

bool SerializableManagedRef::CanCreateInstance(MonoScriptCache* cache, ScriptingClassPtr klass) const
{
    const int32_t code = cache ? cache->scriptType : kScriptTypeNotInitialized;
    if (code == kScriptTypeClassIsAbstract)
    {
        ErrorString(FormatString("Can not create instance of abstract class '%s'.", klass ? ScriptingClassGetName(klass) : ""));
        return false;
    }
    if (code == kScriptTypeNotInherited || code >= 0)
        return true;
    ErrorString(FormatString("Incompatible class %s : can't be instantiated.", klass ? ScriptingClassGetName(klass) : ""));
    return false;
}

void SerializableManagedRef::SetCache(MonoScriptCache* cache)
{
    if (cache == m_ScriptCache)
        return;
    MonoScriptCache* old = m_ScriptCache;
    m_ScriptCache = cache;
    if (cache != nullptr)
    {
        MonoManager* manager = GetMonoManagerPtr();
        // A filed cache gains this holder's reference; a new one came with it.
        if (manager != nullptr && manager->FindScriptCache(cache->key) == cache)
            cache->Retain();
        if (manager != nullptr)
            manager->FileScriptCache(cache);
    }
    if (old != nullptr)
        ReleaseMonoScriptCache(old);
}

void SerializableManagedRef::RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& existing)
{
    Release(host);
    MonoScript* script = GetScript();
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, &host, script ? script->GetExecutionOrder() : 0);
    // A new cache came with one reference, this holder's; a filed one gains it here.
    SetCache(cache);
    if (cache == nullptr)
        return;
    if (!AcceptsScriptType(cache->scriptType))
    {
        WarningStringWithInstanceID(GetScriptTypeMessage(), host.GetInstanceID());
        return;
    }
    if (!CanCreateInstance(cache, klass))
        return;
    if (existing)
    {
        SetInstance(host, existing);
        return;
    }
    ScriptingObjectPtr instance = CreateScriptingInstance(klass);
    if (!instance)
        return;
    SetInstance(host, instance);
    if (mrt::MethodInfo* ctor = klass->FindMethod(".ctor", 0, mrt::MethodFilter::NoStatic))
    {
        ScriptingExceptionPtr exception;
        mrt::Invoke(ctor, instance.Get(), nullptr, 0, &exception);
        if (exception)
            LogScriptingException(exception, host.GetInstanceID(), nullptr);
    }
}

void SerializableManagedRef::SetScript(Object& host, InstanceID scriptID, const ScriptingObjectPtr& existing)
{
    if (scriptID == m_Script && m_ScriptCache != nullptr && !existing)
    {
        ReportScriptMissing(host);
        return;
    }
    if (!IsScriptAcceptable(host, scriptID))
        scriptID = 0;
    m_Script = scriptID;
    MonoScript* script = GetScript();
    RebuildInstance(host, script ? script->GetClass() : (existing ? existing->GetClass() : nullptr), existing);
}

// ManagedMonoBehaviourRef ------------------------------------------------------------

core::string ManagedMonoBehaviourRef::GetNameForMessages(const Object& host) const
{
    const char* name = host.GetName();
    return name != nullptr ? core::string(name) : core::string("(null)");
}

bool ManagedMonoBehaviourRef::DisableScriptObject(Object& host)
{
    return host.Is<MonoBehaviour>() ? static_cast<MonoBehaviour&>(host).DisableScriptObject() : true;
}

void ManagedMonoBehaviourRef::RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& existing)
{
    MonoBehaviour* behaviour = host.Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(&host) : nullptr;
    const bool added = behaviour != nullptr && behaviour->IsActiveAndEnabled();
    if (added)
        behaviour->UnregisterFromManagers();
    SerializableManagedRef::RebuildInstance(host, klass, existing);
    if (behaviour != nullptr && behaviour->IsActiveAndEnabled())
        behaviour->RegisterWithManagers();
}

void ManagedMonoBehaviourRef::ReportScriptMissing(Object& host)
{
    if (GetClass() != nullptr)
        return;
    const char* name = "<null>";
    if (host.Is<Vezoz::Component>())
        if (GameObject* gameObject = static_cast<Vezoz::Component&>(host).GetGameObjectPtr())
            if (gameObject->GetName() != nullptr && gameObject->GetName()[0] != '\0')
                name = gameObject->GetName();
    WarningStringWithInstanceID(FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name),
                                host.GetInstanceID());
}

bool ManagedMonoBehaviourRef::IsScriptAcceptable(Object& host, InstanceID scriptID) const
{
    MonoScript* script = ResolveScript(scriptID);
    if (script == nullptr)
        return true;
    const int32_t t = script->GetScriptCache() ? script->GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    const bool scriptable = t == 1 || t == 2;
    const bool onGameObject = host.Is<Vezoz::Component>() && static_cast<Vezoz::Component&>(host).GetGameObjectPtr() != nullptr;
    if (onGameObject)
        return !scriptable;
    if (m_Script == 0 && m_ScriptCache == nullptr)
        return true;
    if (IsScriptableObjectKind())
        return t != 0;
    return !scriptable;
}

bool ManagedMonoBehaviourRef::CanCreateInstance(MonoScriptCache* cache, ScriptingClassPtr klass) const
{
    const int32_t code = cache ? cache->scriptType : kScriptTypeNotInitialized;
    if (code == kScriptTypeClassIsAbstract)
    {
        ErrorString(FormatString("Can not create instance of abstract class '%s'.", klass ? ScriptingClassGetName(klass) : ""));
        return false;
    }
    if (code == 0 || code == 1 || code == 2)
        return true;
    ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                             klass ? ScriptingClassGetName(klass) : ""));
    return false;
}

void ManagedMonoBehaviourRef::SetCache(MonoScriptCache* cache)
{
    SerializableManagedRef::SetCache(cache);
    m_Methods = m_ScriptCache != nullptr && !m_ScriptCache->methods.empty() ? m_ScriptCache->methods.data() : nullptr;
}

// IManagedObjectHost -----------------------------------------------------------------

IManagedObjectHost* IManagedObjectHost::GetManagedObjectHost(Object* object)
{
    if (object == nullptr)
        return nullptr;
    for (const RuntimeTypeRecord* type = object->GetTypeRecord(); type != nullptr; type = type->base)
        for (uint64_t i = 0; i < type->attributeCount; ++i)
            if (type->attributes[i].kindKey == kManagedObjectHostInterfaceKey)
                return reinterpret_cast<ManagedObjectHostAccessor>(const_cast<void*>(type->attributes[i].value))(object);
    return nullptr;
}
