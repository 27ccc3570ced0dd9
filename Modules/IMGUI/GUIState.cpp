/*
 * Keeps one GUIState per display, the GUIControlState they all share and the stack that says which
 * display is current. Within a pass, BeginOnGUI rewinds the behaviour's id list, GetControlID
 * matches controls to their earlier ids and notes the neighbours of the focused control, and
 * EndOnGUI detaches the list. GetNextKeyboardControl then reads those notes to move the focus. The
 * two event-type functions decide what a control gets to see of the event, from the enabled flag,
 * the clip and the hot control. States are created on demand and live until DestroyGUIStates.
 */
#include "Modules/IMGUI/GUIState.h"

#include <cstring>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    GUIState* s_States[kGUIDisplayCount] = {};
    GUIControlState* s_ControlState = nullptr;
    int32_t s_DisplayStack[64];
    int32_t s_DisplayTop = -1;

    // The length counts 16-bit units without the terminator: 3 units take 8 bytes. Null text stays
    // null, whereas non-null text of length 0 becomes an allocated empty string. The caller owns
    // the result and releases it with FreeText.
    uint16_t* CopyText(const uint16_t* text, int32_t length)
    {
        if (text == nullptr)
            return nullptr;
        auto* copy = static_cast<uint16_t*>(AllocateWithLabel((size_t)(length + 1) * 2, kMemEditorGui, 2));
        if (length > 0)
            std::memcpy(copy, text, (size_t)length * 2);
        copy[length] = 0;
        return copy;
    }
    void FreeText(uint16_t*& text)
    {
        if (text != nullptr)
            FreeWithLabel(text, kMemEditorGui);
        text = nullptr;
    }

    // Capacity goes 16, 32, 64 and so on. Entries are moved with memcpy, so GUIControlEntry must
    // stay trivially copyable, and pointers into the array go stale once it grows.
    void AppendEntry(IDList& list, const GUIControlEntry& entry)
    {
        if (list.count == list.capacity)
        {
            const uint32_t capacity = list.capacity == 0 ? 16 : list.capacity * 2;
            auto* grown = static_cast<GUIControlEntry*>(
                AllocateWithLabel(sizeof(GUIControlEntry) * capacity, kMemEditorGui, alignof(GUIControlEntry)));
            if (list.count > 0)
                std::memcpy(grown, list.entries, sizeof(GUIControlEntry) * list.count);
            if (list.entries != nullptr)
                FreeWithLabel(list.entries, kMemEditorGui);
            list.entries = grown;
            list.capacity = capacity;
        }
        list.entries[list.count++] = entry;
    }
}

// Rewinds the list without emptying it: the entries stay, which is how controls keep their ids
// from one pass to the next. Tab state 1 means the focused control has not been met, 2 that it
// has, and 3 that the focusable control after it is known too.
void IDList::BeginOnGUI()
{
    cursor = 0;
    firstFocusable = lastFocusable = beforeKeyboardControl = afterKeyboardControl = -1;
    hasKeyboardControl = false;
    tabState = 1;
}

// Frees the entry array but not the block itself, which stays with its owner. Counts and cursor
// are zeroed, so a second call does nothing.
void IDList::ReleaseStorage(void* block)
{
    if (block == nullptr)
        return;
    IDList& list = *static_cast<IDList*>(block);
    if (list.entries != nullptr)
        FreeWithLabel(list.entries, kMemEditorGui);
    list.entries = nullptr;
    list.count = list.capacity = list.cursor = 0;
}

void ReleaseBehaviourGUIState(void* block)
{
    IDList::ReleaseStorage(block);
}

GUIState::GUIState(int32_t display) : m_DisplayIndex(display)
{
    auto* event = new (AllocateWithLabel(sizeof(InputEvent), kMemEditorGui, alignof(InputEvent))) InputEvent(display);
    SetEvent(event, true);
}

GUIState::~GUIState()
{
    SetEvent(nullptr, false);
    FreeText(m_MouseTooltip);
    FreeText(m_KeyboardTooltip);
}

// Replaces the current event and destroys the old one if it was owned. Owned events must come from
// AllocateWithLabel with kMemEditorGui, as in the constructor, because they are released that way.
// Passing the current pointer again just changes the ownership. References from GetEvent can
// dangle afterwards, so RunGUIPass fetches the event anew after the script call.
void GUIState::SetEvent(InputEvent* event, bool owns)
{
    if (m_OwnsEvent && m_CurrentEvent != nullptr && m_CurrentEvent != event)
    {
        m_CurrentEvent->~InputEvent();
        FreeWithLabel(m_CurrentEvent, kMemEditorGui);
    }
    m_CurrentEvent = event;
    m_OwnsEvent = owns;
}

