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

#include <cstddef>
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
// runtime starts, through RegisterInternalCallsInClassOrder.
void RegisterAllInternalCalls();
// Collects what the functions register, then registers it ordered by the
// managed class's full name without regard to case (all calls of one class
// together), each name once.
void RegisterInternalCallsInClassOrder(void (*const registrations[])(), size_t count);
// The order of that pass: the class parts (before "::") compared without case.
bool InternalCallClassLess(const char* a, const char* b);

typedef void (*ScriptingClassProxyFunction)();
// One registry entry: a proxy's registration name with its resolve and clear.
struct ScriptingClassProxyRegistration
{
    const char* name;
    ScriptingClassProxyFunction lookup;
    ScriptingClassProxyFunction cleanup;
};
typedef dynamic_array<ScriptingClassProxyRegistration> ScriptingClassProxyRegistry;

// Created on first use with room for 128 records; freed by the engine's stop.
ScriptingClassProxyRegistry& GetScriptingClassProxyRegistry();
void DestroyScriptingClassProxyRegistry();
void RegisterScriptingClassProxy(ScriptingClassProxyRegistry& registry, const char* proxyName,
                                 ScriptingClassProxyFunction lookup, ScriptingClassProxyFunction cleanup);
// In registration order, skipping null functions.
void RunScriptingClassProxyLookups(ScriptingClassProxyRegistry& registry);
void RunScriptingClassProxyCleanups(ScriptingClassProxyRegistry& registry);
// The same over the process registry, at scripting start and shutdown.
void InitializeScriptingClassProxies();
void CleanupScriptingClassProxies();

// Adds each function to its list unless it is already there without user data.
void RegisterScriptingClassesInitCleanup(void (*setup)(), void (*cleanup)());
CallbackArray<>& GetScriptingClassesSetupCallbacks();
CallbackArray<>& GetScriptingClassesCleanupCallbacks();
