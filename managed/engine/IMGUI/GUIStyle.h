#pragma once

// VezozEngine.GUIStyle and GUIStyleState: managed faces of the engine's style
// and state records. A style owns its record; the state and offset wrappers
// it hands out view parts of that record and never free them.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/RectOffset.h"

namespace VezozEngine
{
    class GUIContent;
    class GUIStyle;

    class GUIStyleState final : public mrt::Object
    {
        MRT_CLASS(GUIStyleState, mrt::Object)
    public:
        GUIStyleState();
        GUIStyleState(mrt::Ref<GUIStyle> sourceStyle, void* source);
        ~GUIStyleState() override;

        static mrt::Ref<GUIStyleState> GetGUIStyleState(mrt::Ref<GUIStyle> style, void* source);
        void set_textColor(Color value);

        // Must stay the first field: the engine reads it as the receiver.
        void* m_Ptr = nullptr;
        mrt::Ref<GUIStyle> m_SourceStyle;

        static void Bind(mrt::ClassBuilder<GUIStyleState>& c);
    };

    class GUIStyle final : public mrt::Object
    {
        MRT_CLASS(GUIStyle, mrt::Object)
    public:
        GUIStyle();
        ~GUIStyle() override;

        // Must stay the first field: the engine and the field transfer read it.
        void* m_Ptr = nullptr;
        // The views handed out, kept while someone holds them. Each view holds
        // this style (it reads the style's record), so the style holds them
        // weakly, or the pair would keep each other forever.
        mrt::WeakRef<GUIStyleState> m_Normal;
        mrt::WeakRef<RectOffset> m_Padding;
        mrt::WeakRef<RectOffset> m_Margin;

        static bool showKeyboardFocus;

        mrt::Ref<mrt::String> get_name();
        void set_name(mrt::Ref<mrt::String> value);
        mrt::Ref<Font> get_font();
        int32_t get_imagePosition();
        void set_alignment(int32_t value);
        bool get_wordWrap();
        void set_wordWrap(bool value);
        Vector2 get_contentOffset();
        void set_contentOffset(Vector2 value);
        float get_fixedWidth();
        float get_fixedHeight();
        bool get_stretchWidth();
        void set_stretchWidth(bool value);
        bool get_stretchHeight();
        void set_stretchHeight(bool value);
        void set_fontSize(int32_t value);
        void set_fontStyle(int32_t value);
        void set_Internal_clipOffset(Vector2 value);

        mrt::Ref<GUIStyleState> get_normal();
        mrt::Ref<RectOffset> get_margin();
        mrt::Ref<RectOffset> get_padding();
        float get_lineHeight();
        bool get_isHeightDependantOnWidth();

        static mrt::Ref<GUIStyle> get_none();

        // The states a draw shows the control in (the flags of the Draw
        // overloads, named): the engine's own callers draw through it.
        struct DrawStates
        {
            bool isHover = false;
            bool isActive = false;
            bool on = false;
            bool hasKeyboardFocus = false;
        };
        // controlID -1 draws in the given states; any other id lets the
        // engine work hover, active and focus out for that control.
        void DrawInStates(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, const DrawStates& states);

        void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        void Draw(Rect position, const mrt::Ref<GUIContent>& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        void Draw(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID);
        void Draw(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, bool on);
        void Draw(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, bool isHover, bool isActive, bool on,
                  bool hasKeyboardFocus);
        void DrawCursor(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID, int32_t character);
        void DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, bool isActive, bool hasKeyboardFocus,
                                   int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, bool drawSelectionAsComposition,
                                   Color selectionColor);
        void DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, bool isActive, bool hasKeyboardFocus,
                                   int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, bool drawSelectionAsComposition);
        void DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID,
                                   int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, bool drawSelectionAsComposition);
        void DrawWithTextSelection(Rect position, const mrt::Ref<GUIContent>& content, int32_t controlID,
                                   int32_t firstSelectedCharacter, int32_t lastSelectedCharacter);

        Vector2 CalcSize(const mrt::Ref<GUIContent>& content);
        Vector2 CalcSizeWithConstraints(const mrt::Ref<GUIContent>& content, Vector2 constraints);
        float CalcHeight(const mrt::Ref<GUIContent>& content, float width);
        void CalcMinMaxWidth(const mrt::Ref<GUIContent>& content, float& minWidth, float& maxWidth);
        Vector2 GetCursorPixelPosition(Rect position, const mrt::Ref<GUIContent>& content, int32_t cursorStringIndex);
        int32_t GetCursorStringIndex(Rect position, const mrt::Ref<GUIContent>& content, Vector2 cursorPixelPosition);

        static void SetMouseTooltip(mrt::Ref<mrt::String> tooltip, Rect screenRect);
        static void SetDefaultFont(const mrt::Ref<Font>& font);
        // A style of the current skin by name (the string conversion).
        static mrt::Ref<GUIStyle> op_Implicit(mrt::Ref<mrt::String> name);

        // Called by the field transfer after it read a style; the wrappers
        // already view the record the transfer filled.
        void InternalOnAfterDeserialize() {}

        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<GUIStyle>& c);

    private:
        // The text cursor's colour now: the skin's colour or transparent.
        static Color CursorColor();
    };
}