// Each pass starts from default colours, enabled, unchanged and at depth 1, so nothing leaks in
// from the behaviour before. m_OnGUIDepth counts open passes and is unrelated to m_Depth, the
// drawing order.
void GUIState::BeginOnGUI(IDList* objectState)
{
    m_ObjectGUIState = objectState;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    if (objectState != nullptr)
        objectState->BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    // Tooltips last until the end of the pass, so they have to be read before this.
    FreeText(m_MouseTooltip);
    FreeText(m_KeyboardTooltip);
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

void GUIState::SetMouseTooltip(const uint16_t* text, int32_t length)
{
    // The old text is freed before the new one is copied, so the argument must not point into the
    // stored tooltip.
    FreeText(m_MouseTooltip);
    m_MouseTooltip = CopyText(text, length);
}

void GUIState::SetKeyboardTooltip(const uint16_t* text, int32_t length)
{
    FreeText(m_KeyboardTooltip);
    m_KeyboardTooltip = CopyText(text, length);
}

// Fills empty slots and leaves existing states alone, so it can be called repeatedly. Sharing one
// control state gives all displays a common id counter and hot control.
void CreateGUIStates()
{
    if (s_ControlState == nullptr)
        s_ControlState = new GUIControlState();
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
    {
        if (s_States[display] == nullptr)
            s_States[display] = new GUIState(display);
        s_States[display]->m_ControlState = s_ControlState;
    }
}

void DestroyGUIStates()
{
    for (GUIState*& state : s_States)
    {
        delete state;
        state = nullptr;
    }
    delete s_ControlState;
    s_ControlState = nullptr;
    s_DisplayTop = -1;
}

bool HaveGUIStates() { return s_States[0] != nullptr; }

GUIState& GetGUIState(int32_t display)
{
    // Slot 0 speaks for all slots, since they are created and destroyed together.
    if (s_States[0] == nullptr)
        CreateGUIStates();
    if (display < 0 || display >= kGUIDisplayCount)
        display = 0;
    return *s_States[display];
}

// Outside a dispatch the stack is empty and display 0 is current.
int32_t GetCurrentGUIDisplay() { return s_DisplayTop >= 0 ? s_DisplayStack[s_DisplayTop] : 0; }
GUIState& GetGUIState() { return GetGUIState(GetCurrentGUIDisplay()); }

void PushGUIDisplay(int32_t display)
{
    // Dispatches nest only through OnGUI calls; a deeper nesting keeps the
    // top slot so the stack stays balanced.
    if (s_DisplayTop + 1 < (int32_t)(sizeof(s_DisplayStack) / sizeof(s_DisplayStack[0])))
        s_DisplayStack[++s_DisplayTop] = display;
    else
        ++s_DisplayTop;
}

void PopGUIDisplay()
{
    if (s_DisplayTop >= 0)
        --s_DisplayTop;
}

int32_t GetGUIDisplayStackDepth() { return s_DisplayTop + 1; }

GUIControlState& GetGUIControlState()
{
    if (s_ControlState == nullptr)
        CreateGUIStates();
    return *s_ControlState;
}

// Types 1, 3 and above can take keyboard focus; 0, 2 and negative ones cannot.
bool IsFocusTypeFocusable(int32_t focusType) { return focusType == 1 || focusType > 2; }

// Finds a control's id by searching for its hint from the cursor onwards, so ids stay stable while
// controls are requested in the same order. Take entries with hints A, B, C: asking for A moves
// the cursor to 1, asking for C skips B and moves it to 3. A later request for B finds nothing
// ahead, so it gets a new id and a fourth entry.
int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect)
{
    GUIControlState& shared = state.m_ControlState != nullptr ? *state.m_ControlState : GetGUIControlState();
    IDList* list = state.m_ObjectGUIState;
    // Without a list there is nothing to match against, so each call takes a fresh id.
    if (list == nullptr)
        return shared.nextControlID++;
    const InputEvent& event = state.GetEvent();
    // Leaves the cursor where it is; the next pass rewinds it anyway.
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool focusable = IsFocusTypeFocusable(focusType);
    int32_t id = 0;
    uint32_t used = list->count;
    for (uint32_t i = list->cursor; i < list->count; ++i)
    {
        if (list->entries[i].hint == hint)
        {
            list->cursor = i + 1;
            id = list->entries[i].id;
            used = i;
            break;
        }
    }
    // Zero stands for no match here, so the shared counter must not hand out 0 as an id.
    if (id == 0)
    {
        id = shared.nextControlID++;
        AppendEntry(*list, GUIControlEntry{hint, id, focusable, Rectf(-1, -1, -1, -1)});
        used = list->count - 1;
        list->cursor = list->count;
        if (focusable)
        {
            // Stored plus one so that 0 can mean no focusable control yet.
            if (list->firstKeyboardIdPlusOne == 0)
                list->firstKeyboardIdPlusOne = id + 1;
            list->lastKeyboardIdPlusOne = id + 1;
        }
    }
    // Records the neighbours of the focused control for Tab. With focusable ids 5, 6, 7 and the
    // focus on 6: 5 becomes first and before, 6 switches to state 2, 7 becomes after and last.
    // Disabled controls are not recorded, so Tab passes over them.
    if (event.type == InputEvent::kKeyDown && state.m_Enabled == 1)
    {
        if (focusable)
        {
            if (list->tabState == 2)
            {
                list->afterKeyboardControl = id;
                list->tabState = 3;
            }
            else if (list->tabState == 1)
            {
                if (list->firstFocusable == -1)
                    list->firstFocusable = id;
                if (id == state.m_KeyboardControl)
                {
                    list->tabState = 2;
                    list->hasKeyboardControl = true;
                }
                else
                    list->beforeKeyboardControl = id;
            }
            // A focused control that is not itself focusable still marks the position, so the next
            // focusable one becomes its successor.
            list->lastFocusable = id;
        }
        else if (id == state.m_KeyboardControl)
        {
            list->tabState = 2;
            list->hasKeyboardControl = true;
        }
    }
    // Rectangles passed during Layout are not stored; the entry keeps its earlier one, or the -1
    // placeholder if it is new.
    if (event.type != InputEvent::kLayout && event.type != InputEvent::kUsed && focusable)
        list->entries[used].rect = rect;
    return id;
}

