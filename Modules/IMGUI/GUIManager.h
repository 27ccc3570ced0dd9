#pragma once

// The GUI manager: the behaviours that have an OnGUI, the per-display last
// events, input times and keyboard controls, and the dispatcher that turns
// each queued input event and each display's repaint into OnGUI calls (a
// Layout pass first for the behaviours that use automatic layout).

#include <cstdint>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoBehaviour;
class IIMGUI;

// Runs one behaviour's GUI call for the current event (layout type 0 or 1)
// and answers whether the event is used afterwards. The default goes through
// the behaviour's own GUI call.
typedef bool (*GUIBehaviourCall)(MonoBehaviour& behaviour, int32_t layoutType, int32_t skinMode, int32_t display);

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();

    void AddGUIBehaviour(ListNode<MonoBehaviour>& node) { m_Behaviours.push_back(node); }
    bool HasBehaviours() const { return !m_Behaviours.empty(); }
    bool IsMouseUsedByGUI() const { return m_MouseUsedByGUI; }
    float GetLastInputTime(int32_t display) const { return m_LastInputTime[ClampDisplay(display)]; }
    const InputEvent& GetLastEvent(int32_t display) const { return m_LastEvent[ClampDisplay(display)]; }
    int32_t GetStoredKeyboardControl(int32_t display) const { return m_KeyboardControl[ClampDisplay(display)]; }

    void SendQueuedEvents();
    void RepaintDisplay(int32_t display);
    // On return the event carries the resulting type (Used when consumed).
    void DispatchGUIEvent(InputEvent& event, bool input);

    static void SetBehaviourCall(GUIBehaviourCall call);

private:
    static int32_t ClampDisplay(int32_t display) { return display < 0 || display >= kGUIDisplayCount ? 0 : display; }
    struct LayoutRecord
    {
        int32_t depth;
        MonoBehaviour* behaviour;
        int32_t instanceID;
        // The behaviour's control ids, as its pass ran with them.
        IDList* idList;
    };

    List<MonoBehaviour> m_Behaviours;
    bool m_MouseUsedByGUI = false;
    dynamic_array<LayoutRecord> m_Layouts;
    float m_LastInputTime[kGUIDisplayCount] = {};
    InputEvent m_LastEvent[kGUIDisplayCount];
    int32_t m_KeyboardControl[kGUIDisplayCount] = {};
};

// Null before module start and after module stop.
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();

// The module's side of a behaviour's GUI call: runs OnGUI for the current
// event of the display and answers whether the event is used afterwards.
bool RunBehaviourGUI(int32_t display, void* idList, int32_t layoutType, int32_t skinMode, ScriptingMethodPtr method,
                     int32_t instanceID);
// The same on a managed object: the clip stack and the pass begun, BeginGUI,
// OnGUI, then EndGUI or, after an exception, EndGUIFromException (an
// exception it does not take is logged against the instance id).
bool RunGUIPass(int32_t display, void* idList, int32_t layoutType, int32_t skinMode, const ScriptingObjectPtr& instance,
                ScriptingMethodPtr method, int32_t instanceID);
// The display mask of a class's OnGUI: 1 (display 0) for no class, a
// throwing lookup or an answer of -1.
uint32_t GetGUITargetDisplayMask(ScriptingClassPtr klass);
// The default skin's managed object; null (and an error) when none exists.
ScriptingObjectPtr GetDefaultSkin(int32_t skinMode);

void RegisterIMGUIModule();
