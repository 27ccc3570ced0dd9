// The native side of the managed handle classes and queries that reach the
// loading, culling and log services: AsyncOperation, Application,
// DebugLogHandler and CullingGroup.

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/CoreScriptingBindings.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
    // AsyncOperation -------------------------------------------------------------

    void AsyncOperation_InternalDestroy(void* address)
    {
        ReleaseAsyncOperationFromManaged(static_cast<AsyncOperation*>(address));
    }

    bool AsyncOperation_GetIsDone(mrt::Object* self) { return ScriptingBindingHandleSelf<AsyncOperation>(self)->IsDone(); }

    // Application ----------------------------------------------------------------

    bool Application_CanStreamedLevelBeLoaded(mrt::String* name)
    {
        IcallStringArgument text(name);
        return CanStreamedLevelBeLoaded(text.ToString());
    }

    // DebugLogHandler ------------------------------------------------------------

    // Managed log types: 0 error, 2 warning, 3 log, 4 exception.
    uint32_t LogModeForManagedType(int32_t type)
    {
        switch (type)
        {
            case 0:
            case 4:
                return kLogModeScriptingError;
            case 2:
                return kLogModeScriptingWarning;
            default:
                return kLogModeScriptingLog;
        }
    }

    void DebugLogHandler_InternalLog(int32_t type, mrt::String* message, mrt::Object* context)
    {
        IcallStringArgument text(message);
        Object* native = context ? static_cast<Object*>(ScriptingObjectGetCachedPtr(context)) : nullptr;
        VZ_LOG_MESSAGE(text.ToString().c_str(), LogModeForManagedType(type), native ? native->GetInstanceID() : 0);
    }

    // CullingGroup ---------------------------------------------------------------

    // The managed side clears its handle after Dispose and calls the
    // finaliser only while the handle is set.
    CullingGroup* CullingGroupOf(mrt::Object* self)
    {
        return self ? static_cast<CullingGroup*>(ScriptingObjectGetCachedPtr(self)) : nullptr;
    }
    void CullingGroup_DisposeInternal(mrt::Object* self) { CullingGroup_Bindings::Dispose(CullingGroupOf(self)); }
    void CullingGroup_FinalizerFailure(mrt::Object* self) { CullingGroup_Bindings::FinalizerFailure(CullingGroupOf(self)); }
}

void RegisterServiceBindings()
{
    RegisterIcall("VezozEngine.AsyncOperation::InternalDestroy", &AsyncOperation_InternalDestroy);
    RegisterIcall("VezozEngine.AsyncOperation::get_isDone", &AsyncOperation_GetIsDone);
    RegisterIcall("VezozEngine.Application::CanStreamedLevelBeLoaded", &Application_CanStreamedLevelBeLoaded);
    RegisterIcall("VezozEngine.DebugLogHandler::Internal_Log", &DebugLogHandler_InternalLog);
    RegisterIcall("VezozEngine.CullingGroup::DisposeInternal", &CullingGroup_DisposeInternal);
    RegisterIcall("VezozEngine.CullingGroup::FinalizerFailure", &CullingGroup_FinalizerFailure);
}
