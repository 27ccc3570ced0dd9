/*
 * Draws, measures and hit-tests one piece of GUI content, a text with an optional image, inside a
 * styled rectangle. Drawing first picks a style state from the control's flags, then draws that
 * state's background, asks the text module for a laid-out text, places image and text in the
 * padded rectangle, and draws both. The size and cursor queries go through the same text generator
 * lookup, so they follow the same font, padding and wrapping rules as the drawing. Colours, the
 * enabled flag, the clip rectangle and the pixel scale come from the current display's GUI state,
 * which must be set up before a call. Drawing changes the device's clip rectangle and leaves it at
 * the visible rectangle of the clip state.
 */
#include "Modules/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using TextRendering::Font;

namespace
{
    // Four reusable contents, made on first use by GetRingSlot and handed out in turn by
    // FromManaged.
    GUIContent* s_Ring = nullptr;
    int s_RingIndex = 0;
    // Fonts are kept as instance ids and looked up at each use, so a font that has been destroyed
    // is found missing instead of leaving a dangling pointer.
    InstanceID s_SkinFont = 0;
    InstanceID s_BuiltinFont = 0;

    // Leaves the array empty for a null string. No terminator is added, so readers must pass the
    // length along with the data.
    void CopyString(dynamic_array<uint16_t>& out, mrt::Object* value)
    {
        out.clear();
        if (value == nullptr)
            return;
        const mrt::String* text = static_cast<const mrt::String*>(value);
        for (char16_t c : text->View())
            out.push_back((uint16_t)c);
    }

    // Reads a reference field straight from the managed object's memory, at the offset the class
    // proxy records for that name. An unknown field reads as null, which FromManaged treats like
    // an empty value. The object itself must not be null.
    mrt::Object* ReadReference(void* managed, const char* field)
    {
        const ScriptingClassProxyField* record = GetScriptingClassProxy(kProxy_VezozEngine_GUIContent).Field(field);
        if (record == nullptr || record->offset < 0)
            return nullptr;
        return *reinterpret_cast<mrt::Object**>(static_cast<char*>(managed) + record->offset);
    }

    // Finds objects that are already registered, and does not load any, unlike ResolveBackground.
    // The type check must come before the cast, because the id may belong to some other kind of
    // object.
    Texture* ResolveTexture(int32_t id)
    {
        Object* object = id != 0 ? FindObjectInRegistry(id) : nullptr;
        return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
    }
    // Through the reference, so that a skin's texture still in its file (the
    // built-in skin's, which nothing else loads) is read on first use.
    Texture2D* ResolveBackground(const GUIStyleState& state) { return state.m_Background.ResolveChecked(); }

    ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
    // Clamps before scaling, so a tint above 1 cannot wrap around in the byte: 1.5 gives 255, and
    // 0.5 gives 127.5, which rounds to 128.
    ColorRGBA32 To32(const ColorRGBAf& c)
    {
        auto byte = [](float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }

    // The result is not clamped: a width of 10 with 8 of padding on both sides gives -6, so
    // callers must cope with negative sizes.
    Rectf MinusPadding(const Rectf& r, const RectOffset& p)
    {
        return Rectf(r.x + p.m_Left, r.y + p.m_Top, r.width - p.m_Left - p.m_Right, r.height - p.m_Top - p.m_Bottom);
    }

    // Zero means no image to every caller, whether the style shows text alone or the texture
    // cannot be found.
    Vector2f ImageSize(const GUIStyle& style, const GUIContent& content)
    {
        if (style.m_ImagePosition == kTextOnly)
            return Vector2f(0.0f, 0.0f);
        Texture* image = ResolveTexture(content.m_Image);
        return image != nullptr ? Vector2f((float)image->GetDataWidth(), (float)image->GetDataHeight()) : Vector2f(0.0f, 0.0f);
    }

    float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

    // The laid-out text at the rectangle's anchor point, through every pass
    // of the text material, with the device's view moved there.
    void DrawText(CachedTextGenerator& generator, Font& font, const Rectf& textRect)
    {
        Material* material = IMGUI::GetGUITextMaterial();
        GfxDevice* device = GetGfxDevicePtr();
        GlobalShaderState* context = GlobalShaderState::Get();
        if (material == nullptr || device == nullptr || context == nullptr)
            return;
        material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(1, 1, 1, 1));
        material->SetTexture(GetPropertyNameId("_MainTex"), font.m_Texture.GetInstanceID());
        // The glyphs are laid out relative to the anchor, so moving the view there places the
        // whole text. Snapping the point keeps the glyphs on whole pixels.
        const Vector2f position = SnapPointToPixels(generator.GetAnchorPoint(textRect));
        // Both matrices are put back after the passes; without that, whatever is drawn next would
        // be shifted by the text's position.
        const Matrix4x4f savedView = device->GetViewMatrix();
        const Matrix4x4f savedWorld = device->GetWorldMatrix();
        Matrix4x4f view;
        view.SetTranslate(Vector3f(position.x, position.y, 0.0f));
        device->SetViewMatrix(view);
        device->SetWorldMatrix(Matrix4x4f());
        const int32_t passes = material->GetPassCount();
        for (int32_t pass = 0; pass < passes; ++pass)
        {
            const int32_t channels = material->SetPass(pass, *context, 0, false);
            // A negative result means the pass could not be set, and that pass is skipped.
            // Otherwise the value tells which vertex channels the mesh has to supply.
            if (channels >= 0)
                generator.RenderSubMesh(*device, (uint32_t)channels, 0);
        }
        device->SetViewMatrix(savedView);
        device->SetWorldMatrix(savedWorld);
    }
}

