/*
 * Ties an engine object to its managed script: a script id or a bare class becomes a counted class
 * cache plus a managed instance, and the instance's fields are then run through the serialization
 * visitors. SetScript, SetClass and CopyScriptFrom lead through the virtual RebuildInstance to
 * CreateInstance, which drops the old instance and cache before it takes new ones. Reading the
 * script part can replace the instance, so a host must transfer that part before the managed
 * fields; without an instance the managed part transfers nothing. The script id and the cache are
 * separate state, since a reference may be bound to a class that has no script object.
 */
#include "Runtime/Mono/Serialization/SerializableManagedRef.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{

    // "Game" and "Player" give "Game.Player"; with an empty namespace the result is "Player",
    // without a leading dot.
    core::string JoinName(const core::string& ns, const core::string& name)
    {
        if (ns.empty())
            return name;
        return ns + "." + name;
    }

    // Id 0, an id that resolves to nothing and an object of another type all come back as null, so
    // callers need just one test.
    MonoScript* ResolveScript(InstanceID id)
    {
        Object* object = id != 0 ? PPtr<Object>(id).Resolve() : nullptr;
        return object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
    }

    // The shared cache of a class with one reference held for the caller.
    MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object& host, int32_t executionOrder)
    {
        MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, &host, executionOrder);
        MonoManager* manager = GetMonoManagerPtr();
        if (manager != nullptr && klass != nullptr)
        {
            // Asked before the cache is filed: a cache the manager already knows is shared and
            // needs an extra reference for the caller, while a new one serves with the reference
            // it came with. After filing, the two cases could no longer be told apart.
            if (manager->FindScriptCache(cache->key) == cache)
                cache->Retain();
            manager->FileScriptCache(cache);
        }
        return cache;
    }
}

core::string SerializableManagedRef::GetDescriptiveName(Object&) const { return GetScriptClassName(); }

bool SerializableManagedRef::PrepareHostDestruction(Object&) { return true; }

void SerializableManagedRef::ReportMissingScript(Object&) {}

bool SerializableManagedRef::CanSetScript(Object&, InstanceID) { return true; }

// Other negative types are refused, and CreateInstance then stops with the cache set but no
// instance made.
bool SerializableManagedRef::IsScriptTypeSupported(Object&, int32_t scriptType)
{
    return scriptType == kScriptTypeNotInherited || scriptType >= 0;
}

// The old pointer is overwritten without being released, so a caller must have let the previous
// cache go first, as CreateInstance does through ReleaseInstance.
void SerializableManagedRef::SetScriptCache(MonoScriptCache* cache)
{
    m_ScriptCache = cache;
    if (cache != nullptr)
        cache->Retain();
}

// The script object is asked first; the cached class answers for a reference bound to a class
// alone. With neither, the name is empty.
core::string SerializableManagedRef::GetScriptClassName() const
{
    if (MonoScript* script = ResolveScript(m_Script))
        return JoinName(script->GetNameSpace(), script->GetScriptClassName());
    if (ScriptingClassPtr klass = GetClass())
        return JoinName(core::string(klass->Namespace().c_str()), core::string(klass->Name().c_str()));
    return core::string();
}

// Gives null while the host has no usable instance, even if the class has such a method. Static
// methods are not found.
ScriptingMethodPtr SerializableManagedRef::FindMethod(Object& host, const char* name) const
{
    if (IsInstanceNull(host) || GetClass() == nullptr)
        return nullptr;
    return ScriptingFindMethodWithFlags(GetClass(), name, kScriptingMethodNoStatic);
}

// The decision rests on the type in the script's cache; klass supplies nothing but the name for
// the error text. A null script, or one without a cache, counts as not initialized.
bool SerializableManagedRef::CanInstantiate(MonoScript* script, ScriptingClassPtr klass)
{
    const int32_t type = script && script->GetScriptCache() ? script->GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    const char* name = klass ? klass->Name().c_str() : "";
    if (type == kScriptTypeClassIsAbstract)
    {
        ErrorString(FormatString("Can not create instance of abstract class '%s'.", name));
        return false;
    }
    if (type == kScriptTypeNotInherited || type >= 0)
        return true;
    ErrorString(FormatString("Incompatible class %s : can't be instantiated.", name));
    return false;
}

// A null result covers a null class, a class without a script and a script that can't be
// instantiated. The second case logs nothing here, because SetClass can go on with the class
// alone.
MonoScript* SerializableManagedRef::FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* script = FindMonoScriptForClass(klass);
    if (script == nullptr)
        return nullptr;
    return CanInstantiate(script, klass) ? script : nullptr;
}

