/*
 * Lays text out line by line in a space where x runs right, y runs down and the pen sits on the
 * baseline. A context is used in order: the constructor, Prepare to parse tags, request glyphs and
 * size the arrays, Layout to fill them, then GetBounds or RegroupByMaterial. Until regrouping,
 * index i of the vertices (four apiece), positions, advances and sizes describes the same text
 * unit. Characters are first placed relative to the previous baseline; FinishLine moves them down
 * once the line's largest size is known, and Wrap carries an unfinished word to the next line.
 */
#include "Modules/TextRendering/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
constexpr int32_t kMaxLayoutFontSize = 500;
constexpr int32_t kMaxMaterials = 8;
constexpr float kLargestFloat = 3.4028235e38f;
}

TextLayoutContext::TextLayoutContext(const uint16_t* text, int32_t length, TextRendering::FontImpl& font,
                                     ColorRGBA32 color, int32_t baseSize, TextLayoutExtents extents, bool richText,
                                     int32_t fontStyle, float scaleFactor, float lineSpacing, float pixelsPerUnit,
                                     float sizeRatio, TextLayoutAlignment alignment, TextLayoutFlags flags,
                                     dynamic_array<TextVertex>& vertices, MemLabelId label, uint32_t* error)
    : m_Vertices(&vertices), m_Font(font), m_ScaleFactor(scaleFactor), m_Text(label), m_Length(std::max(length, 0)),
      m_Alignment(alignment.alignment), m_WrapWidth(extents.wrapWidth), m_MaxHeight(extents.maxHeight),
      m_RichText(richText), m_SnapToPixels(flags.snapToPixels), m_FontStyle(fontStyle), m_TabWidth(alignment.tabSize),
      m_LineSpacing(lineSpacing), m_SizeRatio(sizeRatio), m_PixelsPerUnit(pixelsPerUnit),
      m_KeepOutOfBoundsLines(flags.keepOutOfBoundsLines), m_AlignByGeometry(flags.alignByGeometry),
      m_FormatStack(label), m_Positions(label), m_Advances(label), m_Sizes(label), m_Lines(label), m_Label(label),
      m_Error(error)
{
    if (m_Length > 0 && text != nullptr)
        m_Text.assign(text, text + m_Length);
    else
        m_Length = 0;
    // A base of 0 stands for the font's own size. With 10 and a ratio of 1.25 the 12.5 becomes 13.
    const int32_t base = baseSize != 0 ? baseSize : font.GetOwner().m_FontSize;
    // Halves go up.
    m_FontSize = LayoutFloatToInt(std::floor(static_cast<float>(base) * sizeRatio + 0.5f));
    // The bottom entry holds the format of untagged text. ApplyFormatChanges does not pop it, so
    // Top has an entry to return.
    RichTextFormat entry;
    entry.style = fontStyle;
    entry.color = color;
    entry.size = m_FontSize;
    m_FormatStack.push_back(entry);
}

// Rounds to whole pixels, halves up: with 2 pixels per unit 1.3 becomes 3 pixels, or 1.5 units.
float TextLayoutContext::Snap(float v) const
{
    if (!m_SnapToPixels)
        return v;
    return std::floor(v * m_PixelsPerUnit + 0.5f) / m_PixelsPerUnit;
}

// Font metrics belong to the font's own size: an ascent of 12 at size 16 is 24 at size 32. Sizes
// above 500 scale as 500, and if either size is 0 the metric is returned unscaled.
float TextLayoutContext::ScaledMetric(float metric, int32_t size) const
{
    const int32_t own = m_Font.GetOwner().m_FontSize;
    if (size == 0 || own == 0)
        return metric;
    return metric * static_cast<float>(std::min(size, kMaxLayoutFontSize)) / static_cast<float>(own);
}

