#pragma once

// The managed classes and the one method of "VezozEngine.TextRenderingModule.dll"
// that the text rendering code uses, looked up by name once and read by
// position afterwards.

#include "Runtime/Scripting/ScriptingTypes.h"

struct TextRenderingScriptingClasses
{
    ScriptingClassPtr characterInfo;
    ScriptingMethodPtr font_InvokeTextureRebuilt_Internal;
    ScriptingClassPtr textGenerator;
    ScriptingClassPtr uICharInfo;
    ScriptingClassPtr uILineInfo;
    ScriptingClassPtr uIVertex;
};
static_assert(sizeof(TextRenderingScriptingClasses) == 6 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
TextRenderingScriptingClasses& GetTextRenderingScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in order;
// only the font method is reported when missing.
void FillTextRenderingScriptingClasses();
void ReleaseTextRenderingScriptingClasses();
