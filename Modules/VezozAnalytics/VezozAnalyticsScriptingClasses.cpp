/*
 * Keeps a single table of managed class and method pointers for the analytics module and calls
 * managed code through it. The first request for the table fills it and hands the fill and release
 * functions to the scripting start and clean-up lists; a later fill swaps in a whole new table.
 * Each invoker asks for the table at the moment of the call, adds its arguments in parameter order
 * and then invokes, so it keeps no method pointer of its own between calls.
 */
#include "Modules/VezozAnalytics/VezozAnalyticsScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kAnalyticsAssembly[] = "VezozEngine.VezozAnalyticsModule.dll";
    // Owned by this code: the fill allocates it, and the next fill or the release frees it with
    // the same label. Null means that the next request has to fill.
    VezozAnalyticsScriptingClasses* s_AnalyticsClasses = nullptr;

    void LookUpAnalyticsClasses(VezozAnalyticsScriptingClasses& table)
    {
        const char* const analytics = "VezozEngine.Analytics";
        const char* const engine = "VezozEngine";
        table.analyticsSessionInfo = FindScriptingClassOrReport(kAnalyticsAssembly, analytics, "AnalyticsSessionInfo");
        table.analyticsSessionInfo_CallSessionStateChanged =
            FindScriptingMethodOrReport(kAnalyticsAssembly, analytics, "AnalyticsSessionInfo", "CallSessionStateChanged");
        table.analyticsSessionState = FindScriptingClassOrReport(kAnalyticsAssembly, analytics, "AnalyticsSessionState");
        table.continuousEvent = FindScriptingClassOrReport(kAnalyticsAssembly, analytics, "ContinuousEvent");
        table.remoteConfigSettings_RemoteConfigSettingsUpdated =
            FindScriptingMethodOrReport(kAnalyticsAssembly, engine, "RemoteConfigSettings", "RemoteConfigSettingsUpdated");
        table.remoteSettings_RemoteSettingsBeforeFetchFromServer =
            FindScriptingMethodOrReport(kAnalyticsAssembly, engine, "RemoteSettings", "RemoteSettingsBeforeFetchFromServer");
        table.remoteSettings_RemoteSettingsUpdateCompleted =
            FindScriptingMethodOrReport(kAnalyticsAssembly, engine, "RemoteSettings", "RemoteSettingsUpdateCompleted");
        table.remoteSettings_RemoteSettingsUpdated =
            FindScriptingMethodOrReport(kAnalyticsAssembly, engine, "RemoteSettings", "RemoteSettingsUpdated");
    }
}

// Builds a new table on every call instead of updating the old one. A reference taken from the
// getter is therefore valid only until the next fill or release, so fetch it again rather than
// store it.
void FillVezozAnalyticsScriptingClasses()
{
    VezozAnalyticsScriptingClasses* previous = s_AnalyticsClasses;
    auto* table = static_cast<VezozAnalyticsScriptingClasses*>(
        AllocateWithLabel(sizeof(VezozAnalyticsScriptingClasses), kMemScriptManager, 8));
    // Zeroing gives each entry a null value, so with the assembly not loaded the table reads as
    // empty instead of holding leftover memory.
    std::memset(static_cast<void*>(table), 0, sizeof(VezozAnalyticsScriptingClasses));
    s_AnalyticsClasses = table;
    if (ScriptingAssemblyIsLoaded(kAnalyticsAssembly))
        LookUpAnalyticsClasses(*table);
    // Freed only after the static points to the new table, so the static does not refer to freed
    // memory during the lookups.
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseVezozAnalyticsScriptingClasses()
{
    if (s_AnalyticsClasses != nullptr)
        FreeWithLabel(s_AnalyticsClasses, kMemScriptManager);
    s_AnalyticsClasses = nullptr;
}

VezozAnalyticsScriptingClasses& GetVezozAnalyticsScriptingClasses()
{
    if (s_AnalyticsClasses == nullptr)
    {
        FillVezozAnalyticsScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillVezozAnalyticsScriptingClasses, &ReleaseVezozAnalyticsScriptingClasses);
    }
    return *s_AnalyticsClasses;
}

namespace Scripting
{
namespace VezozEngine
{
    void Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(int32_t state, int64_t sessionId, int64_t elapsed,
                                                                        bool changed, ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation(GetVezozAnalyticsScriptingClasses().analyticsSessionInfo_CallSessionStateChanged);
        invocation.AddEnum(state);
        invocation.AddInt64(sessionId);
        invocation.AddInt64(elapsed);
        invocation.AddBoolean(changed);
        // The method entry is null when the assembly was not loaded at the last fill, hence the
        // call that allows for a missing method.
        invocation.InvokeIfFound(exception);
    }

    void RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation(GetVezozAnalyticsScriptingClasses().remoteSettings_RemoteSettingsBeforeFetchFromServer);
        invocation.InvokeIfFound(exception);
    }

    void RemoteSettingsProxy::RemoteSettingsUpdateCompleted(bool fromServer, bool changed, int32_t response,
                                                            ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation(GetVezozAnalyticsScriptingClasses().remoteSettings_RemoteSettingsUpdateCompleted);
        // Arguments are positional: swapping these two booleans would still compile but pass each
        // in the other's place.
        invocation.AddBoolean(fromServer);
        invocation.AddBoolean(changed);
        invocation.AddInt(response);
        invocation.InvokeIfFound(exception);
    }

    void RemoteSettingsProxy::RemoteSettingsUpdated(bool fromServer, ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation(GetVezozAnalyticsScriptingClasses().remoteSettings_RemoteSettingsUpdated);
        invocation.AddBoolean(fromServer);
        invocation.InvokeIfFound(exception);
    }
}
}
