/*
 * Ties a native host object to its managed script instance and to the script asset and class data
 * behind it. SetInstance links both directions, and GetInstanceOf and IsInstanceAlive read those
 * links back. Other methods judge scripts by the type code in their cache: whether one may be
 * assigned or instantiated, and which error text fits. The last part finds a type's managed-object
 * host through an accessor stored in its type attributes.
 */
#include "Runtime/Mono/ManagedMonoBehaviourRef.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // An ID of 0, one that does not resolve, and one that resolves to another kind of object all
    // give null, so callers need a single check.
    MonoScript* ResolveScript(InstanceID id)
    {
        Object* object = id != 0 ? PPtrResolve(id) : nullptr;
        return object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
    }
}

ManagedMonoBehaviourRef::~ManagedMonoBehaviourRef()
{
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        // The field is cleared before the release, so nothing reached from there can see the cache
        // through this object.
        m_ScriptCache = nullptr;
        ReleaseMonoScriptCache(cache);
    }
}

ScriptingObjectPtr ManagedMonoBehaviourRef::GetInstanceOf(const Object& host)
{
    const ScriptingGCHandle& handle = host.GetScriptingHandle();
    // This kind of handle keeps the object pointer at hand, so it is wrapped directly; other kinds
    // are resolved, and only if they have a target.
    if (handle.GetWeakness() == GCHANDLE_STRONG_CACHED)
        return mrt::Ref<mrt::Object>(handle.GetCachedObject());
    return handle.HasTarget() ? handle.Resolve() : ScriptingObjectPtr();
}

// A managed object can outlast its link to the native side, so finding the instance is not enough:
// its stored native pointer must also be set.
bool ManagedMonoBehaviourRef::IsInstanceAlive(const Object& host)
{
    ScriptingObjectPtr instance = GetInstanceOf(host);
    return instance && ScriptingObjectGetCachedPtr(instance.Get()) != nullptr;
}

void ManagedMonoBehaviourRef::SetInstance(Object& host, const ScriptingObjectPtr& instance)
{
    // A new instance: the behaviour decides its refusals anew.
    if (host.Is<MonoBehaviour>())
        static_cast<MonoBehaviour&>(host).ClearCanvasOnlyPasses();
    // The managed object gets the host's address before the host caches the instance. A null
    // instance has nothing to write to, and only the host's side is updated.
    if (instance)
        ScriptingObjectSetCachedPtr(instance.Get(), &host);
    host.SetCachedScriptingObject(instance.Get());
}

MonoScript* ManagedMonoBehaviourRef::GetScriptObject() const
{
    return ResolveScript(m_Script);
}

// Prefers the script asset's name and falls back on the bound class, so a name is still found when
// the asset is gone; empty when both are missing.
core::string ManagedMonoBehaviourRef::GetPlainScriptClassName() const
{
    if (MonoScript* script = GetScriptObject())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetClass())
        return ScriptingClassGetName(klass);
    return core::string();
}

core::string ManagedMonoBehaviourRef::GetDescriptiveName(Object& host) const
{
    const char* name = host.GetName();
    return name != nullptr ? core::string(name) : core::string("(null)");
}

// Only behaviours have a say here, through the result of DisableScriptObject; other hosts are
// always ready.
bool ManagedMonoBehaviourRef::PrepareHostDestruction(Object& host)
{
    return host.Is<MonoBehaviour>() ? static_cast<MonoBehaviour&>(host).DisableScriptObject() : true;
}

core::string ManagedMonoBehaviourRef::GetScriptErrorMessage() const
{
    // Codes from 0 up are usable scripts and give an empty text. Negative codes pick a message,
    // and those without a case of their own get the one about initialization.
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

void ManagedMonoBehaviourRef::RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance)
{
    // The behaviour leaves its lists around the rebuild, so the old instance
    // hears OnDisable and the new one OnEnable.
    MonoBehaviour* behaviour = host.Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(&host) : nullptr;
    // The state is asked again after the rebuild, not remembered, so the behaviour registers only
    // if it is active and enabled at that point.
    if (behaviour != nullptr && behaviour->IsActiveAndEnabled())
        behaviour->UnregisterFromManagers();
    ObjectStoredSerializableManagedRef::RebuildInstance(host, klass, instance);
    if (behaviour != nullptr && behaviour->IsActiveAndEnabled())
        behaviour->RegisterWithManagers();
}

