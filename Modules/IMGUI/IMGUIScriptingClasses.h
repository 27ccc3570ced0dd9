#pragma once

// The managed classes and methods of "VezozEngine.IMGUIModule.dll" that the
// GUI code calls, looked up by name once and read by position afterwards,
// with the typed invokers the engine calls them through.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct IMGUIScriptingClasses
{
    ScriptingMethodPtr event_Internal_MakeMasterEventCurrent;
    ScriptingMethodPtr gUI_CallWindowDelegate;
    ScriptingClassPtr gUIContent;
    ScriptingClassPtr gUISkin;
    ScriptingClassPtr gUIStyle;
    ScriptingMethodPtr gUITargetAttribute_GetGUITargetAttrValue;
    ScriptingMethodPtr gUIUtility_EndContainerGUIFromException;
    ScriptingMethodPtr gUIUtility_EndGUIFromException;
    ScriptingMethodPtr gUIUtility_ProcessEvent;
    ScriptingMethodPtr gUIUtility_BeginGUI;
    ScriptingMethodPtr gUIUtility_EndGUI;
    ScriptingMethodPtr gUIUtility_MarkGUIChanged;
    ScriptingMethodPtr gUIUtility_RemoveCapture;
    ScriptingMethodPtr gUIUtility_TakeCapture;
};
static_assert(sizeof(IMGUIScriptingClasses) == 14 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
IMGUIScriptingClasses& GetIMGUIScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order; every entry but the content class is reported when missing. When
// the module's assembly is not loaded the table stays empty without a report.
void FillIMGUIScriptingClasses();
void ReleaseIMGUIScriptingClasses();

namespace Scripting
{
namespace VezozEngine
{
    namespace EventProxy
    {
        void Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception);
    }
    namespace GUITargetAttributeProxy
    {
        // 0 when an exception escaped.
        int32_t GetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName, ScriptingExceptionPtr* exception);
    }
    namespace GUIUtilityProxy
    {
        // False when an exception escaped.
        bool EndGUIFromException(ScriptingObjectPtr exceptionObject, ScriptingExceptionPtr* exception);
        void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType, ScriptingExceptionPtr* exception);
        void EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception);
        void MarkGUIChanged(ScriptingExceptionPtr* exception);
        void RemoveCapture(ScriptingExceptionPtr* exception);
        void TakeCapture(ScriptingExceptionPtr* exception);
    }
}
}