// Call this once per context, before Layout: it turns the tab width from a number of spaces into a
// distance, and a second call would scale it again.
bool TextLayoutContext::Prepare()
{
    m_FormatChanges.clear();
    if (m_RichText)
        GetFormatString(m_Text.data(), m_Length, m_FormatChanges);

    int32_t materialCount = 1;
    for (FormatChange& change : m_FormatChanges)
    {
        // Tagged sizes follow the scale and the best-fit ratio too: 20 at scale 1.5 and ratio 0.5
        // becomes 15. A size of 0 means the base size.
        if ((change.flags & kFormatSize) != 0)
            change.size = change.size != 0 ? LayoutFloatToInt(static_cast<float>(change.size) * m_ScaleFactor * m_SizeRatio)
                                           : m_FontSize;
        // The unsigned comparison also catches negative numbers. Out-of-range materials fall back
        // to 0, so that indexing m_MaterialCharacters by material stays in bounds.
        if (static_cast<uint32_t>(change.material) >= static_cast<uint32_t>(kMaxMaterials))
        {
            WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxMaterials));
            change.material = 0;
        }
        if ((change.flags & (kFormatMaterial | kFormatQuad)) != 0 && change.material >= materialCount)
            materialCount = change.material + 1;
    }
    m_MaterialCharacters.assign(static_cast<size_t>(materialCount), dynamic_array<int32_t>(m_Label));

    {
        ScopedDestroyRestriction restriction;
        const uint16_t space = 32;
        // The space is requested separately because the tab width needs its advance even if the
        // text has none. The second request comes after the loop above, so it sees the resolved
        // sizes that Layout will look up.
        m_Font.RequestCharacters(&space, 1, m_FontSize, m_FontStyle, nullptr, m_PixelsPerUnit);
        m_Font.RequestCharacters(m_Text.data(), m_Length, m_FontSize, m_FontStyle, &m_FormatChanges, m_PixelsPerUnit);
    }

    float spaceAdvance = m_Font.GetGlyphAdvance(32, m_FontSize, m_FontStyle, m_Error, m_PixelsPerUnit);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // A stop distance of 0 would divide by zero in the tab step: a tab then moves one unit.
    m_TabWidth = std::max(LayoutFloatToInt(static_cast<float>(m_TabWidth) * spaceAdvance), 1);

    m_MinY = kLargestFloat;
    m_MaxY = 0.0f;
    m_PreviousDescent = 0.0f;
    m_PenX = m_PenY = m_Z = 0.0f;
    // One more than the text, for the line break that Layout adds at the end.
    const size_t count = static_cast<size_t>(m_Length) + 1;
    m_Positions.resize_uninitialized(count);
    m_Advances.resize_uninitialized(count);
    m_Sizes.resize_uninitialized(count);
    m_Vertices->resize_uninitialized(4 * count);
    m_Fits = true;
    return true;
}

// Returns false if the height cut a line off, and also if the text was laid out in full but a word
// was split or a line lay too low. Best fit takes both as too large.
bool TextLayoutContext::Layout()
{
    for (m_Index = 0; m_Index <= m_Length; ++m_Index)
    {
        if (!ApplyFormatChanges())
            return false;
        const uint16_t c = m_Index < m_Length ? m_Text[m_Index] : uint16_t(10);
        m_Positions[m_Index] = Vector2f(m_PenX, m_PenY - Snap(ScaledMetric(m_Font.m_Ascent, Top().size)));
        bool ok = true;
        switch (c)
        {
            case 9: ok = LayoutTab(); break;
            case 32: LayoutSpace(); break;
            case 10: ok = LayoutLineBreak(); break;
            default: ok = LayoutGlyph(c); break;
        }
        if (!ok)
            return false;
    }
    return m_Fits;
}

// Gives characters that draw nothing a quad of no height at the pen, so that quad i still belongs
// to character i.
void TextLayoutContext::FlatQuad(float x0, float x1)
{
    // Flat quads carry no colour or uv; they are zeroed so that callers copy defined bytes.
    TextVertex* q = Quad(m_Index);
    for (int i = 0; i < 4; ++i)
    {
        q[i].position = Vector3f(i == 1 || i == 2 ? x1 : x0, m_PenY, m_Z);
        q[i].color = ColorRGBA32();
        q[i].uv = Vector2f();
    }
}

