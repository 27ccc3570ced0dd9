// The native side of the managed handle classes and queries that reach the
// loading, culling and log services: AsyncOperation, Application,
// DebugLogHandler and CullingGroup.

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Threads/CurrentThread.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/AsyncOperation.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Application.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CullingGroup.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// AsyncOperation -----------------------------------------------------------------

void AsyncOperationBindings::InternalDestroy(void* address)
{
    ReleaseAsyncOperationFromManaged(static_cast<AsyncOperation*>(address));
}

bool AsyncOperationBindings::get_isDone(mrt::Object* self)
{
    return ScriptingBindingHandleSelf<AsyncOperation>(self)->IsDone();
}

// Application --------------------------------------------------------------------

bool ApplicationBindings::CanStreamedLevelBeLoaded(mrt::String* name)
{
    IcallStringArgument text(name);
    return ::CanStreamedLevelBeLoaded(text.ToString());
}

// DebugLogHandler ----------------------------------------------------------------

namespace
{
    // Entries of managed messages: their stack trace is the managed one, with
    // no native file and line appended.
    const uint32_t kManagedMessageLogMode = 0x4000;

    // Managed log types 0 error, 1 assert, 2 warning, 3 log, 4 exception;
    // anything else is logged as an assertion.
    uint32_t LogModeForManagedType(int32_t type)
    {
        static const uint32_t kModes[] = {kLogModeScriptingError, kLogModeScriptingAssertion, kLogModeScriptingWarning,
                                          kLogModeScriptingLog, kLogModeScriptingException};
        const uint32_t mode = type >= 0 && type < 5 ? kModes[type] : kLogModeScriptingAssertion;
        return mode | kManagedMessageLogMode;
    }

    // Only the main thread may look at the context object.
    int32_t LogContextInstanceID(mrt::Object* context)
    {
        if (context == nullptr || !CurrentThread::IsMainThread())
            return 0;
        Object* native = ScriptingBindingArgument<Object>(context);
        return native ? native->GetInstanceID() : 0;
    }

    // The managed side clears its handle after Dispose and calls the
    // finaliser only while the handle is set.
    CullingGroup* CullingGroupOf(mrt::Object* self)
    {
        return self ? static_cast<CullingGroup*>(ScriptingObjectGetCachedPtr(self)) : nullptr;
    }
}

void DebugLogHandlerBindings::Internal_Log(int32_t type, mrt::String* message, mrt::Object* context)
{
    IcallStringArgument text(message);
    LogEntry entry = MakeLogEntry(text.ToString().c_str(), LogModeForManagedType(type), 45, LogContextInstanceID(context));
    entry.file = "./Runtime/Export/Debug.bindings";
    entry.notifyCallbacks = true;
    ReportLogEntry(entry);
}

void DebugLogHandlerBindings::Internal_LogException(mrt::Exception* exception, mrt::Object* context)
{
    LogScriptingException(ScriptingExceptionPtr(exception), LogContextInstanceID(context), nullptr);
}

// CullingGroup -------------------------------------------------------------------

void CullingGroupBindings::DisposeInternal(mrt::Object* self)
{
    CullingGroup_Bindings::Dispose(CullingGroupOf(self));
}

void CullingGroupBindings::FinalizerFailure(mrt::Object* self)
{
    CullingGroup_Bindings::FinalizerFailure(CullingGroupOf(self));
}

void RegisterServiceBindings()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AsyncOperation.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Application.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CullingGroup.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
