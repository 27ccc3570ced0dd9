#pragma once

// Managed-class proxies: for every managed class that the bindings declare,
// a static record of its class, a strong handle on an empty array of it and
// the byte offsets of the fields native code reads. All of them are
// registered once at engine start, resolved together when scripting starts
// and cleared together when it shuts down; before and after, every class is
// null and every offset -1.

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingClassProxyField
{
    int32_t offset;
    // Without its "m_" prefix.
    const char* name;
    ScriptingFieldPtr field;
};

struct ScriptingClassProxyDescriptor
{
    const char* assembly;
    // Nested classes: an empty namespace and the bare nested name.
    const char* lookupNamespace;
    const char* lookupName;
    const char* registrationName;
    int32_t elementSize;
};

struct ScriptingClassProxy
{
    ScriptingClassPtr klass;
    ScriptingGCHandle arrayHandle;
    ScriptingClassProxyField* fields;
    uint32_t fieldCount;
    const ScriptingClassProxyDescriptor* descriptor;

    // Looks the class up silently, takes the empty array and the field offsets.
    void Resolve();
    // Back to class null, handle -1 and every field offset -1.
    void Clear();
    // The field record of that name (without "m_"), or null.
    const ScriptingClassProxyField* Field(const char* name) const;
};

enum ScriptingClassProxyId : uint32_t
{
#define VZ_PROXY(id, assembly, ns, name, registration, size, fields) kProxy_##id,
#include "Runtime/Scripting/CoreScriptingClassProxies.inc"
    kCoreScriptingClassProxyCount,
    // The module ids continue at the core count.
    kModuleScriptingClassProxyIdsFollow = kCoreScriptingClassProxyCount - 1,
#include "Runtime/Scripting/ModuleScriptingClassProxies.inc"
#undef VZ_PROXY
    kScriptingClassProxyCount
};
static_assert(kCoreScriptingClassProxyCount == 302, "core-module proxies");
static_assert(kScriptingClassProxyCount - kCoreScriptingClassProxyCount == 200, "other module proxies");

ScriptingClassProxy& GetScriptingClassProxy(ScriptingClassProxyId id);
inline ScriptingClassPtr GetScriptingClassProxyClass(ScriptingClassProxyId id) { return GetScriptingClassProxy(id).klass; }

// Appends every proxy to the proxy registry once; later calls add nothing.
// The engine start-up runs it after the registry exists.
void RegisterAllScriptingClassProxies();
