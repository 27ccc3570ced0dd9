#pragma once

// VezozEngine.GUI: the static face of immediate-mode drawing. This holds
// the shared state (hints, repeat timing, the current skin), the state
// properties over the engine's GUI state and the window call; the controls
// below are the seams the layout front end forwards to.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class GUISkin;

    class GUI final : public mrt::Object
    {
        MRT_CLASS(GUI, mrt::Object)
    public:
        using WindowCallback = mrt::Action<int32_t>;

        static int32_t s_LastScrollerId;
        static int32_t s_OnScreenKeyboardField;
        static int32_t s_BoxHint;
        static int32_t s_ButtonHint;
        static int32_t s_RepeatButtonHint;
        static int32_t s_ToggleHint;
        static int32_t s_ButtonGridHint;
        static int32_t s_SliderHint;
        static int32_t s_GroupHint;
        static int32_t s_ScrollViewHint;
        static int32_t troughPressSide;
        // Ticks of the process clock: only differences matter.
        static int64_t nextRepeatTime;

        static Color get_color();
        static void set_color(Color value);
        static void set_changed(bool value);
        static void set_enabled(bool value);
        static bool get_usePageScrollbars();
        static mrt::Ref<mrt::Object> get_blendMaterial();
        static mrt::Ref<mrt::Object> get_blitMaterial();
        static mrt::Ref<mrt::Object> get_roundedRectMaterial();
        static void GrabMouseControl(int32_t id);
        static bool HasMouseControl(int32_t id);
        static void ReleaseMouseControl();
        static void InternalRepaintEditorWindow();

        static mrt::Ref<GUISkin> get_skin();
        static void set_skin(mrt::Ref<GUISkin> value);
        static void ApplySkin(mrt::Ref<GUISkin> value);
        static mrt::Ref<GUISkin> CurrentSkin();
        static int64_t get_nextRepeatTime() { return nextRepeatTime; }
        static void set_nextRepeatTime(int64_t value) { nextRepeatTime = value; }
        static int32_t get_troughPressSide() { return troughPressSide; }
        static void set_troughPressSide(int32_t value) { troughPressSide = value; }

        static void CallWindowDelegate(mrt::Ref<WindowCallback> func, int32_t id, int32_t instanceID, mrt::Ref<GUISkin> skin,
                                       int32_t forceRect, float width, float height, mrt::Ref<GUIStyle> style);

        // The controls the layout front end hands its rectangles to. Their
        // behaviour comes with the controls; here they are seams.
        static void Label(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static bool Button(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static void Box(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static void DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                                const mrt::Ref<GUIStyle>& style);
        static void BeginGroup(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static void EndGroup();
        static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                       bool alwaysShowVertical, const mrt::Ref<GUIStyle>& horizontalScrollbar,
                                       const mrt::Ref<GUIStyle>& verticalScrollbar, const mrt::Ref<GUIStyle>& background);
        static void EndScrollView(bool handleScrollWheel);

        // What the seams received, for whoever watches them (tests); null by default.
        struct SeamCall
        {
            const char* control;
            Rect position;
            mrt::Ref<mrt::String> text;
            mrt::Ref<GUIStyle> style;
        };
        static void (*s_SeamObserver)(const SeamCall& call);

        // Process-clock ticks now (100 ns each), the repeat timing's clock.
        static int64_t NowTicks();
        static void Bind(mrt::ClassBuilder<GUI>& c);

    private:
        static mrt::Ref<GUISkin>& SkinSlot();
    };
}
