/*
 * Implements the native side of the managed GUI classes: events, GUI state, clipping, styles and
 * the control utilities. A call arrives with a managed object or a raw record pointer, gets the
 * native record or the current GUIState from it, and reads or changes that directly or passes the
 * work on to GUIStyle, the clip stack or the event queue. Structs such as rectangles and colours
 * cross as untyped pointers and are copied through Read and Write. Records made by the create
 * calls live until the matching destroy call, which the managed side has to make.
 * RegisterIMGUIBindings makes the calls known to the runtime.
 */
#include "Modules/IMGUI/IMGUIBindings.h"

#include <cstring>
#include <new>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/AppShell/Clipboard.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

// The same two lists are expanded again in RegisterIMGUIBindings, so a list added or dropped here
// needs the same change there.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/IMGUIModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // These three helpers dereference the handle at once, so the bindings below work on a
    // reference and make no null test of their own. The reference is to the native record itself,
    // which is why setters can assign through it.
    InputEvent& EventSelf(mrt::Object* self) { return *ScriptingBindingHandleSelf<InputEvent>(self); }
    GUIStyle& StyleSelf(mrt::Object* self) { return *ScriptingBindingHandleSelf<GUIStyle>(self); }
    GUIStyleState& StyleStateSelf(mrt::Object* self) { return *ScriptingBindingHandleSelf<GUIStyleState>(self); }

    // Copies bytes rather than casting the pointer, so the source needs neither T's alignment nor
    // its type. T has to be default-constructible and trivially copyable, and the caller must
    // supply at least sizeof(T) bytes.
    template<class T>
    T Read(const void* from)
    {
        T value;
        std::memcpy(&value, from, sizeof(T));
        return value;
    }
    // The counterpart of Read, under the same conditions: the target must have room for sizeof(T)
    // bytes. T is deduced from the argument, so changing a native field's type also changes how
    // many bytes land in the managed struct.
    template<class T>
    void Write(void* to, const T& value)
    {
        std::memcpy(to, &value, sizeof(T));
    }

    // A null pointer is turned into the empty string before the managed string is made.
    mrt::Ref<mrt::String> ToManaged(const char* utf8) { return ScriptingStringNew(utf8 != nullptr ? utf8 : ""); }

    // A missing material comes back as an empty reference, which managed code sees as null, and no
    // wrapper is requested for it.
    mrt::Ref<mrt::Object> MaterialWrapper(Material* material)
    {
        return material != nullptr ? ScriptingWrapperForObject(material) : mrt::Ref<mrt::Object>();
    }

    // Sets the hot control, telling the managed side first; a failure there
    // is neither logged nor passed on.
    void SetHotControl(int32_t id)
    {
        ScriptingExceptionPtr ignored;
        // Id 0 stands for no hot control, so it releases the capture and any other id takes it.
        // There is no comparison with the current id: setting 7 twice calls TakeCapture twice.
        if (id != 0)
            Scripting::VezozEngine::GUIUtilityProxy::TakeCapture(&ignored);
        else
            Scripting::VezozEngine::GUIUtilityProxy::RemoveCapture(&ignored);
        // Stored after the managed call and whatever its outcome, so the managed side still finds
        // the old id while it runs, and the new id holds even if it threw.
        GetGUIControlState().hotControl = id;
    }
}

