/*
 * Keeps one process-wide record of module callbacks, built on first request and destroyed in the
 * clean-up pass. GetModuleLifecycleCallbacks first reads the holder without its lock and enters
 * LazyStatic::Create only when that read gives null.
 */
#include "Runtime/Utilities/RuntimeInitializeModules.h"

#include "Runtime/Utilities/RuntimeInitialize.h"

#include <new>

namespace
{
    LazyStatic s_Holder(kMemManager, 16);
    InitCleanupNode s_RuntimeInitializeRecordsNode;

    void* ConstructRecord(void* memory, MemLabelId)
    {
        return new (memory) ModuleLifecycleCallbacks();
    }

    void DestroyRecord(void*)
    {
        // Null when nothing ever asked for the record. The destructor must run before Release,
        // which only frees the memory.
        if (ModuleLifecycleCallbacks* record = static_cast<ModuleLifecycleCallbacks*>(s_Holder.Get()))
        {
            record->~ModuleLifecycleCallbacks();
            LazyStatic::Release(s_Holder);
        }
    }

    struct Registrar
    {
        // There is no init function, yet RunInitCallbacks must still mark the node, or the
        // clean-up pass would skip DestroyRecord.
        Registrar() { RegisterInitCleanupNode(&s_RuntimeInitializeRecordsNode, nullptr, DestroyRecord, kInitOrderDefault, nullptr); }
        ~Registrar() { UnregisterInitCleanupNode(&s_RuntimeInitializeRecordsNode); }
    } s_Registrar;
}

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks()
{
    void* record = s_Holder.Get();
    if (record == nullptr)
        record = LazyStatic::Create(s_Holder, sizeof(ModuleLifecycleCallbacks), ConstructRecord);
    return *static_cast<ModuleLifecycleCallbacks*>(record);
}

void RegisterModuleLifecycle(const void* descriptor, void (*registeredFunction)(), void (*initializeFunction)(),
                             void (*cleanupFunction)())
{
    ModuleLifecycleCallbacks& record = GetModuleLifecycleCallbacks();
    record.moduleDescriptors.push_back(descriptor);
    record.registered.Register(registeredFunction);
    record.initialize.Register(initializeFunction);
    record.cleanup.Register(cleanupFunction);
}