void SerializableManagedRef::SetClass(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance)
{
    // A null class does not clear the reference: the hook runs, and the present script, cache and
    // instance stay.
    if (klass == nullptr)
    {
        ReportMissingScript(host);
        return;
    }
    if (MonoScript* script = FindScriptForClass(klass))
        SetScript(host, script->GetInstanceID(), instance);
    else
        RebuildInstance(host, klass, instance);
}

void SerializableManagedRef::SetScript(Object& host, InstanceID script, const ScriptingObjectPtr& instance)
{
    // Setting the id already held rebuilds nothing, and an instance passed along with it is not
    // bound. So reading script id 0 into a reference bound to a class alone leaves that class and
    // its instance in place.
    if (script == m_Script)
    {
        ReportMissingScript(host);
        return;
    }
    // A script the subclass refuses is stored as 0, not left at the old id, and the rebuild below
    // then runs with a null class. The id must be stored before that rebuild, because
    // RebuildInstance resolves m_Script again.
    m_Script = CanSetScript(host, script) ? script : 0;
    MonoScript* resolved = ResolveScript(m_Script);
    RebuildInstance(host, resolved ? resolved->GetClass() : nullptr, instance);
}

void SerializableManagedRef::CopyScriptFrom(Object& host, const SerializableManagedRef& other)
{
    // A source bound to its class alone gives the copy its class alone: the
    // source's fields read into the copy next carry its empty script
    // reference, which would take a script found for the class away again
    // (and the class with it) when one has been made for it since.
    if (other.m_Script == 0 && other.GetClass() != nullptr)
        RebuildInstance(host, other.GetClass(), nullptr);
    else if (other.m_Script == 0)
        SetClass(host, nullptr, nullptr);
    else
        SetScript(host, other.m_Script, nullptr);
}

// The class argument counts only when m_Script resolves to no script.
void SerializableManagedRef::RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance)
{
    CreateInstance(host, klass, instance, ResolveScript(m_Script));
}

// The early returns leave the new cache in place without an instance, so the class and script type
// can still be asked for afterwards.
void SerializableManagedRef::CreateInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance, MonoScript* script)
{
    ReleaseInstance(host);
    // The script's class wins over the class argument.
    MonoScriptCache* cache = script ? AcquireScriptCache(script->GetClass(), host, script->GetExecutionOrder())
                                    : AcquireScriptCache(klass, host, 0);
    SetScriptCache(cache);
    // SetScriptCache took a reference of its own, so the acquired one is given back. A count of n
    // goes to n+1 on acquiring, n+2 on setting and n+1 here; that remaining one belongs to
    // m_ScriptCache until ReleaseInstance.
    ReleaseMonoScriptCache(cache);
    if (!IsScriptTypeSupported(host, m_ScriptCache->scriptType))
    {
        if (IsPlayMode())
            WarningStringWithInstanceID(GetScriptErrorMessage(), host.GetInstanceID());
        return;
    }
    ScriptingClassPtr scriptClass = m_ScriptCache->klass;
    if (scriptClass == nullptr)
        return;
    // An instance handed in is connected and stored as it is; its constructor is not run here.
    if (instance != nullptr)
    {
        ConnectScriptingWrapperToObject(instance, &host);
        SetInstance(host, instance);
        return;
    }
    ScriptingObjectPtr created = ScriptingObjectNew(scriptClass);
    if (created == nullptr)
    {
        if (IsPlayMode())
            WarningStringWithInstanceID(FormatString("The script '%s' could not be instantiated!", GetScriptClassName().c_str()),
                                        host.GetInstanceID());
        return;
    }
    // Bound before its constructor runs, so the constructor sees its host.
    ConnectScriptingWrapperToObject(created, &host);
    SetInstance(host, created);
    ScriptingExceptionPtr exception;
    ScriptingMethodPtr constructor = scriptClass->FindMethod(".ctor", 0, mrt::MethodFilter::NoStatic);
    // A class without a parameterless constructor keeps its instance as allocated. An exception
    // from the constructor is logged, and the instance stays set on the host all the same.
    if (constructor != nullptr)
    {
        constructor->Invoke(created.Get(), nullptr, &exception);
        if (exception)
            LogScriptingException(exception, host.GetInstanceID(), nullptr);
    }
}

// Drops the instance and the cache but keeps m_Script, which RebuildInstance still needs to find
// the script.
void SerializableManagedRef::ReleaseInstance(Object& host)
{
    if (HasInstance(host))
        SetInstance(host, nullptr);
    if (m_ScriptCache != nullptr)
    {
        // The member is cleared before the release, so code reached from the release can't come
        // upon a cache that is going away.
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        ReleaseMonoScriptCache(cache);
    }
}