GUIContent::GUIContent() : m_Text(kMemEditorGui), m_Tooltip(kMemEditorGui) {}

// The mask wraps the index into the four slots, so 5 gives slot 1.
GUIContent& GUIContent::GetRingSlot(int index)
{
    if (s_Ring == nullptr)
        s_Ring = new GUIContent[4];
    return s_Ring[index & 3];
}

// Copies a managed content into the next ring slot. The returned reference stays valid, but the
// fourth call after this one overwrites what it holds, so at most four converted contents can be
// in use together and none should be kept across frames.
GUIContent& GUIContent::FromManaged(void* managed)
{
    GUIContent& slot = GetRingSlot(s_RingIndex);
    s_RingIndex = (s_RingIndex + 1) % 4;
    // The slot still holds an earlier content, so everything is reset before the null check; a
    // null argument then yields an empty content.
    slot.m_Text.clear();
    slot.m_Tooltip.clear();
    slot.m_Image = 0;
    if (managed == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return slot;
    }
    CopyString(slot.m_Text, ReadReference(managed, "Text"));
    CopyString(slot.m_Tooltip, ReadReference(managed, "Tooltip"));
    if (mrt::Object* image = ReadReference(managed, "Image"))
        slot.m_Image = GetInstanceIDFromScriptingWrapper(image);
    return slot;
}

GUIStyle::GUIStyle() : m_Name(kMemString) {}

