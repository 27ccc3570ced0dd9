/*
 * Measures minimum and maximum text widths with a font generated in memory, so the expected
 * numbers follow from known glyph advances. SetUp builds the face, makes a dynamic font from it
 * and gives it to the style that the test measures.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/Tests/TtfWriter.h"

namespace GUIStyleGlyphTestsFile
{
// Measuring with real glyphs: a generated face whose "a" advances 10 pixels
// at size 16, so that ten of them are 100 pixels wide.
class StyleGlyphs : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        TtfWriter::Face face;
        face.glyphs = {{' ', 5, 0, 0, 0, 0}, {'a', 10, 1, 0, 9, 8}};
        font = MakeDynamicFont(TtfWriter::WriteFont(face), {"Test Sans"}, 16, 0, 0);
        style.m_Font = font;
        // Left and right padding add 2 + 2 = 4 to each expected width.
        style.m_Padding = RectOffset(2, 2, 0, 0);
    }
    void TearDown() override
    {
        // The default font is static and shared by all styles, so it is reset before the font
        // fixture is torn down.
        GUIStyle::SetDefaultFont(0);
        FontTest::TearDown();
    }
    static GUIContent Text(const std::u16string& text)
    {
        GUIContent content;
        for (char16_t c : text)
            content.m_Text.push_back((uint16_t)c);
        return content;
    }
    TextRendering::Font* font = nullptr;
    GUIStyle style;
};

TEST_F(StyleGlyphs, MinMaxWidthsOfAHundredPixelTextWithAndWithoutWordWrap)
{
    struct Case
    {
        bool wordWrap;
        std::u16string text;
        Vector2f widths;
    };
    // A wrapping style may shrink to 32 + 4 = 36, while its maximum stays at the full 104. Without
    // wrapping both widths are 104.
    const Case cases[] = {
        {true, u"aaaaaaaaaa", Vector2f(32 + 4, 100 + 4)},
        {false, u"aaaaaaaaaa", Vector2f(100 + 4, 100 + 4)},
        // Narrower than the word-wrap minimum: the text's own width.
        {true, u"aa", Vector2f(20 + 4, 20 + 4)},
    };
    for (const Case& c : cases)
    {
        style.m_WordWrap = c.wordWrap;
        EXPECT_EQ(style.CalcMinMaxWidth(Text(c.text)), c.widths) << c.wordWrap << " " << c.text.size();
    }
}
}
