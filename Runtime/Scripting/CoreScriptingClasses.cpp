#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
    constexpr const char* kCoreModule = "VezozEngine.CoreModule.dll";
    // Written on the main thread only (scripting start and shutdown, and the
    // programs' engine start); other threads read it once it is filled.
    std::atomic<CoreScriptingClasses*> s_Current{nullptr};
    // What readers off the main thread see while no record is held.
    const CoreScriptingClasses s_Empty{};

    ScriptingClassPtr LookupClass(core_scripting_classes_detail::Kind kind, const char* ns, const char* name)
    {
        return kind == core_scripting_classes_detail::Reported ? FindScriptingClassOrReport(kCoreModule, ns, name)
                                                               : FindScriptingClass(kCoreModule, ns, name);
    }

    ScriptingMethodPtr LookupMethod(core_scripting_classes_detail::Kind kind, const char* ns, const char* name, const char* method)
    {
        return kind == core_scripting_classes_detail::Reported ? FindScriptingMethodOrReport(kCoreModule, ns, name, method)
                                                               : FindScriptingMethod(kCoreModule, ns, name, method);
    }
}

void FillCoreScriptingClasses()
{
    // Filled where nothing else reads it yet: scripting start, on the main thread.
    Assert(CurrentThread::IsMainThread());
    CoreScriptingClasses* previous = s_Current.load(std::memory_order_acquire);
    auto* record = static_cast<CoreScriptingClasses*>(AllocateWithLabel(sizeof(CoreScriptingClasses), kMemScriptManager, 8));
    std::memset(static_cast<void*>(record), 0, sizeof(CoreScriptingClasses));
    // Installed before the lookups so that the record is reachable while it fills.
    s_Current.store(record, std::memory_order_release);
    using namespace core_scripting_classes_detail;
#define VZ_CORE_CLASS(kind, ns, name, member) record->member = LookupClass(kind, ns, name);
#define VZ_CORE_METHOD(kind, ns, name, method, member) record->member = LookupMethod(kind, ns, name, method);
#include "Runtime/Scripting/CoreScriptingClasses.inc"
#undef VZ_CORE_CLASS
#undef VZ_CORE_METHOD
    // Nothing reads the superseded record once the new one is installed.
    if (previous != nullptr && previous != record)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseCoreScriptingClasses()
{
    if (CoreScriptingClasses* current = s_Current.exchange(nullptr, std::memory_order_acq_rel))
        FreeWithLabel(current, kMemScriptManager);
}

CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (s_Current.load(std::memory_order_acquire) == nullptr)
    {
        FillCoreScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillCoreScriptingClasses, &ReleaseCoreScriptingClasses);
    }
    return *s_Current.load(std::memory_order_acquire);
}

CoreScriptingClasses* GetCoreScriptingClassesIfFilled()
{
    return s_Current.load(std::memory_order_acquire);
}

const CoreScriptingClasses& ReadCoreScriptingClasses()
{
    if (CoreScriptingClasses* current = s_Current.load(std::memory_order_acquire))
        return *current;
    if (CurrentThread::IsMainThread())
        return GetCoreScriptingClasses();
    // Every program fills the record before its other threads start; a
    // worker that gets here would read types as absent.
    AssertMsg(false, "The core scripting class table is read off the main thread before it is filled");
    return s_Empty;
}
