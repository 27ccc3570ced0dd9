// The native side of the runtime reflection-system hooks of
// VezozEngine.Experimental.Rendering.

#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/BuiltinRuntimeReflectionSystem.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScriptableRuntimeReflectionSystemSettings.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

bool BuiltinRuntimeReflectionSystemBindings::BuiltinUpdate()
{
    return BuiltinRuntimeReflectionSystemUpdate();
}

void ScriptableRuntimeReflectionSystemSettingsBindings::ScriptingDirtyReflectionSystemInstance()
{
    // The next tick fetches the settings instance again.
    ::ScriptingDirtyReflectionSystemInstance();
}
