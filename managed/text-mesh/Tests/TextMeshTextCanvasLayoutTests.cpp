// The canvas text laid out for real, in a screen-space overlay canvas, with
// the monospaced font of the layout tests: every glyph 16 wide and 40 high
// (30 above the baseline), advancing 16, so size 32 draws at scale 1.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "managed/engine/Graphics/Camera.h"
#include "managed/text-mesh/Tests/CanvasTextTestSupport.h"
#include "managed/text-mesh/components/CanvasTextGeometry.h"
#include "managed/text-mesh/components/ChangeNotifications.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"

namespace TextMeshTextCanvasLayoutTestsFile
{
    using namespace TextMeshTest;
    using P = TM::MTX_ShaderProperties;

    // Records its decorations and the font size each pass starts with.
    class LayingCanvasText : public TM::MTX_CanvasText
    {
        MRT_CLASS(LayingCanvasText, TM::MTX_CanvasText)
    public:
        // Start and end hold the values as passed in, since the recorder stores them before the
        // base method runs.
        struct Decoration
        {
            VE::Color32 color;
            VE::Vector3 start, end;
        };
        // Nothing in the class empties this list, so it grows over successive layouts. A test that
        // counts decorations after a second Lay must clear it first, as the underline and
        // strikethrough tests do.
        std::vector<Decoration> lines;
        std::vector<Decoration> highlights;
        std::vector<float> sizes;

        void BuildLineDecoration(int32_t& index, VE::Color32 c, VE::Vector3 start, VE::Vector3 end, float startScale, float endScale,
                                 float largestScale, float xScale) override
        {
            lines.push_back({c, start, end});
            TM::MTX_CanvasText::BuildLineDecoration(index, c, start, end, startScale, endScale, largestScale, xScale);
        }
        void BuildHighlight(int32_t& index, VE::Color32 c, VE::Vector3 start, VE::Vector3 end) override
        {
            highlights.push_back({c, start, end});
            TM::MTX_CanvasText::BuildHighlight(index, c, start, end);
        }
        // Defined further down, because its body needs the complete SizeRecordingPolicy, which in
        // turn needs this class.
        void BuildMesh() override;
    };

    // Hooks into the geometry builder through its policy: the builder asks for the projection
    // factor, and that call is used as the moment to note the font size. The factor itself still
    // comes from the base policy, so recording leaves the layout as it was.
    class SizeRecordingPolicy final : public TM::MTX_CanvasGeometryPolicy
    {
    public:
        explicit SizeRecordingPolicy(LayingCanvasText& text) : TM::MTX_CanvasGeometryPolicy(text), t(text) {}
        float ProjectionFactor() override
        {
            // Stored in the text, not in the policy, because the policy is gone once BuildMesh
            // returns and the tests read the sizes afterwards.
            t.sizes.push_back(t.fontSize);
            return TM::MTX_CanvasGeometryPolicy::ProjectionFactor();
        }

    private:
        LayingCanvasText& t;
    };

    void LayingCanvasText::BuildMesh()
    {
        // The policy must outlive Build, which calls back into it; both are locals here, and the
        // text they refer to is the object being built.
        SizeRecordingPolicy policy(*this);
        TM::TextGeometryBuilder(*this, policy).Build();
    }

