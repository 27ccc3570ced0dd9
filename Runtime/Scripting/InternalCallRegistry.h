#pragma once

// Native engine functions made known to managed code by name, the hooks
// that see every registration, the registry of managed-class proxies and the
// set-up and clean-up lists of the per-module class tables.
//
// Internal-call names are "Namespace.Class::Method" (nested classes joined
// by "/"), without a parameter list: the runtime resolves a managed method
// by its full name first and then by the part before "(", so one
// registration serves every overload. Registering a name again keeps the
// last function.

#include <cstdint>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/DynamicArray.h"

typedef mrt::AnyFunction IcallFunction;
typedef void (*IcallHook)(const char* name, IcallFunction function);

// Calls every hook with (name, function), in the order they were added, then
// registers the pair with the runtime under the function's type.
void RegisterIcallRaw(const char* name, IcallFunction function, const std::type_info& type);
template<class R, class... A>
void RegisterIcall(const char* name, R (*function)(A...))
{
    RegisterIcallRaw(name, reinterpret_cast<IcallFunction>(function), typeid(R (*)(A...)));
}
void AddIcallHook(IcallHook hook);
// Frees the hook list (the runtime clean-up).
void CleanupIcallHooks();

// Registers every internal call of the core module's lists
// (managed/engine/InternalCalls/CoreModule.inc), once per process, before the
// runtime starts.
void RegisterAllInternalCalls();

typedef void (*ScriptingClassProxyFunction)();
struct ScriptingClassProxy
{
    const char* name;
    ScriptingClassProxyFunction lookup;
    ScriptingClassProxyFunction cleanup;
};
typedef dynamic_array<ScriptingClassProxy> ScriptingClassProxyRegistry;

// Created on first use with room for 128 records; freed by the engine's stop.
ScriptingClassProxyRegistry& GetScriptingClassProxyRegistry();
void DestroyScriptingClassProxyRegistry();
void RegisterScriptingClassProxy(ScriptingClassProxyRegistry& registry, const char* proxyName,
                                 ScriptingClassProxyFunction lookup, ScriptingClassProxyFunction cleanup);
// In registration order, skipping null functions.
void RunScriptingClassProxyLookups(ScriptingClassProxyRegistry& registry);
void RunScriptingClassProxyCleanups(ScriptingClassProxyRegistry& registry);

// Adds each function to its list unless it is already there without user data.
void RegisterScriptingClassesInitCleanup(void (*setup)(), void (*cleanup)());
CallbackArray<>& GetScriptingClassesSetupCallbacks();
CallbackArray<>& GetScriptingClassesCleanupCallbacks();
