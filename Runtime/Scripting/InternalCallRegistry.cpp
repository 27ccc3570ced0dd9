#include "Runtime/Scripting/InternalCallRegistry.h"

#include <atomic>

#include "Runtime/Utilities/RuntimeInitialize.h"

// The bindings of every list of the core module; each is defined by the unit
// of the engine area it belongs to.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CoreModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    dynamic_array<IcallHook>* s_Hooks = nullptr;

    ScriptingClassProxyRegistry* s_ProxyRegistry = nullptr;

    CallbackArray<> s_SetupCallbacks;
    CallbackArray<> s_CleanupCallbacks;

    // What the lists hold, for the already-registered test: the callback
    // list type answers no membership queries.
    constexpr uint32_t kMaxClassTableCallbacks = CallbackArrayBase::kMaxCallback;
    void (*s_SetupFunctions[kMaxClassTableCallbacks])() = {};
    void (*s_CleanupFunctions[kMaxClassTableCallbacks])() = {};
    uint32_t s_SetupCount = 0;
    uint32_t s_CleanupCount = 0;

    bool AddOnce(CallbackArray<>& list, void (*functions[])(), uint32_t& count, void (*function)())
    {
        if (function == nullptr)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (functions[i] == function)
                return false;
        if (count < kMaxClassTableCallbacks)
            functions[count++] = function;
        // A full list refuses with its own error report.
        list.Register(function);
        return true;
    }
}

void RegisterIcallRaw(const char* name, IcallFunction function, const std::type_info& type)
{
    if (s_Hooks != nullptr)
        for (IcallHook hook : *s_Hooks)
            hook(name, function);
    mrt::RegisterInternalCallRaw(name, function, type);
}

void AddIcallHook(IcallHook hook)
{
    if (s_Hooks == nullptr)
        s_Hooks = new dynamic_array<IcallHook>(kMemDynamicArray);
    s_Hooks->push_back(hook);
}

void CleanupIcallHooks()
{
    delete s_Hooks;
    s_Hooks = nullptr;
}

void RegisterAllInternalCalls()
{
    static std::atomic<bool> s_Done{false};
    if (s_Done.exchange(true))
        return;
    // One RegisterIcall per entry of the core module's lists, class by class.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CoreModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}

ScriptingClassProxyRegistry& GetScriptingClassProxyRegistry()
{
    if (s_ProxyRegistry == nullptr)
    {
        s_ProxyRegistry = new ScriptingClassProxyRegistry(kMemScriptingNativeRuntime);
        s_ProxyRegistry->reserve(128);
    }
    return *s_ProxyRegistry;
}

void DestroyScriptingClassProxyRegistry()
{
    delete s_ProxyRegistry;
    s_ProxyRegistry = nullptr;
}

void RegisterScriptingClassProxy(ScriptingClassProxyRegistry& registry, const char* proxyName,
                                 ScriptingClassProxyFunction lookup, ScriptingClassProxyFunction cleanup)
{
    registry.push_back(ScriptingClassProxy{proxyName, lookup, cleanup});
}

void RunScriptingClassProxyLookups(ScriptingClassProxyRegistry& registry)
{
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].lookup != nullptr)
            registry[i].lookup();
}

void RunScriptingClassProxyCleanups(ScriptingClassProxyRegistry& registry)
{
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].cleanup != nullptr)
            registry[i].cleanup();
}

void RegisterScriptingClassesInitCleanup(void (*setup)(), void (*cleanup)())
{
    AddOnce(s_SetupCallbacks, s_SetupFunctions, s_SetupCount, setup);
    AddOnce(s_CleanupCallbacks, s_CleanupFunctions, s_CleanupCount, cleanup);
}

CallbackArray<>& GetScriptingClassesSetupCallbacks()
{
    return s_SetupCallbacks;
}

CallbackArray<>& GetScriptingClassesCleanupCallbacks()
{
    return s_CleanupCallbacks;
}