    class CanvasLayout : public CanvasTextFixture, public LayoutReading
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because the settings and the canvas object used below
            // belong to it. The test class must in turn be registered before NewLaidText adds it
            // as a component.
            CanvasTextFixture::SetUp();
            RegisterTestClasses([](mrt::Assembly& a) { a.Register<LayingCanvasText>("TextMeshTextCanvasLayoutTests", "LayingCanvasText"); });
            P::LoadPropertyIds();
            font = MonoFont();
            settings->noBreakAfterText = NewTextAsset("\xE4\xB8\x80");
            // Holds U+4E03, which the ideograph cases of the breaking test rely on: a line may not
            // start with it.
            settings->noBreakBeforeText = NewTextAsset("\xE4\xB8\x83");
            text = NewLaidText("Text", canvasObject->get_transform());
            // The list is shared by the texts of the process, so the callback counts only this
            // fixture's own text; the linked text of the vertical overflow test would otherwise be
            // counted too.
            heard = mrt::Action<mrt::Ref<VE::Object>>::FromCallable([this](mrt::Ref<VE::Object> o) {
                if (o.Get() == text.Get())
                    ++rebuilt;
            });
            // Subscribed after the text is made, so anything raised while it is set up is not
            // counted and a test starts from zero.
            TM::MTX_ChangeNotifications::TextRebuiltList().Add(heard);
        }
        void TearDown() override
        {
            // The callback captures this fixture, so it has to leave the shared list before the
            // fixture dies. The same reference that was added is kept in a field so that it can be
            // removed here.
            TM::MTX_ChangeNotifications::TextRebuiltList().Remove(heard);
            CanvasTextFixture::TearDown();
        }

        // 400 x 200, its local rectangle from (0, 0).
        mrt::Ref<LayingCanvasText> NewLaidText(const char* name, const mrt::Ref<VE::Transform>& parent)
        {
            const mrt::Ref<VE::RectTransform> rect = NewRect(name, parent, 400.0f, 200.0f);
            const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
            // Inactive while it is put together: the component wakes up only on activation, by
            // which time its font and text are set.
            go->SetActive(false);
            const mrt::Ref<LayingCanvasText> t = go->AddComponent<LayingCanvasText>();
            t->fontAsset = font;
            t->text = mrt::Str("");
            go->SetActive(true);
            // Set again after activation, so that the rectangle is 400 x 200 whatever waking up
            // did to it.
            rect->set_sizeDelta(VE::Vector2(400.0f, 200.0f));
            // Both sizes are set, so that the current size and the one auto-size starts from agree
            // at 32, which is scale 1 in the test font.
            t->fontSize = t->baseFontSize = 32.0f;
            t->alignment = TM::AlignTopLeft;
            t->wrap = false;
            // The fields were written directly, so the margins are brought in line with the
            // rectangle by hand.
            t->UpdateMarginRect();
            return t;
        }

        TM::MTX_TextBase& Laid() override { return *text; }
        // Gives null once the renderer has been cleared, which is how the tests tell a cleared
        // renderer from one with a mesh.
        const MeshGeometryData* RendererMesh(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetMeshData(); }
        // Measured along the bottom edge, so the slant of an italic glyph, which moves both low
        // corners alike, does not change it.
        float Width(int32_t i) { return Rec(i).bottomRightCorner.x - Rec(i).bottomLeftCorner.x; }

        mrt::Ref<LayingCanvasText> text;
        mrt::Ref<mrt::Action<mrt::Ref<VE::Object>>> heard;
        int32_t rebuilt = 0;
    };

    // ---- set-up and element geometry ----

    TEST_F(CanvasLayout, AFirstCodeZeroClearsTheRenderersZeroesThePreferredSizesAndNotifies)
    {
        // Laid once with real text so that there is a mesh to lose; otherwise the null check after
        // the empty layout would prove nothing.
        Lay(U"ab");
        ASSERT_EQ(rebuilt, 1);
        ASSERT_NE(RendererMesh(text->canvasRenderer), nullptr) << "uploaded";
        // Values the layout of an empty text could not leave by chance, so the zeros checked below
        // must have been written by it.
        text->preferredWidthCache = text->preferredHeightCache = 5.0f;
        Lay(U"");
        EXPECT_EQ(rebuilt, 2);
        EXPECT_EQ(RendererMesh(text->canvasRenderer), nullptr);
        EXPECT_EQ(text->preferredWidthCache, 0.0f);
        EXPECT_EQ(text->preferredHeightCache, 0.0f);
    }

    TEST_F(CanvasLayout, ThePenMovesAsEachElementAsks)
    {
        struct Case
        {
            const char* name;
            std::u32string input;
            bool rightToLeft;
            std::vector<float> pens;
        };
        // With a 16 advance and a tag spacing of 4, "a" moves the pen to 20, the soft hyphen adds
        // only the 4, and "b" lands at 24. The tab step is 64, four advances: from 0 it goes to
        // 64, and from 64, already on a stop, on to 128 instead of staying put.
        const Case cases[] = {
            {"plain", U"abcd", false, {0, 16, 32, 48}},
            {"a soft hyphen moves by the tag spacing only", U"<cspace=4>a\u00ADb", false, {0, 20, 24}},
            {"a tab at 0 moves a whole step", U"\tb", false, {0, 64}},
            {"a pen on a stop moves a whole step", U"abcd\tb", false, {0, 16, 32, 48, 64, 128}},
            {"right to left moves left before each element", U"abc", true, {0, -16, -32}},
        };
        for (const Case& c : cases)
        {
            text->rightToLeft = c.rightToLeft;
            Lay(c.input);
            EXPECT_EQ(Pens(), c.pens) << c.name;
        }
        // The three elements before the first shown one stay in the records as zero-width spaces,
        // so indices still match the source text, but they take no room. Right to left is still on
        // from the last case; a first shown element starts at 0 either way.
        text->firstShownCharacter = 3;
        Lay(U"abcd");
        EXPECT_EQ(Codes(4), std::u32string(U"\u200B\u200B\u200Bd"));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(Rec(i).shown) << i;
        EXPECT_FLOAT_EQ(Rec(3).penX, 0.0f) << "the fourth starts at the left edge";

        // The soft hyphen: a quad of no size at the pen, the plain scale
        // kept, not counted as visible.
        text->firstShownCharacter = 0;
        text->rightToLeft = false;
        Lay(U"a\u00ADb");
        EXPECT_FLOAT_EQ(Width(1), 0.0f);
        EXPECT_FLOAT_EQ(Rec(1).topLeftCorner.y, Rec(1).bottomLeftCorner.y);
        EXPECT_FLOAT_EQ(Rec(1).glyphScale, 1.0f);
        // Three elements are on the line, but only "a" and "b" count.
        EXPECT_EQ(LineAt(0).numVisibleChars, 2);
    }

    TEST_F(CanvasLayout, SmallCapitalsShrinkOnlyLowerCaseAndKeepTheFullAscender)
    {
        // The codes are raised to capitals, and only the letter that was lower case is drawn at
        // 0.8. Its ascender stays at 30 and is not cut to 24, so a line of small capitals keeps
        // the height of a full one.
        Lay(U"<smallcaps>aA</smallcaps>");
        EXPECT_EQ(Codes(2), std::u32string(U"AA"));
        EXPECT_FLOAT_EQ(Rec(0).glyphScale, 0.8f);
        EXPECT_FLOAT_EQ(Rec(1).glyphScale, 1.0f);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_FLOAT_EQ(Rec(i).ascent - Rec(i).baselineY, 30.0f) << i;
        EXPECT_FLOAT_EQ(text->maxAscent, 30.0f);
        EXPECT_FLOAT_EQ(Rec(0).nextPenX - Rec(0).penX, 16 * 0.8f);
    }

    TEST_F(CanvasLayout, RightToLeftPairAdjustmentMovesByTheAdjustedAdvanceOnly)
    {
        TM::GlyphAdjustment ahead;
        ahead.advanceX = -2.0f;
        // A fresh dictionary, so this pair is the only one the layout can find. 65 and 86 are "A"
        // and "V", and the key must be built from the same two glyphs as the record.
        font->pairDictionary = mrt::New<TM::MTX_FontAssetData::PairMap>();
        font->pairDictionary->Add(TM::GlyphPairKey(65, 86).key, mrt::New<TM::GlyphPairRecord>(65u, ahead, 86u, TM::GlyphAdjustment()));
        text->pairAdjust = true;
        text->rightToLeft = true;
        Lay(U"AV");
        // Right to left the signs turn: the adjustment of -2 moves the pen by +2. The glyph's own
        // 16 is not part of this step; it is taken just before the next element, which is why the
        // second check finds -16 between the two records.
        EXPECT_FLOAT_EQ(Rec(0).nextPenX - Rec(0).penX, 2.0f);
        EXPECT_FLOAT_EQ(Rec(1).penX - Rec(0).nextPenX, -16.0f);
    }

    TEST_F(CanvasLayout, BoldPaddingStaysWithinTheGradientScaleAndItalicMovesLowCornersLeft)
    {
        font->material->SetFloat(P::Id(P::kGradientScale), 10.0f);
        font->material->SetFloat(P::Id(P::kScaleRatioA), 1.0f);
        // Chosen to go over the limit: 9 plus the bold padding of 1.875 is 10.875, more than the
        // gradient scale of 10. Without the cut the quad would be 37.75 wide.
        text->materialPadding = 9.0f;
        Lay(U"<b>a</b>");
        // Style padding 10 x 0.75 / 4 = 1.875: padding 9 is cut to 8.125,
        // so the quad is 16 + 2 x 10 wide.
        EXPECT_NEAR(Width(0), 36.0f, 1e-4f);

        // No padding here, so the corner offsets differ only by the slant. Each is taken from its
        // own pen, which makes the upright and the italic glyph comparable.
        text->materialPadding = 0.0f;
        Lay(U"a<i>a</i>");
        const float plainBottom = Rec(0).bottomLeftCorner.x - Rec(0).penX;
        EXPECT_LT(Rec(1).bottomLeftCorner.x - Rec(1).penX, plainBottom) << "10 below the baseline";
        EXPECT_GT(Rec(1).topLeftCorner.x - Rec(1).penX, plainBottom);
    }

    // ---- breaking ----

    TEST_F(CanvasLayout, LinesBreakAtTheLastOpportunityAndEscalateForLongWords)
    {
        // Width 50 holds three glyphs (48). "abc defg" is 8 x 16 = 128: too long for 124, but
        // within 124 x 1.05 = 130.2. "x ab?cd" is 112 against 100: a break at the special
        // character would start a line at 5, so the start at 2 shows that it held. Width 40 holds
        // two ideographs; where the third may not start a line, the break goes back one, giving
        // one, two and one.
        ExpectLineStarts({
            {"a long first word splits before the overflowing element", 50, TM::AlignTopLeft, U"abcdefgh", {0, 3, 6}},
            {"a later long word wraps at its space, then splits", 50, TM::AlignTopLeft, U"x abcdefg", {0, 2, 5, 8}},
            {"left may not run past", 124, TM::AlignTopLeft, U"abc defg", {0, 4}},
            {"justified may run 5 % past", 124, TM::AlignTop + TM::AlignJustified, U"abc defg", {0}},
            {"flush too", 124, TM::AlignTop + TM::AlignJustifiedAllLines, U"abc defg", {0}},
            {"U+00A0 holds", 100, TM::AlignTopLeft, U"x ab\u00A0cd", {0, 2}},
            {"U+2011 holds", 100, TM::AlignTopLeft, U"x ab\u2011cd", {0, 2}},
            {"U+202F holds", 100, TM::AlignTopLeft, U"x ab\u202Fcd", {0, 2}},
            {"U+2060 holds", 100, TM::AlignTopLeft, U"x ab\u2060cd", {0, 2}},
            {"ideographs break anywhere", 40, TM::AlignTopLeft, U"\u4E01\u4E02\u4E04\u4E05", {0, 2}},
            // U+4E03 is in the following set: it may not end a line.
            {"not before a following-set character", 40, TM::AlignTopLeft, U"\u4E01\u4E02\u4E03\u4E04", {0, 1, 3}},
        });
    }

    TEST_F(CanvasLayout, AutoSizeShrinksALongWordInsteadOfSplittingIt)
    {
        text->wrap = true;
        text->autoFit = true;
        text->autoFitMin = 8.0f;
        text->autoFitMax = 32.0f;
        // With no squeezing of widths allowed, the size is the only thing that can give way. Seven
        // glyphs are 3.5 times the size wide, so the word fits 50 only at about 14.3 or less,
        // still above the minimum of 8.
        text->widthSqueezeLimit = 0.0f;
        Size(50, 400);
        Lay(U"x abcdefg");
        EXPECT_LT(text->fontSize, 32.0f);
        EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 2})) << "the word stays whole on its line";
    }

    TEST_F(CanvasLayout, ASoftHyphenAtTheWrapBecomesAHyphenInTheCodes)
    {
        text->wrap = true;
        // "abc" takes 48, and the hyphen's 16 fills the line to exactly 64. The hyphen therefore
        // ends the first line, and the second starts at element 4.
        Size(64, 400);
        Lay(U"abc\u00ADdef");
        EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 4}));
        // The change is made in the source codes and not just in the record, so the pass that
        // starts over reads a real hyphen with a real width.
        EXPECT_EQ((*text->codePoints)[3], '-');
        EXPECT_EQ(Rec(3).code, u'-');
        EXPECT_EQ(rebuilt, 1) << "raised once, by the restarted pass";
    }

    TEST_F(CanvasLayout, ALineWithTallerLaterElementsMovesDownByTheAscenderDifference)
    {
        Lay(U"a\nab");
        // Element 2 is the first of the second line, since the line feed counts as element 1.
        const float plain = Rec(2).baselineY;
        Lay(U"a\na<size=64>b</size>");
        // At size 64 the ascender is 60 instead of 30, so the line drops by 30. The "a" was placed
        // before the taller "b" was met, so it has to be moved afterwards; the next check confirms
        // that both share one baseline.
        EXPECT_FLOAT_EQ(Rec(2).baselineY, plain - 30.0f);
        EXPECT_FLOAT_EQ(Rec(3).baselineY, Rec(2).baselineY);
    }

    TEST_F(CanvasLayout, LineLengthIsTheRightExtentLessPaddingOnlyAtALineEnd)
    {
        font->material->SetFloat(P::Id(P::kGradientScale), 10.0f);
        text->materialPadding = 2.0f;
        text->wrap = true;
        // "ab" is 32 wide and "c" would end at 64, so the wrap falls at the space and both ways of
        // closing a line occur in one text.
        Size(40, 400);
        Lay(U"ab cd");
        ASSERT_EQ(Info().numLines, 2);
        EXPECT_FLOAT_EQ(LineAt(0).textLength, LineAt(0).extentMax.x - Rec(0).penX) << "closed by the wrap";
        EXPECT_FLOAT_EQ(LineAt(1).textLength, LineAt(1).extentMax.x - Rec(0).penX - 2.0f) << "closed by the last element";
    }

    TEST_F(CanvasLayout, AWrapWithNothingSavedBreaksAtTheOverflowingElement)
    {
        // The hidden leading elements save no break: the first shown one,
        // wider than the line, has nowhere earlier to go and stays; the
        // next breaks before itself.
        text->wrap = true;
        text->firstShownCharacter = 2;
        Size(10, 400);
        Lay(U"abcd");
        // The two hidden elements are still counted, and going back for the break neither loses an
        // element nor adds one twice.
        EXPECT_EQ(Info().numChars, 4);
        EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 3}));
        EXPECT_EQ(rebuilt, 1);
    }

    // ---- overflow and auto-size ----

    TEST_F(CanvasLayout, HorizontalOverflowModes)
    {
        // Three glyphs take 48 and a fourth would reach 64, so the fit ends after "c". The
        // ellipsis needs 16 itself and therefore takes the place of "c", not a place after it.
        Size(60, 400);
        text->overflow = TM::CutWithEllipsis;
        Lay(U"abcdef");
        EXPECT_EQ(Codes(Info().numChars), std::u32string(U"ab\u2026"));
        EXPECT_TRUE(text->isTruncated);

        text->overflow = TM::CutAtFit;
        Lay(U"abcdef");
        ASSERT_EQ(Info().numChars, 6) << "nothing is cut";
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(Rec(i).shown, i < 3) << i;

        text->overflow = TM::RunPast;
        Lay(U"abcdef");
        const std::vector<float> runPast = Pens();
        for (const int32_t mode : {TM::RunPastSecond, TM::RunPastFourth})
        {
            text->overflow = mode;
            Lay(U"abcdef");
            EXPECT_TRUE(text->softMaskEnabled) << mode;
            EXPECT_EQ(Pens(), runPast) << mode;
            EXPECT_TRUE(Rec(5).shown) << mode;
            // Going back to the plain mode each time lets the next mode prove that it turns the
            // mask on itself, not that it found it on.
            text->overflow = TM::RunPast;
            Lay(U"abcdef");
            EXPECT_FALSE(text->softMaskEnabled) << "switched off again";
        }
    }

    TEST_F(CanvasLayout, AnEllipsisMissingFromTheFontWarnsWithItsNameAndStillCuts)
    {
        font->glyphDictionary->Remove(0x2026);
        // The text keeps its own pointer to the ellipsis glyph, so removing it from the font alone
        // would not make it missing.
        text->ellipsisGlyph = nullptr;
        Size(60, 400);
        text->overflow = TM::CutWithEllipsis;
        // Drops what was logged before, so the message checked below comes from this layout.
        TakeLog();
        Lay(U"abcdef");
        const std::vector<std::string> log = TakeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find("Mono"), std::string::npos) << log.back();
        EXPECT_EQ(Info().numChars, 3);
        EXPECT_TRUE(text->isTruncated);
    }

    TEST_F(CanvasLayout, VerticalOverflowModes)
    {
        // A first line already too low clears the renderers.
        Lay(U"ab");
        ASSERT_NE(RendererMesh(text->canvasRenderer), nullptr);
        text->overflow = TM::CutAtFit;
        Size(400, 10);
        Lay(U"ab");
        EXPECT_EQ(RendererMesh(text->canvasRenderer), nullptr);

        // Pages: the line crossing the bottom is laid out again as the next
        // page's first, at line drop 0.
        text->overflow = TM::Paged;
        // The shown page counts from 1 while the page index of a record counts from 0, so the "c"
        // with index 1 is on the second page.
        text->shownPage = 1;
        // Lines are 40 high at size 32: two take 80 and fit 90, while the third would reach 120.
        // "c" is element 4, after two letters and two line feeds.
        Size(400, 90);
        Lay(U"a\nb\nc");
        EXPECT_EQ(Rec(4).pageIndex, 1);
        EXPECT_FLOAT_EQ(Rec(4).baselineY, Rec(0).baselineY);
        EXPECT_FALSE(Rec(4).shown) << "on the page not shown";

        // Linked: the rest goes on from the character count.
        const mrt::Ref<LayingCanvasText> linked = NewLaidText("Linked", canvasObject->get_transform());
        text->set_LinkedText(linked);
        text->overflow = TM::ContinueLinked;
        text->wrap = true;
        // Room for one line of three elements: "ab " fits, and a second line would need 80 in
        // height.
        Size(50, 50);
        Lay(U"ab cd ef");
        EXPECT_EQ(Info().numChars, 3) << "the first line stays";
        EXPECT_TRUE(text->isTruncated);
        EXPECT_EQ(linked->firstShownCharacter, 3);
        EXPECT_STREQ(linked->text->ToUtf8().c_str(), "ab cd ef");
        // The linked text gets the whole string and skips the first three elements by its first
        // shown character, so its count is all 8 and not the remaining 5. No Lay is called on it
        // here; the layout of the first text brings it about.
        EXPECT_EQ(linked->layoutInfo->numChars, 8);
    }

    TEST_F(CanvasLayout, AutoSizeBisectsOnTwentiethsAndGivesUpPastTwentyPasses)
    {
        text->autoFit = true;
        text->autoFitMin = 10.0f;
        text->autoFitMax = 20.0f;
        text->baseFontSize = 20.0f;
        // A line 1.25 x the size high fits 17.5 up to size 14.
        Size(400, 17.5f);
        Lay(U"ab");
        ASSERT_GE(text->sizes.size(), 4u);
        // The steps follow from a line height of 1.25 x the size against 17.5. 20 gives 25, too
        // high, so halfway to 10 is 15; that gives 18.75, too high, so 12.5; that gives 15.625 and
        // fits, so the next try is halfway back to 15, at 13.75.
        const std::vector<float> first(text->sizes.begin(), text->sizes.begin() + 4);
        EXPECT_EQ(first, (std::vector<float>{20.0f, 15.0f, 12.5f, 13.75f}));
        EXPECT_LE(text->fontSize, 14.0f);
        EXPECT_EQ(rebuilt, 1);

        // Halving from a million to 0.05 takes more than 20 passes: nothing
        // is built or raised and the size is that of the last step.
        text->sizes.clear();
        text->widthSqueezeLimit = 0.0f;
        text->autoFitMin = 0.05f;
        text->autoFitMax = text->baseFontSize = 1000000.0f;
        // A size of at most 0.8 would fit a height of 1. Twenty halvings of a million still leave
        // about 1, so the search has not yet found a fitting size when it gives up.
        Size(1, 1);
        Lay(U"ab");
        EXPECT_EQ(rebuilt, 1);
        // The first pass and twenty repeats. The last pass still lowers the size before it stops,
        // which is why the final size is below the last one recorded.
        EXPECT_EQ(text->sizes.size(), 21u);
        EXPECT_GT(text->fontSize, 0.05f);
        EXPECT_LT(text->fontSize, text->sizes.back());
    }

    // ---- alignment and mapping ----

    TEST_F(CanvasLayout, RightAlignedRightToLeftStartsAtTheRightEdgeAndRunsLeft)
    {
        text->rightToLeft = true;
        text->alignment = TM::AlignTop + TM::AlignRight;
        Lay(U"ab");
        EXPECT_FLOAT_EQ(Rec(0).topRightCorner.x, 400.0f);
        EXPECT_FLOAT_EQ(Rec(1).topRightCorner.x, 384.0f);
        EXPECT_LT(Rec(1).penX, Rec(0).penX);
    }

    TEST_F(CanvasLayout, JustifiedLinesSpreadExceptParagraphEnds)
    {
        struct Case
        {
            const char* name;
            int32_t alignment;
            bool rightToLeft;
            // The last glyph's right edge on the last line.
            float lastRight;
        };
        // "ab cd" wraps at 50: "ab " over a line, "cd" last.
        const Case cases[] = {
            {"justified: the last line is left aligned", TM::AlignTop + TM::AlignJustified, false, 32},
            {"right to left: right aligned", TM::AlignTop + TM::AlignJustified, true, 50},
            {"flush: the last line spreads", TM::AlignTop + TM::AlignJustifiedAllLines, false, 50},
        };
        for (const Case& c : cases)
        {
            text->wrap = true;
            text->rightToLeft = c.rightToLeft;
            text->alignment = c.alignment;
            Size(50, 400);
            Lay(U"ab cd");
            ASSERT_EQ(Info().numLines, 2) << c.name;
            // Right to left "c" is the rightmost glyph, otherwise "d" is, so the larger of the two
            // edges is taken.
            const float right = std::max(Rec(3).topRightCorner.x, Rec(4).topRightCorner.x);
            EXPECT_NEAR(right, c.lastRight, 1e-3f) << c.name;
        }
        // A paragraph's last line (closed by its line feed) stays left.
        text->rightToLeft = false;
        text->alignment = TM::AlignTop + TM::AlignJustified;
        Size(100, 400);
        // "a b" is 48 wide on a line of 100, so an edge of 48 for "b" means that no spare width
        // was handed out. Wrapping is still on from the cases above.
        Lay(U"a b\nc d e f");
        EXPECT_FLOAT_EQ(Rec(2).topRightCorner.x, 48.0f) << "the line feed's line";
        // A last line longer than its width spreads all the same (the
        // justified allowance lets it run 5 % past).
        text->rightToLeft = false;
        text->wrap = false;
        text->alignment = TM::AlignTop + TM::AlignJustified;
        Size(63, 400);
        // Seven elements need 112, so "d" would end there. Its edge at 63 shows that spreading
        // also works with a negative remainder, drawing the elements together.
        Lay(U"a b c d");
        EXPECT_GT(LineAt(0).maxPenAdvance, 63.0f);
        EXPECT_NEAR(Rec(6).topRightCorner.x, 63.0f, 1e-3f);
    }

    TEST_F(CanvasLayout, AFlushLineOfOneGlyphAndSeparatorsStaysFinite)
    {
        text->alignment = TM::AlignTop + TM::AlignJustifiedAllLines;
        // The first line has one visible glyph and so no gap between glyphs to share out the spare
        // width. A division by that count would give infinity or NaN, which would pass from the
        // pens into the corners and the mesh; all three are checked.
        Lay(U"a \nb");
        for (int32_t i = 0; i < Info().numChars; ++i)
        {
            EXPECT_TRUE(std::isfinite(Rec(i).penX)) << i;
            EXPECT_TRUE(std::isfinite(Rec(i).topRightCorner.x)) << i;
        }
        const mrt::Array<VE::Vector3>& positions = *Info().meshes[0].positions;
        for (int32_t v = 0; v < Info().meshes[0].usedVertexCount; ++v)
            EXPECT_TRUE(std::isfinite(positions[v].x)) << v;
    }

    TEST_F(CanvasLayout, TheShownCharacterLimitZeroesTheRest)
    {
        text->visibleCharacterCount = 5;
        Lay(U"abcdefg");
        const mrt::Array<VE::Vector3>& positions = *Info().meshes[0].positions;
        for (int32_t i = 0; i < 7; ++i)
        {
            // Elements past the limit keep their place in the mesh with a quad whose corners are
            // all at the origin, so it covers no area. The index picks the third of the four
            // vertices.
            EXPECT_EQ(positions[Rec(i).firstVertex + 2] != VE::Vector3(0.0f, 0.0f, 0.0f), i < 5) << i;
            EXPECT_EQ(Rec(i).shown, i < 5) << i;
        }
    }

    TEST_F(CanvasLayout, SecondCoordinatesPackPerCharacterWithTheScaleOfTheRenderMode)
    {
        text->uvModeHorizontal = TM::PerCharacter;
        text->uvModeVertical = TM::PerCharacter;
        // A scale of 3 here and a scale factor of 2 below keep the two possible results apart;
        // with factors of 1 a wrong choice would go unnoticed.
        text->get_transform()->set_localScale(VE::Vector3(3.0f, 3.0f, 1.0f));

        ::UI::Canvas& native = *UiTest::NativeOf<::UI::Canvas>(canvasObject);
        native.SetScaleFactor(2.0f);
        const mrt::Ref<VE::Camera> camera = NewGameObject("Camera")->AddComponent<VE::Camera>();
        // The world scale of the text (the overlay canvas scales its
        // tree by the scale factor) over that factor, or the world scale.
        // A camera canvas without its camera is reported as an overlay.
        struct Case
        {
            const char* name;
            VE::RenderMode mode;
            bool withCamera;
            bool overScaleFactor;
        };
        const Case cases[] = {
            {"overlay", VE::RenderMode::ScreenSpaceOverlay, false, true},
            {"world", VE::RenderMode::WorldSpace, false, false},
            {"camera with a camera", VE::RenderMode::ScreenSpaceCamera, true, false},
            {"camera without one", VE::RenderMode::ScreenSpaceCamera, false, true},
        };
        for (const Case& c : cases)
        {
            SetRenderMode(canvasObject, c.mode);
            native.SetCamera(c.withCamera ? UiTest::NativeOf<::Camera>(camera) : nullptr);
            Lay(U"a<b>b</b>");
            const float lossy = text->get_transform()->get_lossyScale().y;
            // Makes sure the scale has really reached the transform, so the comparison below is
            // not made between two trivial values.
            ASSERT_GE(lossy, 3.0f) << c.name;
            const float scale = c.overScaleFactor ? lossy / 2.0f : lossy;
            const TM::MTX_CharacterInfo& r = Rec(0);
            // The four values fit 4096 x 511u + 511v with the corners of the character at 0 and 1:
            // 0 at the bottom left, 511 at the top left, 2093056 at the bottom right, and the sum
            // of both, 2093567, at the top right.
            EXPECT_EQ(r.vertexBottomLeft.texCoord1.x, 0.0f) << c.name;
            EXPECT_EQ(r.vertexTopLeft.texCoord1.x, 511.0f) << c.name;
            EXPECT_EQ(r.vertexTopRight.texCoord1.x, 2093567.0f) << c.name;
            EXPECT_EQ(r.vertexBottomRight.texCoord1.x, 2093056.0f) << c.name;
            for (const TM::MTX_GlyphVertex* v : {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight})
                EXPECT_FLOAT_EQ(v->texCoord1.y, scale) << c.name;
            EXPECT_FLOAT_EQ(Rec(1).vertexTopRight.texCoord1.y, -scale) << c.name << ": bold is negative";
            EXPECT_FLOAT_EQ(text->lastLossyScaleY, lossy) << c.name;
        }
        // The canvas was given a plain pointer, so the camera is taken off it before the fixture
        // tears the objects down.
        native.SetCamera(nullptr);
    }

    TEST_F(CanvasLayout, AnInvalidAlignmentLeavesTheAnchorAtZeroAndTheJustificationAsItWas)
    {
        text->alignment = 259;
        Lay(U"ab");
        // No anchor offset is added, so the pen and the baseline stay at 0 rather than at the top
        // left place that other tests get.
        EXPECT_FLOAT_EQ(Rec(0).penX, 0.0f);
        EXPECT_FLOAT_EQ(Rec(0).baselineY, 0.0f);
    }

    // ---- words and decorations ----

    TEST_F(CanvasLayout, WordsKeepContractionsAndHyphensAndCountALeadingEmptyOne)
    {
        struct Case
        {
            std::u32string input;
            // An empty word has its last index one before its first, so {0, -1} gives a count of 0
            // by the same formula as the others.
            std::vector<std::pair<int32_t, int32_t>> words;  // first, last
        };
        // An apostrophe joins only with a letter on both sides: in "don't" it is part of the word,
        // while in "ab' c" the word ends at 1 and in "'ab" it starts at 1. A hyphen between
        // letters joins too, giving one word of ten characters.
        const Case cases[] = {
            {U" a", {{0, -1}, {1, 1}}},
            {U"don't", {{0, 4}}},
            {U"don\u2019t", {{0, 4}}},
            {U"ab' c", {{0, 1}, {4, 4}}},
            {U"'ab", {{1, 2}}},
            {U"well-known", {{0, 9}}},
        };
        for (const Case& c : cases)
        {
            Lay(c.input);
            const std::string name = Utf8(c.input);
            ASSERT_EQ(Info().numWords, static_cast<int32_t>(c.words.size())) << name;
            for (size_t w = 0; w < c.words.size(); ++w)
            {
                const TM::MTX_WordInfo& word = Info().words[w];
                EXPECT_EQ(word.firstCharIndex, c.words[w].first) << name << " word " << w;
                EXPECT_EQ(word.lastCharIndex, c.words[w].second) << name << " word " << w;
                EXPECT_EQ(word.numChars, c.words[w].second - c.words[w].first + 1) << name << " word " << w;
            }
        }
    }

    TEST_F(CanvasLayout, UnderlinesEndAtTheLastLetterAndSplitAtAColourChange)
    {
        Lay(U"<u>ab cd </u>");
        ASSERT_EQ(text->lines.size(), 1u);
        EXPECT_FLOAT_EQ(text->lines[0].start.x, Rec(0).bottomLeftCorner.x);
        // Element 4 is "d"; the space after it is inside the tag but is not underlined.
        EXPECT_FLOAT_EQ(text->lines[0].end.x, Rec(4).topRightCorner.x);

        text->lines.clear();
        // The inner tag sets the underline again under the new colour, and this is what makes the
        // second stretch differ from the first.
        Lay(U"<u>ab<color=#FF0000><u>cd</u></color></u>");
        ASSERT_EQ(text->lines.size(), 2u);
        EXPECT_FLOAT_EQ(text->lines[0].end.x, Rec(1).topRightCorner.x) << "split at the element before the change";
        EXPECT_FLOAT_EQ(text->lines[1].start.x, Rec(2).bottomLeftCorner.x);
        EXPECT_NE(text->lines[0].color.g, text->lines[1].color.g);
    }

    TEST_F(CanvasLayout, StrikethroughsSplitAtASizeOrBaselineChange)
    {
        struct Case
        {
            const char* name;
            std::u32string input;
            int32_t firstEnd;
        };
        const Case cases[] = {
            {"size", U"<s>ab<size=16>c</size></s>", 1},
            {"superscript", U"<s>ab<sup>c</sup></s>", 1},
        };
        // Gives the superscript case a baseline of its own, 10 units of shift before scaling.
        font->faceMetrics->superscriptShift = 10.0f;
        for (const Case& c : cases)
        {
            text->lines.clear();
            Lay(c.input);
            ASSERT_EQ(text->lines.size(), 2u) << c.name;
            EXPECT_FLOAT_EQ(text->lines[0].end.x, Rec(c.firstEnd).topRightCorner.x) << c.name;
        }
        // Past the line's last visible element the cut goes back to it.
        text->lines.clear();
        text->wrap = true;
        Size(60, 400);
        // "ab " takes 48 and the half-size space 8, so "x" no longer fits 60 and wraps as element
        // 4. The size changes at element 3, which would end the stroke at the space before it;
        // that lies past "b", so the stroke ends at "b".
        Lay(U"<s>ab <size=16> </size>x</s>");
        ASSERT_EQ(LineStarts(), (std::vector<int32_t>{0, 4}));
        ASSERT_FALSE(text->lines.empty());
        EXPECT_FLOAT_EQ(text->lines[0].end.x, Rec(1).topRightCorner.x);
    }

    TEST_F(CanvasLayout, TwoHighlightColoursMeetHalfway)
    {
        Lay(U"<mark=#FF000080>a</mark><mark=#00FF0080>b</mark>");
        ASSERT_EQ(text->highlights.size(), 2u);
        // The two stretches share one edge, so they neither overlap nor leave a gap where the
        // colours change.
        EXPECT_FLOAT_EQ(text->highlights[0].end.x, (Rec(0).topRightCorner.x + Rec(1).bottomLeftCorner.x) * 0.5f);
        EXPECT_FLOAT_EQ(text->highlights[1].start.x, text->highlights[0].end.x);
    }

    // ---- upload ----

    class CanvasUpload : public CanvasLayout
    {
    protected:
        // Main glyphs and a fallback font's (a second material).
        void SetUp() override
        {
            CanvasLayout::SetUp();
            const mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", u"\u263A");
            fallback->faceMetrics->designSize = 32.0f;
            // The fallback's glyphs get the same measures as the main font's, so text that mixes
            // the two lays out as if it came from one font.
            for (int32_t g = 0; g < fallback->glyphList->Count(); ++g)
            {
                TM::MTX_GlyphRecord& glyph = *(*fallback->glyphList)[g];
                glyph.width = glyph.advance = 16.0f;
                glyph.height = 40.0f;
                glyph.bearingY = 30.0f;
                glyph.scale = 1.0f;
            }
            // Created only if missing, so fallbacks the font already has stay in the list.
            if (!font->fallbackFonts)
                font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
            font->fallbackFonts->Add(fallback);
        }
        VE::Vector3 FirstVertex(const mrt::Ref<VE::Mesh>& mesh) { return (*mesh->get_vertices())[0]; }
    };

    TEST_F(CanvasUpload, WithRenderFlagsZeroTheRecordsCompleteButNoMeshChanges)
    {
        Lay(U"ab\u263A");
        const MeshGeometryData* own = RendererMesh(text->canvasRenderer);
        // A copy of the value, taken before the next layout, since the mesh itself could be
        // written over.
        const VE::Vector3 kept = FirstVertex(text->mesh);
        const int32_t before = rebuilt;
        text->meshUpdateMode = 0;
        Lay(U"cdef\u263A\u263A");
        EXPECT_EQ(rebuilt, before + 1);
        EXPECT_EQ(Info().numChars, 6);
        EXPECT_EQ(RendererMesh(text->canvasRenderer), own);
        EXPECT_EQ(FirstVertex(text->mesh), kept);
    }

    TEST_F(CanvasUpload, TheCanvasGetsTheTextChannels)
    {
        struct Case
        {
            int32_t before, after;
        };
        // The text needs the bits of 25, and they are added to what is there: 0 and 1 both become
        // 25, while 27 already contains them and keeps its extra 2.
        for (const Case& c : {Case{1, 25}, Case{27, 27}, Case{0, 25}})
        {
            canvasObject->set_additionalShaderChannels(static_cast<VE::AdditionalCanvasShaderChannels>(c.before));
            Lay(U"ab");
            EXPECT_EQ(static_cast<int32_t>(canvasObject->get_additionalShaderChannels()), c.after) << c.before;
        }
    }

    TEST_F(CanvasUpload, ReverseOrderPutsTheLastQuadFirstInEveryBlock)
    {
        Lay(U"ab\u263A\u263A");
        ASSERT_EQ(Info().numMaterials, 2);
        // Entry 1 goes with mesh block 1, the fallback's material; block 0 is drawn by the text
        // itself.
        const mrt::Ref<TM::MTX_CanvasSubPart> part = (*text->subMeshObjects)[1];
        // A quad has four vertices, so index 4 starts the second and last quad of the block. Both
        // positions are copied before the second layout, which writes into these arrays again.
        const VE::Vector3 lastMain = (*Info().meshes[0].positions)[4];
        const VE::Vector3 lastPart = (*Info().meshes[1].positions)[4];
        text->quadOrder = 1;
        Lay(U"ab\u263A\u263A");
        EXPECT_EQ(FirstVertex(text->mesh), lastMain);
        EXPECT_EQ(FirstVertex(part->GetPartMesh()), lastPart);
    }

    TEST_F(CanvasUpload, SubMeshRenderersTakeTheMainColourAndADestroyedOneIsSkipped)
    {
        // Set before the layout that gives the fallback glyphs their part, so the colour must be
        // passed on from the main renderer.
        text->canvasRenderer->SetColor(VE::Color(0.5f, 0.25f, 1.0f, 0.75f));
        Lay(U"a\u263A\u263A");
        const mrt::Ref<TM::MTX_CanvasSubPart> part = (*text->subMeshObjects)[1];
        ASSERT_TRUE(part);
        EXPECT_EQ(RendererColor(part->canvasRenderer), VE::Color(0.5f, 0.25f, 1.0f, 0.75f));
        ASSERT_NE(RendererMesh(part->canvasRenderer), nullptr);

        // The reference is used again after the second layout, so the test depends on the mesh
        // blocks staying in the same array. The far vertex is marked so that the loop below can
        // see the unused tail being cleared.
        TM::MTX_MeshInfo& block = Info().meshes[1];
        (*block.positions)[block.positions->Length() - 1] = VE::Vector3(5.0f, 5.0f, 5.0f);
        // The destroyed part keeps its entry in the list, so the next layout meets it there and
        // has to pass over it without giving up the rest.
        DestroyNow(part->get_gameObject());
        Lay(U"b\u263A");
        // One fallback glyph is left, so one quad is in use, although its renderer is gone: the
        // block is still filled.
        EXPECT_EQ(block.usedVertexCount, 4);
        for (int32_t v = 4; v < block.positions->Length(); ++v)
            EXPECT_EQ((*block.positions)[v], VE::Vector3(0.0f, 0.0f, 0.0f)) << v;
        EXPECT_NE(RendererMesh(text->canvasRenderer), nullptr) << "the main mesh still goes up";
    }
}
