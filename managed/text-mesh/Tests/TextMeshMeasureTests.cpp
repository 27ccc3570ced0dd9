/*
 * Checks the sizes a mesh text reports, with a test font whose glyphs are half the font size wide
 * and 1.25 times the size high, so the expected numbers can be worked out by hand. Some tests call
 * the measuring pass directly on parsed code points, some go through the preferred-size queries
 * and their caches, and others read the bounds from layout records. A direct measure needs Parse
 * first, because it reads the code points and not the string. CountingMeshText records the
 * measuring calls, which shows when a cache answered instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/text-mesh/Tests/MeshTextTestSupport.h"
#include "managed/ui/Layout/LayoutUtility.h"

namespace TextMeshMeasureTestsFile
{
    using namespace TextMeshTest;

    // Records every call of the measuring pass before it runs.
    class CountingMeshText : public TM::MTX_MeshText
    {
        MRT_CLASS(CountingMeshText, TM::MTX_MeshText)
    public:
        // The height limit is passed on but not kept here, so a check on the calls cannot see it.
        struct Call
        {
            bool fixedSize;
            float size, widthLimit;
        };
        std::vector<Call> calls;
        // Being an override, this also catches the calls that the size queries of the base class
        // make. The arguments go on unchanged, so the results stay those of the base class.
        VE::Vector2 MeasureText(bool fixedSize, float size, float widthLimit, float heightLimit) override
        {
            calls.push_back({fixedSize, size, widthLimit});
            return TM::MTX_MeshText::MeasureText(fixedSize, size, widthLimit, heightLimit);
        }
    };

    constexpr float kUnlimited = TM::MTX_TextBase::LargePositiveVector2.x;

    class Measure : public MeshTextFixture
    {
    protected:
        void SetUp() override
        {
            MeshTextFixture::SetUp();
            // The type is registered before AddComponent below asks the runtime for it.
            RegisterTestClasses([](mrt::Assembly& a) { a.Register<CountingMeshText>("TextMeshMeasureTests", "CountingMeshText"); });
            font = MonoFont();
            const mrt::Ref<VE::RectTransform> rect = NewRect("Text", nullptr, 400.0f, 200.0f);
            const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
            // The component is added while its object is inactive, so that the font and a non-null
            // text are in place before it is switched on.
            go->SetActive(false);
            text = go->AddComponent<CountingMeshText>();
            text->fontAsset = font;
            text->text = mrt::Str("");
            go->SetActive(true);
            text->flatProjection = true;
            text->fontSize = text->baseFontSize = 32.0f;
        }

        // Parses the text for a size pass, as the size queries do.
        void Parse(const std::u16string& value)
        {
            text->set_Text(mrt::String::New(value));
            // Raised before the rebuild, so that the code points are made for measuring.
            // MeasureText takes the flag down again when it ends.
            text->isSizePass = true;
            text->RebuildCodePoints();
        }
        // A fixed size means no auto-fit search. The pass reads whatever code points are there, so
        // Parse has to come first after a change of text.
        VE::Vector2 MeasureFixed(float size, float width, float height = TM::MTX_TextBase::LargePositiveFloat)
        {
            return text->MeasureText(true, size, width, height);
        }
        // The record of the last layout at i.
        TM::MTX_CharacterInfo& Record(int32_t i) { return text->layoutInfo->characters[static_cast<size_t>(i)]; }

        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<CountingMeshText> text;
    };

    TEST_F(Measure, TheMeasuredSizesFollowTheLinesAndTheirRounding)
    {
        struct Case
        {
            const char* name;
            std::u16string input;
            float size;
            float widthLimit;
            bool wrap;
            VE::Vector4 margins;
            VE::Vector2 expected;
        };
        const VE::Vector4 none(0, 0, 0, 0);
        // At size 32 a glyph is 16 wide and 40 high; at 20 it is 10 by 25.
        const Case cases[] = {
            {"an exact width gains a hundredth", u"a", 20, kUnlimited, false, none, {10.01f, 25.01f}},
            {"trailing spaces do not widen", u"ab   ", 32, kUnlimited, false, none, {32.01f, 40.01f}},
            {"wrapped lines add their widths (the first with its space)", u"aaa bbb", 32, 70, true, none, {112.01f, 80.01f}},
            {"two paragraphs take the wider", u"aaa\nbb", 32, kUnlimited, false, none, {48.01f, 80.01f}},
            {"a carriage return ends a segment but not the line", u"aaaa\rbb", 32, kUnlimited, false, none, {80.01f, 40.01f}},
            {"negative margins add nothing", u"ab", 32, kUnlimited, false, {-5, -6, -7, -8}, {32.01f, 40.01f}},
            {"positive margins add to both sizes", u"ab", 32, kUnlimited, false, {1, 2, 3, 4}, {36.01f, 46.01f}},
            {"without wrap a narrow limit keeps the line", u"aaa bbb", 32, 70, false, none, {112.01f, 40.01f}},
        };
        for (const Case& c : cases)
        {
            text->wrap = c.wrap;
            // The first and third margins go to the width, the second and fourth to the height:
            // {1, 2, 3, 4} turns 32.01 into 36.01 and 40.01 into 46.01.
            text->margins = c.margins;
            Parse(c.input);
            // In the wrapped case "aaa bbb" needs 7 x 16 = 112, over the limit of 70, and breaks
            // after the space. The lines count 64 and 48, which add up to 112 again, and two lines
            // of 40 make 80; each size then gains its hundredth.
            const VE::Vector2 measured = MeasureFixed(c.size, c.widthLimit);
            EXPECT_NEAR(measured.x, c.expected.x, 1e-4f) << c.name;
            EXPECT_NEAR(measured.y, c.expected.y, 1e-4f) << c.name;
            EXPECT_FALSE(text->isSizePass) << c.name;
            // Measures the same code points a second time without another Parse.
            const VE::Vector2 lowCeiling = MeasureFixed(c.size, c.widthLimit, 1.0f);
            EXPECT_EQ(lowCeiling, measured) << c.name << ": the height limit changes nothing";
        }
    }

    TEST_F(Measure, EmptyInputAndAMissingFontMeasureNothing)
    {
        Parse(u"");
        EXPECT_EQ(MeasureFixed(32, kUnlimited), VE::Vector2(0, 0));
        Parse(u"ab");
        (*text->codePoints)[0] = 0;
        EXPECT_EQ(MeasureFixed(32, kUnlimited), VE::Vector2(0, 0)) << "a first code 0 ends the text";
        EXPECT_TRUE(TakeLog().empty()) << "no warning for empty input";

        // Parsed again because the code points now start with 0, which alone would give a zero
        // size; here the zero has to come from the missing font.
        Parse(u"ab");
        text->fontAsset = nullptr;
        EXPECT_EQ(MeasureFixed(32, kUnlimited), VE::Vector2(0, 0));
        const std::vector<std::string> log = TakeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(std::to_string(text->GetInstanceID())), std::string::npos) << log[0];
        text->fontAsset = font;
        // The text holds this same font object again, so it loses its glyphs too.
        font->glyphDictionary = nullptr;
        EXPECT_EQ(MeasureFixed(32, kUnlimited), VE::Vector2(0, 0));
        EXPECT_EQ(TakeLog().size(), 1u) << "a font without glyphs warns too";
    }

    TEST_F(Measure, ASoftHyphenChosenAsTheBreakBecomesAHyphen)
    {
        text->wrap = true;
        Parse(u"aaa\u00ADbbb");
        ASSERT_EQ((*text->codePoints)[3], 0xAD);
        // Cleared so that the true below can come just from the measure.
        text->isTruncated = false;
        // The hyphen then takes its room: "aaa-" and "bbb".
        EXPECT_NEAR(MeasureFixed(32, 70).x, 112.01f, 1e-4f);
        // The pass writes into the text's own code points. "aaa-" takes 4 x 16 = 64 and fits in
        // 70, "bbb" takes 48, and the sum is 112. The array no longer matches the string
        // afterwards, hence the new parse.
        EXPECT_EQ((*text->codePoints)[3], '-');
        EXPECT_TRUE(text->isTruncated) << "the input is parsed again before the next layout";
        EXPECT_FALSE(text->isSizePass);
    }

    TEST_F(Measure, TheAutoFitSearchStopsAtItsPassLimitWithTheRawSizes)
    {
        // Every size fits, so each pass grows halfway to the largest; the
        // gap is still wide after 21 passes.
        text->margins = VE::Vector4(5, 5, 5, 5);
        text->autoFitMin = text->autoFitLower = 1.0f;
        text->autoFitMax = text->autoFitUpper = 100000.0f;
        // The bounds and the pass count are members that the search changes as it runs, so they
        // get their start values before the call.
        text->autoFitPasses = 0;
        Parse(u"a");
        const VE::Vector2 measured = text->MeasureText(false, 1.0f, kUnlimited, kUnlimited);
        EXPECT_EQ(text->autoFitPasses, 21);
        const float lastSize = text->autoFitLower;
        // The gap of 99999 shrinks by half with each step and is about 781 after seven, so 99000
        // is passed long before the limit.
        EXPECT_GT(lastSize, 99000.0f);
        // The margins of 5 would add 10 to each size, as they do for a fixed size; leaving the
        // search at its limit skips that step.
        EXPECT_FLOAT_EQ(measured.x, lastSize * 0.5f) << "unrounded, no margins";
        EXPECT_NEAR(measured.y, lastSize * 1.25f, lastSize * 1e-5f);
        EXPECT_FALSE(text->isSizePass) << "the size pass ends with the limit too";
    }

    TEST_F(Measure, AnAutoFitSearchShrinksToTheWidthLimit)
    {
        text->autoFitMin = 10.0f;
        text->autoFitMax = 64.0f;
        text->autoFitLower = 10.0f;
        text->autoFitUpper = 64.0f;
        text->autoFitPasses = 0;
        Parse(u"ab");
        // The search starts at 64, where "ab" is 64 wide and over the limit of 40, so the first
        // move is down.
        const VE::Vector2 measured = text->MeasureText(false, 64.0f, 40.0f, kUnlimited);
        // Two glyphs are as wide as the size: the search settles at 40 or
        // just below on its 0.05 grid.
        EXPECT_GT(text->autoFitPasses, 1);
        EXPECT_LE(measured.x, 40.01f);
        EXPECT_GT(measured.x, 39.0f);
        // At size 40 this compares 50.01 with 40.01 x 1.25 = 50.0125; the tolerance covers the
        // hundredth that each size gains.
        EXPECT_NEAR(measured.y, measured.x * 1.25f, 0.02f);
    }

    TEST_F(Measure, ThePreferredSizesAreCachedAndMeasuredAsTheComponentAsks)
    {
        text->set_Text(mrt::Str("ab"));
        // Forgets earlier calls, so that the counts below belong to the queries alone.
        text->calls.clear();
        EXPECT_NEAR(text->get_PreferredWidth(), 32.01f, 1e-4f);
        EXPECT_NEAR(text->get_PreferredWidth(), 32.01f, 1e-4f);
        ASSERT_EQ(text->calls.size(), 1u) << "measured once";
        EXPECT_TRUE(text->calls[0].fixedSize);
        EXPECT_EQ(text->calls[0].widthLimit, kUnlimited);
        // A new text makes the cached width stale, so the next query has to measure: 3 x 16 = 48.
        text->set_Text(mrt::Str("abc"));
        EXPECT_NEAR(text->get_PreferredWidth(), 48.01f, 1e-4f) << "a change measures again";
        EXPECT_EQ(text->calls.size(), 2u);

        // With auto-fit the width takes the largest size without a search;
        // the height searches at the margin rectangle's width.
        text->set_Text(mrt::Str("ab"));
        text->autoFit = true;
        text->autoFitMin = 10.0f;
        text->autoFitMax = 64.0f;
        text->marginRectWidth = 40.0f;
        text->calls.clear();
        EXPECT_NEAR(text->get_PreferredWidth(), 64.01f, 1e-4f);
        const float height = text->get_PreferredHeight();
        ASSERT_EQ(text->calls.size(), 2u);
        EXPECT_TRUE(text->calls[0].fixedSize);
        EXPECT_EQ(text->calls[0].size, 64.0f);
        EXPECT_FALSE(text->calls[1].fixedSize);
        EXPECT_EQ(text->calls[1].size, 64.0f);
        EXPECT_EQ(text->calls[1].widthLimit, 40.0f);
        // Two glyphs are as wide as the size, so the search ends at 40 or a little below, and the
        // height at 40 x 1.25 = 50 plus the hundredth at most.
        EXPECT_GT(height, 48.0f);
        EXPECT_LE(height, 50.01f);

        text->autoFit = false;
        text->marginRectWidth = 0.0f;
        text->calls.clear();
        text->ComputePreferredHeight();
        ASSERT_EQ(text->calls.size(), 1u);
        EXPECT_EQ(text->calls[0].widthLimit, TM::MTX_TextBase::LargePositiveFloat) << "a zero-width rectangle is unlimited";

        // The forms with limits neither parse nor touch the caches.
        text->wrap = true;
        // No measure here gives 7, so a write to either cache would show in the checks below.
        text->preferredWidthCache = text->preferredHeightCache = 7.0f;
        // A limit of 20 has room for one glyph of 16 but not for two, so "ab" takes two lines: 16
        // + 16 = 32 wide and 2 x 40 = 80 high.
        EXPECT_NEAR(text->ComputePreferredWidth(VE::Vector2(20, 100)), 32.01f, 1e-4f) << "one glyph a line, added up";
        EXPECT_NEAR(text->ComputePreferredHeight(VE::Vector2(20, 100)), 80.01f, 1e-4f);
        EXPECT_EQ(text->MeasurePreferredSize(20, 100), VE::Vector2(text->ComputePreferredWidth(VE::Vector2(20, 100)), 80.01f));
        EXPECT_EQ(text->preferredWidthCache, 7.0f);
        EXPECT_EQ(text->preferredHeightCache, 7.0f);
        text->set_Text(mrt::Str("abc"));
        EXPECT_NEAR(text->MeasurePreferredSize().x, 48.01f, 1e-4f) << "the form without limits parses first";
    }

    TEST_F(Measure, MeasuringAnotherStringLeavesTheNextUpdateItsOwnText)
    {
        text->set_Text(mrt::Str("ab"));
        text->RebuildNow();
        ASSERT_EQ(text->layoutInfo->numChars, 2);
        // The other string is parsed into the same code points that the layout reads, and they are
        // left that way. Without inputDirty raised, the next update would lay out "wxyz" in place
        // of "ab".
        const VE::Vector2 other = text->MeasurePreferredSize(mrt::Str("wxyz"));
        EXPECT_NEAR(other.x, 64.01f, 1e-4f);
        EXPECT_NEAR(other.y, 40.01f, 1e-4f);
        EXPECT_EQ((*text->codePoints)[0], 'w') << "the other string's code points stay";
        EXPECT_TRUE(text->inputDirty);
        EXPECT_FALSE(text->isSizePass);
        const VE::Vector2 within = text->MeasurePreferredSize(mrt::Str("wxyz"), 40, 100);
        EXPECT_NEAR(within.x, 64.01f, 1e-4f) << "without wrap the line runs past the limit";
        EXPECT_NEAR(within.y, 40.01f, 1e-4f);
        // The dirty input makes this parse the component's own string again, which brings back two
        // characters.
        text->RebuildNow();
        EXPECT_EQ(text->layoutInfo->numChars, 2);
        EXPECT_EQ(Record(0).code, u'a');
    }

    TEST_F(Measure, TheCharacterBoundsTakeTheShownOrTheVisibleCharacters)
    {
        // Held here during the null checks and put back after them, as the rest of the test writes
        // its records into it.
        const mrt::Ref<TM::TextLayoutInfo> kept = text->layoutInfo;
        text->layoutInfo = nullptr;
        EXPECT_EQ(text->GetCharacterBounds().get_size(), VE::Vector3(0, 0, 0)) << "no layout result";
        EXPECT_EQ(text->GetDrawnSize(true), VE::Vector2(0, 0));
        EXPECT_EQ(text->get_TextBounds().get_size(), VE::Vector3(0, 0, 0));
        text->layoutInfo = kept;

        // Records as a layout leaves them: left corner, pen, next pen,
        // ascent, descent, line, shown.
        struct R
        {
            float corner, pen, next, ascent, descent;
            int32_t line;
            bool shown;
        };
        const R records[] = {
            {2, 0, 10, 30, -10, 0, true},
            {10, 10, 20, 35, -12, 0, false},
            {21, 20, 30, 30, -10, 1, true},
            {1, 0, 40, 30, -50, 2, true},
        };
        TM::TextLayoutInfo& info = *text->layoutInfo;
        // Resized before Record is used, because Record gives out references into this vector
        // without a range check.
        info.characters.resize(4);
        info.numChars = 4;
        for (int32_t i = 0; i < 4; ++i)
        {
            const R& r = records[i];
            TM::MTX_CharacterInfo& c = Record(i);
            c.bottomLeftCorner.x = r.corner;
            c.penX = r.pen;
            c.nextPenX = r.next;
            c.ascent = r.ascent;
            c.descent = r.descent;
            c.lineIndex = r.line;
            c.shown = r.shown;
        }
        const VE::Bounds shown = text->GetCharacterBounds();
        // The hidden second record is left out. The shown ones reach from corner 1 to next pen 40
        // and from -50 to 30, which gives a size of 39 by 80 around (20.5, -10).
        EXPECT_EQ(shown.get_center(), VE::Vector3(20.5f, -10, 0));
        EXPECT_EQ(shown.get_size(), VE::Vector3(39, 80, 0));
        EXPECT_EQ(text->get_TextBounds().get_size(), shown.get_size());
        EXPECT_EQ(text->get_DrawnWidth(), 39.0f);
        EXPECT_EQ(text->get_DrawnHeight(), 80.0f);

        struct Case
        {
            const char* name;
            bool onlyVisible;
            int32_t visibleCharacters, visibleLines;
            VE::Vector2 size;
        };
        // The drawn size starts at the pen instead of the corner, so the width is 40 - 0 and not
        // 39. Counting the hidden record raises the top from 30 to 35, and 35 + 50 = 85. The
        // character limit is the last index taken: 1 covers records 0 and 1, of which just the
        // first is shown, and 2 reaches the record that ends at 30.
        const Case cases[] = {
            {"every character, hidden too, from its pen", false, 0, 0, {40, 85}},
            {"the shown ones within the limits", true, 99999, 99999, {40, 80}},
            {"characters 0 to n", true, 1, 99999, {10, 40}},
            {"up to the last visible line", true, 99999, 0, {10, 40}},
            {"a limit of 2 takes the third", true, 2, 99999, {30, 40}},
        };
        for (const Case& c : cases)
        {
            // The first case sets both limits to 0 and still expects all records, since the limits
            // count for the visible form alone.
            text->visibleCharacterCount = c.visibleCharacters;
            text->visibleLineCount = c.visibleLines;
            EXPECT_EQ(text->GetDrawnSize(c.onlyVisible), c.size) << c.name;
            EXPECT_EQ(text->GetDrawnWidth(c.onlyVisible), c.size.x) << c.name;
            EXPECT_EQ(text->GetDrawnHeight(c.onlyVisible), c.size.y) << c.name;
        }

        // Claims one character more than there are records, so a loop up to numChars would run
        // past the end of the vector.
        info.numChars = 5;
        EXPECT_EQ(text->GetCharacterBounds().get_size(), VE::Vector3(0, 0, 0)) << "fewer records than characters";
        EXPECT_EQ(text->GetDrawnSize(false), VE::Vector2(40, 85)) << "the other form reads the records there are";
    }

    TEST_F(Measure, WithoutAShownCharacterTheBoundsAreTheInvertedStartExtents)
    {
        text->set_Text(mrt::Str("   "));
        text->RebuildNow();
        ASSERT_EQ(text->layoutInfo->numChars, 3);
        const VE::Bounds b = text->GetCharacterBounds();
        EXPECT_EQ(b.get_center(), VE::Vector3(0, 0, 0));
        // The smallest extent starts at 2^31 and the largest at -2^31, and spaces move neither.
        // Largest minus smallest is -2^32, while the centre between them is 0.
        EXPECT_EQ(b.get_size(), VE::Vector3(-4294967296.0f, -4294967296.0f, 0));
        EXPECT_EQ(text->get_DrawnWidth(), -4294967296.0f);
        EXPECT_EQ(text->get_DrawnHeight(), -4294967296.0f);
    }

    TEST_F(Measure, TheMeasureAgreesWithTheLayoutOnAWrappedParagraph)
    {
        text->wrap = true;
        text->get_RectTransform()->set_sizeDelta(VE::Vector2(70, 400));
        // The new width has to reach the margin rectangle before the layout, because lines wrap at
        // it and the preferred height is measured at the same width.
        text->UpdateMarginRect();
        text->set_Text(mrt::Str("aaa bbb cc"));
        text->RebuildNow();
        ASSERT_EQ(text->layoutInfo->numLines, 3);
        // "bbb cc" would need 6 x 16 = 96, over 70, so each word has its own line. From the top of
        // the first to the bottom of the last is 3 x 40 = 120, and the measure adds its hundredth.
        const float layoutHeight = text->layoutInfo->lines[0].ascent - text->layoutInfo->lines[2].descent;
        EXPECT_NEAR(text->get_PreferredHeight(), layoutHeight + 0.01f, 1e-3f);
    }

    TEST_F(Measure, TheLayoutSystemReadsTheMeasuredSizesOfAMeshText)
    {
        text->set_Text(mrt::Str("ab"));
        const mrt::Ref<VE::RectTransform> rect = text->get_RectTransform();
        EXPECT_NEAR(VE::UI::LayoutUtility::GetPreferredWidth(rect), 32.01f, 1e-4f);
        EXPECT_NEAR(VE::UI::LayoutUtility::GetPreferredHeight(rect), 40.01f, 1e-4f);

        // Its width callback lays the text out with unlimited room.
        text->sizeDirty = true;
        // The callback is called through the interface that the layout system uses, and the cast
        // is checked before the pointer is followed.
        auto* element = dynamic_cast<VE::UI::ILayoutElement*>(text.Get());
        ASSERT_NE(element, nullptr);
        element->CalculateLayoutInputHorizontal();
        // RebuildNow is not called in this test, so the two characters show that the callback
        // itself ran a layout.
        EXPECT_EQ(text->layoutInfo->numChars, 2);
        EXPECT_EQ(text->get_LayoutFlexibleWidth(), 0.0f);
        // SetUp made the rectangle 400 wide. A width left unlimited by the callback would keep
        // later layouts from wrapping.
        EXPECT_EQ(text->marginRectWidth, 400.0f) << "the rectangle is restored";
    }
}
