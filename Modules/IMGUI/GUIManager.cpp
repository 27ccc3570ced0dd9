/*
 * Turns queued input events and display repaints into OnGUI calls and runs the managed side of
 * each call. SendQueuedEvents and RepaintDisplay both end in DispatchGUIEvent, which copies the
 * event into the display's GUIState, calls the behaviours through s_BehaviourCall and writes the
 * resulting type back. The module object is the way back in: a behaviour's GUI call arrives at
 * DoBehaviourGUI, then RunBehaviourGUI and RunGUIPass, which wrap the script method in the clip
 * stack and the GUI state. RunGUIPass leaves its id list in s_LastIDList, where the dispatcher
 * picks it up for Tab cycling. InitGUIManager must run before events can reach a behaviour, and
 * CleanupGUIManager undoes its registrations.
 */
#include "Modules/IMGUI/GUIManager.h"

#include <algorithm>
#include <vector>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIValueMarshal.h"
#include "Modules/IMGUI/IMGUIBindings.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    GUIManager* s_Manager = nullptr;

    bool CallBehaviourGUI(MonoBehaviour& behaviour, int32_t layoutType, int32_t skinMode, int32_t display)
    {
        return behaviour.CallOnGUI(layoutType, skinMode, display) != 0;
    }
    // Replaceable through SetBehaviourCall; never null, since a null argument there restores the
    // default.
    GUIBehaviourCall s_BehaviourCall = &CallBehaviourGUI;

    // Looks a behaviour up by id, so callers can hold ids across OnGUI calls that may destroy
    // objects. Answers null for id 0, for an id no longer registered and for an object of another
    // type.
    MonoBehaviour* ResolveBehaviour(int32_t instanceID)
    {
        Object* object = instanceID != 0 ? FindObjectInRegistry(instanceID) : nullptr;
        return object != nullptr && object->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(object) : nullptr;
    }

    class IMGUIModule final : public IIMGUI
    {
    public:
        int32_t DoBehaviourGUI(int32_t display, void* guiState, int32_t layoutType, int32_t skinMode, ScriptingMethodPtr method,
                               int32_t instanceID) override
        {
            return RunBehaviourGUI(display, guiState, layoutType, skinMode, method, instanceID) ? 1 : 0;
        }
        void LinkBehaviourGUINode(ListNode<MonoBehaviour>& node) override
        {
            // Without a manager the node stays unlinked, and the behaviour is not dispatched to.
            if (s_Manager != nullptr)
                s_Manager->AddGUIBehaviour(node);
        }
        uint32_t GetTargetDisplayMask(ScriptingClassPtr klass) override { return GetGUITargetDisplayMask(klass); }
    };
    IMGUIModule* s_Module = nullptr;

    void SetScriptingReload() { GetGUIControlState().scriptingReload = true; }
    void ClearScriptingReload() { GetGUIControlState().scriptingReload = false; }
    void SendQueuedEventsSystem()
    {
        // The callbacks are registered before the manager is created and removed after it is
        // deleted, so they have to tolerate a null manager.
        if (s_Manager != nullptr)
            s_Manager->SendQueuedEvents();
    }
    void RepaintDisplayHook(int32_t display)
    {
        if (s_Manager != nullptr)
            s_Manager->RepaintDisplay(display);
    }

    // Kept as an id, not a pointer, so a destroyed skin is noticed at the next request; 0 means
    // none looked up yet.
    InstanceID s_DefaultSkin = 0;
    // The ID list the last GUI pass ran with: the layout records keep it for focus cycling.
    IDList* s_LastIDList = nullptr;

    ModuleComponentRequirements s_Requirements = {nullptr, 0};
    void NoComponents() {}
}

GUIManager::GUIManager() : m_Layouts(kMemEditorGui)
{
    // Gives GetLastEvent the right display index even before that display has received an event.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        m_LastEvent[display].displayIndex = display;
}

