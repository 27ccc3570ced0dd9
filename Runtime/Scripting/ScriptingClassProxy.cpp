/*
 * Keeps a table of managed-class records, indexed by id, whose constant part comes from the proxy
 * lists and whose live part is filled when scripting resolves them.
 * RegisterAllScriptingClassProxies enters a resolve and a clear function per id in the registry;
 * running those later reaches the same record through GetScriptingClassProxy and calls Resolve or
 * Clear on it. GetScriptingClassProxy also ties a record to its descriptor and field list on first
 * touch, so records must be obtained through it.
 */
#include "Runtime/Scripting/ScriptingClassProxy.h"

#include <cstring>
#include <array>
#include <utility>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/CoreString.h"

namespace
{
    // Field records: VezozEngine.Object's cached pointer and GUIContent's three
    // fields, read by the immediate-mode GUI.
    ScriptingClassProxyField s_ObjectFields[] = {{-1, "CachedPtr", nullptr}};
    ScriptingClassProxyField s_GUIContentFields[] = {{-1, "Text", nullptr}, {-1, "Image", nullptr}, {-1, "Tooltip", nullptr}};

// Each of these macros expands to a pointer and a count, so a single list argument fills both
// members of ProxyFields.
#define VZ_NO_FIELDS nullptr, 0u
#define VZ_FIELDS_CachedPtr s_ObjectFields, 1u
#define VZ_FIELDS_GUIContent s_GUIContentFields, 3u

    struct ProxyFields
    {
        ScriptingClassProxyField* fields;
        uint32_t count;
    };

    // This table, kFields and the id enum include the same two lists in the same order, core
    // first, so an id indexes its own row: with 302 core entries, the first module proxy has id
    // 302 and sits at index 302.
    const ScriptingClassProxyDescriptor kDescriptors[kScriptingClassProxyCount] = {
#define VZ_PROXY(id, assembly, ns, name, registration, size, fields) {assembly, ns, name, registration, size},
#include "Runtime/Scripting/CoreScriptingClassProxies.inc"
#include "Runtime/Scripting/ModuleScriptingClassProxies.inc"
#undef VZ_PROXY
    };

    const ProxyFields kFields[kScriptingClassProxyCount] = {
#define VZ_PROXY(id, assembly, ns, name, registration, size, fields) {fields},
#include "Runtime/Scripting/CoreScriptingClassProxies.inc"
#include "Runtime/Scripting/ModuleScriptingClassProxies.inc"
#undef VZ_PROXY
    };

    ScriptingClassProxy s_Proxies[kScriptingClassProxyCount];

    // The id is a template argument because the registry stores plain function pointers; each
    // instantiation carries its own index.
    template<uint32_t I>
    void ResolveProxy()
    {
        GetScriptingClassProxy(static_cast<ScriptingClassProxyId>(I)).Resolve();
    }
    template<uint32_t I>
    void ClearProxy()
    {
        GetScriptingClassProxy(static_cast<ScriptingClassProxyId>(I)).Clear();
    }

    struct ProxyFunctions
    {
        ScriptingClassProxyFunction resolve;
        ScriptingClassProxyFunction clear;
    };
    template<uint32_t... I>
    constexpr auto MakeProxyFunctions(std::integer_sequence<uint32_t, I...>)
    {
        return std::array<ProxyFunctions, sizeof...(I)>{ProxyFunctions{&ResolveProxy<I>, &ClearProxy<I>}...};
    }
    constexpr auto kProxyFunctions = MakeProxyFunctions(std::make_integer_sequence<uint32_t, kScriptingClassProxyCount>());

    // Testing the first proxy is enough, since RegisterAllScriptingClassProxies enters the whole
    // set in one loop.
    bool IsRegisteredIn(const ScriptingClassProxyRegistry& registry)
    {
        for (size_t i = 0; i < registry.size(); ++i)
            if (registry[i].lookup == kProxyFunctions[0].resolve)
                return true;
        return false;
    }
}

ScriptingClassProxy& GetScriptingClassProxy(ScriptingClassProxyId id)
{
    ScriptingClassProxy& proxy = s_Proxies[id];
    if (proxy.descriptor == nullptr)
    {
        // First touch: the declared state (class null, handle empty, offsets -1).
        proxy.descriptor = &kDescriptors[id];
        proxy.fields = kFields[id].fields;
        proxy.fieldCount = kFields[id].count;
    }
    return proxy;
}

void ScriptingClassProxy::Resolve()
{
    klass = FindScriptingClass(descriptor->assembly, descriptor->lookupNamespace, descriptor->lookupName);
    // For a class that is not found, no array is made and no offsets are looked up; klass stays
    // null, which callers can test.
    if (klass == nullptr)
        return;
    // The local reference ends with this function, so the strong handle is what keeps the empty
    // array alive.
    ScriptingArrayPtr empty = ScriptingArrayNew(klass, descriptor->elementSize, 0);
    arrayHandle.AcquireStrong(empty.Get());
    for (uint32_t i = 0; i < fieldCount; ++i)
    {
        // The record name CachedPtr is looked up as m_CachedPtr.
        core::string managedName("m_", kMemTempAlloc);
        managedName += fields[i].name;
        fields[i].field = ScriptingClassGetFieldByName(klass, managedName.c_str());
        // A class without the field leaves the record unresolved (offset -1).
        fields[i].offset = ScriptingFieldGetOffset(fields[i].field);
    }
}

void ScriptingClassProxy::Clear()
{
    klass = nullptr;
    arrayHandle.Release();
    for (uint32_t i = 0; i < fieldCount; ++i)
    {
        fields[i].field = nullptr;
        fields[i].offset = -1;
    }
}

const ScriptingClassProxyField* ScriptingClassProxy::Field(const char* name) const
{
    for (uint32_t i = 0; i < fieldCount; ++i)
        if (std::strcmp(fields[i].name, name) == 0)
            return &fields[i];
    return nullptr;
}

void RegisterAllScriptingClassProxies()
{
    ScriptingClassProxyRegistry& registry = GetScriptingClassProxyRegistry();
    // The start-up may run more than once per registry; each proxy is entered once.
    if (IsRegisteredIn(registry))
        return;
    for (uint32_t i = 0; i < kScriptingClassProxyCount; ++i)
    {
        // Called for its first-touch work: Resolve reads the descriptor and must find it set.
        GetScriptingClassProxy(static_cast<ScriptingClassProxyId>(i));
        RegisterScriptingClassProxy(registry, kDescriptors[i].registrationName, kProxyFunctions[i].resolve, kProxyFunctions[i].clear);
    }
}

// The GUI slot's default answer is the style class's proxy, defined here
// with the proxies rather than beside the slots, which sit below scripting.
ScriptingClassPtr IIMGUI::GetGUIStyleClass()
{
    return GetScriptingClassProxyClass(kProxy_VezozEngine_GUIStyle);
}
