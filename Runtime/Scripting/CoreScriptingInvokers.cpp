/*
 * Runs managed callbacks of the core module from engine code. An invoker takes its method from the
 * core class table, adds its arguments to a ScriptingInvocation and hands that to Run, which
 * settles where an exception goes. When the table has no method, the invoker clears the caller's
 * exception slot, logs at most once and returns early. Two invokers leave this path: the quit
 * question needs a bool and its own fallback, and the per-frame task call does without an
 * invocation.
 */
#include "Runtime/Scripting/CoreScriptingInvokers.h"

#include <atomic>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Each invoker has its own static instance, so a report for one method does not silence those
    // for others. The flag is atomic because testing and setting it must be one step if two
    // threads meet here.
    struct MissingReport
    {
        std::atomic<bool> reported{false};
    };

    // The method of the entry, or null after logging (once) that the call is skipped.
    ScriptingMethodPtr MethodOrReport(ScriptingMethodPtr method, MissingReport& report, const char* name)
    {
        // exchange returns the old value: the first call with a null method gets false and logs,
        // later ones get true and stay quiet. A method that is present ends the test early and
        // leaves the flag alone.
        if (method == nullptr && !report.reported.exchange(true))
            ErrorString(FormatString("Skipped the call of %s: the core module has no such method", name));
        return method;
    }

    // Common last step of the invokers that use an invocation and return an object. A null
    // `exception` turns logging on and a given one turns it off.
    ScriptingObjectPtr Run(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
    {
        // With the caller's slot the caller decides about the exception.
        invocation.logException = exception == nullptr;
        // Gives Invoke a slot to write to when the caller passed none; what lands here is dropped
        // on return.
        ScriptingExceptionPtr local;
        return invocation.Invoke(exception ? exception : &local);
    }

// Expands inside an invoker: it declares `method` for the lines that follow, expects a parameter
// named `exception`, and returns from the invoker itself when the method is missing. Each function
// that uses it gets its own static. Its `return {}` gives a null object, but in a bool function it
// would mean false, so the quit question below does without the macro.
#define VZ_CORE_METHOD_OR_SKIP(member, name)                                                 \
    static MissingReport s_Missing;                                                         \
    ScriptingMethodPtr method = MethodOrReport(GetCoreScriptingClasses().member, s_Missing, name); \
    if (method == nullptr)                                                                  \
    {                                                                                       \
        if (exception)                                                                      \
            *exception = nullptr;                                                           \
        return {};                                                                          \
    }

    // Clears the slot as the macro does, so that an exception left there by an earlier call is not
    // taken for one from the skipped call.
    template<class R>
    R Skipped(ScriptingExceptionPtr* exception, R value)
    {
        if (exception)
            *exception = nullptr;
        return value;
    }
}

namespace ApplicationProxy
{
    // Written out in full because a skipped call has to yield true here and InvokeBool takes the
    // place of Invoke.
    bool Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
    {
        static MissingReport s_Missing;
        ScriptingMethodPtr method = MethodOrReport(GetCoreScriptingClasses().application_Internal_ApplicationWantsToQuit, s_Missing,
                                                   "VezozEngine.Application.Internal_ApplicationWantsToQuit");
        // No managed answer: nothing objects to the quit.
        if (method == nullptr)
            return Skipped(exception, true);
        ScriptingInvocation invocation(method);
        // Same rule as in Run: logging is on only when the caller gave no slot.
        invocation.logException = exception == nullptr;
        ScriptingExceptionPtr local;
        return invocation.InvokeBool(exception ? exception : &local);
    }

    ScriptingObjectPtr Internal_ApplicationQuit(ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(application_Internal_ApplicationQuit, "VezozEngine.Application.Internal_ApplicationQuit")
        ScriptingInvocation invocation(method);
        return Run(invocation, exception);
    }

    ScriptingObjectPtr InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(application_InvokeFocusChanged, "VezozEngine.Application.InvokeFocusChanged")
        ScriptingInvocation invocation(method);
        invocation.AddBoolean(focus);
        return Run(invocation, exception);
    }
}

namespace BuiltinRuntimeReflectionSystemProxy
{
    ScriptingObjectPtr Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(builtinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New,
                               "VezozEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem.Internal_BuiltinRuntimeReflectionSystem_New")
        ScriptingInvocation invocation(method);
        return Run(invocation, exception);
    }
}

namespace ScriptableRuntimeReflectionSystemSettingsProxy
{
    ScriptingObjectPtr set_Internal_ScriptableRuntimeReflectionSystemSettings_system(const ScriptingObjectPtr& system,
                                                                                      ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(
            scriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system,
            "VezozEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings.set_Internal_ScriptableRuntimeReflectionSystemSettings_system")
        ScriptingInvocation invocation(method);
        invocation.AddObject(system);
        return Run(invocation, exception);
    }

