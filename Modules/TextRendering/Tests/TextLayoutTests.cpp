/*
 * Lays out short strings with the fixed font and compares quads, cursors, lines and bounds with
 * positions worked out by hand. Run does the work for every test: it builds a layout context from
 * Settings, prepares it, lays the text out and copies the output into a Result. Before regrouping
 * there is one quad per UTF-16 unit, hidden tags and breaks included, plus one for a virtual break
 * at the end, so indices count text units and not visible glyphs. Here y grows downward from the
 * top of the first line.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Modules/TextRendering/Tests/TextLayoutSupport.h"
#include "Modules/TextRendering/TextLayout.h"
#include "Runtime/Graphics/Texture2D.h"

namespace TextLayoutTestsFile
{
// The order of the fields matters: one test fills this struct by position up to alignment.
struct Settings
{
    // Zero means the font's own size, which is 10 unless a test builds another font.
    int32_t baseSize = 0;
    // Zero or less turns wrapping off, and so does FLT_MAX.
    float wrapWidth = 0.0f;
    float maxHeight = FLT_MAX;
    bool richText = false;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    // 0 is left, 1 centre and 2 right; x = 0 is the edge or the middle that the lines align to.
    int32_t alignment = 0;
    bool snap = true;
    bool keep = false;
    bool geometry = false;
};

// Holds copies, because the context and its vertex array end with Run.
struct Result
{
    bool fits = false;
    std::vector<TextVertex> vertices;
    std::vector<Vector2f> positions;
    std::vector<float> advances;
    std::vector<float> sizes;
    std::vector<UILineInfo> lines;
    Rectf bounds;
    std::vector<std::vector<int32_t> > materials;

    // A quad's corners run top left, top right, bottom right, bottom left, so 4 * i is the upper
    // left corner and 4 * i + 3 the lower left. After a regroup i no longer matches the text
    // index.
    float QuadLeft(int i) const { return vertices[4 * i].position.x; }
    float QuadTop(int i) const { return vertices[4 * i].position.y; }
    float QuadBottom(int i) const { return vertices[4 * i + 3].position.y; }
};

class TextLayout : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        font = MakeLayoutFont();
    }
    // Uses the fixture's font member, so a test can put in another font before calling. The error
    // bits stay in the fixture, not in the result.
    Result Run(const std::u16string& text, const Settings& s = Settings(), bool regroup = false)
    {
        // A named local, so that the units outlive the context that is given a pointer to them.
        const std::vector<uint16_t> units = Utf16(text);
        dynamic_array<TextVertex> vertices(kMemTempAlloc);
        TextLayoutContext context(units.data(), static_cast<int32_t>(units.size()), font->GetImpl(),
                                  ColorRGBA32(10, 20, 30, 255), s.baseSize, {s.wrapWidth, s.maxHeight}, s.richText, 0,
                                  s.scaleFactor, s.lineSpacing, 1.0f, 1.0f, {s.alignment, 4},
                                  {s.snap, s.keep, s.geometry}, vertices, kMemTempAlloc, &error);
        // Prepare has to come before Layout, and regrouping works on what Layout has written.
        EXPECT_TRUE(context.Prepare());
        Result r;
        r.fits = context.Layout();
        if (regroup)
            context.RegroupByMaterial();
        // Copied after the optional regroup, which rewrites this array.
        r.vertices.assign(vertices.begin(), vertices.end());
        r.positions.assign(context.GetPositions().begin(), context.GetPositions().end());
        r.advances.assign(context.GetAdvances().begin(), context.GetAdvances().end());
        r.sizes.assign(context.GetSizes().begin(), context.GetSizes().end());
        r.lines.assign(context.GetLines().begin(), context.GetLines().end());
        r.bounds = context.GetBounds();
        for (const dynamic_array<int32_t>& list : context.GetMaterialCharacters())
            r.materials.emplace_back(list.begin(), list.end());
        return r;
    }
    TextRendering::Font* font = nullptr;
    uint32_t error = 0;
};

TEST_F(TextLayout, EmptyStringIsOneFlatQuadOnTheBaselineAndOneLine)
{
    const Result r = Run(u"");
    EXPECT_TRUE(r.fits);
    // The quad belongs to the virtual break: it has no area, and its corners all lie at (0, 8).
    ASSERT_EQ(r.vertices.size(), 4u);
    for (const TextVertex& v : r.vertices)
    {
        EXPECT_EQ(v.position.x, 0.0f);
        EXPECT_EQ(v.position.y, 8.0f) << "the baseline sits at the ascent";
    }
    ASSERT_EQ(r.positions.size(), 1u);
    EXPECT_EQ(r.positions[0].x, 0.0f);
    EXPECT_EQ(r.positions[0].y, 0.0f);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].startCharIdx, 0);
    EXPECT_EQ(r.lines[0].height, 12);
    EXPECT_EQ(r.lines[0].topY, 0.0f);
    // Line spacing 12 less ascent 8 and descent 2.
    EXPECT_EQ(r.lines[0].leading, 2.0f);
}

TEST_F(TextLayout, LineBreakEndsALineAndTheVirtualBreakMakesTheLast)
{
    const Result r = Run(u"a\n");
    // Three quads: the letter, the line break and the virtual break.
    ASSERT_EQ(r.vertices.size(), 12u);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].startCharIdx, 2) << "the second line holds only the virtual break";
    EXPECT_EQ(r.lines[1].topY, 12.0f);
    // The baseline is at 8 and the glyph is 7 tall, so it reaches from 1 to 8.
    EXPECT_EQ(r.QuadTop(0), 1.0f);
    EXPECT_EQ(r.QuadBottom(0), 8.0f);
    EXPECT_EQ(r.positions[2].y, 12.0f);
    EXPECT_EQ(r.vertices[0].color.r, 10);
    EXPECT_EQ(r.vertices[0].uv.x, 97.0f / 128.0f);
    EXPECT_EQ(r.vertices[0].uv.y, 0.75f) << "top-left takes v + height";
    EXPECT_EQ(r.vertices[2].uv.x, 98.0f / 128.0f);
    EXPECT_EQ(r.vertices[2].uv.y, 0.5f);
}

TEST_F(TextLayout, WordLongerThanTheWrapWidthIsCutAndReportsNoFit)
{
    Settings s;
    // Three glyphs end at 15 and a fourth would end at 20, so the cut comes before index 3. There
    // is no blank to wrap at, which is why the result is "no fit".
    s.wrapWidth = 17.0f;
    const Result r = Run(u"abcdef", s);
    EXPECT_FALSE(r.fits);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].startCharIdx, 3) << "cut at the first unit that would pass the width";
    EXPECT_EQ(r.positions[3].x, 0.0f);
    EXPECT_EQ(r.positions[3].y, 12.0f);
    EXPECT_EQ(r.QuadLeft(3), 0.0f);
    EXPECT_EQ(r.QuadLeft(5), 10.0f);
    // The second baseline is one line spacing below the first: 8 + 12.
    EXPECT_EQ(r.QuadBottom(5), 20.0f);
}

TEST_F(TextLayout, GlyphWiderThanTheWrapWidthLeavesAnEmptyLineWithUnscaledMetrics)
{
    Settings s;
    s.wrapWidth = 8.0f;
    // At twice the font's size W is 18 wide, more than the 8 allowed even at the start of a line.
    s.baseSize = 20;
    const Result r = Run(u"W", s);
    EXPECT_FALSE(r.fits);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].startCharIdx, 0);
    EXPECT_EQ(r.lines[0].height, 12) << "no size on the empty line: the font's own metrics";
    // Both lines start at index 0: the first holds no unit, and W is placed on the second although
    // it is too wide there as well.
    EXPECT_EQ(r.lines[1].startCharIdx, 0);
    EXPECT_EQ(r.lines[1].height, 24);
    // First baseline 8; then leading 4 + ascent 16 + 2 of the previous descent.
    EXPECT_EQ(r.QuadBottom(0), 8.0f + 22.0f);
    EXPECT_EQ(r.QuadLeft(0), 0.0f);
    EXPECT_EQ(error, 1u) << "a fixed font was asked for another size";
}

TEST_F(TextLayout, TrailingSpacesCountInTheWidestLineButAlignOnlyBeforeABreak)
{
    Settings s;
    s.alignment = 2;
    // The word and its two spaces take 16 units; "cd" would end at 26, past 24, and moves down.
    s.wrapWidth = 24.0f;
    const Result wrapped = Run(u"ab  cd", s);
    EXPECT_TRUE(wrapped.fits);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[1].startCharIdx, 4);
    EXPECT_EQ(wrapped.QuadLeft(0), -10.0f) << "the wrapped line's right edge is the end of its word";
    EXPECT_EQ(wrapped.QuadLeft(4), -10.0f);
    EXPECT_EQ(wrapped.bounds.x, -16.0f) << "the widest line keeps its trailing spaces";
    EXPECT_EQ(wrapped.bounds.width, 16.0f);

    // Filled by position; the final 2 is the right alignment.
    const Result broken = Run(u"ab  \ncd", Settings{0, 0.0f, FLT_MAX, false, 1.0f, 1.0f, 2});
    EXPECT_EQ(broken.QuadLeft(0), -16.0f) << "a line ended by a break aligns with its spaces";
    // Index 5 is "c": two letters, two spaces and the break come before it.
    EXPECT_EQ(broken.QuadLeft(5), -10.0f);
}

TEST_F(TextLayout, NoWrapWidthWrapsNothing)
{
    for (float wrap : {0.0f, -5.0f, FLT_MAX})
    {
        Settings s;
        s.wrapWidth = wrap;
        const Result r = Run(u"aaaa aaaa aaaa aaaa aaaa aaaa", s);
        EXPECT_TRUE(r.fits) << wrap;
        EXPECT_EQ(r.lines.size(), 1u) << wrap;
        // 24 letters of 5 units and 5 spaces of 3 make 135 on a single line.
        EXPECT_EQ(r.bounds.width, 24.0f * 5.0f + 5.0f * 3.0f) << wrap;
    }
}

TEST_F(TextLayout, TabsGoToTheNextStopEvenFromAStop)
{
    // Stop distance: 4 spaces of 3 units.
    struct Case
    {
        std::u16string text;
        int tab;
        float tabX;
        float stop;
    };
    // In the third row the pen is at 12, already a stop, so the tab goes on to 24. In the last row
    // the first tab ends on 12 and the second goes to 24 in the same way.
    const Case cases[] = {{u"\tb", 0, 0.0f, 12.0f}, {u"a\tb", 1, 5.0f, 12.0f}, {u"mm\tb", 2, 12.0f, 24.0f},
                          {u"a\t\tb", 2, 12.0f, 24.0f}};
    for (const Case& c : cases)
    {
        const Result r = Run(c.text);
        EXPECT_EQ(r.positions[c.tab].x, c.tabX);
        // A tab's advance is the distance to its stop, so it differs from tab to tab: 7 after "a",
        // 12 from a stop.
        EXPECT_EQ(r.advances[c.tab], c.stop - c.tabX);
        EXPECT_EQ(r.QuadLeft(c.tab + 1), c.stop) << "the glyph after the tab starts on the stop";
    }
}

TEST_F(TextLayout, TabWhoseStopPassesTheWrapWidthCarriesTheWordBeforeIt)
{
    // The wrap runs at the tab: "ab" and the tab move to the next line.
    Settings s;
    // "ab" covers 8 to 18 and the tab's stop is 24, beyond 22.
    s.wrapWidth = 22.0f;
    const Result r = Run(u"x ab\tc", s);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].startCharIdx, 2);
    EXPECT_EQ(r.QuadLeft(2), 0.0f);
    EXPECT_EQ(r.positions[4].x, 10.0f);
    // The tab keeps its width of 6 and is not measured again on the new line: 24 less the word's
    // start of 8 is 16, not the stop at 12.
    EXPECT_EQ(r.QuadLeft(5), 16.0f) << "the pen moved back by the word's start";
    // A wrap at the blank before the word cuts nothing, so the text still fits.
    EXPECT_TRUE(r.fits);

    // The line's only word before the tab: the tab moves alone and the line counts as cut.
    s.wrapWidth = 10.0f;
    const Result alone = Run(u"ab\tc", s);
    EXPECT_FALSE(alone.fits);
    ASSERT_EQ(alone.lines.size(), 2u);
    EXPECT_EQ(alone.lines[1].startCharIdx, 2);
    EXPECT_EQ(alone.QuadLeft(1), 5.0f);
    // The tab's cursor came over at 10 - 12; left alignment of the new line puts it at 0.
    EXPECT_EQ(alone.positions[2].x, 0.0f);
    // The pen stood at the stop, 12, and moves back by the 10 units where the tab began.
    EXPECT_EQ(alone.QuadLeft(3), 2.0f);
    EXPECT_EQ(alone.bounds.width, 12.0f) << "the cut line's width reaches the tab stop";
}

TEST_F(TextLayout, RichTextTagsAreGlyphsWhenOffOrUnclosedAndHiddenWhenClosed)
{
    Settings off;
    Settings on;
    on.richText = true;
    // With rich text on, the lone "<b>" has no closing tag, so it is shown just as with rich text
    // off.
    for (const Settings& s : {off, on})
    {
        const Result r = Run(u"<b>", s);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.QuadLeft(i), 5.0f * i) << "each unit of the tag is a glyph";
    }
    const Result closed = Run(u"<b>x</b>y", on);
    // The tag takes indices 0 to 2, "x" is 3, the closing tag 4 to 7 and "y" 8. Hidden units have
    // no advance, so "x" starts at 0 and "y" at 5.
    EXPECT_EQ(closed.QuadLeft(3), 0.0f);
    EXPECT_EQ(closed.advances[0], 0.0f);
    EXPECT_EQ(closed.QuadLeft(8), 5.0f);
    EXPECT_EQ(closed.vertices[4 * 1].position.x, closed.vertices[4 * 1 + 1].position.x) << "hidden tag text is flat";
    EXPECT_EQ(error, 2u) << "bold asked of a fixed font";
}

TEST_F(TextLayout, KerningPairsTheGlyphsAroundWhiteSpaceAndBreaks)
{
    struct Case
    {
        std::u16string text;
        int v;
        float left;
    };
    // The pair (A, V) moves V one unit to the left; the cursor is taken before the move.
    const Case cases[] = {{u"AV", 1, 4.0f}, {u"A V", 2, 7.0f}, {u"A\tV", 2, 11.0f}, {u"A\nV", 2, -1.0f}, {u"VA", 1, 5.0f}};
    for (const Case& c : cases)
    {
        const Result r = Run(c.text);
        EXPECT_EQ(r.QuadLeft(c.v), c.left);
        // The left edge of 5 picks out the row without kerning; in the others the cursor is one
        // unit right of the quad.
        EXPECT_EQ(r.positions[c.v].x, c.left == 5.0f ? 5.0f : c.left + 1.0f);
    }
}

TEST_F(TextLayout, FirstBaselineAtTheLargestAscentAndLineSpacingScalesLaterLines)
{
    Settings s;
    s.richText = true;
    for (float spacing : {1.0f, 2.0f})
    {
        s.lineSpacing = spacing;
        // The opening tag has 9 units, so "a" is index 9; the closing tag and the break follow,
        // and "b" is index 18.
        const Result r = Run(u"<size=20>a</size>\nb", s);
        ASSERT_EQ(r.lines.size(), 2u);
        // Expected for both spacings: the factor does not move the first baseline.
        EXPECT_EQ(r.QuadBottom(9), 16.0f) << "ascent of size 20";
        // Leading 2 + ascent 8 - descent of the size-20 line (-4).
        EXPECT_EQ(r.QuadBottom(18), 16.0f + 14.0f * spacing);
        EXPECT_EQ(r.lines[0].height, 24);
    }
}

TEST_F(TextLayout, WrappedLineAlignsToTheTabStopOrToTheWordEnd)
{
    Settings s;
    s.alignment = 2;
    // After the 10 units of "ab" comes a tab to 12 or a space to 13. The next word needs 20 more
    // and wraps in both cases.
    s.wrapWidth = 20.0f;
    EXPECT_EQ(Run(u"ab\tcdef", s).QuadLeft(0), -12.0f) << "a tab after the word: its stop is the right edge";
    EXPECT_EQ(Run(u"ab cdef", s).QuadLeft(0), -10.0f) << "a space after the word: the word's end";
}

TEST_F(TextLayout, AlignByGeometryUsesTheQuads)
{
    Settings s;
    s.alignment = 1;
    const Result advances = Run(u"ii", s);
    // The advances add up to 4, so the line shifts left by 2; the quad of "i" starts one unit in,
    // at 1 - 2 = -1.
    EXPECT_EQ(advances.QuadLeft(0), -1.0f) << "centre of 0..4 by advances";
    EXPECT_EQ(advances.bounds.y, 0.0f);
    EXPECT_EQ(advances.bounds.height, 10.0f);
    s.geometry = true;
    const Result geometry = Run(u"ii", s);
    // The middle of 1 to 4 is 2.5, and 1 - 2.5 = -1.5 snaps to -2.
    EXPECT_EQ(geometry.QuadLeft(0), -2.0f) << "centre of the quads 1..4, snapped";
    EXPECT_EQ(geometry.bounds.y, 1.0f) << "the glyph tops";
    // Measured on the glyph alone, from 1 to 8; by advances the height is ascent plus descent, 10.
    EXPECT_EQ(geometry.bounds.height, 7.0f);
}

TEST_F(TextLayout, BoundsFollowTheAlignment)
{
    struct Case
    {
        int32_t alignment;
        Rectf bounds;
    };
    // "abc": 15 units wide, one line from 0 to 10.
    const Case cases[] = {{0, Rectf(0, 0, 15, 10)}, {1, Rectf(-8, 0, 15, 10)}, {2, Rectf(-15, 0, 15, 10)},
                          {7, Rectf(0, 0, 0, 10)}};
    for (const Case& c : cases)
    {
        Settings s;
        s.alignment = c.alignment;
        const Rectf b = Run(u"abc", s).bounds;
        EXPECT_EQ(b.x, c.bounds.x) << c.alignment;
        EXPECT_EQ(b.y, c.bounds.y) << c.alignment;
        EXPECT_EQ(b.width, c.bounds.width) << c.alignment;
        EXPECT_EQ(b.height, c.bounds.height) << c.alignment;
    }
}

TEST_F(TextLayout, HeightLimitCutsTheLineUnlessOutOfBoundsLinesAreKept)
{
    Settings s;
    // The first line ends at 10. The second would reach from 12 to 22, past the limit.
    s.maxHeight = 15.0f;
    const Result cut = Run(u"ab\ncd", s);
    EXPECT_FALSE(cut.fits);
    EXPECT_EQ(cut.lines.size(), 1u);
    // The two letters and the break of the first line stay, at four vertices each.
    EXPECT_EQ(cut.vertices.size(), 12u) << "output from the cut line's first unit on is gone";
    EXPECT_EQ(cut.positions.size(), 3u);
    s.keep = true;
    const Result kept = Run(u"ab\ncd", s);
    EXPECT_FALSE(kept.fits);
    EXPECT_EQ(kept.lines.size(), 2u);
    // All six units are output, the virtual break included, but the result still says that the
    // text does not fit.
    EXPECT_EQ(kept.vertices.size(), 24u);
}

TEST_F(TextLayout, ImageQuadAtSizeZeroTakesTheFontSizeOrAscent)
{
    Settings s;
    s.richText = true;
    // Scales the size given in the tag. The letter before it has no size tag and keeps the font's
    // own size.
    s.scaleFactor = 0.05f;
    // size 10 x 0.05 truncates to 0.
    const Result r = Run(u"a<quad size=10 x=0.5 y=0.25 width=0.5 height=0.25>", s);
    EXPECT_EQ(r.QuadLeft(1), 5.0f);
    // The image stands on the baseline at 8 and is as tall as the font size, 10, so its top is
    // above the line at -2.
    EXPECT_EQ(r.QuadTop(1), 8.0f - 10.0f);
    // Height 10 times the uv aspect 0.5 / 0.25 gives 20.
    EXPECT_EQ(r.vertices[4 * 1 + 1].position.x, 5.0f + 20.0f) << "width from the uv aspect";
    EXPECT_EQ(r.vertices[4 * 1].uv.x, 0.5f);
    // The upper corner takes y + height, 0.25 + 0.25.
    EXPECT_EQ(r.vertices[4 * 1].uv.y, 0.5f);
    EXPECT_EQ(r.vertices[4 * 1 + 2].uv.x, 1.0f);
    EXPECT_EQ(r.advances[1], 20.0f);
    ASSERT_EQ(r.materials.size(), 1u);
    EXPECT_EQ(r.materials[0], (std::vector<int32_t>{0, 1}));

    // Replaces only the pointer; the font from SetUp stays on the fixture's list and is destroyed
    // in TearDown.
    font = MakeLayoutFont(0);
    const Result unsized = Run(u"<quad width=1 height=1>", s);
    EXPECT_EQ(unsized.QuadTop(0), 8.0f - 8.0f) << "a font without a size: the ascent";
}

TEST_F(TextLayout, SizeTagOfZeroOrWithoutValueUsesTheBaseSize)
{
    Settings s;
    s.richText = true;
    s.baseSize = 20;
    s.scaleFactor = 3.0f;
    struct Case
    {
        std::u16string text;
        int a;
        float size;
    };
    // The scale applies to a size from the tag, 7 * 3 = 21, but not to the base size, which stays
    // 20. The second number is the index of "a", just after the opening tag.
    const Case cases[] = {{u"<size=0>a</size>", 8, 20.0f}, {u"<size>a</size>", 6, 20.0f}, {u"<size=7>a</size>", 8, 21.0f}};
    for (const Case& c : cases)
    {
        const Result r = Run(c.text, s);
        EXPECT_EQ(r.sizes[c.a], c.size);
        // 12 * 20 / 10 is 24. For size 21 the result is 25.2, cut to 25.
        EXPECT_EQ(r.lines[0].height, c.size == 20.0f ? 24 : 25);
    }
}

TEST_F(TextLayout, MaterialIndicesOutsideTheRangeWarnAndUseMaterialZero)
{
    Settings s;
    s.richText = true;
    struct Case
    {
        std::u16string text;
        int warnings;
        size_t materials;
        size_t slot;
        int32_t first;
    };
    // 7 is the highest index accepted and makes eight lists, with the letter in the last one. Both
    // 9 and -1 fall back to list 0 with one warning; the quad warns twice. The last number is the
    // index of the first unit with geometry.
    const Case cases[] = {{u"<material=9>a</material>", 1, 1, 0, 12}, {u"<material=-1>a</material>", 1, 1, 0, 13},
                          {u"<quad material=8>", 2, 1, 0, 0}, {u"<material=7>a</material>", 0, 8, 7, 12}};
    for (const Case& c : cases)
    {
        // Made anew for each case, so the warnings of one row do not count in the next.
        GfxLogCapture log;
        const Result r = Run(c.text, s);
        int warnings = 0;
        for (const std::string& m : log.messages)
            warnings += m == "Only 8 materials are allowed per TextMesh." ? 1 : 0;
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_EQ(r.materials.size(), c.materials);
        // Checked first, because front() on an empty list is undefined.
        ASSERT_FALSE(r.materials[c.slot].empty());
        EXPECT_EQ(r.materials[c.slot].front(), c.first);
    }
}

TEST_F(TextLayout, RegroupKeepsOnlyGlyphQuadsMaterialByMaterial)
{
    Settings s;
    s.richText = true;
    const Result r = Run(u"a <material=1>b</material> c", s, true);
    // Three letters remain; the spaces, the tag units and the virtual break are gone. The quads
    // now go by material: "a", "c", then "b".
    ASSERT_EQ(r.vertices.size(), 12u);
    EXPECT_EQ(r.vertices[0].uv.x, 97.0f / 128.0f);
    EXPECT_EQ(r.vertices[4].uv.x, 99.0f / 128.0f) << "c follows a in material 0";
    EXPECT_EQ(r.vertices[8].uv.x, 98.0f / 128.0f) << "b alone in material 1";
}

TEST_F(TextLayout, UnpaddedFontWithATextureBleedsAndFlippedGlyphsSwapCorners)
{
    // Only "F" is flipped in this font, so "a" serves as the plain glyph beside it.
    font = MakeLayoutFont(10, true);
    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(texture->InitTexture(64, 32, 1, 0));
    font->m_Texture = texture;
    Settings s;
    // Snapping would round away the half units expected below.
    s.snap = false;
    const Result padded = Run(u"aF", s);
    EXPECT_EQ(padded.QuadLeft(0), 0.0f);
    EXPECT_EQ(padded.vertices[4].uv.x, 70.0f / 128.0f + 1.0f / 128.0f) << "flipped: top-left takes (u + w, v)";
    EXPECT_EQ(padded.vertices[4].uv.y, 0.5f);
    EXPECT_EQ(padded.vertices[6].uv.x, 70.0f / 128.0f);
    EXPECT_EQ(padded.vertices[6].uv.y, 0.75f);

    // With no padding the quad grows on all sides, and its uv rectangle grows with it.
    font->GetImpl().m_CharacterPadding = 0;
    const Result bled = Run(u"a", s);
    // Half a unit on each side: 0 to 5 becomes -0.5 to 5.5, and 1 to 8 becomes 0.5 to 8.5.
    EXPECT_EQ(bled.QuadLeft(0), -0.5f);
    EXPECT_EQ(bled.vertices[1].position.x, 5.5f);
    EXPECT_EQ(bled.QuadTop(0), 0.5f);
    EXPECT_EQ(bled.QuadBottom(0), 8.5f);
    // Half a texel of the 64 x 32 texture, which is 1/128 in u and 1/64 in v.
    EXPECT_FLOAT_EQ(bled.vertices[3].uv.x, 97.0f / 128.0f - 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(bled.vertices[3].uv.y, 0.5f - 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(bled.vertices[1].uv.x, 98.0f / 128.0f + 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(bled.vertices[1].uv.y, 0.75f + 1.0f / 64.0f);
}
}
