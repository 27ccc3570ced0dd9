#pragma once

// The engine's calls into managed callbacks of the core module, each on the
// method of the core class table. The optional exception slot comes last:
// with one, an exception is not logged and lands in the slot; without one it
// is logged. Results are null for void methods and after an exception.
//
// A method missing from the table (its lookup already logged) skips the call
// and logs once per invoker.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace ApplicationProxy
{
    // True only when nothing escaped and the method answered true; a missing
    // method answers true so that the quit goes ahead.
    bool Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr Internal_ApplicationQuit(ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception = nullptr);
}

namespace BuiltinRuntimeReflectionSystemProxy
{
    ScriptingObjectPtr Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception = nullptr);
}

namespace ScriptableRuntimeReflectionSystemSettingsProxy
{
    ScriptingObjectPtr set_Internal_ScriptableRuntimeReflectionSystemSettings_system(const ScriptingObjectPtr& system,
                                                                                      ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(ScriptingExceptionPtr* exception = nullptr);
}

namespace ScriptableRuntimeReflectionSystemWrapperProxy
{
    // `target` is read once; the method writes its answer into `result`.
    ScriptingObjectPtr Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(const ScriptingObjectPtr* target, bool* result,
                                                                                            ScriptingExceptionPtr* exception = nullptr);
}

namespace SupportedRenderingFeaturesProxy
{
    ScriptingObjectPtr IsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* supported, ScriptingExceptionPtr* exception = nullptr);
}

namespace SceneManagerProxy
{
    // Scenes travel as their handles (0: none).
    ScriptingObjectPtr Internal_SceneLoaded(int32_t scene, int32_t mode, ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr Internal_SceneUnloaded(int32_t scene, ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr Internal_ActiveSceneChanged(int32_t previous, int32_t active, ScriptingExceptionPtr* exception = nullptr);
}

namespace SendMouseEventsProxy
{
    // `skipRenderTextureCameras` 1: cameras drawing into a texture take no pointer.
    ScriptingObjectPtr DoSendMouseEvents(int32_t skipRenderTextureCameras, ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr SetMouseMoved(ScriptingExceptionPtr* exception = nullptr);
}

namespace VezozSynchronizationContextProxy
{
    ScriptingObjectPtr ExecuteTasks(ScriptingExceptionPtr* exception = nullptr);
    ScriptingObjectPtr InitializeSynchronizationContext(ScriptingExceptionPtr* exception = nullptr);
}
