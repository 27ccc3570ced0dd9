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

// The macro names the list that the include right after it works on, so each define has to stay
// directly before its own include.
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
    // The argument is the bare native address and not a managed object. The cast from void* is
    // correct only for an address stored as an AsyncOperation, as
    // ScriptingWrapperForAsyncOperation does.
    ReleaseAsyncOperationFromManaged(static_cast<AsyncOperation*>(address));
}

bool AsyncOperationBindings::get_isDone(mrt::Object* self)
{
    // Takes the native operation from self on each call; nothing is cached on this side.
    return ScriptingBindingHandleSelf<AsyncOperation>(self)->IsDone();
}

// Application --------------------------------------------------------------------

bool ApplicationBindings::CanStreamedLevelBeLoaded(mrt::String* name)
{
    IcallStringArgument text(name);
    // The leading "::" picks the free function. Without it the name would resolve to this member
    // itself, which takes a managed string.
    return ::CanStreamedLevelBeLoaded(text.ToString());
}

// DebugLogHandler ----------------------------------------------------------------

namespace
{
    // Managed log types: 0 error, 2 warning, 3 log, 4 exception.
    uint32_t LogModeForManagedType(int32_t type)
    {
        // Errors and exceptions share one mode. A value with no case of its own, such as 3, is
        // logged as a plain message.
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

    // The managed side clears its handle after Dispose and calls the
    // finaliser only while the handle is set.
    CullingGroup* CullingGroupOf(mrt::Object* self)
    {
        // Gives null both for a null self and for an object whose native pointer is already
        // cleared.
        return self ? static_cast<CullingGroup*>(ScriptingObjectGetCachedPtr(self)) : nullptr;
    }
}

void DebugLogHandlerBindings::Internal_Log(int32_t type, mrt::String* message, mrt::Object* context)
{
    IcallStringArgument text(message);
    // The context is optional: with none, or with one whose native object is gone, the message is
    // logged with instance ID 0.
    Object* native = context ? static_cast<Object*>(ScriptingObjectGetCachedPtr(context)) : nullptr;
    VZ_LOG_MESSAGE(text.ToString().c_str(), LogModeForManagedType(type), native ? native->GetInstanceID() : 0);
}

// CullingGroup -------------------------------------------------------------------

void CullingGroupBindings::DisposeInternal(mrt::Object* self)
{
    // The group is looked up before the call, so a self without a native group reaches Dispose as
    // a null pointer.
    CullingGroup_Bindings::Dispose(CullingGroupOf(self));
}

void CullingGroupBindings::FinalizerFailure(mrt::Object* self)
{
    CullingGroup_Bindings::FinalizerFailure(CullingGroupOf(self));
}

void RegisterServiceBindings()
{
// Names the same four lists as the includes at the top of the file, this time for registration;
// the two sets have to be kept in step.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AsyncOperation.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Application.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CullingGroup.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
