#pragma once

// The link of a script-hosting engine object to its script: the script's
// instance id ("m_Script"), the counted cache of the script's class, and,
// through the host, the managed instance. Where the instance is kept is the
// subclass's choice. The host's five transfers each call the reference
// twice: once where "m_Script" belongs in its layout (scriptPart true) and
// once where its managed fields belong (scriptPart false).

#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class BinaryReadVisitor;
class BinaryWriteVisitor;
class MonoScript;
class PPtrRemapVisitor;
class TypeTreeBuildVisitor;
class TypeTreeReadVisitor;

class SerializableManagedRef
{
public:
    SerializableManagedRef() = default;
    virtual ~SerializableManagedRef() = default;
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    virtual bool IsInstanceNull(Object& host) const = 0;
    virtual bool HasInstance(Object& host) const = 0;
    virtual ScriptingObjectPtr GetInstance(Object& host) const = 0;
    virtual void SetInstance(Object& host, const ScriptingObjectPtr& instance) = 0;
    virtual core::string GetDescriptiveName(Object& host) const;
    virtual bool PrepareHostDestruction(Object& host);
    virtual void ReleaseInstance(Object& host);
    virtual void RebuildInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance);
    virtual void ReportMissingScript(Object& host);
    virtual core::string GetScriptErrorMessage() const = 0;
    virtual bool CanSetScript(Object& host, InstanceID script);
    virtual bool ReservedQuery() const { return false; }
    virtual bool CanInstantiate(MonoScript* script, ScriptingClassPtr klass);
    virtual bool IsScriptTypeSupported(Object& host, int32_t scriptType);
    virtual void ReservedHook() {}
    // Stores the cache and takes one counted reference on it.
    virtual void SetScriptCache(MonoScriptCache* cache);

    InstanceID GetScript() const { return m_Script; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    int32_t GetExecutionOrder() const { return m_ScriptCache ? m_ScriptCache->executionOrder : 0; }
    int32_t GetScriptType() const { return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized; }
    core::string GetScriptClassName() const;
    ScriptingMethodPtr FindMethod(Object& host, const char* name) const;
    MonoScript* FindScriptForClass(ScriptingClassPtr klass);
    void SetClass(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance);
    void SetScript(Object& host, InstanceID script, const ScriptingObjectPtr& instance);
    void CopyScriptFrom(Object& host, const SerializableManagedRef& other);
    void CreateInstance(Object& host, ScriptingClassPtr klass, const ScriptingObjectPtr& instance, MonoScript* script);

    void TransferBinaryWrite(Object& host, BinaryWriteVisitor& visitor, bool scriptPart);
    void TransferBinaryRead(Object& host, BinaryReadVisitor& visitor, bool scriptPart);
    void TransferRemapPPtrs(Object& host, PPtrRemapVisitor& visitor, bool scriptPart);
    void TransferTypeTreeBuild(Object& host, TypeTreeBuildVisitor& visitor, bool scriptPart);
    void TransferTypeTreeRead(Object& host, TypeTreeReadVisitor& visitor, bool scriptPart);
    // The host's template transfer calls this for either part.
    template<class TransferFunction>
    void Transfer(Object& host, TransferFunction& transfer, bool scriptPart)
    {
        if constexpr (std::is_same_v<TransferFunction, BinaryWriteVisitor>)
            TransferBinaryWrite(host, transfer, scriptPart);
        else if constexpr (std::is_same_v<TransferFunction, BinaryReadVisitor>)
            TransferBinaryRead(host, transfer, scriptPart);
        else if constexpr (std::is_same_v<TransferFunction, PPtrRemapVisitor>)
            TransferRemapPPtrs(host, transfer, scriptPart);
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuildVisitor>)
            TransferTypeTreeBuild(host, transfer, scriptPart);
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeReadVisitor>)
            TransferTypeTreeRead(host, transfer, scriptPart);
    }

protected:
    InstanceID m_Script = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
};

// References whose instance is stored in the host object.
class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
};

// Clears every reference the instance's fields hold (strings aside), for a
// host that is going away: see the definition for why.
void ReleaseInstanceReferences(mrt::Object* instance);
