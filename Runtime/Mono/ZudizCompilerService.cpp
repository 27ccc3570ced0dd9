/*
 * Keeps a mutex-guarded map from names to native functions and fills it from internal call
 * registrations. A static node puts creation and clean-up on the runtime initialisation list.
 * Creation builds the service in storage from a lazy holder, installs the hook and enters the
 * abort handler; the hook asks for the current service on each call, so it keeps working when the
 * service is destroyed and created again.
 */
#include "Runtime/Mono/ZudizCompilerService.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/CompiledJobExceptions.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // constinit makes the holder ready before any dynamic initialiser runs, such as that of
    // s_Registration below.
    constinit LazyStatic s_Holder(kMemManager, alignof(ZudizCompilerService));
    std::atomic<bool> s_HookAdded{false};

    void* Construct(void* memory, MemLabelId label)
    {
        return new (memory) ZudizCompilerService(label);
    }

    void RecordInternalCall(const char* name, IcallFunction function)
    {
        // The hook outlives the service; registrations that arrive while there is none are
        // ignored.
        if (ZudizCompilerService* service = GetZudizCompilerService())
            service->RegisterFunction(name, function);
    }

    void InitService(void*) { CreateZudizCompilerService(); }
    void CleanupService(void*) { DestroyZudizCompilerService(); }

    struct Registration
    {
        // Handed to the list by address, so it lives in a static object rather than in a local.
        InitCleanupNode node{};
        Registration() { RegisterInitCleanupNode(&node, &InitService, &CleanupService, kInitOrderDefault, nullptr); }
    };
    Registration s_Registration;
}

ZudizCompilerService::ZudizCompilerService(MemLabelId label) : m_Label(label)
{
}

void ZudizCompilerService::RegisterFunction(const char* name, Function function)
{
    if (name == nullptr)
        return;
    ScopedMutexLock lock(m_Mutex);
    m_Functions[name] = function;
}

ZudizCompilerService::Function ZudizCompilerService::FindFunction(const char* name) const
{
    ScopedMutexLock lock(m_Mutex);
    // A null name goes straight to the end iterator, because building the std::string key from it
    // would be undefined.
    auto it = name ? m_Functions.find(name) : m_Functions.end();
    return it == m_Functions.end() ? nullptr : it->second;
}

size_t ZudizCompilerService::GetFunctionCount() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_Functions.size();
}

std::map<std::string, ZudizCompilerService::Function> ZudizCompilerService::GetFunctions() const
{
    ScopedMutexLock lock(m_Mutex);
    // The copy is made under the lock, so callers can walk the result without holding it.
    return m_Functions;
}

ZudizCompilerService* GetZudizCompilerService()
{
    return static_cast<ZudizCompilerService*>(s_Holder.Get());
}

void CreateZudizCompilerService()
{
    // A repeated call keeps the existing service and its table.
    if (GetZudizCompilerService() != nullptr)
        return;
    LazyStatic::SetNames(s_Holder, "Managers", "ZudizCompilerService");
    auto* service = static_cast<ZudizCompilerService*>(LazyStatic::Create(s_Holder, sizeof(ZudizCompilerService), &Construct));
    // The hook list cannot drop a hook; one hook serves every creation.
    if (!s_HookAdded.exchange(true))
        AddIcallHook(&RecordInternalCall);
    // Entered directly, since the abort handler does not arrive through the hook.
    service->RegisterFunction("zudiz_abort", reinterpret_cast<ZudizCompilerService::Function>(&ZudizAbort));
}

void DestroyZudizCompilerService()
{
    ZudizCompilerService* service = GetZudizCompilerService();
    if (service == nullptr)
        return;
    // Placement new built the object, so its destructor is called by hand, and before Release
    // gives up the storage.
    service->~ZudizCompilerService();
    LazyStatic::Release(s_Holder);
}