// Applies the changes that start at or before the current index, stepping m_Index past their tag
// text; several tags in a row are handled in one call. A three-unit tag at index 0 leaves m_Index
// at 3.
bool TextLayoutContext::ApplyFormatChanges()
{
    while (m_NextFormatChange < static_cast<int32_t>(m_FormatChanges.size()) &&
           m_FormatChanges[static_cast<size_t>(m_NextFormatChange)].start <= m_Index)
    {
        const FormatChange& change = m_FormatChanges[static_cast<size_t>(m_NextFormatChange)];
        const int32_t loopStart = m_Index;
        if ((change.flags & kFormatClosing) != 0)
        {
            if (m_FormatStack.size() > 1)
                m_FormatStack.pop_back();
        }
        else
        {
            // Starts from a copy, so a nested tag keeps what it does not set.
            RichTextFormat entry = Top();
            if ((change.flags & kFormatBold) != 0)
                entry.style |= 1;
            if ((change.flags & kFormatItalic) != 0)
                entry.style |= 2;
            if ((change.flags & kFormatColor) != 0)
                entry.color = change.color;
            if ((change.flags & kFormatSize) != 0)
                entry.size = change.size;
            if ((change.flags & kFormatMaterial) != 0)
                entry.material = change.material;
            m_FormatStack.push_back(entry);
            if ((change.flags & kFormatQuad) != 0 && m_Index < m_Length && !LayoutImageQuad(change))
                return false;
        }
        // The tag's own units get zero advance and size: they take no room and do not raise the
        // line. For an image the first unit is already used by its quad.
        while (m_Index < loopStart + change.length && m_Index < m_Length)
        {
            FlatQuad(m_PenX, m_PenX);
            m_Positions[m_Index] = Vector2f(m_PenX, m_PenY);
            m_Advances[m_Index] = 0.0f;
            m_Sizes[m_Index] = 0.0f;
            ++m_Index;
        }
        ++m_NextFormatChange;
    }
    // Also runs for line breaks, so an empty line takes its height from the current format.
    m_Sizes[m_Index] = static_cast<float>(Top().size);
    return true;
}

bool TextLayoutContext::LayoutImageQuad(const FormatChange& change)
{
    const RichTextFormat& top = Top();
    float h = Snap(static_cast<float>(top.size));
    if (h == 0.0f)
    {
        const int32_t own = m_Font.GetOwner().m_FontSize;
        h = Snap(own != 0 ? static_cast<float>(own) : m_Font.m_Ascent);
    }
    const float w = Snap(h * (change.width / change.height));
    TextVertex* q = Quad(m_Index);
    q[0].position = Vector3f(m_PenX, m_PenY - h, m_Z);
    q[0].uv = Vector2f(change.x, change.y + change.height);
    q[1].position = Vector3f(m_PenX + w, m_PenY - h, m_Z);
    q[1].uv = Vector2f(change.x + change.width, change.y + change.height);
    q[2].position = Vector3f(m_PenX + w, m_PenY, m_Z);
    q[2].uv = Vector2f(change.x + change.width, change.y);
    q[3].position = Vector3f(m_PenX, m_PenY, m_Z);
    q[3].uv = Vector2f(change.x, change.y);
    for (int i = 0; i < 4; ++i)
        q[i].color = top.color;
    m_MaterialCharacters[static_cast<size_t>(top.material)].push_back(m_Index);
    m_Positions[m_Index] = Vector2f(m_PenX, m_PenY);
    m_Advances[m_Index] = w;
    m_Sizes[m_Index] = h;
    // The first drawn unit after blanks opens a new word, the place where Wrap may break.
    if (m_SpaceRun > 0)
    {
        m_WordStart = m_Index;
        m_WordStartX = m_PenX;
        m_SpaceRun = 0;
    }
    // The quad and its records are written before this test because Wrap moves them with the word.
    if (m_WrapWidth > 0.0f && m_PenX + w > m_WrapWidth && !Wrap())
        return false;
    m_PenX += w;
    m_LineWidth += w;
    m_WordWidth += w;
    ++m_Index;
    m_PreviousCharacter = 0;
    return true;
}

