/*
 * Holds the state that immediate-mode controls share and passes GUI properties on to the engine
 * through internal calls. The current skin lives in one slot: get_skin and set_skin reach it
 * behind a pass check, while ApplySkin and CurrentSkin reach it directly. CallWindowDelegate runs
 * one window's callback for one event, with layout opened before it and the previous skin put back
 * after it. The control functions here report their arguments to an optional observer and give
 * back a neutral result.
 */
#include "managed/engine/IMGUI/GUI.h"

#include <chrono>
#include <string_view>

#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/Object.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUIUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUI.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // A control kind's hint: a hash of its name, the same for the whole run.
        int32_t Hint(std::u16string_view name)
        {
            // FNV-1a over whole UTF-16 units: xor first, then multiply. The arithmetic is unsigned
            // because overflow must wrap, which signed overflow does not promise.
            uint32_t h = 2166136261u;
            for (char16_t c : name)
                h = (h ^ (uint32_t)c) * 16777619u;
            return (int32_t)h;
        }
    }

    int32_t GUI::s_LastScrollerId = 0;
    // -1 means that no field owns the on-screen keyboard; the touch code tests for it before
    // looking up the former owner's editor.
    int32_t GUI::s_OnScreenKeyboardField = -1;
    int32_t GUI::s_BoxHint = Hint(u"Box");
    int32_t GUI::s_ButtonHint = Hint(u"Button");
    int32_t GUI::s_RepeatButtonHint = Hint(u"RepeatButton");
    int32_t GUI::s_ToggleHint = Hint(u"Toggle");
    int32_t GUI::s_ButtonGridHint = Hint(u"ButtonGrid");
    int32_t GUI::s_SliderHint = Hint(u"Slider");
    int32_t GUI::s_GroupHint = Hint(u"BeginGroup");
    int32_t GUI::s_ScrollViewHint = Hint(u"ScrollView");
    int32_t GUI::troughPressSide = 0;
    int64_t GUI::nextRepeatTime = GUI::NowTicks();
    void (*GUI::s_SeamObserver)(const SeamCall& call) = nullptr;

    int64_t GUI::NowTicks()
    {
        using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
        // The steady clock does not jump when the wall clock is set, so a stored repeat time stays
        // comparable. 250 ms comes out as 2,500,000 ticks.
        return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    mrt::Ref<GUISkin>& GUI::SkinSlot()
    {
        // Built on first use and not deleted, so no destructor drops the skin reference while the
        // process shuts down.
        static mrt::Ref<GUISkin>* s_CurrentSkin = new mrt::Ref<GUISkin>();
        return *s_CurrentSkin;
    }

    Color GUI::get_color()
    {
        Color c{};
        icall::GUI::get_color_Injected(&c);
        return c;
    }
    void GUI::set_color(Color value) { icall::GUI::set_color_Injected(&value); }
    void GUI::set_changed(bool value) { icall::GUI::set_changed(value); }
    void GUI::set_enabled(bool value) { icall::GUI::set_enabled(value); }
    bool GUI::get_usePageScrollbars() { return icall::GUI::get_usePageScrollbars(); }
    mrt::Ref<mrt::Object> GUI::get_blendMaterial() { return icall::GUI::get_blendMaterial(); }
    mrt::Ref<mrt::Object> GUI::get_blitMaterial() { return icall::GUI::get_blitMaterial(); }
    mrt::Ref<mrt::Object> GUI::get_roundedRectMaterial() { return icall::GUI::get_roundedRectMaterial(); }
    void GUI::GrabMouseControl(int32_t id) { icall::GUI::GrabMouseControl(id); }
    bool GUI::HasMouseControl(int32_t id) { return icall::GUI::HasMouseControl(id); }
    void GUI::ReleaseMouseControl() { icall::GUI::ReleaseMouseControl(); }
    void GUI::InternalRepaintEditorWindow() { icall::GUI::InternalRepaintEditorWindow(); }

    mrt::Ref<GUISkin> GUI::get_skin()
    {
        GUIUtility::EnsureInGUIPass();
        return SkinSlot();
    }

    void GUI::set_skin(mrt::Ref<GUISkin> value)
    {
        GUIUtility::EnsureInGUIPass();
        ApplySkin(std::move(value));
    }

    void GUI::ApplySkin(mrt::Ref<GUISkin> value)
    {
        // A value that fails the engine's object test is replaced by the default skin. The result
        // is tested again below because the default may be null too; the slot then holds null and
        // nothing is made current.
        if (!VezozEngine::Object::op_Implicit(value))
            value = GUIUtility::GetDefaultSkin();
        SkinSlot() = value;
        if (value)
            value->MakeCurrent();
    }

    // No pass check and no fallback: the result is null until a skin has been applied.
    mrt::Ref<GUISkin> GUI::CurrentSkin() { return SkinSlot(); }

    void GUI::CallWindowDelegate(mrt::Ref<WindowCallback> func, int32_t id, int32_t instanceID, mrt::Ref<GUISkin> skin,
                                 int32_t forceRect, float width, float height, mrt::Ref<GUIStyle> style)
    {
        (void)instanceID;
        GUILayoutUtility::SelectCache(id, true);
        mrt::Ref<GUISkin> previous = get_skin();
        mrt::Ref<Event> current = Event::get_current();
        if (current && current->get_type() == EventType::Layout)
        {
            // Only the layout event gets the real style, and a forced rectangle adds fixed width
            // and height options. Other events open the window with the empty style and no
            // options.
            if (forceRect != 0)
            {
                mrt::Ref<mrt::Array<mrt::Ref<GUILayoutOption>>> options =
                    mrt::Array<mrt::Ref<GUILayoutOption>>::From({GUILayout::Width(width), GUILayout::Height(height)});
                GUILayoutUtility::BeginWindow(id, style, options);
            }
            else
                GUILayoutUtility::BeginWindow(id, style, nullptr);
        }
        else
            GUILayoutUtility::BeginWindow(id, GUIStyle::get_none(), nullptr);
        // Installed only now, after the window's layout group is open; ApplySkin turns a missing
        // skin into the default.
        set_skin(std::move(skin));
        if (func)
            func->Invoke(id);
        // The type is read again because the callback may have used the event, in which case it is
        // no longer Layout and the layout step is skipped.
        if (current && current->get_type() == EventType::Layout)
            GUILayoutUtility::Layout();
        set_skin(previous);
    }

    namespace
    {
        void Seam(const char* control, Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
        {
            // The record is a temporary, so an observer that wants it later must copy it. Null
            // content is reported as null text.
            if (GUI::s_SeamObserver != nullptr)
                GUI::s_SeamObserver(GUI::SeamCall{control, position, content ? content->m_Text : nullptr, style});
        }
    }

    void GUI::Label(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("Label", position, content, style);
    }
    bool GUI::Button(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("Button", position, content, style);
        return false;
    }
    void GUI::Box(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("Box", position, content, style);
    }
    void GUI::DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                          const mrt::Ref<GUIStyle>& style)
    {
        (void)id, (void)multiline, (void)maxLength;
        Seam("TextField", position, content, style);
    }
    void GUI::BeginGroup(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("BeginGroup", position, content, style);
    }
    void GUI::EndGroup() { Seam("EndGroup", Rect::get_zero(), nullptr, nullptr); }
    Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                 bool alwaysShowVertical, const mrt::Ref<GUIStyle>& horizontalScrollbar,
                                 const mrt::Ref<GUIStyle>& verticalScrollbar, const mrt::Ref<GUIStyle>& background)
    {
        (void)viewRect, (void)alwaysShowHorizontal, (void)alwaysShowVertical, (void)horizontalScrollbar, (void)verticalScrollbar;
        Seam("BeginScrollView", position, nullptr, background);
        return scrollPosition;
    }
    void GUI::EndScrollView(bool handleScrollWheel)
    {
        (void)handleScrollWheel;
        Seam("EndScrollView", Rect::get_zero(), nullptr, nullptr);
    }

    void GUI::Bind(mrt::ClassBuilder<GUI>& c)
    {
        // The strings are the names under which the runtime knows these methods, so they stay as
        // they are when a C++ method is renamed.
        c.Method("CallWindowDelegate", &GUI::CallWindowDelegate);
        c.Method("get_skin", &GUI::get_skin);
        c.Method("set_skin", &GUI::set_skin);
    }
}
