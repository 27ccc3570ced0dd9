/*
 * Keeps one heap-allocated table of managed GUI methods and classes, and wraps the managed calls
 * in typed functions. The getter fills the table on first use and hands the fill and release
 * functions to the scripting start and clean-up lists; a later fill swaps in a new table. A proxy
 * reads its method from the current table, builds a quiet invocation, adds the arguments in
 * parameter order and invokes it. A missing method makes the call do nothing, or give 0 or false
 * where a value is returned.
 */
#include "Modules/IMGUI/IMGUIScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kIMGUIAssembly[] = "VezozEngine.IMGUIModule.dll";
    const char kIMGUINamespace[] = "VezozEngine";
    // The one current table, owned here under the script manager's memory label. Null before the
    // first fill and after a release.
    IMGUIScriptingClasses* s_IMGUIClasses = nullptr;

    // Looks up by class and method name alone, within the fixed assembly and namespace; no
    // parameter count or signature takes part.
    ScriptingMethodPtr Method(const char* klass, const char* method)
    {
        return FindScriptingMethodOrReport(kIMGUIAssembly, kIMGUINamespace, klass, method);
    }

    // Calls nothing while the method is missing; a quiet call: the caller
    // decides what an exception means.
    ScriptingInvocation Quiet(ScriptingMethodPtr method)
    {
        ScriptingInvocation invocation(method);
        invocation.logException = false;
        return invocation;
    }

}

namespace
{
    void LookUp(IMGUIScriptingClasses& table)
    {
        table.event_Internal_MakeMasterEventCurrent = Method("Event", "Internal_MakeMasterEventCurrent");
        table.gUI_CallWindowDelegate = Method("GUI", "CallWindowDelegate");
        table.gUIContent = FindScriptingClass(kIMGUIAssembly, kIMGUINamespace, "GUIContent");
        table.gUISkin = FindScriptingClassOrReport(kIMGUIAssembly, kIMGUINamespace, "GUISkin");
        table.gUIStyle = FindScriptingClassOrReport(kIMGUIAssembly, kIMGUINamespace, "GUIStyle");
        table.gUITargetAttribute_GetGUITargetAttrValue = Method("GUITargetAttribute", "GetGUITargetAttrValue");
        table.gUIUtility_EndContainerGUIFromException = Method("GUIUtility", "EndContainerGUIFromException");
        table.gUIUtility_EndGUIFromException = Method("GUIUtility", "EndGUIFromException");
        table.gUIUtility_ProcessEvent = Method("GUIUtility", "ProcessEvent");
        table.gUIUtility_BeginGUI = Method("GUIUtility", "BeginGUI");
        table.gUIUtility_EndGUI = Method("GUIUtility", "EndGUI");
        table.gUIUtility_MarkGUIChanged = Method("GUIUtility", "MarkGUIChanged");
        table.gUIUtility_RemoveCapture = Method("GUIUtility", "RemoveCapture");
        table.gUIUtility_TakeCapture = Method("GUIUtility", "TakeCapture");
    }
}

void FillIMGUIScriptingClasses()
{
    // The old table is freed last, after the new one is installed and filled, so the pointer never
    // refers to freed memory during a refill.
    IMGUIScriptingClasses* previous = s_IMGUIClasses;
    auto* table = static_cast<IMGUIScriptingClasses*>(AllocateWithLabel(sizeof(IMGUIScriptingClasses), kMemScriptManager, 8));
    // Null entries are what the proxies take as "method missing", so the memory must be cleared
    // for the case where the lookups below are skipped.
    std::memset(static_cast<void*>(table), 0, sizeof(IMGUIScriptingClasses));
    // Installed before the lookups: a getter call made while they run finds this table, partly
    // filled, and does not start a second fill.
    s_IMGUIClasses = table;
    // A program without the managed GUI keeps every entry empty: the
    // dispatcher's calls then do nothing and nothing is reported.
    if (ScriptingAssemblyIsLoaded(kIMGUIAssembly))
        LookUp(*table);
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseIMGUIScriptingClasses()
{
    if (s_IMGUIClasses != nullptr)
        FreeWithLabel(s_IMGUIClasses, kMemScriptManager);
    // Null makes a second release do nothing and lets the next getter call fill again.
    s_IMGUIClasses = nullptr;
}

// The reference is good until the next fill or release, which frees the table behind it. Read it
// anew for each call, as the proxies do, and don't keep it.
IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    if (s_IMGUIClasses == nullptr)
    {
        // A table installed by calling the fill function directly skips this branch, so it is not
        // put on the scripting lists from here.
        FillIMGUIScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillIMGUIScriptingClasses, &ReleaseIMGUIScriptingClasses);
    }
    return *s_IMGUIClasses;
}