bool TextLayoutContext::LayoutGlyph(uint16_t c)
{
    const RichTextFormat& top = Top();
    Rectf uv, vert;
    bool flipped = false;
    m_Font.GetGlyphInfo(c, top.size, top.style, m_Error, m_PixelsPerUnit, uv, vert, flipped);
    const float advance = Snap(m_Font.GetGlyphAdvance(c, top.size, top.style, m_Error, m_PixelsPerUnit));
    m_Advances[m_Index] = advance;
    if (vert.width == 0.0f)
    {
        vert.width = advance;
        vert.height = 0.0f;
    }
    // Glyph boxes count y upwards, the layout downwards: y 10 with height -12 becomes -10 to 2
    // around the baseline.
    float left = vert.x, right = vert.x + vert.width, glyphTop = -vert.y, bottom = -(vert.y + vert.height);
    if (m_SnapToPixels)
    {
        left = Snap(left);
        right = Snap(right);
        glyphTop = Snap(glyphTop);
        bottom = std::floor(0.5f - (vert.y + vert.height) * m_PixelsPerUnit) / m_PixelsPerUnit;
    }

    // Kerning is stored for the font's own size, so -2 at 16 becomes -4 at 32. The pen moves
    // before the quad is placed.
    if (!m_Font.m_KerningValues.empty() && m_PreviousCharacter != -1)
        if (const auto* pair = m_Font.GetKerning(static_cast<uint16_t>(m_PreviousCharacter), c))
        {
            const int32_t own = m_Font.GetOwner().m_FontSize;
            const float factor = top.size != 0 && own != 0 ? static_cast<float>(top.size) / static_cast<float>(own) : 1.0f;
            const float k = Snap(pair->second * factor);
            m_PenX += k;
            m_LineWidth += k;
            m_WordWidth += k;
        }

    // Without padding in the texture the quad grows by half a pixel on each side and the uv
    // rectangle by half a texel. The sign matters because a rectangle with negative width must
    // grow the other way.
    if (m_Font.m_CharacterPadding == 0)
        if (Texture* texture = PPtr<Texture>(m_Font.GetTextureID()).ResolveChecked())
        {
            const float t = 0.5f / m_PixelsPerUnit;
            left -= t;
            right += t;
            glyphTop -= t;
            bottom += t;
            const float width = static_cast<float>(texture->GetDataWidth());
            const float height = static_cast<float>(texture->GetDataHeight());
            const float du = (uv.width >= 0.0f ? 1.0f : -1.0f) / width;
            const float dv = (uv.height >= 0.0f ? 1.0f : -1.0f) / height;
            uv.x -= du / 2.0f;
            uv.width += du;
            uv.y -= dv / 2.0f;
            uv.height += dv;
        }

    TextVertex* q = Quad(m_Index);
    q[0].position = Vector3f(m_PenX + left, m_PenY + glyphTop, m_Z);
    q[1].position = Vector3f(m_PenX + right, m_PenY + glyphTop, m_Z);
    q[2].position = Vector3f(m_PenX + right, m_PenY + bottom, m_Z);
    q[3].position = Vector3f(m_PenX + left, m_PenY + bottom, m_Z);
    q[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
    q[3].uv = Vector2f(uv.x, uv.y);
    // A flipped glyph exchanges the uv of corners 0 and 2, which mirrors the picture across the
    // diagonal through corners 1 and 3.
    if (!flipped)
    {
        q[0].uv = Vector2f(uv.x, uv.y + uv.height);
        q[2].uv = Vector2f(uv.x + uv.width, uv.y);
    }
    else
    {
        q[0].uv = Vector2f(uv.x + uv.width, uv.y);
        q[2].uv = Vector2f(uv.x, uv.y + uv.height);
    }
    for (int i = 0; i < 4; ++i)
        q[i].color = top.color;

    m_MaterialCharacters[static_cast<size_t>(top.material)].push_back(m_Index);
    if (m_SpaceRun > 0)
    {
        m_WordStart = m_Index;
        m_WordStartX = m_PenX;
        m_SpaceRun = 0;
    }
    // At pen 45, an advance of 10 passes a width of 50 and the current word moves down. Wrap puts
    // the pen on the new line, so the advance is added afterwards. A width of 0 or less turns
    // wrapping off.
    if (m_WrapWidth > 0.0f && m_PenX + advance > m_WrapWidth && !Wrap())
        return false;
    m_PenX += advance;
    m_WordWidth += advance;
    m_LineWidth += advance;
    m_PreviousCharacter = c;
    return true;
}

// Spaces do not wrap, even past the width; the next glyph does. The first of a run fixes
// m_LastWordEnd, so spaces at a wrap are left out of the alignment width.
void TextLayoutContext::LayoutSpace()
{
    const RichTextFormat& top = Top();
    const float a = Snap(m_Font.GetGlyphAdvance(32, top.size, top.style, m_Error, m_PixelsPerUnit));
    FlatQuad(m_PenX, m_PenX + a);
    m_Advances[m_Index] = a;
    if (m_SpaceRun == 0)
        m_LastWordEnd = m_Index - 1;
    ++m_SpaceRun;
    m_LineWidth += a;
    m_WordWidth = 0.0f;
    m_PenX += a;
}

bool TextLayoutContext::LayoutTab()
{
    if (m_SpaceRun == 0)
        m_LastWordEnd = m_Index;
    ++m_SpaceRun;
    // Goes to the next stop beyond the pen: with stops 16 apart, 10 goes to 16 and 16 to 32. The
    // 64-bit product keeps a far pen from overflowing.
    const int64_t n = static_cast<int64_t>(LayoutFloatToInt(std::floor(m_PenX / static_cast<float>(m_TabWidth)))) + 1;
    const float product = static_cast<float>(n * m_TabWidth);
    const float stop = Snap(product);
    m_Advances[m_Index] = stop - m_PenX;
    m_PenX = stop;
    m_LineWidth = stop;
    FlatQuad(m_PenX, m_PenX);
    m_WordWidth = 0.0f;
    if (m_WrapWidth > 0.0f && product > m_WrapWidth)
        return Wrap();
    return true;
}

bool TextLayoutContext::LayoutLineBreak()
{
    FlatQuad(m_PenX, m_PenX);
    m_Advances[m_Index] = 0.0f;
    // Unlike at a wrap, spaces before the break count for the width. On an empty line the width
    // index lies before the first and Align does nothing.
    Align(m_LineStart, m_Index - 1, m_Index);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    float advance = 0.0f;
    if (!FinishLine(m_LineStart, m_Index + 1, advance))
        return false;
    m_PenX = 0.0f;
    m_LineWidth = 0.0f;
    m_SpaceRun = 0;
    m_LineStart = m_LastWordEnd = m_WordStart = m_Index + 1;
    return true;
}

// Ends the line before the current word and carries the word to the next. With the word starting
// at 40 and the pen at 55, its quads move left by 40 and the pen goes to 15.
bool TextLayoutContext::Wrap()
{
    if (m_WordStart == m_LineStart)
    {
        // The line's only word is cut here.
        m_WordStart = m_Index;
        m_WordStartX = m_PenX;
        m_WordWidth = 0.0f;
        m_LastWordEnd = m_Index - 1;
        m_Fits = false;
    }
    Align(m_LineStart, m_LastWordEnd, m_WordStart - 1);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
    float advance = 0.0f;
    if (!FinishLine(m_LineStart, m_WordStart, advance))
        return false;
    // Done after FinishLine, which moved only the finished line: the word must follow the baseline
    // by the same advance.
    Move(m_WordStart, m_Index, -m_WordStartX, advance);
    m_PenX -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_LastWordEnd = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

void TextLayoutContext::Move(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t i = first; i <= last; ++i)
    {
        TextVertex* q = Quad(i);
        for (int k = 0; k < 4; ++k)
        {
            q[k].position.x += dx;
            q[k].position.y += dy;
        }
        m_Positions[i].x += dx;
        m_Positions[i].y += dy;
    }
}

// Shifts a line so that its left edge (0), centre (1) or right edge (2) lies at x = 0; a centred
// line from 0 to 30 moves by -15. Units up to lastToMove go along, including blanks beyond the
// measured width. Other alignments leave the line as it is.
void TextLayoutContext::Align(int32_t first, int32_t widthIndex, int32_t lastToMove)
{
    if (widthIndex < first)
        return;
    const float left = m_AlignByGeometry ? Quad(first)[0].position.x : m_Positions[first].x;
    const float right =
        m_AlignByGeometry ? Quad(widthIndex)[1].position.x : m_Positions[widthIndex].x + m_Advances[widthIndex];
    float shift = 0.0f;
    switch (m_Alignment)
    {
        case 0: shift = -Snap(left); break;
        case 1: shift = -Snap((left + right) * 0.5f); break;
        case 2: shift = -Snap(right); break;
        default: return;
    }
    Move(first, lastToMove, shift, 0.0f);
}

// Fixes the baseline of the units from first to end - 1, using the largest size among them. With
// ascent 12, descent -4 and line spacing 18 the leading is 2; the first line moves down 12, the
// next by 2 + 12 + 4 = 18.
bool TextLayoutContext::FinishLine(int32_t first, int32_t end, float& advance)
{
    float largest = 0.0f;
    for (int32_t i = first; i < end; ++i)
        largest = std::max(largest, m_Sizes[i]);
    const int32_t s = LayoutFloatToInt(largest);
    const TextRendering::Font& owner = m_Font.GetOwner();
    const float ascent = Snap(ScaledMetric(m_Font.m_Ascent, s));
    const float descent = Snap(ScaledMetric(m_Font.m_Descent, s));
    const float height = Snap(ScaledMetric(owner.m_LineSpacing, s));
    const float leading = height - (ascent - descent);
    advance = m_Lines.empty() ? ascent : Snap(m_LineSpacing * (leading + ascent - m_PreviousDescent));
    Move(first, end - 1, 0.0f, advance);
    m_PenY += advance;

    // In that example the second baseline is 30 and its bottom 34. If the limit is 32, the arrays
    // are cut back to the line's first unit and Layout stops; with out-of-bounds lines kept, only
    // m_Fits records it.
    if (m_PenY - descent > m_MaxHeight)
    {
        m_Fits = false;
        if (!m_KeepOutOfBoundsLines)
        {
            m_Vertices->resize_uninitialized(4 * static_cast<size_t>(first));
            m_Positions.resize_uninitialized(static_cast<size_t>(first));
            m_Advances.resize_uninitialized(static_cast<size_t>(first));
            m_Sizes.resize_uninitialized(static_cast<size_t>(first));
            return false;
        }
    }

    if (m_AlignByGeometry)
    {
        for (int32_t i = first; i < end; ++i)
            for (int k = 0; k < 4; ++k)
            {
                const float y = Quad(i)[k].position.y;
                m_MinY = std::min(m_MinY, y);
                m_MaxY = std::max(m_MaxY, y);
            }
    }
    else
    {
        m_MinY = std::min(m_MinY, m_PenY - ascent - (m_Font.m_UseLegacyBoundsCalculation ? leading : 0.0f));
        m_MaxY = std::max(m_MaxY, m_PenY - descent);
    }
    m_PreviousDescent = descent;
    UILineInfo line;
    line.startCharIdx = m_LineStart;
    line.height = LayoutFloatToInt(ScaledMetric(owner.m_LineSpacing, s));
    line.topY = m_PenY - ascent;
    line.leading = leading;
    // Added after the advance was chosen, since an empty list marks the first line; a line cut off
    // above does not get here.
    m_Lines.push_back(line);
    return true;
}

// The x matches what Align did: a width of 30 starts at 0, -15 or -30. The y is in layout
// coordinates and need not be 0.
Rectf TextLayoutContext::GetBounds() const
{
    // No recorded line: nothing was laid out, so the block is empty.
    if (m_Lines.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const float top = Snap(m_MinY);
    const float height = Snap(m_MaxY) - top;
    const float w = Snap(m_MaxLineWidth);
    switch (m_Alignment)
    {
        case 2: return Rectf(-w, top, std::fabs(w), height);
        case 1: return Rectf(-Snap(m_MaxLineWidth * 0.5f), top, w, height);
        case 0: return Rectf(0.0f, top, w, height);
        default: return Rectf(0.0f, top, 0.0f, height);
    }
}

// Reorders the quads by material, in text order within one: units 0 and 2 in material 0 and unit 1
// in material 1 come out as 0, 2, 1. Blanks and tag text are in no list and drop out. Run it last,
// as quad i then no longer belongs to character i.
void TextLayoutContext::RegroupByMaterial()
{
    size_t count = 0;
    for (const dynamic_array<int32_t>& list : m_MaterialCharacters)
        count += list.size();
    dynamic_array<TextVertex> regrouped(kMemTempAlloc);
    regrouped.resize_uninitialized(4 * count);
    const size_t available = m_Vertices->size() / 4;
    size_t at = 0;
    for (const dynamic_array<int32_t>& list : m_MaterialCharacters)
        for (int32_t index : list)
        {
            // A quad cut off by the height limit has no vertices left.
            if (static_cast<size_t>(index) >= available)
                continue;
            std::copy(Quad(index), Quad(index) + 4, regrouped.data() + at);
            at += 4;
        }
    regrouped.resize_uninitialized(at);
    m_Vertices->assign(regrouped.begin(), regrouped.end());
}