// Event ---------------------------------------------------------------------
int32_t EventBindings::get_rawType(mrt::Object* self) { return (int32_t)EventSelf(self).type; }
// The type as GetEventType works it out, which can differ from the stored field that get_rawType
// returns.
int32_t EventBindings::get_type(mrt::Object* self) { return GetEventType(EventSelf(self)); }
int32_t EventBindings::GetTypeForControl(mrt::Object* self, int32_t id) { return GetEventTypeForControl(EventSelf(self), id); }
// Writes the stored field, the one get_rawType reads; get_type still passes it through
// GetEventType.
void EventBindings::set_type(mrt::Object* self, int32_t type) { EventSelf(self).type = (int64_t)type; }
// Only the type changes. Position, modifiers and key code stay readable on a used event.
void EventBindings::Internal_Use(mrt::Object* self) { EventSelf(self).type = InputEvent::kUsed; }
void EventBindings::get_mousePosition_Injected(mrt::Object* self, void* out) { Write(out, EventSelf(self).mousePosition); }
void EventBindings::get_delta_Injected(mrt::Object* self, void* out) { Write(out, EventSelf(self).delta); }
int32_t EventBindings::get_modifiers(mrt::Object* self) { return EventSelf(self).modifiers; }
void EventBindings::set_modifiers(mrt::Object* self, int32_t value) { EventSelf(self).modifiers = value; }
int32_t EventBindings::get_clickCount(mrt::Object* self) { return EventSelf(self).clickCount; }
uint16_t EventBindings::get_character(mrt::Object* self) { return EventSelf(self).character; }
void EventBindings::set_character(mrt::Object* self, uint16_t value) { EventSelf(self).character = value; }
int32_t EventBindings::get_keyCode(mrt::Object* self) { return EventSelf(self).keycode; }
// Cut to 16 bits before it is stored: 0x10041 becomes 0x41, and get_keyCode then returns 0x41.
void EventBindings::set_keyCode(mrt::Object* self, int32_t value) { EventSelf(self).keycode = (uint16_t)value; }
void EventBindings::set_displayIndex(mrt::Object* self, int32_t value) { EventSelf(self).displayIndex = value; }
mrt::Ref<mrt::String> EventBindings::get_commandName(mrt::Object* self) { return ToManaged(EventSelf(self).commandName); }

void* EventBindings::Internal_Create(int32_t display)
{
    // Built in place in memory taken under the GUI label, so an ordinary delete must not be used
    // on it. The caller owns the pointer and gives it back through Internal_Destroy.
    return new (AllocateWithLabel(sizeof(InputEvent), kMemEditorGui, alignof(InputEvent))) InputEvent(display);
}

void EventBindings::Internal_Destroy(void* record)
{
    if (record == nullptr)
        return;
    // Placement new has no matching delete, so the destructor is called by hand, and before the
    // memory goes. The label has to be the one used in Internal_Create.
    static_cast<InputEvent*>(record)->~InputEvent();
    FreeWithLabel(record, kMemEditorGui);
}

bool EventBindings::PopEvent(mrt::Object* event)
{
    InputEvent& record = EventSelf(event);
    GUIEventManager& queue = GetInputEventQueue();
    // With nothing queued the event's record is not touched and keeps what it held before; the
    // caller has to look at the result before using it.
    if (queue.GetEventCount() == 0)
        return false;
    return queue.PopEvent(record);
}

void EventBindings::Internal_SetNativeEvent(void* record)
{
    if (record == nullptr)
        return;
    InputEvent* event = static_cast<InputEvent*>(record);
    // The display comes from the event, so the state that receives it need not be the current one
    // that the other bindings get from GetGUIState().
    GetGUIState(event->displayIndex).SetEvent(event, false);
}

// GUI -----------------------------------------------------------------------
void GUIBindings::get_color_Injected(void* out) { Write(out, GetGUIState().m_Color); }
void GUIBindings::set_color_Injected(void* in) { GetGUIState().m_Color = Read<ColorRGBAf>(in); }