    ScriptingObjectPtr get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(
            scriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance,
            "VezozEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings.get_Internal_ScriptableRuntimeReflectionSystemSettings_instance")
        ScriptingInvocation invocation(method);
        return Run(invocation, exception);
    }
}

namespace ScriptableRuntimeReflectionSystemWrapperProxy
{
    // Unlike the other invokers, this one gives the invocation a target object. A null `target`
    // pointer becomes a null object reference instead of being read through.
    ScriptingObjectPtr Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(const ScriptingObjectPtr* target, bool* result,
                                                                                            ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(
            scriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes,
            "VezozEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemWrapper.Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes")
        ScriptingObjectPtr object = target ? *target : ScriptingObjectPtr();
        ScriptingInvocation invocation(object, method);
        // The address of the caller's bool is passed as a pointer-sized integer, so `result` must
        // stay valid until Run returns. A skipped call writes nothing to it, so the caller should
        // set a starting value first.
        invocation.AddIntPtr(result);
        return Run(invocation, exception);
    }
}

namespace SupportedRenderingFeaturesProxy
{
    ScriptingObjectPtr IsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* supported, ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(supportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef,
                               "VezozEngine.Experimental.Rendering.SupportedRenderingFeatures.IsLightmapBakeTypeSupportedByRef")
        ScriptingInvocation invocation(method);
        invocation.AddEnum(bakeType);
        // The answer comes back through this pointer, which is likewise left untouched when the
        // call is skipped.
        invocation.AddIntPtr(supported);
        return Run(invocation, exception);
    }
}

namespace SendMouseEventsProxy
{
    ScriptingObjectPtr DoSendMouseEvents(int32_t skipRenderTextureCameras, ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(sendMouseEvents_DoSendMouseEvents, "VezozEngine.SendMouseEvents.DoSendMouseEvents")
        ScriptingInvocation invocation(method);
        invocation.AddInt(skipRenderTextureCameras);
        return Run(invocation, exception);
    }

    ScriptingObjectPtr SetMouseMoved(ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(sendMouseEvents_SetMouseMoved, "VezozEngine.SendMouseEvents.SetMouseMoved")
        ScriptingInvocation invocation(method);
        return Run(invocation, exception);
    }
}

namespace SceneManagerProxy
{
    ScriptingObjectPtr Internal_SceneLoaded(int32_t scene, int32_t mode, ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(sceneManager_Internal_SceneLoaded, "VezozEngine.SceneManagement.SceneManager.Internal_SceneLoaded")
        ScriptingInvocation invocation(method);
        // Both arguments are int32_t, so the compiler cannot catch a swap: the scene handle goes
        // first, then the mode.
        invocation.AddInt(scene);
        invocation.AddInt(mode);
        return Run(invocation, exception);
    }

    ScriptingObjectPtr Internal_SceneUnloaded(int32_t scene, ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(sceneManager_Internal_SceneUnloaded, "VezozEngine.SceneManagement.SceneManager.Internal_SceneUnloaded")
        ScriptingInvocation invocation(method);
        invocation.AddInt(scene);
        return Run(invocation, exception);
    }

    ScriptingObjectPtr Internal_ActiveSceneChanged(int32_t previous, int32_t active, ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(sceneManager_Internal_ActiveSceneChanged,
                               "VezozEngine.SceneManagement.SceneManager.Internal_ActiveSceneChanged")
        ScriptingInvocation invocation(method);
        // Order matters here too: a change from handle 3 to handle 5 is passed as 3, 5.
        invocation.AddInt(previous);
        invocation.AddInt(active);
        return Run(invocation, exception);
    }
}

namespace VezozSynchronizationContextProxy
{
    // With no arguments to add, the helper can take the method directly. Unlike Run, this passes a
    // null `exception` on as it is, with no local slot in between; the last argument is true just
    // when `exception` is null.
    ScriptingObjectPtr ExecuteTasks(ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(vezozSynchronizationContext_ExecuteTasks, "VezozEngine.VezozSynchronizationContext.ExecuteTasks")
        // Every frame: without an invocation record, under the policy of Run.
        return ScriptingInvokeStaticWithoutArguments(method, exception, exception == nullptr);
    }

    ScriptingObjectPtr InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
    {
        VZ_CORE_METHOD_OR_SKIP(vezozSynchronizationContext_InitializeSynchronizationContext,
                               "VezozEngine.VezozSynchronizationContext.InitializeSynchronizationContext")
        ScriptingInvocation invocation(method);
        return Run(invocation, exception);
    }
}
