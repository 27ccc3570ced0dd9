/*
 * Connects native rendering to a managed reflection system through static managed calls and a
 * cached settings object. Loading the managed assemblies creates the built-in system and hands it
 * to the managed settings. Each tick fetches the cached object, calls its managed wrapper and
 * returns whether anything was refreshed. The cache is dropped on request, before a domain unload
 * and when the callbacks are unregistered.
 */
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char* const kAssembly = "VezozEngine.CoreModule.dll";
    const char* const kNamespace = "VezozEngine.Experimental.Rendering";

    ScriptingObjectPtr s_Settings;
    // True only while s_Settings holds a non-null object.
    bool s_SettingsFetched = false;

    // Null when the managed side lacks the class or the call throws (logged).
    ScriptingObjectPtr CallStatic(const char* className, const char* method, const ScriptingObjectPtr* argument)
    {
        ScriptingClassPtr klass = FindScriptingClass(kAssembly, kNamespace, className);
        if (klass == nullptr)
            return ScriptingObjectPtr();
        ScriptingInvocation invocation(klass, method);
        if (argument != nullptr)
            invocation.AddObject(*argument);
        // Reporting is switched off in the invocation because the exception is caught and logged
        // just below.
        invocation.logException = false;
        ScriptingExceptionPtr exception;
        ScriptingObjectPtr result = invocation.InvokeChecked(&exception);
        if (exception.Get() != nullptr)
        {
            LogScriptingException(exception, 0, nullptr);
            return ScriptingObjectPtr();
        }
        return result;
    }

    void ForgetSettings()
    {
        s_Settings = ScriptingObjectPtr();
        s_SettingsFetched = false;
    }
}

ScriptingObjectPtr GetScriptableReflectionSystemSettings()
{
    if (!s_SettingsFetched)
    {
        s_Settings = CallStatic("ScriptableRuntimeReflectionSystemSettings",
                                "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance", nullptr);
        // A failed fetch is not remembered, so the next call tries again. After a success no
        // managed call is made until ForgetSettings runs.
        s_SettingsFetched = s_Settings.Get() != nullptr;
    }
    return s_Settings;
}

void ScriptingDirtyReflectionSystemInstance() { ForgetSettings(); }

void CreateBuiltinReflectionSystem()
{
    // If construction fails, the setter is not called and the managed settings keep the system
    // they had.
    const ScriptingObjectPtr system =
        CallStatic("BuiltinRuntimeReflectionSystem", "Internal_BuiltinRuntimeReflectionSystem_New", nullptr);
    if (system.Get() == nullptr)
        return;
    CallStatic("ScriptableRuntimeReflectionSystemSettings", "set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
               &system);
}

bool TickRealtimeProbes(const ScriptingObjectPtr& systemWrapper)
{
    if (systemWrapper.Get() == nullptr)
        return false;
    bool refreshed = false;
    ScriptingExceptionPtr exception;
    ScriptableRuntimeReflectionSystemWrapperProxy::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
        &systemWrapper, &refreshed, &exception);
    // An exception overrides the output flag: even if refreshed was already set to true, the tick
    // reports false.
    if (exception.Get() != nullptr)
    {
        LogScriptingException(exception, 0, nullptr);
        return false;
    }
    return refreshed;
}

bool TickRealtimeReflectionProbes() { return TickRealtimeProbes(GetScriptableReflectionSystemSettings()); }

bool BuiltinRuntimeReflectionSystemUpdate()
{
    ReflectionProbes* manager = GetReflectionProbes();
    // Without a manager there is nothing to update and the result is false.
    return manager != nullptr && manager->Update();
}

namespace
{
    void OnManagedAssembliesLoaded() { CreateBuiltinReflectionSystem(); }
    // The cached object belongs to the domain being unloaded, so it must be let go before the
    // unload.
    void OnDomainUnload() { ForgetSettings(); }
}

void RegisterReflectionSystemCallbacks()
{
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Register(&OnManagedAssembliesLoaded);
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Register(&OnDomainUnload);
}

void UnregisterReflectionSystemCallbacks()
{
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Unregister(&OnManagedAssembliesLoaded);
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Unregister(&OnDomainUnload);
    // With the unload callback gone nothing would drop the cache later, so it is dropped here.
    ForgetSettings();
}