// Tells the managed side only when the stored flag really changes, in either direction. Starting
// from 0, setting true, true, false calls MarkGUIChanged twice: for the first true and for the
// false.
void GUIBindings::set_changed(bool value)
{
    GUIState& state = GetGUIState();
    const int32_t stored = value ? 1 : 0;
    const bool differs = state.m_Changed != stored;
    // Stored before the managed call, so code run by MarkGUIChanged already sees the new value,
    // and setting the same value from there returns early instead of recursing.
    state.m_Changed = stored;
    if (!differs)
        return;
    // An exception from the managed side is logged here and does not reach the code that set the
    // flag; the new value stays.
    ScriptingExceptionPtr exception;
    Scripting::VezozEngine::GUIUtilityProxy::MarkGUIChanged(&exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}

void GUIBindings::set_enabled(bool value) { GetGUIState().m_Enabled = value ? 1 : 0; }
bool GUIBindings::get_usePageScrollbars() { return true; }
mrt::Ref<mrt::Object> GUIBindings::get_blendMaterial() { return MaterialWrapper(IMGUI::GetGUIBlendMaterial()); }
mrt::Ref<mrt::Object> GUIBindings::get_blitMaterial() { return MaterialWrapper(IMGUI::GetGUIBlitMaterial()); }
mrt::Ref<mrt::Object> GUIBindings::get_roundedRectMaterial() { return MaterialWrapper(IMGUI::GetGUIRoundedRectMaterial()); }
void GUIBindings::GrabMouseControl(int32_t id) { SetHotControl(id); }
// Asking with id 0 gives true when no control is hot, since 0 is what ReleaseMouseControl stores.
bool GUIBindings::HasMouseControl(int32_t id) { return GetGUIControlState().hotControl == id; }
void GUIBindings::ReleaseMouseControl() { SetHotControl(0); }
void GUIBindings::InternalRepaintEditorWindow() {}

// GUIClip -------------------------------------------------------------------
void GUIClipBindings::get_visibleRect_Injected(void* out)
{
    Write(out, GetGUIState().m_CanvasGUIState.m_GUIClipState.GetVisibleRect());
}

// Push and Internal_Pop work on the clip stack of whichever GUI state is current and hand it that
// state's event. Each push therefore needs its pop while the same state is still current, or the
// two act on different stacks.
void GUIClipBindings::Internal_Push_Injected(void* rect, void* scrollOffset, void* renderOffset, bool resetOffset)
{
    GUIState& state = GetGUIState();
    state.m_CanvasGUIState.m_GUIClipState.Push(state.GetEvent(), Read<Rectf>(rect), Read<Vector2f>(scrollOffset),
                                               Read<Vector2f>(renderOffset), resetOffset);
}

void GUIClipBindings::Internal_Pop()
{
    GUIState& state = GetGUIState();
    state.m_CanvasGUIState.m_GUIClipState.Pop(state.GetEvent());
}

// GUILayoutUtility and GUISettings -------------------------------------------
void GUILayoutUtilityBindings::Internal_GetWindowRect_Injected(int32_t, void* out) { Write(out, Rectf()); }
void GUILayoutUtilityBindings::Internal_MoveWindow_Injected(int32_t, void*) {}
float GUISettingsBindings::Internal_GetCursorFlashSpeed() { return 2.0f; }

// GUIStyle ------------------------------------------------------------------
void* GUIStyleBindings::Internal_Create(mrt::Object*)
{
    // The managed object passed in is not used; the style starts with its constructor's defaults.
    // The caller keeps the pointer and returns it through Internal_Destroy.
    return new (AllocateWithLabel(sizeof(GUIStyle), kMemEditorGui, alignof(GUIStyle))) GUIStyle();
}

void GUIStyleBindings::Internal_Destroy(void* record)
{
    if (record == nullptr)
        return;
    // Destructor first, then the memory, under the label it was allocated with. Pointers obtained
    // from GetStyleStatePtr or GetRectOffsetPtr for this style are dead from here on.
    static_cast<GUIStyle*>(record)->~GUIStyle();
    FreeWithLabel(record, kMemEditorGui);
}

mrt::Ref<mrt::String> GUIStyleBindings::get_name(mrt::Object* self) { return ToManaged(StyleSelf(self).m_Name.c_str()); }
void GUIStyleBindings::set_name(mrt::Object* self, mrt::String* name)
{
    GUIStyle& style = StyleSelf(self);
    IcallStringArgument text(name);
    style.m_Name = text.ToString();
}

mrt::Ref<mrt::Object> GUIStyleBindings::get_font(mrt::Object* self)
{
    // Looks up the style's own font reference only. A style without a font answers null here; the
    // default font is not put in its place.
    TextRendering::Font* font = StyleSelf(self).m_Font.Resolve();
    return font != nullptr ? ScriptingWrapperForObject(font) : mrt::Ref<mrt::Object>();
}

int32_t GUIStyleBindings::get_imagePosition(mrt::Object* self) { return StyleSelf(self).m_ImagePosition; }
void GUIStyleBindings::set_alignment(mrt::Object* self, int32_t value) { StyleSelf(self).m_Alignment = value; }
bool GUIStyleBindings::get_wordWrap(mrt::Object* self) { return StyleSelf(self).m_WordWrap; }
void GUIStyleBindings::set_wordWrap(mrt::Object* self, bool value) { StyleSelf(self).m_WordWrap = value; }
void GUIStyleBindings::get_contentOffset_Injected(mrt::Object* self, void* out) { Write(out, StyleSelf(self).m_ContentOffset); }
void GUIStyleBindings::set_contentOffset_Injected(mrt::Object* self, void* in) { StyleSelf(self).m_ContentOffset = Read<Vector2f>(in); }
float GUIStyleBindings::get_fixedWidth(mrt::Object* self) { return StyleSelf(self).m_FixedWidth; }
float GUIStyleBindings::get_fixedHeight(mrt::Object* self) { return StyleSelf(self).m_FixedHeight; }
bool GUIStyleBindings::get_stretchWidth(mrt::Object* self) { return StyleSelf(self).m_StretchWidth; }
void GUIStyleBindings::set_stretchWidth(mrt::Object* self, bool value) { StyleSelf(self).m_StretchWidth = value; }
bool GUIStyleBindings::get_stretchHeight(mrt::Object* self) { return StyleSelf(self).m_StretchHeight; }
void GUIStyleBindings::set_stretchHeight(mrt::Object* self, bool value) { StyleSelf(self).m_StretchHeight = value; }
void GUIStyleBindings::set_fontSize(mrt::Object* self, int32_t value) { StyleSelf(self).m_FontSize = value; }
void GUIStyleBindings::set_fontStyle(mrt::Object* self, int32_t value) { StyleSelf(self).m_FontStyle = value; }
void GUIStyleBindings::set_Internal_clipOffset_Injected(mrt::Object* self, void* in) { StyleSelf(self).m_ClipOffset = Read<Vector2f>(in); }
// The result points into the style record and is not a separate allocation. It is valid as long as
// the style is, and must not end up in GUIStyleState's Cleanup, which would free memory inside the
// style.
void* GUIStyleBindings::GetStyleStatePtr(mrt::Object* self, int32_t index) { return StyleSelf(self).GetStyleState(index); }
// Also a pointer into the style, so writing through it changes the style directly, and it is not
// the caller's to free.
void* GUIStyleBindings::GetRectOffsetPtr(mrt::Object* self, int32_t index) { return StyleSelf(self).GetRectOffset(index); }
// Takes the raw record instead of the managed object, so it has its own null test: no record means
// a line height of 0.
float GUIStyleBindings::Internal_GetLineHeight(void* record)
{
    return record != nullptr ? static_cast<GUIStyle*>(record)->GetLineHeight() : 0.0f;
}

// FromManaged returns one of four shared slots, and the fourth call after this one fills the same
// slot again. The content is therefore good for this draw but must not be kept. The same goes for
// the other style calls below.
void GUIStyleBindings::Internal_Draw_Injected(mrt::Object* self, void* rect, mrt::Object* content, bool hover, bool active, bool on,
                                              bool focus)
{
    GUIStyle& style = StyleSelf(self);
    // The names keep the four neighbouring bools from being swapped. They have to stand in the
    // order in which GUIStyleDrawStates declares them, so reordering that struct breaks this line
    // and the one in the text selection call.
    style.Draw(Read<Rectf>(rect), GUIContent::FromManaged(content), {.hover = hover, .active = active, .on = on, .keyboardFocus = focus});
}

// Only the control id and the on flag come from the caller; hover, active and focus are left for
// DrawForControl to settle.
void GUIStyleBindings::Internal_Draw2_Injected(mrt::Object* self, void* rect, mrt::Object* content, int32_t id, bool on)
{
    GUIStyle& style = StyleSelf(self);
    style.DrawForControl(Read<Rectf>(rect), GUIContent::FromManaged(content), id, on);
}

void GUIStyleBindings::Internal_DrawCursor_Injected(mrt::Object* self, void* rect, mrt::Object* content, int32_t index, void* color)
{
    GUIStyle& style = StyleSelf(self);
    style.DrawCursor(Read<Rectf>(rect), GUIContent::FromManaged(content), index, Read<ColorRGBAf>(color));
}

void GUIStyleBindings::Internal_DrawWithTextSelection_Injected(mrt::Object* self, void* rect, mrt::Object* content, bool hover,
                                                               bool active, bool on, bool focus, bool composition, int32_t first,
                                                               int32_t last, void* cursorColor, void* selectionColor)
{
    GUIStyle& style = StyleSelf(self);
    style.DrawWithTextSelection(Read<Rectf>(rect), GUIContent::FromManaged(content),
                                {.hover = hover, .active = active, .on = on, .keyboardFocus = focus}, composition, first, last,
                                Read<ColorRGBAf>(cursorColor), Read<ColorRGBAf>(selectionColor));
}

// Goes from a text index to a pixel position; Internal_GetCursorStringIndex goes the other way.
// The two agree only when given the same rectangle and content.
void GUIStyleBindings::Internal_GetCursorPixelPosition_Injected(mrt::Object* self, void* rect, mrt::Object* content, int32_t index,
                                                                void* out)
{
    GUIStyle& style = StyleSelf(self);
    Write(out, style.GetCursorPixelPosition(Read<Rectf>(rect), GUIContent::FromManaged(content), index));
}

int32_t GUIStyleBindings::Internal_GetCursorStringIndex_Injected(mrt::Object* self, void* rect, mrt::Object* content, void* point)
{
    GUIStyle& style = StyleSelf(self);
    return style.GetCursorStringIndex(Read<Rectf>(rect), GUIContent::FromManaged(content), Read<Vector2f>(point));
}

void GUIStyleBindings::Internal_CalcSize_Injected(mrt::Object* self, mrt::Object* content, void* out)
{
    GUIStyle& style = StyleSelf(self);
    // Leaves the constraints at their default of (0, 0); the next binding is the same calculation
    // with the caller's own.
    Write(out, style.CalcSize(GUIContent::FromManaged(content)));
}

void GUIStyleBindings::Internal_CalcSizeWithConstraints_Injected(mrt::Object* self, mrt::Object* content, void* constraints, void* out)
{
    GUIStyle& style = StyleSelf(self);
    Write(out, style.CalcSize(GUIContent::FromManaged(content), Read<Vector2f>(constraints)));
}

float GUIStyleBindings::Internal_CalcHeight(mrt::Object* self, mrt::Object* content, float width)
{
    GUIStyle& style = StyleSelf(self);
    return style.CalcHeight(GUIContent::FromManaged(content), width);
}

void GUIStyleBindings::Internal_CalcMinMaxWidth_Injected(mrt::Object* self, mrt::Object* content, void* out)
{
    GUIStyle& style = StyleSelf(self);
    // Both widths travel in one vector: x is the minimum and y the maximum.
    Write(out, style.CalcMinMaxWidth(GUIContent::FromManaged(content)));
}

void GUIStyleBindings::SetMouseTooltip_Injected(mrt::String* text, void*)
{
    // A null string clears the tooltip. An empty but non-null string takes the path below with
    // length 0.
    if (text == nullptr)
    {
        GetGUIState().SetMouseTooltip(nullptr, 0);
        return;
    }
    // The managed characters are passed as 16-bit units without conversion to UTF-8, and the
    // length counts units: a character that needs a surrogate pair counts as 2.
    GetGUIState().SetMouseTooltip(reinterpret_cast<const uint16_t*>(text->Chars()), text->Length());
}

float GUIStyleBindings::Internal_GetCursorFlashOffset()
{
    // The offset is the time of the last input on the current GUI display, or 0 while there is no
    // manager.
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? manager->GetLastInputTime(GetCurrentGUIDisplay()) : 0.0f;
}

void GUIStyleBindings::SetDefaultFont(mrt::Object* font)
{
    TextRendering::Font* native = ScriptingBindingArgument<TextRendering::Font>(font);
    // The style class keeps an instance id, not a pointer, so a null font is passed on as 0, which
    // means no default font.
    GUIStyle::SetDefaultFont(native != nullptr ? native->GetInstanceID() : 0);
}

// GUIStyleState -------------------------------------------------------------
void* GUIStyleStateBindings::Init()
{
    return new (AllocateWithLabel(sizeof(GUIStyleState), kMemEditorGui, alignof(GUIStyleState))) GUIStyleState();
}

void GUIStyleStateBindings::Cleanup(mrt::Object* self)
{
    // The pointer is taken before the record is destroyed, because it is needed again for freeing.
    // The record must be one that Init allocated, and the managed object's handle is stale
    // afterwards.
    GUIStyleState* state = &StyleStateSelf(self);
    state->~GUIStyleState();
    FreeWithLabel(state, kMemEditorGui);
}

void GUIStyleStateBindings::set_textColor_Injected(mrt::Object* self, void* color)
{
    StyleStateSelf(self).m_TextColor = Read<ColorRGBAf>(color);
}

// GUIUtility ----------------------------------------------------------------
float GUIUtilityBindings::get_pixelsPerPoint() { return GetGUIState().m_PixelsPerPoint; }
int32_t GUIUtilityBindings::get_guiDepth() { return GetGUIState().m_OnGUIDepth; }
void GUIUtilityBindings::set_mouseUsed(bool value) { GetGUIState().m_CanvasGUIState.m_IsMouseUsed = value ? 1 : 0; }
// The string returned by GetCopyBuffer lasts to the end of the full expression, so the character
// pointer is still good while ToManaged reads it.
mrt::Ref<mrt::String> GUIUtilityBindings::get_systemCopyBuffer() { return ToManaged(appshell::GetCopyBuffer().c_str()); }
void GUIUtilityBindings::set_systemCopyBuffer(mrt::String* text)
{
    IcallStringArgument converted(text);
    // The character pointer is good only for the duration of this call, as the converted text goes
    // away with it.
    appshell::SetCopyBuffer(converted.ToString().c_str());
}

int32_t GUIUtilityBindings::GetControlID_Injected(int32_t hint, int32_t focusType, void* rect)
{
    return GetControlID(GetGUIState(), hint, focusType, Read<Rectf>(rect));
}

// The hot control is held in the separate control state, while the keyboard control belongs to the
// current GUI state, so switching states can change the second answer.
int32_t GUIUtilityBindings::Internal_GetHotControl() { return GetGUIControlState().hotControl; }
int32_t GUIUtilityBindings::Internal_GetKeyboardControl() { return GetGUIState().m_KeyboardControl; }
void GUIUtilityBindings::Internal_SetHotControl(int32_t id) { SetHotControl(id); }
void GUIUtilityBindings::Internal_SetKeyboardControl(int32_t id)
{
    GUIState& state = GetGUIState();
    // -1 is another way of saying no control and is stored as 0, while an id such as 5 is stored
    // as it is. Unlike SetHotControl, this makes no managed call.
    const int32_t stored = id == -1 ? 0 : id;
    if (state.m_KeyboardControl != stored)
        state.m_KeyboardControl = stored;
}
mrt::Ref<mrt::Object> GUIUtilityBindings::Internal_GetDefaultSkin(int32_t skinMode) { return GetDefaultSkin(skinMode); }
void GUIUtilityBindings::Internal_ExitGUI() {}

// Expands the two lists from the top of the file a second time, now inside a function body, so
// their entries become code that runs with this call. Managed code can reach the bindings only
// once it has run.
void RegisterIMGUIBindings()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/IMGUIModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
    // GUIUtility's calls, some of them defined by the engine's input
    // bindings, come with this module rather than the core's list: most of
    // them are this module's.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