GUIManager::~GUIManager()
{
    // Behaviours outlive the manager; their nodes must not point at a dead head.
    while (ListNode<MonoBehaviour>* node = m_Behaviours.first())
        node->RemoveFromList();
}

void GUIManager::SetBehaviourCall(GUIBehaviourCall call)
{
    s_BehaviourCall = call != nullptr ? call : &CallBehaviourGUI;
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager& queue = GetInputEventQueue();
    // Most frames queue no event: no display has a last one, nothing is sent.
    if (queue.GetEventCount() == 0)
        return;
    // Displays without an event in this queue keep the one from an earlier frame, which
    // RepaintDisplay then reuses for its pointer position and modifiers.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        if (InputEvent* last = queue.FindLastEventForDisplay(display))
            m_LastEvent[display] = *last;
    // Indices of the consumed events, in ascending order. They are erased after the loop, because
    // erasing inside it would shift the events still to be visited.
    std::vector<int> used;
    for (int i = 0; i < queue.GetEventCount(); ++i)
    {
        const InputEvent& queued = queue.GetEvent(i);
        // Mouse moves are not dispatched to OnGUI and therefore stay in the queue.
        if (queued.type == InputEvent::kMouseMove)
            continue;
        if (queued.type == InputEvent::kMouseDown || queued.type == InputEvent::kMouseUp || queued.type == InputEvent::kKeyDown)
        {
            TimeManager* time = GetTimeManagerPtr();
            // An out-of-range display index counts towards display 0, the same slot
            // DispatchGUIEvent will use.
            m_LastInputTime[ClampDisplay(queued.displayIndex)] = time != nullptr ? (float)time->GetRealtimeSinceStartup() : 0.0f;
        }
        // Dispatch overwrites the type of the event it is given, so it works on a copy and the
        // queued event stays as it was.
        InputEvent copy(queued);
        DispatchGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Erases from the back so the remaining indices stay valid: with 1 and 3 used, erasing 1 first
    // would move event 3 to index 2.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        queue.EraseEvent(*it);
}

void GUIManager::RepaintDisplay(int32_t display)
{
    // Switched off ahead of each repaint, so a text field that still wants input has to ask again
    // during the pass.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent event(m_LastEvent[ClampDisplay(display)]);
    event.type = InputEvent::kRepaint;
    event.displayIndex = display;
    DispatchGUIEvent(event, false);
}

// Runs one event through the behaviours in up to three steps: those without automatic layout at
// once, then a Layout pass over the others to learn their depth, then the event itself in depth
// order. PushGUIDisplay and PopGUIDisplay bracket the whole body, so a new early return between
// them would leave the wrong display current.
void GUIManager::DispatchGUIEvent(InputEvent& event, bool input)
{
    const int32_t display = ClampDisplay(event.displayIndex);
    GUIState& state = GetGUIState(display);
    state.m_PixelsPerPoint = 1.0f;
    Scripting::VezozEngine::EventProxy::Internal_MakeMasterEventCurrent(display, nullptr);
    state.GetEvent() = event;
    PushGUIDisplay(display);
    // The manager's copy is the lasting one: it is loaded here, may change during the calls and is
    // stored again before the pop. Negative values load as 0, no control.
    state.m_KeyboardControl = std::max(m_KeyboardControl[display], 0);

    if (m_Behaviours.empty())
        m_MouseUsedByGUI = false;
    else
    {
        InputEvent& current = state.GetEvent();
        // With lock mode 1 the pointer is moved far off the screen, so ordinary GUI rectangles do
        // not contain it.
        if (ScreenManager* screen = GetScreenManagerPtr())
            if (screen->GetCursorLockMode() == 1)
                current.mousePosition = Vector2f(-10000.0f, -10000.0f);
        int32_t tabDirection = 0;
        // Character 9 is Tab. The direction comes from the Shift modifier, not from which of the
        // two characters arrived.
        if (current.type == InputEvent::kKeyDown && (current.character == 9 || current.character == 25))
            tabDirection = (current.modifiers & InputEvent::kShift) != 0 ? -1 : 1;

        // Behaviours may be destroyed or removed by the calls: walk a snapshot
        // of ids and look each one up again.
        std::vector<int32_t> members;
        for (ListNode<MonoBehaviour>* node = m_Behaviours.first(); node != nullptr; node = m_Behaviours.nextOf(node))
            members.push_back(node->owner->GetInstanceID());
        std::vector<int32_t> collected;
        bool usedImmediately = false;
        for (int32_t id : members)
        {
            MonoBehaviour* behaviour = ResolveBehaviour(id);
            if (behaviour == nullptr || !behaviour->GetGUINode().IsInList())
                continue;
            // One bit per display: a mask of 1 selects display 0, a mask of 6 selects displays 1
            // and 2. The clamped index keeps the shift in range.
            if ((behaviour->GetTargetDisplayMask() & (1u << display)) == 0)
                continue;
            // Behaviours without automatic layout run right here in list order, without regard to
            // depth. Once one of them uses the event, the rest of that group is skipped.
            if (behaviour->GetUseGUILayout())
                collected.push_back(id);
            else if (!usedImmediately)
                usedImmediately = s_BehaviourCall(*behaviour, 0, 0, display);
        }

        m_Layouts.clear();
        // Read after the immediate calls, so it is already kUsed if one of them consumed the
        // event. The Layout pass overwrites the type, and this value puts it back.
        const int64_t typeBefore = current.type;
        if (!collected.empty())
        {
            current.type = InputEvent::kLayout;
            for (int32_t id : collected)
            {
                MonoBehaviour* behaviour = ResolveBehaviour(id);
                if (behaviour == nullptr)
                    continue;
                // Cleared so that a call which never reaches RunGUIPass records no list, instead
                // of the previous behaviour's.
                s_LastIDList = nullptr;
                s_BehaviourCall(*behaviour, 1, 0, display);
                // BeginOnGUI resets the depth to 1 and EndOnGUI leaves it alone, so this reads
                // what the behaviour's own OnGUI set.
                m_Layouts.push_back(LayoutRecord{state.m_Depth, behaviour, id, s_LastIDList});
            }
            // Lower depth means further in front, and equal depths keep list order. With A, B and
            // C at depths 1, 0 and 1 the order becomes B, A, C: input is offered to B first, while
            // repaint walks backwards through C, A, B so that B is drawn last, on top.
            std::stable_sort(m_Layouts.begin(), m_Layouts.end(),
                             [](const LayoutRecord& a, const LayoutRecord& b) { return a.depth < b.depth; });
            current.type = typeBefore;
        }

        bool used = usedImmediately;
        if (!input)
        {
            // A repaint starts the mouse flag afresh; whatever the calls below set in the state is
            // read back into the manager at the end.
            m_MouseUsedByGUI = false;
            state.m_CanvasGUIState.m_IsMouseUsed = 0;
            for (size_t i = m_Layouts.size(); i-- > 0;)
                if (MonoBehaviour* behaviour = ResolveBehaviour(m_Layouts[i].instanceID))
                    s_BehaviourCall(*behaviour, 1, 0, display);
        }
        else
        {
            // Input carries the flag over from the previous dispatch, so it persists between
            // events until a call or a repaint changes it.
            state.m_CanvasGUIState.m_IsMouseUsed = m_MouseUsedByGUI ? 1 : 0;
            if (!usedImmediately)
            {
                for (size_t i = 0; i < m_Layouts.size() && !used; ++i)
                    if (MonoBehaviour* behaviour = ResolveBehaviour(m_Layouts[i].instanceID))
                        used = s_BehaviourCall(*behaviour, 1, 0, display);
            }
            // A press that no behaviour took drops the keyboard focus.
            if (typeBefore == InputEvent::kMouseDown && !used)
                state.m_KeyboardControl = 0;
            if ((typeBefore == InputEvent::kMouseDown || typeBefore == InputEvent::kMouseUp) && used)
                state.m_CanvasGUIState.m_IsMouseUsed = 1;
        }

        // Runs when the key was left unused. The id lists were filled by the input pass just
        // above, since BeginOnGUI resets their focus fields at each pass and GetControlID records
        // focus on key-down events.
        if (tabDirection != 0 && !used && !m_Layouts.empty())
        {
            std::vector<IDList*> lists;
            // A list is followed only while its behaviour still resolves, because an OnGUI call
            // may have destroyed the owner after the list was recorded.
            for (const LayoutRecord& record : m_Layouts)
                if (record.idList != nullptr && ResolveBehaviour(record.instanceID) != nullptr)
                    lists.push_back(record.idList);
            int32_t next = GetNextKeyboardControl(lists.data(), (int32_t)lists.size(), tabDirection > 0);
            if (next == -1)
                next = 0;
            if (next != state.m_KeyboardControl)
                state.m_KeyboardControl = next;
        }

        m_MouseUsedByGUI = state.m_CanvasGUIState.m_IsMouseUsed != 0;
        if (m_MouseUsedByGUI)
            SendMouseEventsProxy::SetMouseMoved(nullptr);
        // Lets SendQueuedEvents see kUsed and drop the event from the queue. With no behaviours
        // registered the type stays as passed in.
        event.type = state.GetEvent().type;
    }
    m_KeyboardControl[display] = state.m_KeyboardControl;
    PopGUIDisplay();
}

GUIManager* GetGUIManagerPtr() { return s_Manager; }

bool RunBehaviourGUI(int32_t display, void* idList, int32_t layoutType, int32_t skinMode, ScriptingMethodPtr method,
                     int32_t instanceID)
{
    if (GetGUIControlState().scriptingReload)
        return false;
    MonoBehaviour* behaviour = ResolveBehaviour(instanceID);
    // An id that does not resolve gives a null instance; the pass then still runs BeginGUI and
    // EndGUI, without the OnGUI call.
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : ScriptingObjectPtr();
    return RunGUIPass(display, idList, layoutType, skinMode, instance, method, instanceID);
}

// Begin and end must stay paired on both exits: the clip stack and the GUI state are opened before
// BeginGUI and closed after EndGUI or EndGUIFromException. An exception from BeginGUI skips OnGUI
// and takes the same exit as one from OnGUI.
bool RunGUIPass(int32_t display, void* idList, int32_t layoutType, int32_t skinMode, const ScriptingObjectPtr& instance,
                ScriptingMethodPtr method, int32_t instanceID)
{
    if (GetGUIControlState().scriptingReload)
        return false;
    GUIState& state = GetGUIState(display);
    InputEvent& event = state.GetEvent();
    s_LastIDList = static_cast<IDList*>(idList);
    state.m_CanvasGUIState.m_GUIClipState.Begin(event);
    state.BeginOnGUI(static_cast<IDList*>(idList));
    using namespace Scripting::VezozEngine;
    ScriptingExceptionPtr exception;
    GUIUtilityProxy::BeginGUI(skinMode, instanceID, layoutType, &exception);
    if (!exception && method != nullptr && instance)
    {
        ScriptingInvocation invocation(instance, method);
        // The exception is handed back rather than logged, because EndGUIFromException decides
        // first whether it is an expected way to leave OnGUI.
        invocation.logException = false;
        invocation.objectInstanceIDContextForException = instanceID;
        invocation.Invoke(&exception);
    }
    // The pass may have replaced the display's current event.
    GUIState& after = GetGUIState(display);
    InputEvent& current = after.GetEvent();
    if (!exception)
    {
        GUIUtilityProxy::EndGUI(layoutType, nullptr);
        after.EndOnGUI();
        after.m_CanvasGUIState.m_GUIClipState.End(current);
    }
    else
    {
        const bool handled = GUIUtilityProxy::EndGUIFromException(ScriptingObjectPtr(exception.Get()), nullptr);
        // An interrupted OnGUI can leave groups pushed, so the stack is dropped as a whole instead
        // of being closed with End, which belongs to the balanced exit.
        after.m_CanvasGUIState.m_GUIClipState.Clear();
        after.EndOnGUI();
        if (!handled)
        {
            LogScriptingException(exception, instanceID, nullptr);
            return false;
        }
    }
    // Also reached after a handled exception, so an event used before the script left OnGUI early
    // still counts as used.
    return current.type == InputEvent::kUsed;
}

uint32_t GetGUITargetDisplayMask(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return 1;
    ScriptingExceptionPtr exception;
    const int32_t value = Scripting::VezozEngine::GUITargetAttributeProxy::GetGUITargetAttrValue(
        ScriptingClassGetSystemType(klass), "OnGUI", &exception);
    if (exception || value == -1)
        return 1;
    return (uint32_t)value;
}

ScriptingObjectPtr GetDefaultSkin(int32_t skinMode)
{
    (void)skinMode;
    // The mode is ignored, so each mode gets the same skin. The cached id is tried first; if the
    // object is gone, the built-in resource is fetched again and its id replaces the old one.
    Object* skin = s_DefaultSkin != 0 ? FindObjectInRegistry(s_DefaultSkin) : nullptr;
    if (skin == nullptr)
    {
        skin = GetBuiltinResource(MonoBehaviour::GetTypeStatic(), "GameSkin/GameSkin.guiskin");
        s_DefaultSkin = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    if (skin == nullptr)
    {
        ErrorString("Failed to find default skin in editor resources!");
        return ScriptingObjectPtr();
    }
    return ScriptingWrapperForObject(skin);
}

void InitGUIManager()
{
    // The module pointer doubles as the started flag, which makes a repeated start harmless;
    // CleanupGUIManager tests it the same way.
    if (s_Module != nullptr)
        return;
    RegisterIMGUIBindings();
    SetBehaviourGUIStateRelease(&ReleaseBehaviourGUIState);
    s_Module = new IMGUIModule();
    SetIMGUIModule(s_Module);
    SetPlayerLoopDisplayHook(kHookDisplayGUI, &RepaintDisplayHook);
    SetPlayerLoopSystemCallback("PreUpdate/IMGUISendQueuedEvents", &SendQueuedEventsSystem);
    s_Manager = new GUIManager();
    // From domain unload until the assemblies are loaded again, this flag makes RunBehaviourGUI
    // and RunGUIPass return false without touching managed code.
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Register(&SetScriptingReload);
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Register(&ClearScriptingReload);
    CreateGUIStates();
}

void CleanupGUIManager()
{
    if (s_Module == nullptr)
        return;
    DestroyGUIStates();
    delete s_Manager;
    s_Manager = nullptr;
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Unregister(&SetScriptingReload);
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Unregister(&ClearScriptingReload);
    // The hook is removed only if it is still this module's, so one installed later by other code
    // survives.
    if (GetPlayerLoopDisplayHook(kHookDisplayGUI) == &RepaintDisplayHook)
        SetPlayerLoopDisplayHook(kHookDisplayGUI, nullptr);
    SetPlayerLoopSystemCallback("PreUpdate/IMGUISendQueuedEvents", nullptr);
    SetIMGUIModule(nullptr);
    delete s_Module;
    s_Module = nullptr;
    // Forgotten so that a later start looks the skin up again.
    s_DefaultSkin = 0;
    IMGUI::CleanupGUIClipResources();
}

void RegisterIMGUIModule()
{
    RegisterModuleLifecycle(&s_Requirements, &NoComponents, &InitGUIManager, &CleanupGUIManager);
    // The managed-field transfer moves the module's values from the first family made on.
    SetManagedModuleRecordFill(&FillGUIValueRecords);
}
