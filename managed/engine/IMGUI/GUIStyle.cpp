/*
 * Puts a managed face on the engine's style and state records: properties, measuring and drawing
 * all end in engine calls, with structs passed by address. The Draw overloads meet in
 * DrawInStates, while each shorter DrawWithTextSelection fills in some missing arguments and calls
 * a longer one, down to the overload that reaches the engine. Cursor and selection colours, and
 * the lookup of a style by name, depend on the skin that is current at the time of the call. A
 * style destroys its own record, and the views it hands out hold a reference to it, so the record
 * outlives them.
 */
#include "managed/engine/IMGUI/GUIStyle.h"

#include <cmath>

#include "managed/engine/Application/Time.h"
#include "managed/engine/Debug.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/Object.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/TextRendering/TextRendering.h"

// The slots header is included once per list and takes the list's path from this macro, so each
// define must stay directly above its include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIStyle.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIStyleState.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // GUIStyleState ------------------------------------------------------------

    GUIStyleState::GUIStyleState() { m_Ptr = icall::GUIStyleState::Init(); }
    // Makes a view: source points into the style's record, and the reference to sourceStyle keeps
    // that record alive for as long as the view exists.
    GUIStyleState::GUIStyleState(mrt::Ref<GUIStyle> sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(std::move(sourceStyle)) {}

    // Whether m_SourceStyle is set decides ownership. A state made by the default constructor has
    // none and cleans up the record that Init gave it; a view leaves the record to its style. The
    // member reference is released only after this body has run, so the style cannot go away
    // before the check.
    GUIStyleState::~GUIStyleState()
    {
        if (!m_SourceStyle && m_Ptr != nullptr)
        {
            icall::GUIStyleState::Cleanup(this);
            m_Ptr = nullptr;
        }
    }

    // The style must not be null here: a state without a source style counts as the owner of the
    // pointer, and its destructor would clean up a part of some style's record.
    mrt::Ref<GUIStyleState> GUIStyleState::GetGUIStyleState(mrt::Ref<GUIStyle> style, void* source)
    {
        return mrt::New<GUIStyleState>(std::move(style), source);
    }

    void GUIStyleState::set_textColor(Color value) { icall::GUIStyleState::set_textColor_Injected(this, &value); }

    void GUIStyleState::Bind(mrt::ClassBuilder<GUIStyleState>& c)
    {
        c.Field("m_Ptr", &GUIStyleState::m_Ptr).Private();
        c.Field("m_SourceStyle", &GUIStyleState::m_SourceStyle).Private().ReadOnly();
        c.Method("set_textColor", &GUIStyleState::set_textColor);
    }

    // GUIStyle -----------------------------------------------------------------

    bool GUIStyle::showKeyboardFocus = true;

    // The engine receives this object while m_Ptr is still null, since the pointer is stored only
    // once the call returns.
    GUIStyle::GUIStyle() { m_Ptr = icall::GUIStyle::Internal_Create(this); }

    GUIStyle::~GUIStyle()
    {
        if (m_Ptr != nullptr)
        {
            // Takes the record pointer itself, where the state's Cleanup takes the wrapper object.
            icall::GUIStyle::Internal_Destroy(m_Ptr);
            m_Ptr = nullptr;
        }
    }

    mrt::Ref<mrt::String> GUIStyle::get_name() { return icall::GUIStyle::get_name(this); }
    void GUIStyle::set_name(mrt::Ref<mrt::String> value) { icall::GUIStyle::set_name(this, value.Get()); }
    mrt::Ref<Font> GUIStyle::get_font() { return mrt::As<Font>(icall::GUIStyle::get_font(this)); }
    int32_t GUIStyle::get_imagePosition() { return icall::GUIStyle::get_imagePosition(this); }
    void GUIStyle::set_alignment(int32_t value) { icall::GUIStyle::set_alignment(this, value); }
    bool GUIStyle::get_wordWrap() { return icall::GUIStyle::get_wordWrap(this); }
    void GUIStyle::set_wordWrap(bool value) { icall::GUIStyle::set_wordWrap(this, value); }
    Vector2 GUIStyle::get_contentOffset()
    {
        // Struct results come back through an out pointer, so the engine writes into this local
        // and the caller gets a copy. Changing the returned vector does not change the style; that
        // takes set_contentOffset.
        Vector2 v{};
        icall::GUIStyle::get_contentOffset_Injected(this, &v);
        return v;
    }
    void GUIStyle::set_contentOffset(Vector2 value) { icall::GUIStyle::set_contentOffset_Injected(this, &value); }
    float GUIStyle::get_fixedWidth() { return icall::GUIStyle::get_fixedWidth(this); }
    float GUIStyle::get_fixedHeight() { return icall::GUIStyle::get_fixedHeight(this); }
    bool GUIStyle::get_stretchWidth() { return icall::GUIStyle::get_stretchWidth(this); }
    void GUIStyle::set_stretchWidth(bool value) { icall::GUIStyle::set_stretchWidth(this, value); }
    bool GUIStyle::get_stretchHeight() { return icall::GUIStyle::get_stretchHeight(this); }
    void GUIStyle::set_stretchHeight(bool value) { icall::GUIStyle::set_stretchHeight(this, value); }
    void GUIStyle::set_fontSize(int32_t value) { icall::GUIStyle::set_fontSize(this, value); }
    void GUIStyle::set_fontStyle(int32_t value) { icall::GUIStyle::set_fontStyle(this, value); }
    void GUIStyle::set_Internal_clipOffset(Vector2 value) { icall::GUIStyle::set_Internal_clipOffset_Injected(this, &value); }

    namespace
    {
        // The view in the slot while it lives, else a new one kept there.
        template <class T, class Make> mrt::Ref<T> HeldView(mrt::WeakRef<T>& slot, Make make)
        {
            // Lock gives a strong reference, or null once the last holder has let go. While
            // somebody holds the view, repeated calls return the same object and make is not run.
            if (mrt::Ref<T> view = slot.Lock())
                return view;
            // The local reference keeps the new view alive until it is returned. Storing it
            // straight into the weak slot would let it die at once.
            mrt::Ref<T> view = make();
            slot = view;
            return view;
        }
    }

    mrt::Ref<GUIStyleState> GUIStyle::get_normal()
    {
        // The state pointer is fetched from the engine only when a new view has to be made. The
        // view takes a strong reference to this style, so holding the result of get_normal is
        // enough to keep the style alive.
        return HeldView(m_Normal, [this] {
            return GUIStyleState::GetGUIStyleState(mrt::Ref<GUIStyle>(this), icall::GUIStyle::GetStyleStatePtr(this, 0));
        });
    }

    mrt::Ref<RectOffset> GUIStyle::get_margin()
    {
        // The index given to the engine and the slot belong together: 1 goes with m_Margin, 2 with
        // m_Padding below. Mixing them would keep one offset under the other's name for as long as
        // the view is held.
        return HeldView(m_Margin,
                        [this] { return mrt::New<RectOffset>(mrt::Ref<mrt::Object>(this), icall::GUIStyle::GetRectOffsetPtr(this, 1)); });
    }

    mrt::Ref<RectOffset> GUIStyle::get_padding()
    {
        return HeldView(m_Padding,
                        [this] { return mrt::New<RectOffset>(mrt::Ref<mrt::Object>(this), icall::GUIStyle::GetRectOffsetPtr(this, 2)); });
    }

    // Rounds to a whole number in the current floating-point rounding mode. In the default mode
    // halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14.
    float GUIStyle::get_lineHeight() { return std::nearbyint(icall::GUIStyle::Internal_GetLineHeight(m_Ptr)); }

    bool GUIStyle::get_isHeightDependantOnWidth()
    {
        // A fixed height of exactly 0 means that none is set. With a fixed height of 20 the answer
        // is false whatever the wrapping, because the width can no longer change the height.
        return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != 2;
    }

    mrt::Ref<GUIStyle> GUIStyle::get_none()
    {
        // One shared style, made on the first call. The reference sits on the heap and is never
        // deleted, so no style destructor calls into the engine during static destruction at exit.
        // Callers get the shared object itself: a change made through one reference shows through
        // all of them.
        static mrt::Ref<GUIStyle>* s_None = new mrt::Ref<GUIStyle>(mrt::New<GUIStyle>());
        return *s_None;
    }

    void GUIStyle::DrawInStates(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, const DrawStates& states)
    {
        // Only the -1 branch passes all four flags. With a real id, say 7, isHover, isActive and
        // hasKeyboardFocus are dropped and just the on flag goes along with the id.
        if (controlID == -1)
            icall::GUIStyle::Internal_Draw_Injected(this, &position, content.Get(), states.isHover, states.isActive, states.on,
                                                    states.hasKeyboardFocus);
        else
            icall::GUIStyle::Internal_Draw2_Injected(this, &position, content.Get(), controlID, states.on);
    }
    void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        DrawInStates(position, GUIContent::none(), -1,
                     {.isHover = isHover, .isActive = isActive, .on = on, .hasKeyboardFocus = hasKeyboardFocus});
    }
    void GUIStyle::Draw(Rect position, const mrt::Ref<GUIContent>& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        DrawInStates(position, content, -1, {.isHover = isHover, .isActive = isActive, .on = on, .hasKeyboardFocus = hasKeyboardFocus});
    }
    void GUIStyle::Draw(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID)
    {
        // The empty braces leave all four flags at their false defaults, so this draws the control
        // in its off state.
        DrawInStates(position, content, controlID, {});
    }
    void GUIStyle::Draw(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, bool on)
    {
        DrawInStates(position, content, controlID, {.on = on});
    }
    void GUIStyle::Draw(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, bool isHover, bool isActive, bool on,
                        bool hasKeyboardFocus)
    {
        // The hover, active and focus flags given here count only when controlID is -1; see
        // DrawInStates.
        DrawInStates(position, content, controlID,
                     {.isHover = isHover, .isActive = isActive, .on = on, .hasKeyboardFocus = hasKeyboardFocus});
    }

    // Blinks by returning the skin's cursor colour in the first half of each period and
    // transparent black in the second. With a speed of 1.0, an elapsed time of 3.25 leaves a phase
    // of 0.25 and shows the cursor, while 3.75 leaves 0.75 and hides it. Without a current skin
    // the cursor is transparent.
    Color GUIStyle::CursorColor()
    {
        Color color(0.0f, 0.0f, 0.0f, 0.0f);
        mrt::Ref<GUISkin> skin = GUISkin::current();
        if (!skin)
            return color;
        mrt::Ref<GUISettings> settings = skin->get_settings();
        const float speed = settings->get_cursorFlashSpeed();
        // Time is counted from the engine's flash offset, so when the offset equals the present
        // time the phase is 0 and the cursor starts out visible.
        const float elapsed = Time::get_realtimeSinceStartup() - icall::GUIStyle::Internal_GetCursorFlashOffset();
        // A speed of 0 means a steady cursor. It is tested here because fmod by zero gives NaN,
        // and again first in the condition below so that 0 / 0 is never evaluated.
        const float phase = speed != 0.0f ? std::fmod(elapsed, speed) : 0.0f;
        if (speed == 0.0f || phase / speed < 0.5f)
            color = settings->get_cursorColor();
        return color;
    }

    void GUIStyle::DrawCursor(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, int32_t character)
    {
        (void)controlID;
        // The cursor is painted only during a Repaint event. In other passes, or with no current
        // event, the method returns before it works out a colour.
        mrt::Ref<Event> current = Event::get_current();
        if (!current || current->get_type() != EventType::Repaint)
            return;
        Color color = CursorColor();
        icall::GUIStyle::Internal_DrawCursor_Injected(this, &position, content.Get(), character, &color);
    }

    // The overload that the others end in. It adds the two things callers do not supply, the
    // blinking cursor colour and the hover state, and hands everything to the engine.
    void GUIStyle::DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, bool isActive, bool hasKeyboardFocus,
                                         int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, bool drawSelectionAsComposition,
                                         Color selectionColor)
    {
        Color cursor = CursorColor();
        mrt::Ref<Event> current = Event::get_current();
        // Without a current event there is no mouse position to test, so hover is false.
        const bool hover = current && position.Contains(current->get_mousePosition());
        // The argument order differs from this method's own: the composition flag comes before the
        // two character indices. The literal false stands where DrawInStates passes the on flag.
        icall::GUIStyle::Internal_DrawWithTextSelection_Injected(this, &position, content.Get(), hover, isActive, false, hasKeyboardFocus,
                                                                 drawSelectionAsComposition, firstSelectedCharacter,
                                                                 lastSelectedCharacter, &cursor, &selectionColor);
    }
    void GUIStyle::DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, bool isActive, bool hasKeyboardFocus,
                                         int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, bool drawSelectionAsComposition)
    {
        mrt::Ref<GUISkin> skin = GUISkin::current();
        // Without a skin the selection falls back to an opaque light blue, so it stays visible,
        // unlike the cursor, which turns transparent.
        const Color selection = skin ? skin->get_settings()->get_selectionColor() : Color(0.5f, 0.5f, 1.0f, 1.0f);
        DrawWithTextSelection(position, content, isActive, hasKeyboardFocus, firstSelectedCharacter, lastSelectedCharacter,
                              drawSelectionAsComposition, selection);
    }
    void GUIStyle::DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID,
                                         int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, bool drawSelectionAsComposition)
    {
        // Active and focused are worked out by comparing the id with the engine's hot and keyboard
        // controls. Clearing showKeyboardFocus draws even the control that has the keyboard as
        // unfocused.
        const bool active = controlID == GUIUtility::get_hotControl();
        const bool focus = controlID == GUIUtility::get_keyboardControl() && showKeyboardFocus;
        DrawWithTextSelection(position, content, active, focus, firstSelectedCharacter, lastSelectedCharacter, drawSelectionAsComposition);
    }
    void GUIStyle::DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID,
                                         int32_t firstSelectedCharacter, int32_t lastSelectedCharacter)
    {
        DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
    }

    Vector2 GUIStyle::CalcSize(const mrt::Ref<GUIContent>& content)
    {
        Vector2 v{};
        icall::GUIStyle::Internal_CalcSize_Injected(this, content.Get(), &v);
        return v;
    }
    Vector2 GUIStyle::CalcSizeWithConstraints(const mrt::Ref<GUIContent>& content, Vector2 constraints)
    {
        Vector2 v{};
        icall::GUIStyle::Internal_CalcSizeWithConstraints_Injected(this, content.Get(), &constraints, &v);
        return v;
    }
    float GUIStyle::CalcHeight(const mrt::Ref<GUIContent>& content, float width)
    {
        return icall::GUIStyle::Internal_CalcHeight(this, content.Get(), width);
    }
    void GUIStyle::CalcMinMaxWidth(const mrt::Ref<GUIContent>& content, float& minWidth, float& maxWidth)
    {
        // The engine returns both widths in one vector, the minimum in x and the maximum in y.
        Vector2 v{};
        icall::GUIStyle::Internal_CalcMinMaxWidth_Injected(this, content.Get(), &v);
        minWidth = v.x;
        maxWidth = v.y;
    }
    // Goes from an index in the text to a point; GetCursorStringIndex goes the other way, from a
    // point to an index. Both need the same position and content to agree with each other.
    Vector2 GUIStyle::GetCursorPixelPosition(Rect position, const mrt::Ref<GUIContent>& content, int32_t cursorStringIndex)
    {
        Vector2 v{};
        icall::GUIStyle::Internal_GetCursorPixelPosition_Injected(this, &position, content.Get(), cursorStringIndex, &v);
        return v;
    }
    int32_t GUIStyle::GetCursorStringIndex(Rect position, const mrt::Ref<GUIContent>& content, Vector2 cursorPixelPosition)
    {
        return icall::GUIStyle::Internal_GetCursorStringIndex_Injected(this, &position, content.Get(), &cursorPixelPosition);
    }

    void GUIStyle::SetMouseTooltip(mrt::Ref<mrt::String> tooltip, Rect screenRect)
    {
        icall::GUIStyle::SetMouseTooltip_Injected(tooltip.Get(), &screenRect);
    }
    void GUIStyle::SetDefaultFont(const mrt::Ref<Font>& font) { icall::GUIStyle::SetDefaultFont(font.Get()); }

    // Needs a current skin. Without one it logs an error and returns the skin class's error style,
    // so the caller still gets a result to work with.
    mrt::Ref<GUIStyle> GUIStyle::op_Implicit(mrt::Ref<mrt::String> name)
    {
        mrt::Ref<GUISkin> skin = GUISkin::current();
        if (!VezozEngine::Object::op_Implicit(skin))
        {
            Debug::LogError(mrt::Str(u"Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to OnGUI"));
            return GUISkin::error();
        }
        return skin->GetStyle(name);
    }

    mrt::Ref<mrt::String> GUIStyle::ToString() const
    {
        // A style named box prints as GUIStyle 'box'. The const_cast is needed because get_name is
        // not const, although it only reads.
        return mrt::Format(u"GUIStyle '{0}'", const_cast<GUIStyle*>(this)->get_name());
    }

    void GUIStyle::Bind(mrt::ClassBuilder<GUIStyle>& c)
    {
        // The strings are the names under which the runtime knows the members, so renaming a C++
        // member must leave them as they are. m_Ptr is registered as private though it is public
        // in C++.
        c.Field("m_Ptr", &GUIStyle::m_Ptr).Private();
        // The weakly held views are not fields the runtime can describe.
        c.StaticField("showKeyboardFocus", &GUIStyle::showKeyboardFocus);
        c.Method("InternalOnAfterDeserialize", &GUIStyle::InternalOnAfterDeserialize);
        c.Method("get_none", &GUIStyle::get_none);
        c.Method("get_name", &GUIStyle::get_name);
        c.Method("set_name", &GUIStyle::set_name);
        c.Method("get_lineHeight", &GUIStyle::get_lineHeight);
        c.Method("op_Implicit", &GUIStyle::op_Implicit);
    }
}
