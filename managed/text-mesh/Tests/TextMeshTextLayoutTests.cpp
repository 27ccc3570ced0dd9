#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "managed/text-mesh/Tests/MeshTextTestSupport.h"
#include "managed/text-mesh/components/ChangeNotifications.h"
#include "managed/text-mesh/components/TextGeometryBuilder.h"

namespace TextMeshTextLayoutTestsFile
{
    using namespace TextMeshTest;

    // Records the decorations it draws.
    class DecoratingMeshText : public LayoutRecordingMeshText
    {
        MRT_CLASS(DecoratingMeshText, LayoutRecordingMeshText)
    public:
        struct Line
        {
            VE::Color32 color;
            VE::Vector3 start, end;
            // The vertex at which the decoration begins to write, used to check that it lies
            // behind the glyph quads.
            int32_t firstVertex = 0;
        };
        std::vector<Line> lines;
        std::vector<Line> highlights;
        void BuildLineDecoration(int32_t& index, VE::Color32 c, VE::Vector3 start, VE::Vector3 end, float startScale, float endScale,
                                 float largestScale, float xScale) override
        {
            // Recorded before the base call, because the index goes on by reference and the base
            // may advance it.
            lines.push_back({c, start, end, index});
            TM::MTX_MeshText::BuildLineDecoration(index, c, start, end, startScale, endScale, largestScale, xScale);
        }
        void BuildHighlight(int32_t& index, VE::Color32 c, VE::Vector3 start, VE::Vector3 end) override
        {
            // Kept apart from the underline and strike records, so that each kind can be counted
            // alone.
            highlights.push_back({c, start, end, index});
            TM::MTX_MeshText::BuildHighlight(index, c, start, end);
        }
    };

    // The mesh form, recording the size each run starts with.
    class SizeRecordingPolicy final : public TM::TextGeometryPolicy
    {
    public:
        explicit SizeRecordingPolicy(TM::MTX_MeshText& text) : m(text) {}
        float ProjectionFactor() override
        {
            // The builder asks for this factor once per run, which makes the call a convenient
            // place to note the size. Ten entries therefore mean ten runs.
            sizes.push_back(m.fontSize);
            return 1.0f;
        }
        float ExtraMaterialPadding(int32_t) override { return 0.0f; }
        bool MaskingActive() override { return m.maskingActive; }
        void SwitchMaskingOn() override { m.SwitchMaskingOn(); }
        void SwitchMaskingOff() override { m.SwitchMaskingOff(); }
        bool BoxGeometry() override { return false; }
        void ClearGeometry(bool upload) override { m.ClearMeshGeometry(upload); }
        void BeginPlacement() override {}
        // A squeeze of 0 keeps the glyph scale and a squeeze of 1 brings it to zero.
        float UvScale(float glyphScale, float squeeze) override { return glyphScale * (1.0f - squeeze); }
        // Hands out the text's own counter by reference, so runs counted by the builder remain on
        // the text and a test has to reset it before a second search.
        int32_t& BuildPasses() override { return m.buildPasses; }
        void Upload() override {}
        std::vector<float> sizes;

    private:
        TM::MTX_MeshText& m;
    };

    // Joins the engine fixture with the helpers that read a finished layout. Both bases offer a
    // Codes, so both are named in the class; otherwise a call would be ambiguous.
    class Layout : public MeshTextFixture, public LayoutReading
    {
    protected:
        void SetUp() override
        {
            MeshTextFixture::SetUp();
            // Must precede AddComponent below, which needs the test's own class to be known to the
            // runtime.
            RegisterTestClasses([](mrt::Assembly& a) { a.Register<DecoratingMeshText>("TextMeshTextLayoutTests", "DecoratingMeshText"); });
            font = MonoFont();
            // One character for each of the two no-break lists; the ideograph rows of the line
            // breaking test depend on them.
            settings->noBreakAfterText = NewTextAsset("\xE4\xB8\x80");
            settings->noBreakBeforeText = NewTextAsset("\xE4\xB8\x83");
            const mrt::Ref<VE::RectTransform> rect = NewRect("Text", nullptr, 400.0f, 200.0f);
            rect->set_pivot(VE::Vector2(0.5f, 0.5f));
            const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
            // The component is added while the object is inactive, so it is not enabled before it
            // has a font and a text.
            go->SetActive(false);
            text = go->AddComponent<DecoratingMeshText>();
            text->fontAsset = font;
            text->text = mrt::Str("");
            go->SetActive(true);
            // Flat projection gives a scale of 1 where the other setting gives 0.1, which keeps
            // the expected positions in plain units.
            text->flatProjection = true;
            // Current and base size are set together, as auto sizing starts from the base while
            // the layout reads the current one.
            text->fontSize = text->baseFontSize = 32.0f;
            // Kept in a member because TearDown must remove the same delegate it added.
            heard = mrt::Action<mrt::Ref<VE::Object>>::FromCallable([this](mrt::Ref<VE::Object>) { ++rebuilt; });
            TM::MTX_ChangeNotifications::TextRebuiltList().Add(heard);
        }
        void TearDown() override
        {
            // The list is shared and the delegate captures this fixture, so it has to leave the
            // list before the fixture is destroyed.
            TM::MTX_ChangeNotifications::TextRebuiltList().Remove(heard);
            MeshTextFixture::TearDown();
        }

        // Tells the reading helpers which text Rec, Info and the others look into.
        TM::MTX_TextBase& Laid() override { return *text; }
        using LayoutReading::Codes;
        using MeshTextFixture::Codes;

        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<DecoratingMeshText> text;
        mrt::Ref<mrt::Action<mrt::Ref<VE::Object>>> heard;
        int32_t rebuilt = 0;
    };