namespace Scripting
{
namespace VezozEngine
{
    void EventProxy::Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception)
    {
        // No null test is needed here: a missing method passes through into the invocation, and
        // InvokeIfFound leaves it uncalled.
        ScriptingInvocation invocation = Quiet(GetIMGUIScriptingClasses().event_Internal_MakeMasterEventCurrent);
        invocation.AddInt(displayIndex);
        invocation.InvokeIfFound(exception);
    }

    int32_t GUITargetAttributeProxy::GetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName,
                                                           ScriptingExceptionPtr* exception)
    {
        ScriptingMethodPtr method = GetIMGUIScriptingClasses().gUITargetAttribute_GetGUITargetAttrValue;
        // InvokeInt is the plain call, without the "if found" test, so a missing method has to be
        // caught before it.
        if (method == nullptr)
            return 0;
        ScriptingInvocation invocation = Quiet(method);
        invocation.AddObject(type);
        invocation.AddString(methodName);
        // Stands in when the caller passes no slot, so that a throw is still noticed and turned
        // into 0. The exception itself is then dropped, as the quiet call does not log it either.
        ScriptingExceptionPtr local;
        const int32_t result = invocation.InvokeInt(exception != nullptr ? exception : &local);
        const bool threw = exception != nullptr ? (bool)*exception : (bool)local;
        return threw ? 0 : result;
    }

    // False stands for three outcomes alike: no such method, an exception thrown by the managed
    // call, and a managed answer of false. A caller that must tell the second apart has to pass
    // its own exception slot.
    bool GUIUtilityProxy::EndGUIFromException(ScriptingObjectPtr exceptionObject, ScriptingExceptionPtr* exception)
    {
        ScriptingMethodPtr method = GetIMGUIScriptingClasses().gUIUtility_EndGUIFromException;
        if (method == nullptr)
            return false;
        ScriptingInvocation invocation = Quiet(method);
        invocation.AddObject(exceptionObject);
        ScriptingExceptionPtr local;
        const bool result = invocation.InvokeBool(exception != nullptr ? exception : &local);
        const bool threw = exception != nullptr ? (bool)*exception : (bool)local;
        return threw ? false : result;
    }

    void GUIUtilityProxy::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType, ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation = Quiet(GetIMGUIScriptingClasses().gUIUtility_BeginGUI);
        // Arguments are matched by position, so these three lines must stay in the order of the
        // managed parameters.
        invocation.AddInt(skinMode);
        invocation.AddInt(instanceID);
        invocation.AddInt(layoutType);
        invocation.InvokeIfFound(exception);
    }

    void GUIUtilityProxy::EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation = Quiet(GetIMGUIScriptingClasses().gUIUtility_EndGUI);
        invocation.AddInt(layoutType);
        invocation.InvokeIfFound(exception);
    }

    void GUIUtilityProxy::MarkGUIChanged(ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation = Quiet(GetIMGUIScriptingClasses().gUIUtility_MarkGUIChanged);
        invocation.InvokeIfFound(exception);
    }

    void GUIUtilityProxy::RemoveCapture(ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation = Quiet(GetIMGUIScriptingClasses().gUIUtility_RemoveCapture);
        invocation.InvokeIfFound(exception);
    }

    void GUIUtilityProxy::TakeCapture(ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation = Quiet(GetIMGUIScriptingClasses().gUIUtility_TakeCapture);
        invocation.InvokeIfFound(exception);
    }
}
}