void SerializableManagedRef::TransferBinaryWrite(Object& host, BinaryWriteVisitor& visitor, bool scriptPart)
{
    if (scriptPart)
    {
        PPtr<MonoScript> script(m_Script);
        visitor.Transfer(script, "m_Script");
    }
    else if (HasInstance(host))
        TransferManagedFields(visitor, GetInstance(host).Get(), GetClass(), m_ScriptCache);
}

// A changed script id replaces the instance here, and the later call for the managed part then
// fills the new one.
void SerializableManagedRef::TransferBinaryRead(Object& host, BinaryReadVisitor& visitor, bool scriptPart)
{
    if (scriptPart)
    {
        PPtr<MonoScript> script(m_Script);
        visitor.Transfer(script, "m_Script");
        SetScript(host, script.GetInstanceID(), nullptr);
    }
    else if (HasInstance(host))
        TransferManagedFields(visitor, GetInstance(host).Get(), GetClass(), m_ScriptCache);
}

void SerializableManagedRef::TransferRemapPPtrs(Object& host, PPtrRemapVisitor& visitor, bool scriptPart)
{
    if (scriptPart)
    {
        InstanceID id = m_Script;
        visitor.RemapInstanceID(id, 0);
        // A visitor that doesn't write back merely sees the id. With one that does, an id the
        // remapping left as it was makes SetScript return without a rebuild.
        if (visitor.IsWriteBack())
            SetScript(host, id, nullptr);
    }
    else if (HasInstance(host))
        TransferManagedFields(visitor, GetInstance(host).Get(), GetClass(), m_ScriptCache);
}

void SerializableManagedRef::TransferTypeTreeBuild(Object& host, TypeTreeBuildVisitor& visitor, bool scriptPart)
{
    if (scriptPart)
    {
        // The visitor works on a local copy, so describing the layout can't change the script.
        PPtr<MonoScript> script(m_Script);
        visitor.Transfer(script, "m_Script");
    }
    else if (HasInstance(host))
        TransferManagedFields(visitor, GetInstance(host).Get(), GetClass(), m_ScriptCache);
}

void SerializableManagedRef::TransferTypeTreeRead(Object& host, TypeTreeReadVisitor& visitor, bool scriptPart)
{
    if (scriptPart)
    {
        // Starts from the current id: if the stored data has no m_Script to read, SetScript gets
        // the same id back and the instance survives.
        PPtr<MonoScript> script(m_Script);
        ConversionFunction conversion = nullptr;
        if (visitor.BeginTransfer("m_Script", "PPtr<MonoScript>", &conversion, kAcceptAnyType) > 0)
        {
            script.Transfer(visitor);
            visitor.EndTransfer();
        }
        SetScript(host, script.GetInstanceID(), nullptr);
    }
    else if (HasInstance(host))
    {
        ScriptingClassPtr klass = GetClass();
        if (klass != nullptr)
            visitor.OverrideCurrentTypeName(klass->Name().c_str());
        TransferManagedFields(visitor, GetInstance(host).Get(), klass, m_ScriptCache);
    }
}

// What a script instance holds is let go when its host goes: references
// count and nothing traces, so two components that name each other (a view
// and its camera's holder, a view and the registry it hands itself to, a
// script naming itself as the host of its delayed calls) would otherwise keep
// each other alive for ever. A destroyed object reads as null through its
// peer already; strings hold nothing and stay.
void ReleaseInstanceReferences(mrt::Object* instance)
{
    if (instance == nullptr)
        return;
    const mrt::ClassInfo* stringClass = mrt::TypeOf<mrt::String>::Get();
    // The parent classes are walked too, so references declared in a base class are let go as
    // well.
    for (const mrt::ClassInfo* c = instance->GetClass(); c != nullptr; c = c->Parent())
        for (const mrt::FieldInfo* field : c->Fields())
        {
            // A static field belongs to the class and may still be in use by other instances.
            if (field->IsStatic())
                continue;
            // A field of a type no class is registered for (a plain enum)
            // holds no reference.
            const mrt::ClassInfo* type = nullptr;
            try
            {
                type = field->GetType();
            }
            catch (const std::exception&)
            {
                continue;
            }
            if (type == nullptr || type->IsValueType() || type == stringClass)
                continue;
            // The slot stores the class's own pointer (an interface's points
            // inside its object): the class turns it into the object whose
            // count the slot holds.
            void** slot = static_cast<void**>(field->AddressIn(instance));
            // The slot is emptied before the count is dropped, because dropping it may destroy the
            // object and run code that comes back to this instance; such code then finds null.
            // Adopt takes over the count the slot held without adding one, so leaving the scope
            // drops exactly that count.
            if (void* stored = *slot)
            {
                *slot = nullptr;
                const mrt::Ref<mrt::Object> dropped = mrt::Ref<mrt::Object>::Adopt(type->ReferenceToObject(stored));
            }
        }
}
