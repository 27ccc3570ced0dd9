/*
 * Sorts playable handles into valid, null and stale, and turns a failure into a managed exception
 * stored for the caller. The checks build on each other, and the type lookup reads the node only
 * after both pass.
 */
#include "Runtime/Director/Core/PlayableHandleChecks.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
    bool IsNullPlayableHandle(const HPlayable& handle) { return handle == HPlayable{}; }
}

// Null passes here, so true does not mean the handle can be dereferenced.
bool IsPlayableHandleValid(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (handle.IsValid() || IsNullPlayableHandle(handle))
        return true;
    if (exception != nullptr)
        *exception = CreateManagedExceptionWithMessage(
            "System", "ArgumentException", "The Playable is invalid. It has either been Disposed or was never created.");
    return false;
}

bool IsPlayableHandleValidAndNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (!IsPlayableHandleValid(handle, exception))
        return false;
    // The first check lets null through, so it needs its own test and its own exception.
    if (IsNullPlayableHandle(handle))
    {
        if (exception != nullptr)
            *exception = CreateArgumentNullException("The Playable is null.");
        return false;
    }
    return true;
}

ScriptingObjectPtr GetPlayableTypeFromHandle(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (!IsPlayableHandleValidAndNotNull(handle, exception))
        return ScriptingObjectPtr();
    // The checks above guarantee a live node behind the handle, so its target can be read
    // directly.
    mrt::ClassInfo* klass = static_cast<Playable*>(handle.node->target)->GetScriptingClass();
    return klass != nullptr ? ScriptingObjectPtr(klass->GetTypeObject().Get()) : ScriptingObjectPtr();
}
