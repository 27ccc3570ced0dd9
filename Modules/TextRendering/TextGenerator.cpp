/*
 * Turns a string and its settings into vertices, character records and lines in UI coordinates.
 * Populate runs one layout per candidate size, with a new TextLayoutContext and a shared scratch
 * vertex array, until best fit settles. The last run is then shifted by anchor and pivot and
 * copied into the members with y negated, since layout counts y downwards.
 */
#include "Modules/TextRendering/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "Modules/TextRendering/Font.h"
#include "Runtime/Math/Gradient.h"

namespace
{
constexpr int32_t kMaxGenerationSize = 500;
constexpr float kLargestFloat = 3.4028235e38f;
TextGenerator::LayoutObserver s_LayoutObserver = nullptr;

// Rounds down, then caps: 10 x 1.25 gives 12, and 300 x 2 gives 500.
int32_t ScaledSize(int32_t size, float scaleFactor)
{
    return std::min(LayoutFloatToInt(std::floor(static_cast<float>(size) * scaleFactor)), kMaxGenerationSize);
}
}

TextGenerator::TextGenerator() : m_Vertices(kMemDynamicArray), m_Characters(kMemDynamicArray), m_Lines(kMemDynamicArray)
{
}

TextGenerator::LayoutObserver TextGenerator::SetLayoutObserver(LayoutObserver observer)
{
    const LayoutObserver previous = s_LayoutObserver;
    s_LayoutObserver = observer;
    return previous;
}

bool TextGenerator::Populate(const uint16_t* text, int32_t length, TextRendering::FontImpl* font,
                             const TextGenerationInputs& in, uint32_t& error)
{
    error = 0;
    // Cleared first, so after a failure the counts read 0 although the arrays keep the earlier
    // output.
    m_Valid = false;
    if (font == nullptr)
    {
        error = kTextGenerationNoFont;
        return false;
    }
    const int32_t column = in.anchor >= 0 && in.anchor <= 8 ? in.anchor % 3 : 0;
    const int32_t row = in.anchor >= 0 && in.anchor <= 8 ? in.anchor / 3 : -1;
    const bool anchored = in.anchor >= 0 && in.anchor <= 8;

    TextLayoutExtents extents;
    // The small excess keeps a line that fills the width exactly from wrapping through rounding.
    extents.wrapWidth = in.horizontalOverflow == 1 ? kLargestFloat : in.extents.x * in.scaleFactor + 0.0001f;
    extents.maxHeight = in.verticalOverflow == 1 ? kLargestFloat : in.extents.y * in.scaleFactor + 0.0001f;

    int32_t fontSize = in.fontSize;
    if (fontSize == 0 && font->IsDynamic())
        fontSize = font->GetOwner().m_FontSize;

    // With both directions overflowing there is no limit to fit, so the search is skipped.
    const bool bestFit = in.bestFit && !(in.verticalOverflow == 1 && in.horizontalOverflow == 1);
    int32_t low = ScaledSize(in.bestFitMinSize, in.scaleFactor);
    int32_t high = ScaledSize(std::max(in.bestFitMinSize, in.bestFitMaxSize), in.scaleFactor);
    int32_t size0 = ScaledSize(fontSize, in.scaleFactor);
    if (bestFit)
        size0 = std::min(std::max(size0, low), high);
    int32_t trial = size0;

    const ColorRGBA32 color = ToColorRGBA32(in.color);
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    for (;;)
    {
        if (s_LayoutObserver != nullptr)
            s_LayoutObserver(trial);
        const float ratio = size0 != 0 ? static_cast<float>(trial) / static_cast<float>(size0) : 1.0f;
        TextLayoutContext context(text, length, *font, color, size0, extents, in.richText, in.fontStyle, in.scaleFactor,
                                  in.lineSpacing, 1.0f, ratio, {column, 4},
                                  {true, in.keepOutOfBoundsLines, in.alignByGeometry}, vertices, kMemTempAlloc, &error);
        context.Prepare();
        const bool fits = context.Layout();
        // Binary search for the largest size that fits, narrowing low to high. With 10 to 20 and a
        // start of 14 that fits, the trials are 17 (too big), 15 (fits), 16 (too big) and 15
        // again. Rounding the middle up makes low advance. The search ends with one more run at
        // the settled size, whose output is used; if not even the minimum fits, the minimum is
        // used.
        if (bestFit && low < high)
        {
            if (fits)
                low = trial;
            else
                high = trial - 1;
            trial = (low + high + 1) / 2;
            continue;
        }

        m_FontSizeUsedForBestFit = trial;
        const Rectf bounds = context.GetBounds();
        m_ExtentsWidth = in.boundsFromText && in.horizontalOverflow == 1 ? bounds.width
                                                                          : in.extents.x * in.scaleFactor + 0.0001f;
        m_ExtentsHeight = in.boundsFromText && in.verticalOverflow == 1 ? bounds.height
                                                                         : in.extents.y * in.scaleFactor + 0.0001f;
        const float W = m_ExtentsWidth, H = m_ExtentsHeight;
        float dx = 0.0f, dy = 0.0f;
        if (anchored)
        {
            // The layout has put the left edge, centre or right edge of the lines at x = 0, so dx
            // needs only the rectangle. With H 100 and a block at y 2 of height 20, the middle row
            // gives 40 - 2 = 38.
            dx = column == 0 ? 0.0f : column == 1 ? W * 0.5f : W;
            dy = row == 0 ? -bounds.y : row == 1 ? (H - bounds.height) * 0.5f - bounds.y : H - (bounds.y + bounds.height);
        }
        // pivot.y counts from the bottom, layout y from the top, hence 1 - pivot.y. Whole-number
        // offsets keep snapped quads on the pixel grid.
        dx = std::floor(dx - in.pivot.x * W + 0.5f);
        dy = std::floor(dy - (1.0f - in.pivot.y) * H + 0.5f);

        // No recorded line: nothing to hand out.
        const bool empty = context.GetLines().empty();
        m_Vertices.resize_uninitialized(empty ? 0 : vertices.size());
        for (size_t i = 0; i < m_Vertices.size(); ++i)
        {
            UIVertex v;
            v.position = Vector3f(vertices[i].position.x + dx, -(vertices[i].position.y + dy), vertices[i].position.z);
            v.color = vertices[i].color;
            v.uv0 = vertices[i].uv;
            m_Vertices[i] = v;
        }
        const dynamic_array<Vector2f>& positions = context.GetPositions();
        const dynamic_array<float>& advances = context.GetAdvances();
        // Unless lines were cut, this is one record more than the text has units: the closing line
        // break has its own.
        m_Characters.resize_uninitialized(empty ? 0 : positions.size());
        for (size_t i = 0; i < m_Characters.size(); ++i)
        {
            m_Characters[i].cursorPos = Vector2f(positions[i].x + dx, -(positions[i].y + dy));
            m_Characters[i].charWidth = advances[i];
        }
        const dynamic_array<UILineInfo>& lines = context.GetLines();
        m_Lines.resize_uninitialized(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            m_Lines[i] = lines[i];
            m_Lines[i].topY = -(lines[i].topY + dy);
        }
        m_Valid = true;
        return true;
    }
}