// Picks the focus target from the lists in the order given, 0 if none has a focusable control.
// With three lists, the focus in list 1 and no neighbour there, forward tries lists 2, 0, 1 and
// takes the first focusable; backward tries 0, 2, 1 and takes the last. The focused list comes
// last in both, so the focus wraps within it when the others are empty. Without a focused list,
// forward starts at 0 and backward at 2.
int32_t GetNextKeyboardControl(IDList* const* lists, int32_t n, bool forward)
{
    if (n <= 0)
        return 0;
    int32_t k = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        if (lists[i]->hasKeyboardControl)
        {
            k = i;
            break;
        }
    }
    if (forward)
    {
        if (k >= 0 && lists[k]->afterKeyboardControl != -1)
            return lists[k]->afterKeyboardControl;
        const int32_t start = k >= 0 ? (k + 1) % n : 0;
        for (int32_t step = 0; step < n; ++step)
        {
            const int32_t i = (start + step) % n;
            if (lists[i]->firstFocusable != -1)
                return lists[i]->firstFocusable;
        }
        return 0;
    }
    if (k >= 0 && lists[k]->beforeKeyboardControl != -1)
        return lists[k]->beforeKeyboardControl;
    const int32_t stop = k >= 0 ? k : 0;
    int32_t i = k >= 0 ? k : n;
    do
    {
        i = i == 0 ? n - 1 : i - 1;
        if (lists[i]->lastFocusable != -1)
            return lists[i]->lastFocusable;
    } while (i != stop);
    return 0;
}

int32_t GetEventType(const InputEvent& event)
{
    const int32_t t = (int32_t)event.type;
    GUIState& state = GetGUIState(event.displayIndex);
    if (state.m_Enabled != 0)
    {
        if (state.m_CanvasGUIState.m_GUIClipState.IsMouseInside())
            return t;
        // With the pointer outside the clip these types are hidden from the control, while others
        // such as Repaint and Layout still pass.
        if (t == 0 || t == 1 || t == 9 || t == 10 || t == 16)
            return InputEvent::kIgnore;
        return t;
    }
    // A disabled control still lays out and draws but sees no input.
    switch (t)
    {
        case InputEvent::kRepaint:
        case InputEvent::kLayout:
        case InputEvent::kUsed:
            return t;
        default:
            return InputEvent::kIgnore;
    }
}

// Once a control is hot, it keeps receiving pointer events from outside the clip. With hot control
// 7 and the pointer outside, type 1 reaches control 7 while control 8 gets kIgnore; inside the
// clip both see it.
int32_t GetEventTypeForControl(const InputEvent& event, int32_t controlID)
{
    const int32_t t = (int32_t)event.type;
    GUIState& state = GetGUIState(event.displayIndex);
    const int32_t hot = state.m_ControlState != nullptr ? state.m_ControlState->hotControl : 0;
    if (hot == 0)
        return GetEventType(event);
    if (t > 21)
        return t;
    const bool enabled = state.m_Enabled != 0;
    const bool inside = state.m_CanvasGUIState.m_GUIClipState.IsMouseInside();
    if ((t >= 0 && t <= 3) || t == 20 || t == 21)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        return inside || hot == controlID ? t : InputEvent::kIgnore;
    }
    if (t >= 4 && t <= 6)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        // Types 4 to 6 also reach the control with the keyboard focus, wherever the pointer is.
        return inside || hot == controlID || state.m_KeyboardControl == controlID ? t : InputEvent::kIgnore;
    }
    return t;
}
