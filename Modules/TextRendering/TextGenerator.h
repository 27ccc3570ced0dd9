#pragma once

// The generator behind UI text: lays a string out with the shared layout
// engine, choosing the size by best fit, places the block in a rectangle by
// anchor and pivot and keeps the result as UI vertices, characters and lines.

#include <cstdint>

#include "Modules/TextRendering/TextLayout.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace TextRendering
{
class FontImpl;
}

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12, "a character record is 12 bytes");

enum TextGenerationError : uint32_t
{
    kTextGenerationSizeOnFixedFont = 1,
    kTextGenerationStyleOnFixedFont = 2,
    kTextGenerationNoFont = 4,
};

// The inputs of one generation, in the order of the managed call.
struct TextGenerationInputs
{
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    // 1: overflow; anything else: truncate (vertical) or wrap (horizontal).
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool boundsFromText = false;
    // 3 x row (upper, middle, lower) + column (left, centre, right).
    int32_t anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool keepOutOfBoundsLines = false;
    bool alignByGeometry = false;
};

class TextGenerator
{
public:
    TextGenerator();

    // Returns whether output was produced; error receives the error word.
    bool Populate(const uint16_t* text, int32_t length, TextRendering::FontImpl* font, const TextGenerationInputs& inputs,
                  uint32_t& error);

    bool IsValid() const { return m_Valid; }
    int32_t GetCharacterCount() const { return m_Valid ? static_cast<int32_t>(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Valid ? static_cast<int32_t>(m_Lines.size()) : 0; }
    int32_t GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }
    Rectf GetRectExtents() const { return Rectf(0.0f, 0.0f, m_ExtentsWidth, m_ExtentsHeight); }
    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }

    // Called with the size of every layout run; tests watch the best-fit search through it.
    typedef void (*LayoutObserver)(int32_t size);
    static LayoutObserver SetLayoutObserver(LayoutObserver observer);

private:
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_ExtentsWidth = 0.0f;
    float m_ExtentsHeight = 0.0f;
    int32_t m_FontSizeUsedForBestFit = 0;
};
