#pragma once

// The text layout engine shared by UI text and text meshes: from UTF-16
// code units, a font and the layout inputs to one quad, cursor position and
// advance per code unit, a record per line and the block's bounds. Layout
// space has y growing downward; the pen's y is the baseline being built.

#include <cstdint>
#include <vector>

#include "Modules/TextRendering/RichTextMarkup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace TextRendering
{
class FontImpl;
}

// Layout values to integers: saturating, and 0 for a value that is not a number.
inline int32_t LayoutFloatToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

// One quad corner; quads run top-left, top-right, bottom-right, bottom-left.
struct TextVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(TextVertex) == 24, "a text vertex is 24 bytes");

// An entry of the format stack.
struct RichTextFormat
{
    int32_t style = 0;
    ColorRGBA32 color;
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};
static_assert(sizeof(RichTextFormat) == 32, "a format entry is 32 bytes");

// A laid-out line; also the managed line record's layout.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
};
static_assert(sizeof(UILineInfo) == 16, "a line record is 16 bytes");

// Object destruction is forbidden while it lives: font character requests
// may call into scripts, which must not destroy what the layout holds.
class ScopedDestroyRestriction
{
public:
    ScopedDestroyRestriction() : m_Previous(SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy)) {}
    ~ScopedDestroyRestriction() { SetDisallowedCallFlags(m_Previous); }
    ScopedDestroyRestriction(const ScopedDestroyRestriction&) = delete;
    ScopedDestroyRestriction& operator=(const ScopedDestroyRestriction&) = delete;

private:
    uint32_t m_Previous;
};

struct TextLayoutExtents
{
    float wrapWidth = 0.0f;
    float maxHeight = 3.4028235e38f;
};

struct TextLayoutAlignment
{
    // 0 left, 1 centre, 2 right.
    int32_t alignment = 0;
    // In spaces.
    int32_t tabSize = 4;
};

struct TextLayoutFlags
{
    bool snapToPixels = false;
    bool keepOutOfBoundsLines = false;
    bool alignByGeometry = false;
};

class TextLayoutContext
{
public:
    // baseSize 0 takes the font's own size. error, when given, collects the
    // font's size and style flags of the glyph look-ups.
    TextLayoutContext(const uint16_t* text, int32_t length, TextRendering::FontImpl& font, ColorRGBA32 color,
                      int32_t baseSize, TextLayoutExtents extents, bool richText, int32_t fontStyle, float scaleFactor,
                      float lineSpacing, float pixelsPerUnit, float sizeRatio, TextLayoutAlignment alignment,
                      TextLayoutFlags flags, dynamic_array<TextVertex>& vertices, MemLabelId label,
                      uint32_t* error = nullptr);

    bool Prepare();
    // True when every line fitted and no word had to be cut.
    bool Layout();
    // (x offset, top, width, height) of the block; the zero rectangle when no line was recorded.
    Rectf GetBounds() const;
    // Keeps only glyph and image quads, material by material.
    void RegroupByMaterial();

    int32_t GetFontSize() const { return m_FontSize; }
    int32_t GetTabWidth() const { return m_TabWidth; }
    const dynamic_array<Vector2f>& GetPositions() const { return m_Positions; }
    const dynamic_array<float>& GetAdvances() const { return m_Advances; }
    const dynamic_array<float>& GetSizes() const { return m_Sizes; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    const std::vector<dynamic_array<int32_t> >& GetMaterialCharacters() const { return m_MaterialCharacters; }
    const std::vector<FormatChange>& GetFormatChanges() const { return m_FormatChanges; }
    float GetMaxLineWidth() const { return m_MaxLineWidth; }

private:
    float Snap(float v) const;
    float ScaledMetric(float metric, int32_t size) const;
    const RichTextFormat& Top() const { return m_FormatStack.back(); }
    TextVertex* Quad(int32_t index) { return m_Vertices->data() + 4 * static_cast<size_t>(index); }
    void FlatQuad(float x0, float x1);

    bool ApplyFormatChanges();
    bool LayoutImageQuad(const FormatChange& change);
    bool LayoutGlyph(uint16_t c);
    void LayoutSpace();
    bool LayoutTab();
    bool LayoutLineBreak();
    bool Wrap();
    void Align(int32_t first, int32_t widthIndex, int32_t lastToMove);
    // Finishes first..end - 1; advance receives the baseline step.
    bool FinishLine(int32_t first, int32_t end, float& advance);
    void Move(int32_t first, int32_t last, float dx, float dy);

    std::vector<FormatChange> m_FormatChanges;
    std::vector<dynamic_array<int32_t> > m_MaterialCharacters;
    dynamic_array<TextVertex>* m_Vertices;
    TextRendering::FontImpl& m_Font;
    int32_t m_FontSize;
    float m_ScaleFactor;
    dynamic_array<uint16_t> m_Text;
    int32_t m_Length;
    int32_t m_Alignment;
    float m_WrapWidth;
    float m_MaxHeight;
    bool m_RichText;
    bool m_SnapToPixels;
    int32_t m_FontStyle;
    int32_t m_TabWidth;
    float m_LineSpacing;
    float m_SizeRatio;
    float m_PixelsPerUnit;
    bool m_KeepOutOfBoundsLines;
    bool m_AlignByGeometry;
    int32_t m_NextFormatChange = 0;
    int32_t m_Index = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_LastWordEnd = 0;
    float m_MinY = 3.4028235e38f;
    float m_MaxY = 0.0f;
    float m_PreviousDescent = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordStartX = 0.0f;
    int32_t m_SpaceRun = 0;
    float m_MaxLineWidth = 0.0f;
    float m_PenX = 0.0f;
    float m_PenY = 0.0f;
    float m_Z = 0.0f;
    dynamic_array<RichTextFormat> m_FormatStack;
    bool m_Fits = true;
    dynamic_array<Vector2f> m_Positions;
    dynamic_array<float> m_Advances;
    dynamic_array<float> m_Sizes;
    dynamic_array<UILineInfo> m_Lines;
    MemLabelId m_Label;
    uint32_t* m_Error;
};
