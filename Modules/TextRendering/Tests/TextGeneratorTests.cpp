/*
 * Runs the text generator on the fixed layout font and checks the sizes it tries, where it places
 * the block and what it leaves behind on failure. Populate turns a string into UTF-16 units and
 * passes it on, leaving the error bits in the fixture and the output in the generator. An observer
 * installed by SetUp notes the size of each layout, which makes the steps of the best-fit search
 * visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/TextRendering/Tests/TextLayoutSupport.h"
#include "Modules/TextRendering/TextGenerator.h"

namespace TextGeneratorTestsFile
{
// At file scope because RecordSize has no fixture to write to. It outlives a test, so it is
// cleared in SetUp and before each best-fit case.
std::vector<int32_t> s_Sizes;
void RecordSize(int32_t size) { s_Sizes.push_back(size); }

class UITextGenerator : public TextLayoutTest
{
protected:
    // The base goes first: MakeLayoutFont registers the font in a fixture that has to be set up
    // already.
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        font = MakeLayoutFont();
        previous = TextGenerator::SetLayoutObserver(&RecordSize);
        s_Sizes.clear();
    }
    void TearDown() override
    {
        // Taken out before the base destroys the font, in the reverse order of SetUp.
        TextGenerator::SetLayoutObserver(previous);
        TextLayoutTest::TearDown();
    }
    // A null withFont is passed on as a null font, which the last test relies on.
    bool Populate(const std::u16string& text, const TextGenerationInputs& in, TextRendering::Font* withFont)
    {
        const std::vector<uint16_t> units = Utf16(text);
        return generator.Populate(units.data(), static_cast<int32_t>(units.size()),
                                  withFont != nullptr ? &withFont->GetImpl() : nullptr, in, error);
    }
    TextRendering::Font* font = nullptr;
    TextGenerator generator;
    uint32_t error = 0;
    TextGenerator::LayoutObserver previous = nullptr;
};

TEST_F(UITextGenerator, BestFitSearchesUntilTheRangeCloses)
{
    // A line of size s is s units tall in this font; the rectangle's height decides what fits.
    struct Case
    {
        int32_t min, max, initial;
        float height;
        int32_t verticalOverflow, horizontalOverflow;
        std::vector<int32_t> layouts;
    };
    // Second row: 14 fits, 17 (midway from 14 to 20) does not, 15 and 16 fit, and 16 comes up
    // again as the range closes. In the first row nothing fits and the minimum is used anyway.
    // With min above max, or with vertical overflow allowed, there is a single layout.
    const Case cases[] = {
        {10, 12, 12, 5.0f, 0, 1, {12, 11, 10}},
        {10, 20, 14, 16.0f, 0, 1, {14, 17, 15, 16, 16}},
        {10, 12, 12, 40.0f, 0, 1, {12, 12}},
        {14, 10, 12, 40.0f, 0, 1, {14}},
        {10, 20, 14, 5.0f, 1, 1, {14}},
    };
    for (const Case& c : cases)
    {
        TextGenerationInputs in;
        in.bestFit = true;
        in.bestFitMinSize = c.min;
        in.bestFitMaxSize = c.max;
        in.fontSize = c.initial;
        in.extents = Vector2f(100.0f, c.height);
        in.verticalOverflow = c.verticalOverflow;
        in.horizontalOverflow = c.horizontalOverflow;
        s_Sizes.clear();
        EXPECT_TRUE(Populate(u"ab", in, font));
        EXPECT_EQ(s_Sizes, c.layouts) << c.min << ".." << c.max << " from " << c.initial;
        // The size reported is that of the last layout, whether it fitted or not.
        EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), c.layouts.back());
    }
}

TEST_F(UITextGenerator, SizesComeFromTheFontWhenZeroAndStayAtMost500)
{
    TextGenerationInputs in;
    in.extents = Vector2f(100.0f, 100.0f);
    ASSERT_TRUE(Populate(u"a", in, font));
    // The size reported is 0 when none was asked for, although the line is laid out at the font's
    // 10.
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), 0);
    ASSERT_EQ(generator.GetLineCount(), 1);
    EXPECT_EQ(generator.GetLines()[0].height, 12) << "a fixed font lays out at its own size";
    EXPECT_EQ(error, 0u);

    in.fontSize = 400;
    in.scaleFactor = 2.0f;
    // A line at size 500 is far taller than the rectangle of 100, so vertical overflow has to be
    // allowed for it to stay.
    in.verticalOverflow = 1;
    ASSERT_TRUE(Populate(u"a", in, font));
    // 400 * 2 would be 800 and is held at 500. The line height follows as 12 * 500 / 10 = 600.
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), 500);
    ASSERT_EQ(generator.GetLineCount(), 1);
    EXPECT_EQ(generator.GetLines()[0].height, 600);
    EXPECT_EQ(error, 1u) << "another size asked of a fixed font";
}

TEST_F(UITextGenerator, PlacementPutsTheBlockByAnchorAndPivot)
{
    TextGenerationInputs in;
    in.anchor = 0;
    // A pivot in the middle of 100 x 50 puts the upper left corner at (-50, 25), where the first
    // character starts.
    in.pivot = Vector2f(0.5f, 0.5f);
    in.extents = Vector2f(100.0f, 50.0f);
    ASSERT_TRUE(Populate(u"ab\ncd", in, font));
    const dynamic_array<UICharInfo>& chars = generator.GetCharacters();
    // Four letters, the line break and the virtual break at the end. Index 3 is therefore "c", the
    // first character of the second line, 12 units below the first.
    ASSERT_EQ(chars.size(), 6u);
    EXPECT_EQ(chars[0].cursorPos.x, -50.0f);
    EXPECT_EQ(chars[3].cursorPos.x, -50.0f);
    EXPECT_EQ(chars[0].cursorPos.y, 25.0f);
    EXPECT_EQ(chars[3].cursorPos.y, 13.0f) << "y grows upward";
    EXPECT_EQ(generator.GetLines()[0].topY, 25.0f);
    const UIVertex& v = generator.GetVertices()[0];
    EXPECT_EQ(v.position.x, -50.0f);
    EXPECT_EQ(v.position.y, 24.0f) << "the glyph top is one unit under the line top";
    EXPECT_EQ(v.normal.z, -1.0f);
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.tangent.w, -1.0f);
    EXPECT_EQ(v.uv1.x + v.uv1.y + v.uv2.x + v.uv2.y + v.uv3.x + v.uv3.y, 0.0f);
    EXPECT_EQ(v.uv0.x, 97.0f / 128.0f);
    EXPECT_EQ(v.color.a, 255);

    // Lower right, pivot (0, 0): the block's bottom-right corner at (100, 0).
    in.anchor = 8;
    in.pivot = Vector2f(0.0f, 0.0f);
    ASSERT_TRUE(Populate(u"ab", in, font));
    // The text is 10 wide, so it starts at 100 - 10. Its height is ascent 8 plus descent 2 without
    // the leading, which puts the top at 10.
    EXPECT_EQ(generator.GetCharacters()[0].cursorPos.x, 90.0f);
    EXPECT_EQ(generator.GetLines()[0].topY, 10.0f);
}

TEST_F(UITextGenerator, BoundsFromTextWithOverflowUseTheTextsWidth)
{
    TextGenerationInputs in;
    in.anchor = 2;
    in.extents = Vector2f(100.0f, 50.0f);
    in.horizontalOverflow = 1;
    in.boundsFromText = true;
    ASSERT_TRUE(Populate(u"abc", in, font));
    // Three glyphs of 5 units; the 100 of the extents gives way to the text's width, while the
    // height stays about 50.
    EXPECT_EQ(generator.GetRectExtents().width, 15.0f);
    EXPECT_FLOAT_EQ(generator.GetRectExtents().height, 50.0001f);
    EXPECT_EQ(generator.GetCharacters()[0].cursorPos.x, 0.0f) << "right-aligned in its own width";
}

TEST_F(UITextGenerator, WithoutAFontTheCountsReadZeroAndTheOldOutputStays)
{
    TextGenerationInputs in;
    in.extents = Vector2f(100.0f, 50.0f);
    ASSERT_TRUE(Populate(u"ab", in, font));
    // Two letters and the virtual break, at four vertices each, make the 12 vertices expected at
    // the end.
    EXPECT_EQ(generator.GetCharacterCount(), 3);
    // The longer text would give seven quads if it were laid out, so an unchanged vertex count
    // shows that nothing was generated.
    EXPECT_FALSE(Populate(u"abcdef", in, nullptr));
    EXPECT_EQ(error, 4u);
    EXPECT_EQ(generator.GetCharacterCount(), 0);
    EXPECT_EQ(generator.GetLineCount(), 0);
    EXPECT_EQ(generator.GetVertices().size(), 12u) << "the previous generation";
}
}
