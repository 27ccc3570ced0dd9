#pragma once

// VezozEngine.GUI: the static face of immediate-mode drawing. This holds
// the shared state (hints, repeat timing, the current skin), the state
// properties over the engine's GUI state and the window call, and the
// controls drawn inside OnGUI.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Stack.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class GUISkin;
    class TextEditor;

    enum class ScaleMode : int32_t
    {
        StretchToFill = 0,
        ScaleAndCrop = 1,
        ScaleToFit = 2,
    };

    // A scroll view's state between passes, kept under its control id.
    class ScrollViewState final : public mrt::Object
    {
        MRT_CLASS(ScrollViewState, mrt::Object)
    public:
        Rect position = Rect::get_zero();
        Rect visibleRect = Rect::get_zero();
        Rect viewRect = Rect::get_zero();
        Vector2 scrollPosition = Vector2(0.0f, 0.0f);
        bool apply = false;
    };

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

        // Labels, boxes and buttons.
        static void Label(Rect position, mrt::Ref<mrt::String> text);
        static void Label(Rect position, mrt::Ref<mrt::String> text, const mrt::Ref<GUIStyle>& style);
        static void Label(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static void DoLabel(const mrt::Ref<GUIContent>& content, Rect position, const mrt::Ref<GUIStyle>& style);
        static void Box(Rect position, mrt::Ref<mrt::String> text);
        static void Box(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static bool Button(Rect position, mrt::Ref<mrt::String> text);
        static bool Button(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static bool Button(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static bool DoButton(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static bool DoControl(Rect position, int32_t id, bool on, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static bool DoRepeatButton(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, FocusType focus);

        // Texture drawing.
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image);
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode);
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend);
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect);
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                                Color color, float borderWidth, float borderRadius);
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                                Color color, Vector4 borderWidths, float borderRadius);
        static void DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                                Color color, Vector4 borderWidths, Vector4 borderRadiuses);
        static bool ComputeScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, Rect& outScreenRect,
                                              Rect& outSourceRect);

        // Sliders and scrollbars.
        static float Slider(Rect position, float value, float size, float start, float end, const mrt::Ref<GUIStyle>& slider,
                            const mrt::Ref<GUIStyle>& thumb, bool horiz, int32_t id);
        static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                         const mrt::Ref<GUIStyle>& style);
        static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                       const mrt::Ref<GUIStyle>& style);
        static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                              const mrt::Ref<GUIStyle>& slider, const mrt::Ref<GUIStyle>& thumb, const mrt::Ref<GUIStyle>& leftButton,
                              const mrt::Ref<GUIStyle>& rightButton, bool horiz);
        static bool ScrollerStepButton(int32_t scrollerID, Rect rect, const mrt::Ref<GUIStyle>& style);

        // Text fields, edited through a TextEditor kept under the control id.
        static mrt::Ref<mrt::String> TextField(Rect position, mrt::Ref<mrt::String> text);
        static void DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                                const mrt::Ref<GUIStyle>& style);
        static void DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                                const mrt::Ref<GUIStyle>& style, const mrt::Ref<mrt::String>& secureText);
        static void DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                                const mrt::Ref<GUIStyle>& style, const mrt::Ref<mrt::String>& secureText, char16_t maskChar);
        static void HandleTouchTextFieldEvent(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline,
                                              int32_t maxLength, const mrt::Ref<GUIStyle>& style, const mrt::Ref<mrt::String>& secureText,
                                              char16_t maskChar, const mrt::Ref<TextEditor>& editor);
        static void HandleDesktopTextFieldEvent(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline,
                                                int32_t maxLength, const mrt::Ref<GUIStyle>& style, const mrt::Ref<TextEditor>& editor);
        static mrt::Ref<mrt::String> MaskPasswordText(const mrt::Ref<mrt::String>& password, char16_t maskChar);

        // Groups and scroll views on the clip stack.
        static void BeginGroup(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static void BeginGroup(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, Vector2 scrollOffset);
        static void EndGroup();
        static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                       bool alwaysShowVertical, const mrt::Ref<GUIStyle>& horizontalScrollbar,
                                       const mrt::Ref<GUIStyle>& verticalScrollbar, const mrt::Ref<GUIStyle>& background);
        static void EndScrollView(bool handleScrollWheel);
        // The open scroll views' states, innermost on top.
        static mrt::Stack& OpenScrollViews();

        // What the seams received, for whoever watches them (tests); null by default.
        struct SeamCall
        {
            const char* control;
            Rect position;
            mrt::Ref<mrt::String> text;
            mrt::Ref<GUIStyle> style;
        };
        static void (*s_SeamObserver)(const SeamCall& call);

        // Process-clock ticks now (100 ns each), the repeat timing's clock;
        // a test may put its own clock in place.
        static int64_t NowTicks();
        static int64_t (*s_Clock)();
        static void Bind(mrt::ClassBuilder<GUI>& c);

    private:
        static mrt::Ref<GUISkin>& SkinSlot();
    };
}
