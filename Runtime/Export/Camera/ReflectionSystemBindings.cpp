// The native side of the runtime reflection-system hooks of
// VezozEngine.Experimental.Rendering.

#include <atomic>

#include "Runtime/Scripting/ScriptingBindings.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/BuiltinRuntimeReflectionSystem.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScriptableRuntimeReflectionSystemSettings.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // Whether the engine holds the scripts' current reflection system; the
    // probe update fetches it again once this is cleared.
    std::atomic<bool> s_ReflectionSystemInstanceCurrent{false};
}

bool BuiltinRuntimeReflectionSystemBindings::BuiltinUpdate()
{
    // The engine keeps no realtime reflection probes of its own yet, so an
    // update refreshes nothing.
    return false;
}

void ScriptableRuntimeReflectionSystemSettingsBindings::ScriptingDirtyReflectionSystemInstance()
{
    s_ReflectionSystemInstanceCurrent.store(false, std::memory_order_relaxed);
}
