/*
 * Ties C++ types of the immediate-mode GUI to managed type names, so that reflection and the
 * engine's lookups by string can find them in one assembly. A single function makes the entries in
 * the assembly it is handed and keeps no state of its own. Enums also list their members by name,
 * while classes give only namespace and name here. The strings are what callers search for, so a
 * C++ rename must leave them as they are.
 */
#include "managed/engine/IMGUI/IMGUIModule.h"

#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace VezozEngine
{
    void RegisterIMGUIModuleClasses(mrt::Assembly& a)
    {
        // Each member is paired with its enumerator, not with a literal number, so the registered
        // value follows the enum's declaration.
        a.Register<EventType>("VezozEngine", "EventType")
            .Value("MouseDown", EventType::MouseDown)
            .Value("MouseUp", EventType::MouseUp)
            .Value("MouseMove", EventType::MouseMove)
            .Value("MouseDrag", EventType::MouseDrag)
            .Value("KeyDown", EventType::KeyDown)
            .Value("KeyUp", EventType::KeyUp)
            .Value("ScrollWheel", EventType::ScrollWheel)
            .Value("Repaint", EventType::Repaint)
            .Value("Layout", EventType::Layout)
            .Value("DragUpdated", EventType::DragUpdated)
            .Value("DragPerform", EventType::DragPerform)
            .Value("Ignore", EventType::Ignore)
            .Value("Used", EventType::Used)
            .Value("ValidateCommand", EventType::ValidateCommand)
            .Value("ExecuteCommand", EventType::ExecuteCommand)
            .Value("DragExited", EventType::DragExited)
            .Value("ContextClick", EventType::ContextClick)
            .Value("MouseEnterWindow", EventType::MouseEnterWindow)
            .Value("MouseLeaveWindow", EventType::MouseLeaveWindow);
        // Only the two members listed here can be found by name through this entry.
        a.Register<FocusType>("VezozEngine", "FocusType").Value("Keyboard", FocusType::Keyboard).Value("Passive", FocusType::Passive);
        a.Register<Event>("VezozEngine", "Event");
        a.Register<GUIContent>("VezozEngine", "GUIContent");
        a.Register<GUIStyleState>("VezozEngine", "GUIStyleState");
        a.Register<GUIStyle>("VezozEngine", "GUIStyle");
        a.Register<GUISettings>("VezozEngine", "GUISettings");
        a.Register<GUISkin>("VezozEngine", "GUISkin");
        // Classes that the engine resolves by name, such as GUIUtility and GUITargetAttribute,
        // must stay registered here, or the lookup checked in EngineEntryPointsTests.cpp reports
        // them as missing.
        a.Register<ExitGUIException>("VezozEngine", "ExitGUIException");
        a.Register<GUIControlStateStore>("VezozEngine", "GUIControlStateStore");
        a.Register<GUITargetAttribute>("VezozEngine", "GUITargetAttribute");
        a.Register<GUIUtility>("VezozEngine", "GUIUtility");
        a.Register<GUI>("VezozEngine", "GUI");
        a.Register<GUILayoutOption>("VezozEngine", "GUILayoutOption");
        a.Register<GUILayoutEntry>("VezozEngine", "GUILayoutEntry");
        a.Register<GUILayoutGroup>("VezozEngine", "GUILayoutGroup");
        a.Register<GUIScrollGroup>("VezozEngine", "GUIScrollGroup");
        a.Register<GUIWordWrapSizer>("VezozEngine", "GUIWordWrapSizer");
        a.Register<GUILayoutCache>("VezozEngine", "GUILayoutCache");
        a.Register<GUILayoutUtility>("VezozEngine", "GUILayoutUtility");
        a.Register<GUILayout>("VezozEngine", "GUILayout");
    }
}
