/*
 * Carries named native functions to the runtime and keeps the lists run when scripting classes are
 * set up and torn down. Each list entry becomes a RegisterIcall statement that ends in
 * RegisterIcallRaw. During the ordering pass that function merely collects entries in a table; the
 * pass then sorts the table and sends each surviving entry through the same function again, which
 * now calls the hooks and the runtime. A hook therefore sees the sorted calls, and must be added
 * before the pass to see them.
 */
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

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
        // Null is refused here, so a caller may pass a set-up function without a clean-up
        // function, or the reverse.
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

namespace
{
    struct PendingIcall
    {
        const char* name;
        IcallFunction function;
        // Kept as a pointer because type_info objects from typeid live until the program ends. The
        // name is not copied either, so its text must outlive the pass.
        const std::type_info* type;
    };
    // Set while the registration pass collects its table.
    std::vector<PendingIcall>* s_Pending = nullptr;

    size_t ClassPartLength(const char* name)
    {
        // A name without "::" counts as a class name in full; "VezozEngine.Object::Foo" gives 18.
        const char* separator = std::strstr(name, "::");
        return separator ? static_cast<size_t>(separator - name) : std::strlen(name);
    }
    char Lower(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

bool InternalCallClassLess(const char* a, const char* b)
{
    const size_t na = ClassPartLength(a), nb = ClassPartLength(b);
    for (size_t i = 0; i < na && i < nb; ++i)
    {
        const char ca = Lower(a[i]), cb = Lower(b[i]);
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    // When one class part is a prefix of the other, the shorter comes first: "A.B::Z" sorts before
    // "a.bc::A", whatever the methods are called.
    return na < nb;
}

void RegisterInternalCallsInClassOrder(void (*const registrations[])(), size_t count)
{
    std::vector<PendingIcall> table;
    s_Pending = &table;
    for (size_t i = 0; i < count; ++i)
        if (registrations[i] != nullptr)
            registrations[i]();
    // Must be null before the loop below, or RegisterIcallRaw would put the entries back into the
    // table instead of registering them.
    s_Pending = nullptr;
    // The sort has to be stable: entries of one class keep their collection order, and the
    // duplicate rule below relies on it to tell which function came last.
    std::stable_sort(table.begin(), table.end(),
                     [](const PendingIcall& a, const PendingIcall& b) { return InternalCallClassLess(a.name, b.name); });
    for (size_t i = 0; i < table.size(); ++i)
    {
        // A name given twice is registered once, with its last function.
        bool later = false;
        // Equal names share a class part, so after sorting the search can stop at the first entry
        // of another class. The name test itself respects case, so with A::F, A::G, A::F the first
        // is dropped and the other two are registered.
        for (size_t j = i + 1; j < table.size() && !InternalCallClassLess(table[i].name, table[j].name) && !later; ++j)
            later = std::strcmp(table[i].name, table[j].name) == 0;
        if (!later)
            RegisterIcallRaw(table[i].name, table[i].function, *table[i].type);
    }
}

void RegisterIcallRaw(const char* name, IcallFunction function, const std::type_info& type)
{
    // Collected entries skip the hooks here; they reach them when the pass registers the entry.
    if (s_Pending != nullptr)
    {
        s_Pending->push_back(PendingIcall{name, function, &type});
        return;
    }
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

namespace
{
    // One RegisterIcall per entry of the core module's lists, class by class.
    void RegisterCoreModuleLists()
    {
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CoreModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
    }
}

void RegisterAllInternalCalls()
{
    static std::atomic<bool> s_Done{false};
    // exchange returns the previous value, so exactly one caller sees false and runs the pass.
    if (s_Done.exchange(true))
        return;
    // The pass registers what the lists give in the order of the managed
    // classes' names.
    void (*const units[])() = {&RegisterCoreModuleLists};
    RegisterInternalCallsInClassOrder(units, 1);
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
    // Cleared so that the next request builds a new, empty registry; references handed out earlier
    // are no longer valid.
    s_ProxyRegistry = nullptr;
}

void RegisterScriptingClassProxy(ScriptingClassProxyRegistry& registry, const char* proxyName,
                                 ScriptingClassProxyFunction lookup, ScriptingClassProxyFunction cleanup)
{
    registry.push_back(ScriptingClassProxyRegistration{proxyName, lookup, cleanup});
}

void RunScriptingClassProxyLookups(ScriptingClassProxyRegistry& registry)
{
    // Indexing with size() read each time keeps the loop valid if a lookup appends a proxy, which
    // is then run too.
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

void InitializeScriptingClassProxies()
{
    RunScriptingClassProxyLookups(GetScriptingClassProxyRegistry());
}

void CleanupScriptingClassProxies()
{
    RunScriptingClassProxyCleanups(GetScriptingClassProxyRegistry());
}

void RegisterScriptingClassesInitCleanup(void (*setup)(), void (*cleanup)())
{
    // The two lists are checked separately, so a known set-up function does not keep a new
    // clean-up function out.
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
