#pragma once

// The managed method of "VezozEngine.UIModule.dll" that the canvas code
// calls, looked up by name once and read by position afterwards.

#include "Runtime/Scripting/ScriptingTypes.h"

struct UIScriptingClasses
{
    ScriptingMethodPtr canvas_SendWillRenderCanvases;
};
static_assert(sizeof(UIScriptingClasses) == 1 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
UIScriptingClasses& GetUIScriptingClasses();
// Allocates a cleared table, installs it, then looks the entry up; a missing
// method is reported.
void FillUIScriptingClasses();
void ReleaseUIScriptingClasses();

// Invokes Canvas.SendWillRenderCanvases; an escaping exception is logged.
void SendWillRenderCanvases();