void ManagedMonoBehaviourRef::ReportMissingScript(Object& host)
{
    if (GetClass() != nullptr)
        return;
    // The placeholder stays for a host that is no component, has no game object, or whose game
    // object has a null or empty name.
    const char* name = "<null>";
    if (host.Is<Vezoz::Component>())
        if (GameObject* gameObject = static_cast<Vezoz::Component&>(host).GetGameObjectPtr())
            if (gameObject->GetName() != nullptr && gameObject->GetName()[0] != '\0')
                name = gameObject->GetName();
    WarningStringWithInstanceID(FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name),
                                host.GetInstanceID());
}

// An ID that resolves to no script, such as 0, is accepted. A type of 1 or 2 is refused on a
// component with a game object, but accepted by a host that has neither script nor cache yet.
// After that the host's present kind decides: a scriptable one refuses only type 0, any other
// refuses 1 and 2.
bool ManagedMonoBehaviourRef::CanSetScript(Object& host, InstanceID scriptID)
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

// A missing script or cache counts as not initialized and ends in the second error. Abstract
// classes are tested first to get their own message.
bool ManagedMonoBehaviourRef::CanInstantiate(MonoScript* script, ScriptingClassPtr klass)
{
    const int32_t code = script && script->GetScriptCache() ? script->GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    const char* name = klass ? ScriptingClassGetName(klass) : "";
    if (code == kScriptTypeClassIsAbstract)
    {
        ErrorString(FormatString("Can not create instance of abstract class '%s'.", name));
        return false;
    }
    if (code == kScriptTypeMonoBehaviourDerived || code == kScriptTypeScriptableObjectDerived ||
        code == kScriptTypeEditorScriptableObjectDerived)
        return true;
    ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
    return false;
}

bool ManagedMonoBehaviourRef::IsScriptTypeSupported(Object&, int32_t scriptType)
{
    return scriptType == kScriptTypeMonoBehaviourDerived || scriptType == kScriptTypeScriptableObjectDerived ||
           scriptType == kScriptTypeEditorScriptableObjectDerived;
}

void ManagedMonoBehaviourRef::SetScriptCache(MonoScriptCache* cache)
{
    // The base call comes first because it updates m_ScriptCache, which the next line reads.
    // m_Methods points into that cache's own array, so it has to be refreshed with each change of
    // cache and is null when there are no methods.
    ObjectStoredSerializableManagedRef::SetScriptCache(cache);
    m_Methods = m_ScriptCache != nullptr && !m_ScriptCache->methods.empty() ? m_ScriptCache->methods.data() : nullptr;
}

// IManagedObjectHost -----------------------------------------------------------------

namespace
{
    // Walks from the type itself towards its bases, so the nearest type with the attribute wins
    // and derived types inherit it. The attribute's value is the accessor function's address,
    // stored as a plain pointer and cast back here.
    ManagedObjectHostAccessor FindHostAccessor(const RuntimeTypeRecord* type)
    {
        for (; type != nullptr; type = type->base)
            for (uint64_t i = 0; i < type->attributeCount; ++i)
                if (type->attributes[i].kindKey == kManagedObjectHostInterfaceKey)
                    return reinterpret_cast<ManagedObjectHostAccessor>(const_cast<void*>(type->attributes[i].value));
        return nullptr;
    }
}

IManagedObjectHost* IManagedObjectHost::GetManagedObjectHost(Object* object)
{
    if (object == nullptr)
        return nullptr;
    ManagedObjectHostAccessor accessor = FindHostAccessor(object->GetTypeRecord());
    // The accessor does the conversion from Object to the interface; a type without one hosts no
    // managed object and gives null.
    return accessor != nullptr ? accessor(object) : nullptr;
}

bool IManagedObjectHost::TypeHostsManagedObject(const RuntimeTypeRecord& type) { return FindHostAccessor(&type) != nullptr; }
