/*
 * Keeps one shared table, s_UIClasses, with the managed method looked up by name, and invokes that
 * method. GetUIScriptingClasses() fills the table on first use and registers the fill and release
 * functions. SendWillRenderCanvases() goes through the table on each call, so it uses the current
 * entry.
 */
#include "Runtime/UI/UIScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
const char kUIAssembly[] = "VezozEngine.UIModule.dll";
const char kUINamespace[] = "VezozEngine";
UIScriptingClasses* s_UIClasses = nullptr;
}

void FillUIScriptingClasses()
{
    UIScriptingClasses* previous = s_UIClasses;
    auto* table = static_cast<UIScriptingClasses*>(AllocateWithLabel(sizeof(UIScriptingClasses), kMemScriptManager, 8));
    std::memset(static_cast<void*>(table), 0, sizeof(UIScriptingClasses));
    s_UIClasses = table;
    table->canvas_SendWillRenderCanvases = FindScriptingMethodOrReport(kUIAssembly, kUINamespace, "Canvas", "SendWillRenderCanvases");
    // Freed last, once the new table is installed, so s_UIClasses does not point at freed memory.
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseUIScriptingClasses()
{
    if (s_UIClasses != nullptr)
        FreeWithLabel(s_UIClasses, kMemScriptManager);
    s_UIClasses = nullptr;
}

UIScriptingClasses& GetUIScriptingClasses()
{
    if (s_UIClasses == nullptr)
    {
        FillUIScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillUIScriptingClasses, &ReleaseUIScriptingClasses);
    }
    return *s_UIClasses;
}

void SendWillRenderCanvases()
{
    ScriptingMethodPtr method = GetUIScriptingClasses().canvas_SendWillRenderCanvases;
    // The lookup already reported a missing method, so calls skip it silently.
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}
