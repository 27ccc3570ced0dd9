#pragma once

// The checks behind the managed PlayableHandle: an invalid or null handle is
// reported as a managed exception that the caller raises (or drops).

#include "Runtime/Director/Core/DirectorHandles.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Valid by the version rule, or the null handle itself. Otherwise `exception`
// (when given) receives the ArgumentException "The Playable is invalid. It has
// either been Disposed or was never created.".
bool IsPlayableHandleValid(const HPlayable& handle, ScriptingExceptionPtr* exception = nullptr);
// As above, and the null handle fails with an ArgumentNullException whose
// parameter name is "The Playable is null.".
bool IsPlayableHandleValidAndNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception = nullptr);
// The type object of the node's scripting class; null for a failing handle
// (the exception says why) or a node without a class.
ScriptingObjectPtr GetPlayableTypeFromHandle(const HPlayable& handle, ScriptingExceptionPtr* exception = nullptr);
