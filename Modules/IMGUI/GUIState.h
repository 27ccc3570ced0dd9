#pragma once

// The per-display state of the immediate-mode GUI, the control state all
// displays share, the stack of displays whose dispatch runs, and the control
// ids with keyboard focus and the event type as controls see it.

#include <cstdint>

#include "Modules/IMGUI/GUIClip.h"
#include "Runtime/Mono/BehaviourGUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/DynamicArray.h"

struct InputEvent;

enum { kGUIDisplayCount = 8 };

struct GUIControlEntry
{
    int32_t hint;
    int32_t id;
    bool focusable;
    Rectf rect;
};

// One behaviour's control ids, kept across frames. It lives in the
// behaviour's zero-filled GUI state block, so a block of zeros is a valid,
// empty list: the two keyboard ids are stored plus one.
struct IDList
{
    int32_t tabState;
    int32_t firstFocusable;
    int32_t lastFocusable;
    int32_t beforeKeyboardControl;
    int32_t afterKeyboardControl;
    int32_t firstKeyboardIdPlusOne;
    int32_t lastKeyboardIdPlusOne;
    bool hasKeyboardControl;
    GUIControlEntry* entries;
    uint32_t count;
    uint32_t capacity;
    uint32_t cursor;

    void BeginOnGUI();
    int32_t GetFirstKeyboardId() const { return firstKeyboardIdPlusOne - 1; }
    int32_t GetLastKeyboardId() const { return lastKeyboardIdPlusOne - 1; }
    // Frees the entries of a list in a behaviour's block; the block stays.
    static void ReleaseStorage(void* block);
};
static_assert(sizeof(IDList) <= kBehaviourGUIStateSize, "an ID list fits the behaviour's GUI state block");

struct GUIControlState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool scriptingReload = false;
};

struct GUIClipOwner
{
    GUIClipState m_GUIClipState;
    int32_t m_IsMouseUsed = 0;
};

class GUIState
{
public:
    explicit GUIState(int32_t display);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // The event becomes the current one; owned ones are freed with the state.
    void SetEvent(InputEvent* event, bool owns);
    InputEvent& GetEvent() { return *m_CurrentEvent; }
    // A pass: begin resets the per-pass values, end clears the tooltips.
    void BeginOnGUI(IDList* objectState);
    void EndOnGUI();
    void SetMouseTooltip(const uint16_t* text, int32_t length);
    void SetKeyboardTooltip(const uint16_t* text, int32_t length);
    const uint16_t* GetMouseTooltip() const { return m_MouseTooltip; }
    const uint16_t* GetKeyboardTooltip() const { return m_KeyboardTooltip; }

    int32_t m_KeyboardControl = 0;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    IDList* m_ObjectGUIState = nullptr;
    GUIClipOwner m_CanvasGUIState;
    GUIControlState* m_ControlState = nullptr;
    int32_t m_OnGUIDepth = 0;
    float m_PixelsPerPoint = 1.0f;
    int32_t m_DisplayIndex;

private:
    uint16_t* m_MouseTooltip = nullptr;
    uint16_t* m_KeyboardTooltip = nullptr;
    InputEvent* m_CurrentEvent = nullptr;
    bool m_OwnsEvent = false;
};

// The states exist from module start to stop; before that a lookup makes
// them (tests use the states without the module).
GUIState& GetGUIState();
GUIState& GetGUIState(int32_t display);
int32_t GetCurrentGUIDisplay();
void PushGUIDisplay(int32_t display);
void PopGUIDisplay();
int32_t GetGUIDisplayStackDepth();
GUIControlState& GetGUIControlState();
void CreateGUIStates();
void DestroyGUIStates();
bool HaveGUIStates();

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect);
// The id Tab (forward) or Shift+Tab moves focus to; 0 when none.
int32_t GetNextKeyboardControl(IDList* const* lists, int32_t count, bool forward);
bool IsFocusTypeFocusable(int32_t focusType);

// The event's type as controls see it, against its display's state.
int32_t GetEventType(const InputEvent& event);
int32_t GetEventTypeForControl(const InputEvent& event, int32_t controlID);

// Frees what the GUI keeps in a script behaviour's state block; the block
// itself stays. Handed to the engine as the GUI starts.
void ReleaseBehaviourGUIState(void* block);