// The order of this table is the meaning of the index: 0 to 3 are the off states and 4 to 7 the
// matching on states. Callers that pass indices depend on it. An index out of range gives null.
GUIStyleState* GUIStyle::GetStyleState(int32_t index)
{
    GUIStyleState* states[8] = {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return index >= 0 && index < 8 ? states[index] : nullptr;
}

// The index order is border, margin, padding, overflow; anything outside 0 to 3 gives null.
RectOffset* GUIStyle::GetRectOffset(int32_t index)
{
    RectOffset* offsets[4] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < 4 ? offsets[index] : nullptr;
}

// The font for styles that name none of their own. An id of 0 removes it, and GetCurrentFont then
// falls through to the built-in font.
void GUIStyle::SetDefaultFont(int32_t id) { s_SkinFont = id; }

// Remembers the default font's id after the first lookup and asks the text module again when that
// id no longer leads to a font. Returns null, after logging, when there is no default font.
Font* GUIStyle::GetBuiltinFont()
{
    Object* object = s_BuiltinFont != 0 ? FindObjectInRegistry(s_BuiltinFont) : nullptr;
    if (object != nullptr && object->Is<Font>())
        return static_cast<Font*>(object);
    Font* font = TextRendering::GetDefaultFont();
    s_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

// Tries the style's own font, then the skin's, then the built-in one. An id that is 0,
// unregistered or not a font passes on to the next choice, so the result is null just when the
// built-in font is missing too.
Font* GUIStyle::GetCurrentFont() const
{
    for (InstanceID id : {m_Font.GetInstanceID(), s_SkinFont})
    {
        Object* object = id != 0 ? FindObjectInRegistry(id) : nullptr;
        if (object != nullptr && object->Is<Font>())
            return static_cast<Font*>(object);
    }
    return GetBuiltinFont();
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return 0.0f;
    // Line spacing is stored for the font's own size and scaled to the style's: spacing 15 at font
    // size 13 becomes 30 for a style size of 26. The size is capped at 500, and a size of 0 on
    // either side means no scaling, which also avoids dividing by zero.
    if (m_FontSize != 0 && font->m_FontSize != 0)
        return (float)std::min(m_FontSize, 500) * font->m_LineSpacing / (float)font->m_FontSize;
    return font->m_LineSpacing;
}

// Builds the text layout request shared by drawing, measuring and cursor queries. Returns null
// when there is no text module, font or text, and also for a word-wrapped style that shows the
// image alone, so every caller has to check.
CachedTextGenerator* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const
{
    ITextRendering* text = GetTextRenderingModule();
    Font* font = GetCurrentFont();
    if (text == nullptr || font == nullptr || !content.HasText())
        return nullptr;
    Rectf contentRect = SnapRectToPixels(MinusPadding(rect, m_Padding));
    // Rounds the width up to a multiple of 1/128, so a small float error cannot make the wrap
    // width a hair too narrow and push the last word to a new line.
    contentRect.width = std::ceil(contentRect.width * 128.0f) / 128.0f;
    GUIState& state = GetGUIState();
    const float scale = state.m_PixelsPerPoint * state.m_CanvasGUIState.m_GUIClipState.GetScale();
    // Stays 0 for a style without word wrap, which asks for no wrapping.
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = contentRect.width;
        if (m_ImagePosition == kImageLeft)
        {
            const Vector2f image = ImageSize(*this, content);
            if (image.x > 0.0f && image.y > 0.0f)
            {
                // An image on the left takes its fitted width from the text. With a 200 by 20
                // content area and a 40 by 40 image, the factor is 0.5, so the text wraps at 180.
                // The rounding matches the one in PlaceContent.
                const float k = Clamp01(std::min(contentRect.height / image.y, contentRect.width / image.x));
                wrapWidth -= std::floor(image.x * k + 0.5f);
            }
        }
    }
    return text->GetCachedTextGenerator(content.m_Text.data(), (int32_t)content.m_Text.size(), font, m_Alignment, 3,
                                        m_RichText, true, color, m_FontSize, wrapWidth, 16.0f, 1.0f, scale, m_FontStyle, 5);
}

Vector2f GUIStyle::GetTextSize(const Rectf& rect, const GUIContent& content) const
{
    if (m_ImagePosition == kImageOnly || !content.HasText())
        return Vector2f(0.0f, 0.0f);
    GUIState& state = GetGUIState();
    // The tint Draw would use for the normal state, including the halved alpha when disabled,
    // since the colour is part of the generator request.
    ColorRGBAf color = Multiply(Multiply(state.m_Color, state.m_ContentColor), m_Normal.m_TextColor);
    if (state.m_Enabled == 0)
        color.a *= 0.5f;
    CachedTextGenerator* generator = GetGenerator(rect, content, To32(color));
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(generator->GetTextRect().width, generator->GetTextRect().height);
}

// Picks the state by priority: pressed over focused over hovered over normal. Apart from the
// normal fallback, a state counts when its background texture resolves, so a hover state that sets
// just a text colour is never chosen. The result refers into this style and lives as long as it
// does.
const GUIStyleState& GUIStyle::ChooseState(const GUIStyleDrawStates& states) const
{
    const bool hover = states.hover, active = states.active, on = states.on, keyboardFocus = states.keyboardFocus;
    auto qualifies = [](const GUIStyleState* s) { return s != nullptr && ResolveBackground(*s) != nullptr; };
    const GUIStyleState* candidate = nullptr;
    if (hover)
        candidate = on ? &m_OnHover : &m_Hover;
    if (keyboardFocus)
    {
        const GUIStyleState* focused = on ? &m_OnFocused : &m_Focused;
        const GUIStyleState* hovered = on ? &m_OnHover : &m_Hover;
        // Focus falls back to the hover look, even without the mouse over the control, and then to
        // whatever was chosen before.
        candidate = qualifies(focused) ? focused : (qualifies(hovered) ? hovered : candidate);
    }
    // A pressed control shows as pressed while the mouse is over it; dragging off brings back the
    // focused or normal look.
    if (hover && active)
    {
        const GUIStyleState* pressed = on ? &m_OnActive : &m_Active;
        if (qualifies(pressed))
            candidate = pressed;
    }
    const bool enabled = GetGUIState().m_Enabled != 0;
    if (!on)
    {
        if (!enabled || candidate == nullptr)
            return m_Normal;
        return qualifies(candidate) ? *candidate : m_Normal;
    }
    // A disabled control that is on still shows its on look, since both paths end at the on-normal
    // state and use plain normal when that one has no background.
    if (enabled && qualifies(candidate))
        return *candidate;
    return qualifies(&m_OnNormal) ? m_OnNormal : m_Normal;
}

// Lays out image and text as one block inside the padded rectangle: shrink the image to fit,
// measure the block, align it, then place the parts. A part that is not shown keeps a zero
// rectangle, which Draw tests by its width.
void GUIStyle::PlaceContent(const Rectf& r, Vector2f t, Vector2f i, Rectf& imageRect, Rectf& textRect) const
{
    imageRect = Rectf();
    textRect = Rectf();
    const bool hasImage = i.x > 0.0f && i.y > 0.0f;
    int32_t position = m_ImagePosition;
    if (hasImage)
    {
        float k = 1.0f;
        // The text keeps its size and the image gets what is left. In a 100 by 20 area with text
        // 60 wide, a 40 by 40 image scales by min(0.5, 1) to 20 by 20. Text wider than the area
        // clamps the factor to 0, and the image vanishes.
        if (position == kImageLeft)
            k = Clamp01(std::min(r.height / i.y, (r.width - t.x) / i.x));
        else if (position == kImageAbove)
            k = Clamp01(std::min(r.width / i.x, (r.height - t.y) / i.y));
        else if (position == kImageOnly)
            k = std::min(1.0f, std::min(r.height / i.y, r.width / i.x));
        i = Vector2f(std::floor(i.x * k + 0.5f), std::floor(i.y * k + 0.5f));
    }
    else
        i = Vector2f(0.0f, 0.0f);
    Vector2f s;
    if (!hasImage)
        s = t;
    else if (position == kImageLeft)
        s = Vector2f(i.x + t.x, std::max(i.y, t.y));
    else if (position == kImageAbove)
        s = Vector2f(std::max(i.x, t.x), i.y + t.y);
    else if (position == kImageOnly)
        s = i;
    else
        s = t;
    float h = 0.0f, v = 0.0f;
    if (m_Alignment >= 0 && m_Alignment <= 8)
    {
        // Alignments 0 to 8 run row by row from the upper left: the remainder by 3 is the column,
        // the quotient the row. Alignment 5 gives h = 1 and v = 0.5, the middle of the right edge.
        // Values outside the range align to the upper left.
        h = (float)(m_Alignment % 3) * 0.5f;
        v = (float)(m_Alignment / 3) * 0.5f;
    }
    // Free space is shared out by the alignment factors. When the block is larger than the
    // rectangle this space is negative, so centred content sticks out evenly on both sides.
    const Vector2f origin(m_ContentOffset.x + r.x + h * (r.width - s.x), m_ContentOffset.y + r.y + v * (r.height - s.y));
    if (hasImage && position == kImageLeft)
    {
        imageRect = Rectf(origin.x, origin.y + (s.y - i.y) / 2.0f, i.x, i.y);
        // The extra pixel keeps text and image apart. It is not part of the block's size, so it
        // does not affect alignment.
        textRect = Rectf(origin.x + i.x + 1.0f, origin.y + (s.y - t.y) / 2.0f, t.x, t.y);
    }
    else if (hasImage && (position == kImageAbove || position == kImageOnly))
    {
        imageRect = Rectf(std::floor(origin.x + (s.x - i.x) / 2.0f + 0.5f), origin.y, i.x, i.y);
        if (position == kImageAbove)
            textRect = Rectf(origin.x + (s.x - t.x) / 2.0f, origin.y + i.y, t.x, t.y);
    }
    else if (!hasImage && position == kImageLeft)
        textRect = Rectf(origin.x, origin.y + (s.y - t.y) / 2.0f, t.x, t.y);
    else if (position != kImageOnly)
        textRect = Rectf(origin.x, origin.y, t.x, t.y);
}

// A fixed size of 0 means the style leaves that dimension to the caller.
Rectf GUIStyle::FixedAndSnapped(const Rectf& rectIn) const
{
    Rectf rect = rectIn;
    if (m_FixedWidth != 0.0f)
        rect.width = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        rect.height = m_FixedHeight;
    return SnapRectToPixels(rect);
}

// Draws background, then text, then image, each with its own tint; a disabled GUI halves the alpha
// of all three. The content is laid out in the rectangle after fixed sizes and snapping, not in
// the one passed in.
void GUIStyle::Draw(const Rectf& rectIn, const GUIContent& content, const GUIStyleDrawStates& states) const
{
    const Rectf rect = FixedAndSnapped(rectIn);
    const GUIStyleState& chosen = ChooseState(states);
    GUIState& state = GetGUIState();
    const bool disabled = state.m_Enabled == 0;
    const Rectf& visible = state.m_CanvasGUIState.m_GUIClipState.GetVisibleRect();
    SetGUIClipRect(visible);
    if (Texture2D* background = ResolveBackground(chosen))
    {
        ColorRGBAf color = Multiply(state.m_Color, state.m_BackgroundColor);
        if (disabled)
            color.a *= 0.5f;
        // Overflow enlarges the background alone; the content rectangle is still taken from the
        // rectangle before growing.
        const Rectf grown(rect.x - m_Overflow.m_Left, rect.y - m_Overflow.m_Top,
                          rect.width + m_Overflow.m_Left + m_Overflow.m_Right, rect.height + m_Overflow.m_Top + m_Overflow.m_Bottom);
        GUITextureBorders borders;
        borders.left = m_Border.m_Left;
        borders.right = m_Border.m_Right;
        borders.top = m_Border.m_Top;
        borders.bottom = m_Border.m_Bottom;
        DrawGUITexture(grown, background, borders, To32(color), IMGUI::GetGUIBlendMaterial(), -1);
    }
    ColorRGBAf imageColor = Multiply(state.m_Color, state.m_ContentColor);
    if (disabled)
        imageColor.a *= 0.5f;
    ColorRGBAf textColor = Multiply(Multiply(chosen.m_TextColor, state.m_Color), state.m_ContentColor);
    if (disabled)
        textColor.a *= 0.5f;
    const Vector2f imageSize = ImageSize(*this, content);
    // The generator has to come before the placement, because PlaceContent needs the measured text
    // size.
    CachedTextGenerator* generator =
        m_ImagePosition != kImageOnly && content.HasText() ? GetGenerator(rect, content, To32(textColor)) : nullptr;
    const Vector2f textSize =
        generator != nullptr ? Vector2f(generator->GetTextRect().width, generator->GetTextRect().height) : Vector2f(0.0f, 0.0f);
    if (imageSize.x <= 0.0f && generator == nullptr)
        return;
    const Rectf contentRect = SnapRectToPixels(MinusPadding(rect, m_Padding));
    Rectf imageRect, textRect;
    PlaceContent(contentRect, textSize, imageSize, imageRect, textRect);
    textRect = SnapRectToPixels(textRect);
    bool narrowed = false;
    // Clipping costs a clip change, so it is done when the text really exceeds the content area.
    // It then applies to the image as well.
    if (m_TextClipping == 1 && (textSize.x > contentRect.width || textSize.y > contentRect.height))
    {
        const Rectf moved(contentRect.x + m_ContentOffset.x + m_ClipOffset.x, contentRect.y + m_ContentOffset.y + m_ClipOffset.y,
                          contentRect.width, contentRect.height);
        const float x0 = std::max(moved.x, visible.x), y0 = std::max(moved.y, visible.y);
        const float x1 = std::min(moved.x + moved.width, visible.x + visible.width);
        const float y1 = std::min(moved.y + moved.height, visible.y + visible.height);
        // Nothing of the content is visible. The clip rectangle has not been narrowed yet, so
        // returning here needs no restore.
        if (x1 - x0 <= 0.0f || y1 - y0 <= 0.0f)
            return;
        SetGUIClipRect(Rectf(x0, y0, x1 - x0, y1 - y0));
        narrowed = true;
    }
    if (generator != nullptr && textRect.width != 0.0f)
        if (Font* font = GetCurrentFont())
            DrawText(*generator, *font, textRect);
    if (imageRect.width != 0.0f)
        if (Texture* image = ResolveTexture(content.m_Image))
            DrawGUITexture(imageRect, image, To32(imageColor), IMGUI::GetGUIBlendMaterial(), -1);
    if (narrowed)
        SetGUIClipRect(visible);
}

// Derives the draw flags for a control from the mouse, the hot control and the keyboard focus,
// draws, and then reports tooltips. The state must have a current event, since the mouse position
// is read from it.
void GUIStyle::DrawForControl(const Rectf& rect, const GUIContent& content, int32_t controlID, bool on) const
{
    GUIState& state = GetGUIState();
    const Vector2f mouse = state.GetEvent().mousePosition;
    // The right and bottom edges are excluded, so two controls that touch never both claim the
    // mouse.
    const bool inside = mouse.x >= rect.x && mouse.x < rect.x + rect.width && mouse.y >= rect.y && mouse.y < rect.y + rect.height;
    const int32_t hot = state.m_ControlState != nullptr ? state.m_ControlState->hotControl : 0;
    const bool insideClip = inside && state.m_CanvasGUIState.m_GUIClipState.IsMouseInside();
    bool hover = false;
    if (insideClip)
    {
        state.m_CanvasGUIState.m_IsMouseUsed = 1;
        // While some control is hot, the others do not react to the mouse; 0 means no control is
        // hot.
        hover = hot == controlID || hot == 0;
    }
    const bool enabled = state.m_Enabled != 0;
    // Uses the plain rectangle test and not the clip, so a hot control can count as active where
    // hovering is ruled out by clipping.
    const bool active = hot == controlID && inside && enabled;
    const bool focus = state.m_KeyboardControl == controlID && enabled;
    Draw(rect, content, {.hover = hover, .active = active, .on = on, .keyboardFocus = focus});
    if (!content.m_Tooltip.empty())
    {
        // The hot control keeps its tooltip even when a drag takes the mouse outside it.
        if (hot == controlID || insideClip)
            state.SetMouseTooltip(content.m_Tooltip.data(), (int32_t)content.m_Tooltip.size());
        if (state.m_KeyboardControl == controlID)
            state.SetKeyboardTooltip(content.m_Tooltip.data(), (int32_t)content.m_Tooltip.size());
    }
}

// The position includes both the content and clip offsets. GetCursorStringIndex subtracts the same
// two, so the functions are inverses and must change together. The colour does not matter for the
// position, so plain white is used.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int32_t index) const
{
    CachedTextGenerator* generator = GetGenerator(rect, content, ColorRGBA32(255, 255, 255, 255));
    ITextRendering* text = GetTextRenderingModule();
    if (generator == nullptr || text == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = text->GetCursorPosition(generator, MinusPadding(rect, m_Padding), index);
    return Vector2f(p.x + m_ContentOffset.x + m_ClipOffset.x, p.y + m_ContentOffset.y + m_ClipOffset.y);
}

int32_t GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const
{
    CachedTextGenerator* generator = GetGenerator(rect, content, ColorRGBA32(255, 255, 255, 255));
    ITextRendering* text = GetTextRenderingModule();
    if (generator == nullptr || text == nullptr)
        return 0;
    const Vector2f local(point.x - m_ContentOffset.x - m_ClipOffset.x, point.y - m_ContentOffset.y - m_ClipOffset.y);
    return text->GetCharacterIndexAtPosition(generator, MinusPadding(rect, m_Padding), local);
}

void GUIStyle::DrawCursor(const Rectf& rect, const GUIContent& content, int32_t index, const ColorRGBAf& cursorColor) const
{
    GUIState& state = GetGUIState();
    if (state.m_Enabled == 0)
        return;
    const ColorRGBAf color = Multiply(cursorColor, state.m_Color);
    const Vector2f p = GetCursorPixelPosition(rect, content, index);
    // PlaceContent moves text by the content offset alone, so the horizontal clip offset is taken
    // out again to put the cursor beside its character.
    if (Texture2D* white = GetWhiteTexture())
        DrawGUITexture(Rectf(p.x - m_ClipOffset.x, p.y, 1.0f, GetLineHeight()), white, To32(color),
                       IMGUI::GetGUIBlendMaterial(), -1);
}

// Returns the size including padding, with the image shrunk to the constraints. A constraint of 0
// or less leaves that direction free, and fixed dimensions replace the computed ones, padding
// included.
Vector2f GUIStyle::CalcSize(const GUIContent& content, Vector2f constraints) const
{
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const float cw = constraints.x, ch = constraints.y;
    const Vector2f t = GetTextSize(Rectf(), content);
    Vector2f i = ImageSize(*this, content);
    Vector2f size;
    const bool hasImage = i.x > 0.0f && i.y > 0.0f;
    if (hasImage && m_ImagePosition == kImageLeft)
    {
        // Gives the image the width the text leaves over and keeps its proportions: with a limit
        // of 80 and text 50 wide, a 40 by 40 image becomes 30 by 30.
        auto fitWidth = [&]() {
            const float w = cw - t.x;
            i = Vector2f(w, i.y * w / i.x);
        };
        if (ch > 0.0f && i.y > ch)
        {
            if (cw > 0.0f && t.x + i.x > cw && cw / i.x <= ch / i.y)
                fitWidth();
            else
                i = Vector2f(i.x * ch / i.y, ch);
        }
        else if (cw > 0.0f && t.x + i.x > cw)
            fitWidth();
        size = Vector2f(t.x + i.x, std::max(i.y, t.y));
    }
    else if (hasImage && m_ImagePosition == kImageAbove)
    {
        if (ch > 0.0f && t.y + i.y > ch)
        {
            if (cw > 0.0f && i.x > cw && ch / i.y >= cw / i.x)
                i = Vector2f(cw, i.y * cw / i.x);
            else
                i = Vector2f(i.x * (ch - t.y) / i.y, ch - t.y);
        }
        else if (cw > 0.0f && cw < t.x)
            i = Vector2f(cw, i.y * cw / i.x);
        size = Vector2f(std::max(t.x, i.x), t.y + i.y);
    }
    else if (hasImage && m_ImagePosition == kImageOnly)
        size = i;
    else
        size = t;
    // Empty content still gets the height of one line, so an empty text field does not collapse to
    // its padding.
    if (m_ImagePosition != kImageOnly && !hasImage && !content.HasText())
        size.y = GetLineHeight();
    size.x = m_FixedWidth != 0.0f ? m_FixedWidth : size.x + m_Padding.m_Left + m_Padding.m_Right;
    size.y = m_FixedHeight != 0.0f ? m_FixedHeight : size.y + m_Padding.m_Top + m_Padding.m_Bottom;
    return size;
}

// Height for a given outer width: GetTextSize takes the padding off before wrapping, so width 200
// with 4 on each side wraps at 192. The image counts with its full, unscaled height. A fixed
// height already includes the padding.
float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const float text = GetTextSize(Rectf(0.0f, 0.0f, width, 1000.0f), content).y;
    const float image = ImageSize(*this, content).y;
    float height;
    switch (m_ImagePosition)
    {
        case kImageLeft: height = std::max(text, image); break;
        case kImageAbove: height = image + text; break;
        case kImageOnly: height = image; break;
        default: height = text; break;
    }
    return height + m_Padding.m_Top + m_Padding.m_Bottom;
}

// Returns the smallest acceptable width in x and the preferred width in y. With word wrap, text
// 120 wide, a 16 wide image on the left and padding of 4 on each side, the result is 32 + 16 + 8 =
// 56 and 120 + 16 + 8 = 144.
Vector2f GUIStyle::CalcMinMaxWidth(const GUIContent& content) const
{
    if (m_FixedWidth != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedWidth);
    ITextRendering* text = GetTextRenderingModule();
    if (text == nullptr)
        return Vector2f(0.0f, 0.0f);
    float maxWidth = 0.0f;
    Font* font = GetCurrentFont();
    if (font != nullptr && content.HasText() && m_ImagePosition != kImageOnly)
    {
        // Asks for the text directly, with a wrap width of 0, because GetGenerator would wrap a
        // word-wrapped style and so hide its full width.
        CachedTextGenerator* generator = text->GetCachedTextGenerator(
            content.m_Text.data(), (int32_t)content.m_Text.size(), font, m_Alignment, 3, m_RichText, true,
            ColorRGBA32(255, 255, 255, 255), m_FontSize, 0.0f, 16.0f, 1.0f, GetGUIState().m_PixelsPerPoint, m_FontStyle, 5);
        if (generator != nullptr)
            maxWidth = generator->GetTextRect().width;
    }
    float minWidth = m_WordWrap ? std::min(maxWidth, 32.0f) : maxWidth;
    const float w = ImageSize(*this, content).x;
    if (w > 0.0f)
    {
        if (m_ImagePosition == kImageOnly)
            minWidth = maxWidth = w;
        else if (m_ImagePosition == kImageAbove)
        {
            // Stacked parts share the width, so the wider one decides; side by side, the widths
            // add up.
            minWidth = std::max(minWidth, w);
            maxWidth = std::max(maxWidth, w);
        }
        else
        {
            minWidth += w;
            maxWidth += w;
        }
    }
    const float padding = (float)(m_Padding.m_Left + m_Padding.m_Right);
    return Vector2f(minWidth + padding, maxWidth + padding);
}

namespace
{
    // Rectangles that do not overlap give a size of zero, never a negative one.
    Rectf IntersectRects(const Rectf& a, const Rectf& b)
    {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
        return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }

    void FillRect(const Rectf& r, const ColorRGBAf& color)
    {
        if (Texture2D* white = GetWhiteTexture())
            DrawGUITexture(r, white, To32(color), IMGUI::GetGUIBlendMaterial(), -1);
    }
}

// Draws a text field in three layers: background, then selection, caret or composition underline,
// then the text on top. The middle layer needs keyboard focus and an enabled GUI; the other two
// are drawn regardless.
void GUIStyle::DrawWithTextSelection(const Rectf& rectIn, const GUIContent& content, const GUIStyleDrawStates& states,
                                     bool composition, int32_t first, int32_t last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const Rectf rect = FixedAndSnapped(rectIn);
    GUIState& state = GetGUIState();
    const Rectf& visible = state.m_CanvasGUIState.m_GUIClipState.GetVisibleRect();
    const float lineHeight = GetLineHeight();
    // Draw the background only: the content follows the selection.
    Draw(rect, GUIContent(), states);
    if (states.keyboardFocus && state.m_Enabled != 0)
    {
        SetGUIClipRect(visible);
        Rectf area = MinusPadding(rect, m_Padding);
        const Vector2f offsets(m_ContentOffset.x + m_ClipOffset.x, m_ContentOffset.y + m_ClipOffset.y);
        const bool clip = m_TextClipping == 1;
        // The selection may have been made backwards, so the ends are sorted for drawing. The
        // composition caret below still uses the unsorted last index.
        const int32_t lo = std::min(first, last), hi = std::max(first, last);
        Vector2f s = GetCursorPixelPosition(rect, content, lo), e = GetCursorPixelPosition(rect, content, hi);
        s.x -= m_ClipOffset.x;
        e.x -= m_ClipOffset.x;
        if (composition)
        {
            if (clip)
            {
                area = IntersectRects(area, visible);
                area.x += offsets.x;
                area.y += offsets.y;
                SetGUIClipRect(area);
            }
            const GUIStyleState& chosen = ChooseState(states);
            const ColorRGBAf color = Multiply(Multiply(chosen.m_TextColor, state.m_Color), state.m_ContentColor);
            // The underline is 3 percent of the line height but at least one pixel, and ends at 95
            // percent: a line height of 100 gives a thickness of 3, drawn 92 below the line's top.
            const float thickness = std::max(0.03f * lineHeight, 1.0f);
            const float drop = 0.95f * lineHeight - thickness;
            float x = s.x, y = s.y;
            const float step = std::ceil(lineHeight);
            // Lines before the last run to the right edge.
            for (int guard = 0; e.y - y > 0.01f && guard < 10000; ++guard)
            {
                FillRect(Rectf(x, y + drop, area.x + area.width + 1.0f - x, thickness), color);
                x = area.x;
                y += step;
            }
            FillRect(Rectf(x, y + drop, e.x + 1.0f - x, thickness), color);
            // The narrowed clip is lifted first, so the caret is cut by the visible rectangle
            // alone.
            SetGUIClipRect(visible);
            DrawCursor(rect, content, last, cursorColor);
        }
        else
        {
            if (clip)
            {
                area.x += offsets.x;
                area.y += offsets.y;
                area = IntersectRects(area, visible);
                SetGUIClipRect(area);
            }
            if (lo == hi)
            {
                const int32_t length = (int32_t)content.m_Text.size();
                float cx = s.x;
                // A caret behind the last character of a full line would fall just outside the
                // clip, so it moves in by one pixel: in an area from 10 to 110 it is drawn at 109.
                if (hi == length && cx >= area.x + area.width)
                    cx -= 1.0f;
                FillRect(Rectf(cx, s.y, 1.0f, lineHeight), Multiply(cursorColor, state.m_Color));
            }
            else
            {
                const ColorRGBAf color = Multiply(selectionColor, state.m_Color);
                if (s.y == e.y)
                    FillRect(Rectf(s.x, s.y, e.x - s.x + 1.0f, lineHeight), color);
                else
                {
                    FillRect(Rectf(s.x, s.y, area.x + area.width - s.x, lineHeight), color);
                    if (e.y - s.y - lineHeight > 0.0f)
                        FillRect(Rectf(area.x, s.y + lineHeight, area.width, e.y - s.y - lineHeight), color);
                    // A selection that ends at the very start of a line leaves nothing to mark
                    // there.
                    if (e.x != area.x)
                        FillRect(Rectf(area.x, e.y, e.x - area.x + 1.0f, lineHeight), color);
                }
            }
        }
        SetGUIClipRect(visible);
    }
    // The content over the selection, without the background again.
    GUIStyle contentOnly(*this);
    for (int i = 0; i < 8; ++i)
        contentOnly.GetStyleState(i)->m_Background = PPtr<Texture2D>();
    const GUIStyleState& chosen = ChooseState(states);
    // With no backgrounds left, ChooseState on the copy returns its normal state for any flags.
    // The text colour of the state really chosen is therefore moved there, or focused text would
    // appear in the normal colour.
    contentOnly.m_Normal.m_TextColor = chosen.m_TextColor;
    contentOnly.Draw(rect, content);
}