    TEST_F(Layout, AnEmptyTextClearsTheMeshAndNotifiesAMissingFontWarnsAndKeepsIt)
    {
        Lay(U"ab");
        ASSERT_EQ(rebuilt, 1);
        // Plants a value that cannot come from an empty text, so reading 0 afterwards proves the
        // caches were cleared.
        text->preferredWidthCache = text->preferredHeightCache = 5.0f;
        Lay(U"");
        EXPECT_EQ(rebuilt, 2);
        EXPECT_EQ(text->preferredWidthCache, 0.0f);
        EXPECT_EQ(text->preferredHeightCache, 0.0f);
        // Eight vertices are the two quads of the earlier "ab"; left in place, they would still be
        // drawn.
        for (int32_t v = 0; v < 8; ++v)
            EXPECT_EQ((*Info().meshes[0].positions)[v], VE::Vector3(0.0f, 0.0f, 0.0f)) << v;

        Lay(U"ab");
        const VE::Vector3 kept = (*Info().meshes[0].positions)[1];
        TakeLog();
        // Without its glyph dictionary the font cannot be used. The build then warns and stops
        // before it touches the mesh or notifies, so the count stays at the three good builds.
        font->glyphDictionary = nullptr;
        text->BuildMesh();
        const std::vector<std::string> log = TakeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(std::to_string(text->GetInstanceID())), std::string::npos) << log[0];
        EXPECT_EQ(rebuilt, 3) << "no notification";
        EXPECT_EQ((*Info().meshes[0].positions)[1], kept);
    }

    // Each row lists the pen position of every element from the start of the line, 16 apart for
    // plain glyphs.
    TEST_F(Layout, ThePenMovesAsEachElementAsks)
    {
        struct Case
        {
            const char* name;
            std::u32string input;
            void (*setUp)(TM::MTX_MeshText&);
            std::vector<float> pens;
        };
        // Tab stops are 64 apart: a pen at 16 goes to 64, and one already at 64 goes on to 128 and
        // does not stay. Bold adds 7 % to the advance, so the element after it stands at 17.12.
        const Case cases[] = {
            {"plain", U"abcd", nullptr, {0, 16, 32, 48}},
            {"soft hyphen takes no room", U"a\u00ADb", nullptr, {0, 16, 16}},
            {"tab to the next stop", U"a\tb", nullptr, {0, 16, 64}},
            {"a pen on a stop moves a whole tab", U"abcd\tb", nullptr, {0, 16, 32, 48, 64, 128}},
            {"bold advances 7 % more", U"<b>a</b>b", nullptr, {0, 16 * 1.07f}},
            {"right to left moves left first", U"ab", [](TM::MTX_MeshText& t) { t.rightToLeft = true; }, {0, -16}},
            {"letter gap", U"ab", [](TM::MTX_MeshText& t) { t.letterGap = 2.0f; }, {0, 18}},
        };
        for (const Case& c : cases)
        {
            // The same text serves all rows, so what one row switched on is undone before the
            // next.
            text->rightToLeft = false;
            text->letterGap = 0.0f;
            if (c.setUp)
                c.setUp(*text);
            Lay(c.input);
            const std::vector<float> pens = Pens();
            if (c.input == U"a\tb")
            {
                // The tab keeps its own record and code and is not replaced by spaces.
                EXPECT_EQ(Rec(1).code, 9);
            }
            ASSERT_EQ(pens.size(), c.pens.size()) << c.name;
            for (size_t i = 0; i < pens.size(); ++i)
                EXPECT_NEAR(pens[i], c.pens[i], 1e-4f) << c.name << " element " << i;
        }
        text->rightToLeft = true;
        Lay(U"a");
        // Running right to left, the pen has already moved when the record is made, so the
        // position after the glyph equals the one before it.
        EXPECT_NEAR(Rec(0).nextPenX - Rec(0).penX, 0.0f, 1e-4f) << "the glyph advance is taken before it";
    }

    TEST_F(Layout, HiddenLeadingElementsBecomeZeroWidthSpaces)
    {
        // Leading elements are kept in the buffer so that indices still match the full text, but
        // they take no room and are not shown.
        text->firstShownCharacter = 3;
        Lay(U"abcd");
        EXPECT_EQ(Codes(4), std::u32string(U"\u200B\u200B\u200Bd"));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(Rec(i).shown) << i;
        text->firstShownCharacter = 0;
        Lay(U"abcd");
        // The position comes from a full layout of the same text, so the check does not depend on
        // the alignment in force.
        const float leftEdge = Rec(0).penX;
        text->firstShownCharacter = 3;
        Lay(U"abcd");
        EXPECT_FLOAT_EQ(Rec(3).penX, leftEdge) << "the fourth starts at the left margin";

        // The first shown element too wide for a wrapped line: nothing was
        // saved to break at, so it runs past instead of breaking before
        // the buffer's start.
        text->wrap = true;
        // 10 is narrower than one 16 wide glyph, so the line is over its width at the first shown
        // element.
        Size(10, 400);
        EXPECT_NO_THROW(Lay(U"abcd"));
        EXPECT_EQ(Info().numChars, 4);
    }

    TEST_F(Layout, SmallCapitalsDrawUpperCaseAtFourFifthsWithFullMetrics)
    {
        Lay(U"<smallcaps>a</smallcaps>");
        EXPECT_EQ(Rec(0).code, u'A');
        EXPECT_FLOAT_EQ(Rec(0).glyphScale, 0.8f);
        // Only the drawn glyph and its advance shrink to 0.8. Ascent and cap height stay at 30 and
        // 20, not 24 and 16, so small capitals do not change the line height.
        EXPECT_FLOAT_EQ(Rec(0).ascent - Rec(0).baselineY, 30.0f);
        EXPECT_FLOAT_EQ(text->maxCapHeight, 20.0f);
        EXPECT_FLOAT_EQ(Rec(0).nextPenX - Rec(0).penX, 16 * 0.8f);
    }

    TEST_F(Layout, ProjectionFactorIsCarriedByEveryScale)
    {
        for (const bool flat : {false, true})
        {
            text->flatProjection = flat;
            Lay(U"a");
            EXPECT_FLOAT_EQ(Rec(0).glyphScale, flat ? 1.0f : 0.1f) << flat;
            // The record and the text's own scale must agree, since both feed later placement.
            EXPECT_FLOAT_EQ(text->fontScale, flat ? 1.0f : 0.1f) << flat;
        }
    }

    TEST_F(Layout, PairAdjustmentTakesTheFirstAdjustmentAheadAndTheSecondBehind)
    {
        TM::GlyphAdjustment ahead;
        ahead.advanceX = -2.0f;
        TM::GlyphAdjustment behind;
        behind.offsetX = 1.0f;
        font->pairDictionary = mrt::New<TM::MTX_FontAssetData::PairMap>();
        // The key is ordered: (65, 86) is A followed by V, and V followed by A finds no entry.
        font->pairDictionary->Add(TM::GlyphPairKey(65, 86).key, mrt::New<TM::GlyphPairRecord>(65u, ahead, 86u, behind));
        text->pairAdjust = false;
        Lay(U"AVA");
        // Measured with pairing off, so side bearing and padding cancel out of the comparison
        // below.
        const float plainOffset = Rec(1).bottomLeftCorner.x - Rec(1).penX;
        text->pairAdjust = true;
        Lay(U"AVA");
        EXPECT_NEAR(Rec(1).penX - Rec(0).penX, 14.0f, 1e-4f) << "A's advance loses 2";
        EXPECT_NEAR(Rec(1).bottomLeftCorner.x - Rec(1).penX, plainOffset + 1.0f, 1e-4f) << "V moves by the second offset";
        EXPECT_NEAR(Rec(2).penX - Rec(1).penX, 16.0f, 1e-4f) << "(V, A) is no pair";

        text->rightToLeft = true;
        Lay(U"AV");
        // The pen difference is 0 for a plain right to left glyph, so subtracting the adjustment
        // of -2 leaves +2.
        EXPECT_NEAR(Rec(0).nextPenX - Rec(0).penX, 2.0f, 1e-4f) << "right to left subtracts advanceX after the glyph";
    }

    TEST_F(Layout, BoldIsPaddedByItsDilationAndItalicShearsTheTop)
    {
        // Fixes the material values that go into the bold padding, so that the padding can be
        // calculated. The plain padding is set to zero for the same reason.
        font->material->SetFloat(P::Id(P::kGradientScale), 10.0f);
        font->material->SetFloat(P::Id(P::kScaleRatioA), 1.0f);
        text->materialPadding = 0.0f;
        Lay(U"a<b>a</b><i>a</i>");
        const auto width = [&](int32_t i) { return Rec(i).bottomRightCorner.x - Rec(i).bottomLeftCorner.x; };
        // 10 x 0.75 x 0.25 x 1 on each side.
        EXPECT_NEAR(width(1) - width(0), 2 * 1.875f, 1e-4f);
        const float topShift = Rec(2).topLeftCorner.x - Rec(2).bottomLeftCorner.x;
        // The glyph quad reaches a little beyond the glyph itself; pad is that margin, measured
        // above the ascender of 30.
        const float pad = Rec(0).topLeftCorner.y - Rec(0).baselineY - 30.0f;
        // The shear is 0.35 times the height above the baseline, taken for top and bottom. Without
        // a margin the top moves by 0.35 x 30 and the bottom by 0.35 x -10, so they end up 14
        // apart.
        EXPECT_NEAR(topShift, 0.35f * (30.0f + pad) - 0.35f * (30.0f - 40.0f - pad), 1e-3f);
    }

    // Each row gives a width, an alignment, a text and the index of the first element on every
    // line. Breaks are tried at the last opportunity, and only a word too long for a line is
    // split.
    TEST_F(Layout, LinesBreakAtTheLastOpportunityAndEscalateForLongWords)
    {
        // "abc defg" is 8 x 16 = 128 wide: too much for 124, but within the 130.2 a justified line
        // may reach. "x ab cd" needs 112 of 100 and breaks after its last space at index 5; a
        // no-break space or nobr run there sends the break back to index 2. Indices count
        // elements, so tags do not shift them.
        ExpectLineStarts({
            {"left may not run past", 124, TM::AlignTopLeft, U"abc defg", {0, 4}},
            {"justified may run 5 % past", 124, TM::AlignTop + TM::AlignJustified, U"abc defg", {0}},
            {"a long word breaks anywhere", 50, TM::AlignTopLeft, U"abcdefgh", {0, 3, 6}},
            {"a space breaks", 100, TM::AlignTopLeft, U"x ab cd", {0, 5}},
            {"a no-break space holds", 100, TM::AlignTopLeft, U"x ab\u00A0cd", {0, 2}},
            {"so does U+2011", 100, TM::AlignTopLeft, U"x ab\u2011cd", {0, 2}},
            {"a nobr run holds", 100, TM::AlignTopLeft, U"x <nobr>ab cd</nobr>", {0, 2}},
            {"ideographs break anywhere", 40, TM::AlignTopLeft, U"\u4E01\u4E02\u4E04\u4E05", {0, 2}},
            // U+4E00 keeps the next on its line, U+4E03 the one before.
            {"except after a no-break-after one", 40, TM::AlignTopLeft, U"\u4E01\u4E00\u4E02\u4E04", {0, 1, 3}},
            {"and before a no-break-before one", 40, TM::AlignTopLeft, U"\u4E01\u4E02\u4E03\u4E04", {0, 1, 3}},
        });
    }

    TEST_F(Layout, ASoftHyphenChosenAsTheBreakBecomesAHyphen)
    {
        text->wrap = true;
        // 64 holds exactly three letters and the hyphen, so the visible hyphen has to be counted
        // when the break is chosen.
        Size(64, 400);
        Lay(U"abc\u00ADdef");
        EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 4}));
        // The soft hyphen's slot is overwritten in place and the layout is run again, which keeps
        // the later indices unchanged: the second line still starts at 4.
        EXPECT_EQ(Rec(3).code, u'-');
        EXPECT_TRUE(text->isTruncated);
        EXPECT_EQ(rebuilt, 1) << "one notification for the re-run";
    }

    TEST_F(Layout, RightToLeftWrapsOnThePensDistance)
    {
        // Pens are negative in this direction, so comparing the raw position with the width would
        // never report a line as full.
        text->wrap = true;
        text->rightToLeft = true;
        Size(50, 400);
        Lay(U"ab cd");
        EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 3}));
    }

    // In 50 units three glyphs of 16 fit. Each mode either lets the text run past, cuts it with a
    // mark, or keeps the records and hides the rest.
    TEST_F(Layout, HorizontalOverflowModes)
    {
        struct Case
        {
            int32_t mode;
            bool masking;
            std::u32string codes;
            int32_t shown;
        };
        // The ellipsis needs a glyph's room itself, so only "ab" stays before it. CutAtFit keeps
        // all six records and shows three, so the number of records does not tell how many are
        // visible.
        const Case cases[] = {
            {TM::RunPast, false, U"abcdef", 6},
            {TM::CutWithEllipsis, false, U"ab\u2026", 3},
            {TM::RunPastSecond, true, U"abcdef", 6},
            {TM::CutAtFit, false, U"abcdef", 3},
            {TM::RunPastFourth, true, U"abcdef", 6},
        };
        for (const Case& c : cases)
        {
            text->overflow = c.mode;
            // Set to the opposite of what is expected, so the mode has to switch masking itself,
            // on or off.
            text->maskingActive = !c.masking;
            Size(50, 400);
            const int32_t before = rebuilt;
            Lay(U"abcdef");
            // Modes that cut run the layout a second time, but listeners must hear only about the
            // final result.
            EXPECT_EQ(rebuilt, before + 1) << c.mode << ": once, re-run or not";
            EXPECT_EQ(text->maskingActive, c.masking) << c.mode;
            EXPECT_EQ(Codes(Info().numChars), c.codes) << c.mode;
            int32_t shown = 0;
            for (int32_t i = 0; i < Info().numChars; ++i)
                shown += Rec(i).shown ? 1 : 0;
            EXPECT_EQ(shown, c.shown) << c.mode;
        }
    }

    TEST_F(Layout, AnEllipsisWithoutItsGlyphWarnsAndStillCuts)
    {
        text->overflow = TM::CutWithEllipsis;
        text->ellipsisGlyph = nullptr;
        Size(50, 400);
        // Removes earlier messages, so the font name found below comes from this build.
        TakeLog();
        Lay(U"abcdef");
        bool named = false;
        for (const std::string& line : TakeLog())
            named = named || line.find("Mono") != std::string::npos;
        EXPECT_TRUE(named);
        // The text is cut to three records all the same; a missing mark must not bring the whole
        // text back.
        EXPECT_EQ(Info().numChars, 3);
        EXPECT_TRUE(text->isTruncated);
    }

    // A width of 50 puts two letters and a space on each line, which gives four lines. Two of them
    // fill a page, so the second page starts at index 6.
    TEST_F(Layout, PagesRestartAtTheTopAndShowOnlyTheChosenPage)
    {
        text->wrap = true;
        text->overflow = TM::Paged;
        Size(50, 90);
        Lay(U"ab cd ef gh");
        // Two lines of 40 fit a page of 90.
        ASSERT_EQ(Info().numPages, 2);
        EXPECT_EQ(Info().pages[0].firstCharIndex, 0);
        EXPECT_EQ(Info().pages[1].firstCharIndex, 6);
        EXPECT_EQ(Info().pages[1].lastCharIndex, 10);
        EXPECT_FLOAT_EQ(Rec(6).baselineY, Rec(0).baselineY) << "each page starts at line drop 0";
        EXPECT_TRUE(Rec(0).shown);
        EXPECT_FALSE(Rec(6).shown);
        // The shown page counts from 1 while the page records count from 0, so 2 selects pages[1].
        text->shownPage = 2;
        Lay(U"ab cd ef gh");
        EXPECT_FALSE(Rec(0).shown);
        EXPECT_TRUE(Rec(6).shown);

        // The second line is taller than a page: cut at its second page
        // break instead of looping.
        Size(50, 30);
        text->shownPage = 1;
        // The small line is 20 high and fits the page of 30, the full size line is 40 high and
        // never will. Moving it to a new page cannot help, so the text is cut after a, b and the
        // line feed.
        Lay(U"<size=16>ab</size>\ncd");
        EXPECT_TRUE(text->isTruncated);
        EXPECT_EQ(Info().numChars, 3);
    }

    TEST_F(Layout, VerticalCutsKeepTheLinesThatFit)
    {
        struct Case
        {
            int32_t mode;
            std::u32string codes;
        };
        // Two lines of 40 fit into 90. The plain cut keeps the trailing space of the second line;
        // the ellipsis takes that space's place, so both results have six elements.
        const Case cases[] = {{TM::CutAtFit, U"ab cd "}, {TM::CutWithEllipsis, U"ab cd\u2026"}};
        for (const Case& c : cases)
        {
            text->wrap = true;
            text->overflow = c.mode;
            Size(50, 90);
            Lay(U"ab cd ef gh");
            EXPECT_EQ(Codes(Info().numChars), c.codes) << c.mode;
            EXPECT_TRUE(text->isTruncated);
            // The start of the overflow is recorded during a run, so a leftover value here would
            // mean the shortened text still did not fit.
            EXPECT_EQ(text->overflowStart, -1) << "the re-run fits";
        }
    }

    TEST_F(Layout, ContinueLinkedHandsTheRestOn)
    {
        // Each box is 50 by 50, room for one line of 40.
        const mrt::Ref<VE::RectTransform> rect = NewRect("Linked", nullptr, 50.0f, 50.0f);
        const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
        // Inactive while it gets its font and text, as with the fixture's own text.
        go->SetActive(false);
        const mrt::Ref<LayoutRecordingMeshText> linked = go->AddComponent<LayoutRecordingMeshText>();
        linked->fontAsset = font;
        linked->text = mrt::Str("");
        go->SetActive(true);
        text->set_LinkedText(linked);
        text->wrap = true;
        text->overflow = TM::ContinueLinked;
        Size(50, 50);
        Lay(U"ab cd ef");
        EXPECT_EQ(Info().numChars, 3) << "the first line stays";
        EXPECT_TRUE(text->isTruncated);
        EXPECT_EQ(linked->firstShownCharacter, 3);
        // The linked text gets the whole string and skips the first three elements, not a cut-off
        // tail, so indices mean the same in both.
        EXPECT_STREQ(linked->text->ToUtf8().c_str(), "ab cd ef");
        EXPECT_FALSE(linked->builds.empty());
    }

    TEST_F(Layout, LimitDescenderStopsTheBottomAtTheVisibleLimit)
    {
        // The baselines are 40 apart, so the three descenders lie 10, 50 and 90 below the first
        // baseline. With the rect's bottom at -100, a block ending at 50 puts the first baseline
        // at -50, and one ending at 90 puts it at -10.
        text->alignment = TM::AlignBottom + TM::AlignLeft;
        text->visibleLineCount = 1;
        for (const bool limit : {true, false})
        {
            text->limitDescender = limit;
            Lay(U"a\nb\nc");
            // The bottom freezes at the line whose number reaches the
            // limit (the second, descender 50 below the first baseline),
            // else it is the third's (90 below).
            EXPECT_FLOAT_EQ(Rec(0).baselineY, limit ? -50.0f : -10.0f) << limit;
        }
    }

    TEST_F(Layout, LineRecordsGrowByPowersOfTwoThenBy256)
    {
        // 2100 lines of 40 need 84000 units, so the height does not limit the count.
        Size(400, 100000);
        std::u32string many;
        for (int32_t i = 0; i < 2100; ++i)
            many += U"a\n";
        Lay(many);
        EXPECT_EQ(Info().numLines, 2100) << "the last line feed opens no line of its own";
        // Past the powers of two the buffer grows to the next multiple of 256: 8 x 256 = 2048 is
        // too small for 2100 lines, 9 x 256 = 2304 is enough.
        EXPECT_EQ(Info().lines.size(), 2304u);
    }

    // A glyph takes four vertices, or eight with box geometry, so two glyphs put the underline at
    // vertex 8 or 16. A wrong start would overwrite glyph quads.
    TEST_F(Layout, DecorationsStartAfterTheGlyphsOfTheFirstReference)
    {
        for (const bool box : {false, true})
        {
            // The recorder only appends, so the entries of the first round are dropped here.
            text->lines.clear();
            text->set_ThreeDimensional(box);
            Lay(U"<u>ab</u>");
            ASSERT_EQ(text->lines.size(), 1u);
            // Counts the glyphs alone; the underline is not included.
            EXPECT_EQ(text->materialRefs[0].useCount, 2);
            EXPECT_EQ(text->lines[0].firstVertex, (box ? 8 : 4) * 2) << box;
        }
    }

    TEST_F(Layout, SubPartMeshesGetTheirBuffersWithUnusedPositionsZeroed)
    {
        // The fallback font supplies the glyph the main font lacks, which sends it to a second
        // material with its own mesh.
        const mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", {0x263A});
        font->fallbackFonts->Add(fallback);
        // Three fallback glyphs make the second buffer larger than the single glyph laid out later
        // needs, so unused vertices are left over.
        Lay(U"\u263A\u263Aa\u263A");
        ASSERT_EQ(Info().numMaterials, 2);
        const TM::MTX_MeshInfo& part = Info().meshes[1];
        (*part.positions)[part.positions->Length() - 1] = VE::Vector3(5.0f, 5.0f, 5.0f);
        Lay(U"a\u263A");
        ASSERT_EQ(part.usedVertexCount, 4);
        // The value planted in the last vertex must be gone too. A leftover position would keep
        // drawing a stale quad.
        for (int32_t v = 4; v < part.positions->Length(); ++v)
            EXPECT_EQ((*part.positions)[v], VE::Vector3(0.0f, 0.0f, 0.0f)) << v;
        ASSERT_TRUE(text->subMeshes[1]);
        // The mesh is as long as the whole buffer, not as the used part, which is why the unused
        // positions have to be zero.
        EXPECT_EQ(text->subMeshes[1]->GetPartMesh()->get_vertexCount(), part.positions->Length());
    }

    // The search halves the range between a size that fits and one that does not, and rounds to
    // 0.05.
    TEST_F(Layout, AutoSizeBisectsOnTwentiethsOfAPoint)
    {
        text->autoFit = true;
        text->autoFitMin = 10.0f;
        text->autoFitMax = 40.0f;
        text->baseFontSize = 20.0f;
        // A line 1.25 x the size high fits 17 for sizes up to 13.6.
        Size(400, 17);
        // First the ordinary path, to learn which size the text settles on; the same search is
        // then repeated with the recording policy.
        text->set_Text(mrt::Str("ab"));
        text->RebuildNow();
        const float settled = text->fontSize;
        SizeRecordingPolicy policy(*text);
        // The pass counter and both bounds are state of the search. Without resetting them, the
        // second search would go on from where the first ended.
        text->buildPasses = 0;
        text->fontSize = 20.0f;
        text->autoFitUpper = 40.0f;
        text->autoFitLower = 10.0f;
        TM::TextGeometryBuilder(*text, policy).Build();
        // 20 is too high, so the next try is halfway to 10, and so on. 12.5 fits and 13.75 does
        // not; their middle 13.125 is rounded to 13.15. 13.6 fits exactly, as 13.6 x 1.25 = 17,
        // then 13.7 and 13.65 fail and the search returns to it.
        const std::vector<float> expected = {20, 15, 12.5f, 13.75f, 13.15f, 13.45f, 13.6f, 13.7f, 13.65f, 13.6f};
        ASSERT_EQ(policy.sizes.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(policy.sizes[i], expected[i], 1e-4f) << i;
        EXPECT_FLOAT_EQ(settled, 13.6f);
    }

    TEST_F(Layout, AutoSizeEdges)
    {
        text->autoFit = true;
        text->widthSqueezeLimit = 5.0f;
        text->baseFontSize = 32.0f;

        // The text needs 96 of 40 units, so both shrinking and squeezing would be tried if the
        // range allowed it.
        text->autoFitMin = text->autoFitMax = 32.0f;
        Size(40, 400);
        Lay(U"abcdef");
        EXPECT_FLOAT_EQ(text->fontSize, 32.0f) << "equal limits never change the size";
        EXPECT_EQ(text->widthSqueeze, 0.0f);

        text->autoFitMin = 10.0f;
        text->autoFitMax = 32.0f;
        Size(400, 400);
        Lay(U"abc");
        EXPECT_FLOAT_EQ(text->fontSize, 32.0f);
        // The base size is already the maximum and the text fits, so there is nothing left to try.
        EXPECT_EQ(text->buildPasses, 1) << "laid out once";

        text->wrap = true;
        Size(20, 400);
        Lay(U"abcdefgh");
        EXPECT_FLOAT_EQ(text->fontSize, 10.0f) << "a word too wide at every size ends at the minimum";
        // The limit is given in percent and the squeeze as a fraction: 5 becomes 0.05. Even so,
        // one word of eight glyphs 5 wide does not fit into 20, so the search ends at both limits.
        EXPECT_NEAR(text->widthSqueeze, 0.05f, 1e-4f);
        // Broken anywhere at the minimum (two glyphs a line; the first break
        // only relaxes the no-break rules): the search never grows.
        text->widthSqueezeLimit = 0.0f;
        text->baseFontSize = 10.0f;
        Size(10, 400);
        Lay(U"abcdefgh");
        EXPECT_FLOAT_EQ(text->fontSize, 10.0f);
        EXPECT_EQ(text->buildPasses, 1);
        EXPECT_GE(Info().numLines, 2);

        // Taken afresh, as the next build must not raise anything at all.
        const int32_t before = rebuilt;
        // Halving from a million down to 0.05 takes more than 20 passes.
        text->widthSqueezeLimit = 0.0f;
        text->autoFitMin = 0.05f;
        text->baseFontSize = 1000000.0f;
        text->autoFitMax = 1000000.0f;
        Size(1, 1);
        Lay(U"abcdefgh");
        EXPECT_EQ(rebuilt, before) << "past the pass limit nothing is built or raised";

        // A squeeze limit past a full squeeze, or not a number, from a stored
        // text: the search still ends, at most fully squeezed.
        for (float limit : {1.0e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        {
            // The range is set again in each round, because the case before left bounds that never
            // settle.
            text->widthSqueezeLimit = limit;
            text->autoFitMin = 10.0f;
            text->autoFitMax = 32.0f;
            text->baseFontSize = 32.0f;
            Size(20, 400);
            Lay(U"abcdefgh");
            // A comparison with not a number is false, so this also fails if the squeeze itself
            // became one.
            EXPECT_LE(text->widthSqueeze, 1.0f) << limit;
            // Measuring runs a search of its own, separate from the build, and must be bounded in
            // the same way.
            text->MeasureText(false, 32.0f, 20.0f, 400.0f);
            EXPECT_LE(text->widthSqueeze, 1.0f) << "the measuring pass ends too";
        }
    }

    // The top edge is at 100, less the ascender gives 70; the bottom is at -100, plus 10 gives
    // -90. The block from -10 to 30 has its middle at 10, so centring puts the baseline at -10,
    // and half the cap height of 20 gives the same.
    TEST_F(Layout, TheVerticalAnchorPlacesTheBlock)
    {
        struct Case
        {
            int32_t alignment;
            float penX, baselineY;
        };
        // Rect 400 x 200 about its centre; ascender 30, descender -10,
        // ink from -10 to 30, cap height 20.
        const Case cases[] = {
            {TM::AlignTopLeft, -200, 70},
            {TM::AlignMiddle + TM::AlignLeft, -200, -10},
            {TM::AlignBottom + TM::AlignLeft, -200, -90},
            {TM::AlignBaseline + TM::AlignLeft, -200, 0},
            {TM::AlignGeometryMiddle + TM::AlignLeft, -200, -10},
            {TM::AlignCapMiddle + TM::AlignLeft, -200, -10},
            {259, 0, 0},
        };
        for (const Case& c : cases)
        {
            text->alignment = c.alignment;
            Lay(U"a");
            EXPECT_FLOAT_EQ(Rec(0).penX, c.penX) << c.alignment;
            EXPECT_FLOAT_EQ(Rec(0).baselineY, c.baselineY) << c.alignment;
        }
    }

    TEST_F(Layout, LinesAlignAndJustify)
    {
        text->rightToLeft = true;
        text->alignment = TM::AlignTopLeft;
        Lay(U"ab");
        // The first record lies one advance further left than the line's start, because the pen
        // moves before the glyph is placed in this direction.
        EXPECT_FLOAT_EQ(Rec(0).penX, -200.0f - LineAt(0).maxPenAdvance + -16.0f);
        text->alignment = TM::AlignTop + TM::AlignRight;
        Lay(U"ab");
        // The last 16 units belong to the glyph itself: it starts at 184 and ends at the right
        // edge of 200.
        EXPECT_NEAR(Rec(0).nextPenX + 16.0f, 200.0f, 1e-3f) << "right to left ends at the right edge";
        text->rightToLeft = false;

        text->wrap = true;
        Size(100, 400);
        text->alignment = TM::AlignTop + TM::AlignJustified;
        Lay(U"a b c d e f");
        // "a b c " and "d e f": only the first is spread, its trailing
        // space is no gap.
        EXPECT_NEAR(Rec(4).topRightCorner.x, 50.0f, 1e-3f) << "the last glyph before the trailing space";
        // The f is the fifth element of its line, so unspread it stands 4 x 16 = 64 from the left
        // edge at -50.
        EXPECT_NEAR(Rec(10).penX, -50.0f + 64.0f, 1e-3f) << "the last line is not spread";
        text->alignment = TM::AlignTop + TM::AlignJustifiedAllLines;
        Lay(U"a b c d e f");
        EXPECT_NEAR(Rec(10).topRightCorner.x, 50.0f, 1e-3f) << "a flush paragraph spreads every line";

        // A line with one glyph and otherwise no separators: no divisor.
        Lay(U"a\u0085");
        // A division by zero gaps would show up here as an infinite or undefined position.
        for (int32_t i = 0; i < Info().numChars; ++i)
            EXPECT_TRUE(std::isfinite(Rec(i).penX) && std::isfinite(Rec(i).topRightCorner.x)) << i;
    }

    // Elements past the count are still laid out and keep their place in the buffer, but their
    // positions are zeroed so that nothing is drawn.
    TEST_F(Layout, VisibleCountKeepsGeometryForTheFirstElements)
    {
        text->visibleCharacterCount = 5;
        Lay(U"abcdefg");
        const mrt::Array<VE::Vector3>& positions = *Info().meshes[0].positions;
        for (int32_t i = 0; i < 7; ++i)
        {
            const bool kept = positions[Rec(i).firstVertex] != VE::Vector3(0.0f, 0.0f, 0.0f);
            EXPECT_EQ(kept, i < 5) << i;
            EXPECT_EQ(Rec(i).shown, i < 5) << i;
        }
        // Seven glyphs use 28 vertices, and the hidden two are part of that count.
        EXPECT_EQ(Info().meshes[0].usedVertexCount >= 28, true) << "hidden ones still filled";
    }

    TEST_F(Layout, SecondTextureCoordinatesPackAndCarryTheScale)
    {
        // Two values from 0 to 1 share one float, each in steps of 1/511, the first multiplied by
        // 4096: 511 x 4096 + 511 = 2093567. Dividing by 4096 and rounding down, as below, recovers
        // the first.
        EXPECT_EQ(TM::MTX_TextBase::PackUnitPair(1.0f, 1.0f), 2093567.0f);
        Lay(U"a<b>b</b>");
        EXPECT_FLOAT_EQ(Rec(0).vertexTopRight.texCoord1.x, 2093567.0f);
        EXPECT_FLOAT_EQ(Rec(0).vertexBottomLeft.texCoord1.x, 0.0f);
        EXPECT_GT(Rec(0).vertexTopRight.texCoord1.y, 0.0f);
        // The sign marks bold, so readers of the scale must take its absolute value.
        EXPECT_LT(Rec(1).vertexTopRight.texCoord1.y, 0.0f) << "bold glyphs carry a negative scale";

        struct Case
        {
            int32_t horizontal;
            float uRightOfSecondLineEnd;
        };
        // Two lines "ab" / "abcd" of a 64 wide ink box: the second line's
        // last glyph ends at the line's right and the text's right.
        const Case cases[] = {{TM::PerLine, 1.0f}, {TM::WholeText, 1.0f}};
        for (const Case& c : cases)
        {
            text->uvModeHorizontal = c.horizontal;
            Lay(U"ab\nabcd");
            const float u = std::floor(Rec(6).vertexTopRight.texCoord1.x / 4096.0f) / 511.0f;
            EXPECT_NEAR(u, c.uRightOfSecondLineEnd, 2.0f / 511.0f) << c.horizontal;
            const float firstLineEnd = std::floor(Rec(1).vertexTopRight.texCoord1.x / 4096.0f) / 511.0f;
            // The first line is 32 wide and the longer one 64. Measured against its own line, its
            // last glyph ends at 1; measured against the whole text, at 0.5. The tolerance is two
            // packing steps.
            EXPECT_NEAR(firstLineEnd, c.horizontal == TM::PerLine ? 1.0f : 0.5f, 2.0f / 511.0f) << c.horizontal;
        }

        // Keep-aspect across a 16 x 40 glyph (aspect 0.4), per character
        // upwards: u runs from 0.3 to 0.7.
        text->uvModeHorizontal = TM::KeepAspect;
        text->uvModeVertical = TM::PerCharacter;
        Lay(U"a");
        // The 0.4 wide range is centred between 0 and 1, which leaves 0.3 on either side.
        EXPECT_NEAR(std::floor(Rec(0).vertexBottomLeft.texCoord1.x / 4096.0f) / 511.0f, 0.3f, 2.0f / 511.0f);
        EXPECT_NEAR(std::floor(Rec(0).vertexTopRight.texCoord1.x / 4096.0f) / 511.0f, 0.7f, 2.0f / 511.0f);
    }

    TEST_F(Layout, WordsCountContractionsHyphensAndLeadingSpaces)
    {
        struct Case
        {
            std::u32string input;
            int32_t words;
            int32_t firstLength;
        };
        // An apostrophe inside a word does not split it, and a hyphen standing alone counts as a
        // word. A leading space opens an empty word, so the first length is 0 and the letter
        // belongs to the second word.
        const Case cases[] = {
            {U"don't", 1, 5},
            {U"a - b", 3, 1},
            {U" a", 2, 0},
            {U"!!", 1, 0},
        };
        for (const Case& c : cases)
        {
            Lay(c.input);
            EXPECT_EQ(Info().numWords, c.words) << std::string(c.input.begin(), c.input.end());
            // Punctuation alone counts as a word, but its length is not checked.
            if (c.input != U"!!")
            {
                EXPECT_EQ(Info().words[0].numChars, c.firstLength) << std::string(c.input.begin(), c.input.end());
            }
        }
    }

    TEST_F(Layout, UnderlinesStrikesAndHighlightsRunAsTheStylesDo)
    {
        text->wrap = true;
        Size(50, 400);
        Lay(U"<u>ab cd</u>");
        ASSERT_EQ(text->lines.size(), 2u) << "the line break ends the run";
        // The first underline stops at the b and not under the trailing space; the second starts
        // again at c, which is element 3.
        EXPECT_FLOAT_EQ(text->lines[0].end.x, Rec(1).topRightCorner.x);
        EXPECT_FLOAT_EQ(text->lines[1].start.x, Rec(3).bottomLeftCorner.x);

        Size(400, 400);
        // Records from the wrapped text are dropped, as the recorder adds to its list on each
        // build.
        text->lines.clear();
        Lay(U"<u>a<color=#FF0000><u>b</u></color></u>");
        ASSERT_EQ(text->lines.size(), 2u) << "a colour splits the underline";
        EXPECT_NE(text->lines[0].color.g, text->lines[1].color.g);

        text->lines.clear();
        // The strike's position and thickness depend on the size, so one line cannot serve both
        // glyphs.
        Lay(U"<s>a<size=20>b</size></s>");
        EXPECT_EQ(text->lines.size(), 2u) << "a size change ends the strike";

        Lay(U"<mark=#FF000080>a</mark><mark=#00FF0080>b</mark>");
        ASSERT_EQ(text->highlights.size(), 2u);
        // Neighbouring highlights meet halfway between the two glyphs, so translucent colours
        // leave no gap and do not overlap.
        EXPECT_FLOAT_EQ(text->highlights[0].end.x, (Rec(0).topRightCorner.x + Rec(1).bottomLeftCorner.x) * 0.5f);
        EXPECT_FLOAT_EQ(text->highlights[1].start.x, text->highlights[0].end.x);
    }

    TEST_F(Layout, OutputModesAndNotifications)
    {
        Lay(U"ab");
        const mrt::Ref<VE::Mesh> mesh = text->GetMesh();
        const int32_t before = rebuilt;
        // With the mode at 0 the mesh gets no upload, yet records and notification must be
        // complete for code that only reads the layout.
        text->meshUpdateMode = 0;
        text->set_Text(mrt::Str("abcd"));
        text->RebuildNow();
        EXPECT_EQ(rebuilt, before + 1) << "notified without an upload";
        EXPECT_EQ(Info().numChars, 4) << "the layout is complete";
        // Returns to the uploading mode before the quad order is checked.
        text->meshUpdateMode = 255;

        text->quadOrder = 0;
        Lay(U"ab");
        const VE::Vector3 first = (*Info().meshes[0].positions)[0];
        text->quadOrder = 1;
        Lay(U"ab");
        // With two glyphs the first quad changes from vertices 0 to 3 to vertices 4 to 7 when the
        // order is reversed, so its first corner is now at 4.
        EXPECT_EQ((*Info().meshes[0].positions)[4], first) << "quads reversed";
    }
}
