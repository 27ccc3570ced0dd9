#pragma once

// How an immediate-mode control looks: a background and text colour for
// each of eight interaction states, border, margin, padding and overflow,
// font and text settings, image placement and fixed sizes. Styles belong to
// the managed GUIStyle objects and are read from skins by the managed-field
// transfer. Also the engine's half of GUIContent and the size calculations
// of automatic layout.

#include <cstdint>

#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class CachedTextGenerator;
class Texture2D;
namespace TextRendering
{
class Font;
}

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Background);
        TRANSFER(m_TextColor);
    }
};

// The engine's copy of a managed GUIContent.
struct GUIContent
{
    dynamic_array<uint16_t> m_Text;
    dynamic_array<uint16_t> m_Tooltip;
    int32_t m_Image = 0;

    GUIContent();
    bool HasText() const { return !m_Text.empty(); }
    // The next of four ring slots, filled from the managed content; a null
    // content warns and counts as empty.
    static GUIContent& FromManaged(void* managedContent);
    static GUIContent& GetRingSlot(int index);
};

enum ImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// The states a control is in when its style draws it; the style picks the
// state record (normal, hover, active, focused, each also "on") from them.
struct GUIStyleDrawStates
{
    bool hover = false;
    bool active = false;
    bool on = false;
    bool keyboardFocus = false;
};

class GUIStyle
{
public:
    GUIStyle();

    core::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    PPtr<TextRendering::Font> m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    // The stored order differs from the memory order. Where it is
    // instantiated the font and texture classes must be complete (their
    // reference type names).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        transfer.Align();
        TRANSFER(m_Normal);
        TRANSFER(m_Hover);
        TRANSFER(m_Active);
        TRANSFER(m_Focused);
        TRANSFER(m_OnNormal);
        TRANSFER(m_OnHover);
        TRANSFER(m_OnActive);
        TRANSFER(m_OnFocused);
        TRANSFER(m_Border);
        TRANSFER(m_Margin);
        TRANSFER(m_Padding);
        TRANSFER(m_Overflow);
        TRANSFER(m_Font);
        TRANSFER(m_FontSize);
        TRANSFER(m_FontStyle);
        TRANSFER(m_Alignment);
        TRANSFER(m_WordWrap);
        TRANSFER(m_RichText);
        transfer.Align();
        TRANSFER(m_TextClipping);
        TRANSFER(m_ImagePosition);
        TRANSFER(m_ContentOffset);
        TRANSFER(m_FixedWidth);
        TRANSFER(m_FixedHeight);
        TRANSFER(m_StretchWidth);
        TRANSFER(m_StretchHeight);
        transfer.Align();
    }

    // 0 normal ... 7 on-focused; null outside that range.
    GUIStyleState* GetStyleState(int32_t index);
    // 0 border, 1 margin, 2 padding, 3 overflow; null outside that range.
    RectOffset* GetRectOffset(int32_t index);

    TextRendering::Font* GetCurrentFont() const;
    float GetLineHeight() const;
    // The state Draw uses for these flags.
    const GUIStyleState& ChooseState(const GUIStyleDrawStates& states) const;

    Vector2f CalcSize(const GUIContent& content, Vector2f constraints = Vector2f(0.0f, 0.0f)) const;
    float CalcHeight(const GUIContent& content, float width) const;
    // (min, max)
    Vector2f CalcMinMaxWidth(const GUIContent& content) const;

    void Draw(const Rectf& rect, const GUIContent& content, const GUIStyleDrawStates& states = {}) const;
    void DrawForControl(const Rectf& rect, const GUIContent& content, int32_t controlID, bool on) const;
    void DrawCursor(const Rectf& rect, const GUIContent& content, int32_t index, const ColorRGBAf& cursorColor) const;
    // Background, then (with keyboard focus and the GUI enabled) the cursor
    // and selection, or the composition underline, then the content.
    void DrawWithTextSelection(const Rectf& rect, const GUIContent& content, const GUIStyleDrawStates& states,
                               bool composition, int32_t first, int32_t last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int32_t index) const;
    int32_t GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const;

    // The fixed sizes in place of the rectangle's, snapped to pixels.
    Rectf FixedAndSnapped(const Rectf& rect) const;
    // Content placement in a content rectangle: image and text rectangles.
    void PlaceContent(const Rectf& contentRect, Vector2f textSize, Vector2f imageSize, Rectf& imageRect,
                      Rectf& textRect) const;

    // The cached layout of the content in the rectangle, null without text or font.
    CachedTextGenerator* GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const;
    Vector2f GetTextSize(const Rectf& rect, const GUIContent& content) const;

    // The skin default font (instance id, 0 none) and the built-in fallback.
    static void SetDefaultFont(int32_t fontInstanceID);
    static TextRendering::Font* GetBuiltinFont();
};
