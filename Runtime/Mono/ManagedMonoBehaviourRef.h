#pragma once

// The link from a native object to the managed script instance it hosts:
// which MonoScript it uses and that class's shared script cache. The
// instance itself is the host Object's cached managed object.
//
// SerializableManagedRef is the general form; ManagedMonoBehaviourRef is the
// one MonoBehaviour embeds, which also keeps the cache's method table at hand.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class MonoScript;
class ManagedMonoBehaviourRef;

// The seam through which the managed-field transfer serializes a hosted
// instance's fields under each visitor. Installed once at start by the
// serialization of managed fields; while none is installed the fields are
// neither written nor read (the host's own fields still are).
struct ManagedFieldTransferFunctions
{
    void (*binaryWrite)(Object& host, const ScriptingObjectPtr& instance, MonoScriptCache* cache, BinaryWriteVisitor& transfer);
    void (*binaryRead)(Object& host, const ScriptingObjectPtr& instance, MonoScriptCache* cache, BinaryReadVisitor& transfer);
    void (*remapPPtrs)(Object& host, const ScriptingObjectPtr& instance, MonoScriptCache* cache, PPtrRemapVisitor& transfer);
    void (*typeTreeBuild)(Object& host, const ScriptingObjectPtr& instance, MonoScriptCache* cache, TypeTreeBuildVisitor& transfer);
    void (*typeTreeRead)(Object& host, const ScriptingObjectPtr& instance, MonoScriptCache* cache, TypeTreeReadVisitor& transfer);
};
// Null restores the default (nothing transferred). The table is borrowed.
void SetManagedFieldTransferFunctions(const ManagedFieldTransferFunctions* functions);
const ManagedFieldTransferFunctions* GetManagedFieldTransferFunctions();

class SerializableManagedRef
{
public:
    SerializableManagedRef() = default;
    virtual ~SerializableManagedRef();
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    // The host's managed instance: the cached object of a strong handle,
    // else the handle's target; null when there is none.
    static ScriptingObjectPtr GetInstanceOf(const Object& host);
    // Whether the instance still has its native object (a method that
    // destroyed its own host leaves it without).
    static bool IsInstanceAlive(const Object& host);

    virtual bool IsInstanceNull(const Object& host) const { return !GetInstanceOf(host); }
    bool HasInstance(const Object& host) const { return !IsInstanceNull(host); }
    ScriptingObjectPtr GetInstance(const Object& host) const { return GetInstanceOf(host); }
    // Binds (or, for null, unbinds) the instance to the host.
    virtual void SetInstance(Object& host, const ScriptingObjectPtr& instance);
    virtual core::string GetNameForMessages(const Object& host) const;
    virtual bool DisableScriptObject(Object& host) { (void)host; return true; }
    // Clears the instance and drops the cache.
    virtual void Release(Object& host);
    virtual void RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& existing);
    virtual void ReportScriptMissing(Object& host) { (void)host; }
    core::string GetScriptTypeMessage() const;
    virtual bool IsScriptAcceptable(Object& host, InstanceID scriptID) const { (void)host; (void)scriptID; return true; }
    virtual bool CanCreateInstance(MonoScriptCache* cache, ScriptingClassPtr klass) const;
    virtual bool AcceptsScriptType(int32_t code) const { return code == kScriptTypeNotInherited || code >= 0; }
    virtual void SetCache(MonoScriptCache* cache);

    // Sets the script (by instance id; 0 for none) and rebuilds the instance
    // for its class; an existing managed object is bound instead of a new one.
    void SetScript(Object& host, InstanceID scriptID, const ScriptingObjectPtr& existing = ScriptingObjectPtr());
    InstanceID GetScriptID() const { return m_Script; }
    MonoScript* GetScript() const;
    MonoScriptCache* GetCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    int32_t GetScriptType() const { return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized; }
    // The loaded script's class name, else the class's; empty without either.
    core::string GetScriptClassName() const;
    // An instance method of that name (any parameter count) in the class or its parents.
    ScriptingMethodPtr FindMethod(const char* name) const;

protected:
    InstanceID m_Script = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
};

class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
};

class ManagedMonoBehaviourRef : public ObjectStoredSerializableManagedRef
{
public:
    core::string GetNameForMessages(const Object& host) const override;
    bool DisableScriptObject(Object& host) override;
    void RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& existing) override;
    void ReportScriptMissing(Object& host) override;
    bool IsScriptAcceptable(Object& host, InstanceID scriptID) const override;
    bool CanCreateInstance(MonoScriptCache* cache, ScriptingClassPtr klass) const override;
    bool AcceptsScriptType(int32_t code) const override { return code == 0 || code == 1 || code == 2; }
    void SetCache(MonoScriptCache* cache) override;

    // The cache's method table, indexed by message index; null entries are
    // absent or rejected methods.
    ScriptingMethodPtr GetMethod(int index) const
    {
        return m_Methods != nullptr && m_ScriptCache != nullptr && (size_t)index < m_ScriptCache->methods.size()
                   ? m_Methods[index]
                   : nullptr;
    }
    bool HasMethodTable() const { return m_Methods != nullptr; }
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
};

// The key under which a type record lists the host accessor.
inline constexpr uint64_t kManagedObjectHostInterfaceKey = 0x4D4F484F53540001ull;
typedef IManagedObjectHost* (*ManagedObjectHostAccessor)(Object* object);
