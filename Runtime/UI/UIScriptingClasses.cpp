#include "Runtime/UI/UIScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
const char kAssembly[] = "VezozEngine.UIModule.dll";
const char kNamespace[] = "VezozEngine";
UIScriptingClasses* s_Current = nullptr;
}

void FillUIScriptingClasses()
{
    UIScriptingClasses* previous = s_Current;
    auto* table = static_cast<UIScriptingClasses*>(AllocateWithLabel(sizeof(UIScriptingClasses), kMemScriptManager, 8));
    std::memset(static_cast<void*>(table), 0, sizeof(UIScriptingClasses));
    s_Current = table;
    table->canvas_SendWillRenderCanvases = FindScriptingMethodOrReport(kAssembly, kNamespace, "Canvas", "SendWillRenderCanvases");
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseUIScriptingClasses()
{
    if (s_Current != nullptr)
        FreeWithLabel(s_Current, kMemScriptManager);
    s_Current = nullptr;
}

UIScriptingClasses& GetUIScriptingClasses()
{
    if (s_Current == nullptr)
    {
        FillUIScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillUIScriptingClasses, &ReleaseUIScriptingClasses);
    }
    return *s_Current;
}

void SendWillRenderCanvases()
{
    ScriptingMethodPtr method = GetUIScriptingClasses().canvas_SendWillRenderCanvases;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}
