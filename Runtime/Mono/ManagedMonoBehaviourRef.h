#pragma once

// The managed reference that a script component embeds: the general link of
// a script host (script, shared script cache, managed fields) with the
// instance kept in the host Object's cached managed object, and the cache's
// method table at hand for the message calls.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/SerializableManagedRef.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class MonoScript;

class ManagedMonoBehaviourRef : public ObjectStoredSerializableManagedRef
{
public:
    ~ManagedMonoBehaviourRef() override;

    // The host's managed instance: the cached object of a strong handle,
    // else the handle's target; null when there is none.
    static ScriptingObjectPtr GetInstanceOf(const Object& host);
    // Whether the instance still has its native object (a method that
    // destroyed its own host leaves it without).
    static bool IsInstanceAlive(const Object& host);

    bool IsInstanceNull(Object& host) const override { return !GetInstanceOf(host); }
    bool HasInstance(Object& host) const override { return static_cast<bool>(GetInstanceOf(host)); }
    ScriptingObjectPtr GetInstance(Object& host) const override { return GetInstanceOf(host); }
    void SetInstance(Object& host, const ScriptingObjectPtr& instance) override;
    core::string GetDescriptiveName(Object& host) const override;
    bool PrepareHostDestruction(Object& host) override;
    void RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance) override;
    void ReportMissingScript(Object& host) override;
    core::string GetScriptErrorMessage() const override;
    bool CanSetScript(Object& host, InstanceID script) override;
    bool CanInstantiate(MonoScript* script, ScriptingClassPtr klass) override;
    bool IsScriptTypeSupported(Object& host, int32_t scriptType) override;
    void SetScriptCache(MonoScriptCache* cache) override;

    MonoScript* GetScriptObject() const;
    // Loading names the script before the host is read: the id is taken as
    // stored, without the checks and rebuild of setting a script.
    void SetLoadedScript(InstanceID script) { m_Script = script; }
    // The loaded script's class name, else the class's, without namespace;
    // empty without either.
    core::string GetPlainScriptClassName() const;

    // The cache's method table, indexed by message index; null entries are
    // absent or rejected methods.
    ScriptingMethodPtr GetMethod(int index) const
    {
        return m_Methods != nullptr && m_ScriptCache != nullptr && (size_t)index < m_ScriptCache->methods.size()
                   ? m_Methods[index]
                   : nullptr;
    }
    // The frame message at that index serves only the canvases.
    bool IsCanvasFrameOnly(int index) const
    {
        return m_ScriptCache != nullptr && index >= 0 && index < 32 && ((m_ScriptCache->canvasFrameOnly >> index) & 1u) != 0;
    }
    bool HasMethodTable() const { return m_Methods != nullptr && m_ScriptCache != nullptr; }
    bool IsStateMachine() const { return m_ScriptCache != nullptr && m_ScriptCache->isStateMachine; }
    bool IsScriptableObjectKind() const
    {
        return m_ScriptCache != nullptr && (m_ScriptCache->scriptType == 1 || m_ScriptCache->scriptType == 2);
    }

private:
    ScriptingMethodPtr* m_Methods = nullptr;
};

// Objects that host a managed instance list this interface in their type
// record; generic code reaches their reference through it.
class IManagedObjectHost
{
public:
    virtual ~IManagedObjectHost() = default;
    virtual ManagedMonoBehaviourRef& GetManagedReference() = 0;
    virtual void ReleaseManagedInstance() = 0;

    // The host part of the object, or null when its type lists no host.
    static IManagedObjectHost* GetManagedObjectHost(Object* object);
    // Whether the type (or a base) lists the host accessor.
    static bool TypeHostsManagedObject(const RuntimeTypeRecord& type);
};

// The key under which a type record lists the host accessor.
inline constexpr uint64_t kManagedObjectHostInterfaceKey = 0x4D4F484F53540001ull;
typedef IManagedObjectHost* (*ManagedObjectHostAccessor)(Object* object);
