/*
 * Covers two separate right-to-left paths. The converter tests feed UTF-16 text to static
 * functions and compare the display-order and the shaped results. The setter tests check the run
 * and character helpers on plain strings first, then push text through the setter entry points
 * into a component and read back its text, alignment and direction flag. State that outlasts a
 * call sits in the converter's static digit mode and in the component's remembered alignment, so
 * the order of calls inside a test matters. Component tests clear the dirty marks between
 * arranging and acting.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Platform/ArabicShaping/ArabicShaping.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/rtl/RtlTextConverter.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace TextMeshTest
{
    namespace
    {
        using TM::RtlTextConverter;
        using TM::RtlTextSetter;

        // seen, lam, alef, meem; shaped: initial seen, final lam-alef, isolated meem.
        const std::u16string kSalam = u"\u0633\u0644\u0627\u0645";
        // Four letters become three code units because lam and alef join into one, so indices into
        // the input do not fit the shaped text.
        const std::u16string kSalamShaped = u"\uFEB3\uFEFC\uFEE1";
        const std::u16string kSalamShapedReversed = u"\uFEE1\uFEFC\uFEB3";

        // Both sides of a comparison go through this, since gtest prints a std::string as text
        // when a check fails.
        std::string Utf8(std::u16string_view s) { return mrt::Utf16ToUtf8(s); }

        // The converter's error is a managed class of the package.
        class RtlConverter : public ::testing::Test
        {
        protected:
            void SetUp() override { RegisterClassesOnce(); }
        };
    }

    TEST_F(RtlConverter, ConvertsPiecesInDisplayOrder)
    {
        struct Case
        {
            const char* what;
            std::u16string input;
            // What Convert must return: the pieces in display order, with tags whole and Latin
            // words still readable.
            std::u16string converted;
            // What ShapeText must return: letters joined, logical order kept.
            std::u16string shaped;
        };
        // The mixed case shows the method. "ab <b>cd</b> ef" splits into "ab ", the tagged piece
        // and " ef"; each is reversed with its Latin words kept, giving " ab", "<b>cd</b>" and "ef
        // ", and the pieces are joined last to first. For the unknown tag the pieces are "<",
        // "u>x", "<" and "/u>", which joined backwards give "/u><u>x<".
        const Case cases[] = {
            {"empty", u"", u"", u""},
            {"Latin words change places", u"Hello world", u"world Hello", u"Hello world"},
            {"two Arabic words, letters and space reversed", kSalam + u" " + kSalam, kSalamShapedReversed + u" " + kSalamShapedReversed,
             kSalamShaped + u" " + kSalamShaped},
            {"tags stay, inner text reversed", u"<b>" + kSalam + u"</b>", u"<b>" + kSalamShapedReversed + u"</b>", u"<b>" + kSalamShaped + u"</b>"},
            {"a valued tag", u"<color=red>" + kSalam + u"</color>", u"<color=red>" + kSalamShapedReversed + u"</color>",
             u"<color=red>" + kSalamShaped + u"</color>"},
            {"exactly nested tags", u"<b><i>" + kSalam + u"</i></b>", u"<b><i>" + kSalamShapedReversed + u"</i></b>",
             u"<b><i>" + kSalamShaped + u"</i></b>"},
            {"plain, tagged, plain: third, second, first", u"ab <b>cd</b> ef", u"ef <b>cd</b> ab", u"ab <b>cd</b> ef"},
            {"a lone '<' stays", u"a < b", u"b < a", u"a < b"},
            {"an unknown tag's '<' is a piece of its own", u"<u>x</u>", u"/u><u>x<", u"<u>x</u>"},
            // The opening tag's '>' is the closing tag's: the piece is all tag.
            {"opening tag run into its closing tag", u"<size=</size>", u"<size=</size>", u"<size=</size>"},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(Utf8(RtlTextConverter::Convert(c.input, 0)), Utf8(c.converted)) << c.what;
            EXPECT_EQ(Utf8(RtlTextConverter::ShapeText(c.input, 0)), Utf8(c.shaped)) << c.what;
        }
        // The overload for managed strings must give the same result as the UTF-16 one, but it
        // throws on a null reference instead of handing null back.
        EXPECT_EQ(RtlTextConverter::Convert(mrt::Str(u"Hello world"), 0)->View(), u"world Hello");
        EXPECT_THROW(RtlTextConverter::Convert(mrt::Ref<mrt::String>(), 0), mrt::Thrown<mrt::NullReferenceException>);
    }

    TEST_F(RtlConverter, StoresTheDigitModeAndHandsItToTheKit)
    {
        // Modes 0, 1 and 2 are kept; the out-of-range 7 and -1 are both stored as 0 and leave the
        // digits as they were. In every row "12" keeps its digit order, since digits form a
        // left-to-right run.
        const struct
        {
            int32_t mode;
            int32_t stored;
            std::u16string digits;
        } cases[] = {{0, 0, u"12"}, {1, 1, u"\u0661\u0662"}, {2, 2, u"\u06F1\u06F2"}, {7, 0, u"12"}, {-1, 0, u"12"}};
        for (const auto& c : cases)
        {
            EXPECT_EQ(Utf8(RtlTextConverter::Convert(u"12", c.mode)), Utf8(c.digits)) << c.mode;
            // Convert writes the static mode on each call, so a value left by the previous row
            // cannot satisfy this check unless both rows expect the same one.
            EXPECT_EQ(RtlTextConverter::mode, c.stored) << c.mode;
            // The shaping code must receive the corrected mode, for instance 0 and not the 7 that
            // was passed in.
            EXPECT_EQ(ArabicShaping::LastMode(), c.stored) << c.mode;
        }
    }

    TEST_F(RtlConverter, TagTestsIgnoreCaseAndArabicRanges)
    {
        EXPECT_TRUE(RtlTextConverter::StartsWithOpeningTag(u"<B>x"));
        EXPECT_TRUE(RtlTextConverter::StartsWithOpeningTag(u"<Color=#fff>"));
        // A known name is not enough: without its '>' the text does not start with a tag.
        EXPECT_FALSE(RtlTextConverter::StartsWithOpeningTag(u"<b"));
        EXPECT_TRUE(RtlTextConverter::EndsWithClosingTag(u"x</SIZE>"));
        EXPECT_FALSE(RtlTextConverter::EndsWithClosingTag(u"x</u>"));
        // The first four rows are the inclusive ends of the two accepted ranges, 0600 to 06FF and
        // FE70 to FEFF. The others lie one step outside an end and catch an off-by-one in either
        // direction.
        const struct
        {
            char16_t c;
            bool arabic;
        } ranges[] = {{0x0600, true}, {0x06FF, true}, {0xFE70, true}, {0xFEFF, true}, {0x05FF, false}, {0xFE6F, false}, {0x0700, false}};
        for (const auto& r : ranges)
            EXPECT_EQ(RtlTextConverter::ContainsArabic(std::u16string(1, r.c)), r.arabic) << static_cast<int>(r.c);
        // The whole string is turned back to front and the runs "ab" and "12" are then readable
        // again, so "ab 12 " before the Arabic becomes " 12 ab" after it.
        EXPECT_EQ(Utf8(RtlTextConverter::ReverseKeepingLtrRuns(u"ab 12 " + kSalamShaped)), Utf8(kSalamShapedReversed + u" 12 ab"));
    }

    TEST_F(RtlConverter, RaisesItsTwoErrors)
    {
        EXPECT_THROW(RtlTextConverter::Convert(u"x <b>never closed", 0), mrt::Thrown<TM::RtlTextConversionException>);
        // The opening <B> is recognised whatever its case, but </B> is not accepted as its end, so
        // this fails like a tag that is never closed.
        EXPECT_THROW(RtlTextConverter::Convert(u"<B>upper case closing</B>", 0), mrt::Thrown<TM::RtlTextConversionException>);
        // A valued tag whose '>' is absent raises a different type from the two cases above; code
        // that handles converter errors has to reckon with both.
        EXPECT_THROW(RtlTextConverter::Convert(u"<color=red and no end", 0), mrt::Thrown<mrt::KeyNotFoundException>);
    }

    TEST_F(RtlConverter, DeepNestingDoesNotExhaustTheStack)
    {
        // The outer tag differs from the 100,000 inner ones, so the first </b> is also the end of
        // the string. With <i> outside, the innermost </i> would end the piece. One call frame per
        // level would be too deep for a normal stack, so nesting has to be handled without
        // recursion.
        std::u16string text = u"<b>";
        for (int i = 0; i < 100000; ++i)
            text += u"<i>";
        text += u"x";
        for (int i = 0; i < 100000; ++i)
            text += u"</i>";
        text += u"</b>";
        // The first closing tag of "<b>" ends the piece, so its inner text
        // nests exactly.
        EXPECT_EQ(RtlTextConverter::Convert(text, 0), text);
    }

    // ---- the setter ----

    TEST(RtlTextSetter, MirrorAlignmentSwapsLeftAndRightOfTheSixRows)
    {
        // An alignment is one of these row values plus a horizontal part. Mirroring exchanges the
        // parts 1 and 4 and keeps 2, so 256 + 1 = 257 becomes 260 and back, while 258 stays. With
        // the first argument false the value passes through.
        const int32_t rows[] = {256, 512, 1024, 2048, 4096, 8192};
        for (int32_t row : rows)
        {
            EXPECT_EQ(RtlTextSetter::MirrorAlignment(true, row + 1), row + 4) << row;
            EXPECT_EQ(RtlTextSetter::MirrorAlignment(true, row + 4), row + 1) << row;
            EXPECT_EQ(RtlTextSetter::MirrorAlignment(true, row + 2), row + 2) << row;
            EXPECT_EQ(RtlTextSetter::MirrorAlignment(false, row + 1), row + 1) << row;
        }
        EXPECT_EQ(RtlTextSetter::MirrorAlignment(true, 514), 514);
        EXPECT_EQ(RtlTextSetter::MirrorAlignment(false, 257), 257);
    }

    TEST(RtlTextSetter, ConvertLinesReversesLeftToRightRuns)
    {
        // Unshaped letters, expected back unchanged: this step only reorders runs and joins no
        // letters.
        const std::u16string arabic = u"\u0633\u0644\u0645";
        // Where the input has more than one run, the result ends in an added space; "abc" is a
        // single run and gets none. In "-5 ab" the minus stands alone and "5 ab" is reversed as
        // one run, giving "-" + "ba 5" + " ".
        const struct
        {
            const char* what;
            std::u16string input;
            std::u16string expected;
        } cases[] = {
            {"empty", u"", u""},
            {"one run, no space added", u"abc", u"cba"},
            {"Arabic run takes the space, Latin reversed", arabic + u" Hello world", arabic + u" dlrow olleH "},
            {"a leading minus before a digit is a right-to-left run", u"-5 ab", u"-ba 5 "},
            {"a tag is kept in logical order", u"ab<b>", u"ba<b> "},
            {"braces are kept", u"x{0}", u"x{0} "},
            {"sentence punctuation breaks the run", u"ab!", u"ba! "},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Utf8(RtlTextSetter::ConvertLines(c.input)), Utf8(c.expected)) << c.what;
        // Null comes back as null here, unlike the converter, which throws.
        EXPECT_FALSE(RtlTextSetter::ConvertLines(mrt::Ref<mrt::String>()));
    }

    TEST(RtlTextSetter, CharacterTests)
    {
        // A run that is a single bracket once its spaces are dropped comes back mirrored and
        // without them. Other runs keep their spaces, so "ab " turns into " ba".
        EXPECT_EQ(Utf8(RtlTextSetter::ReverseRun(u" ( ")), ")");
        EXPECT_EQ(Utf8(RtlTextSetter::ReverseRun(u")")), "(");
        EXPECT_EQ(Utf8(RtlTextSetter::ReverseRun(u"ab ")), " ba");
        // Whether a full stop counts depends on its surroundings: not between digits, not at index
        // 0 and not after a single letter, but yes after "ab". A question mark counts after one
        // letter too.
        EXPECT_FALSE(RtlTextSetter::IsSentencePunctuation(u"3.5", 1));
        EXPECT_TRUE(RtlTextSetter::IsSentencePunctuation(u"ab.", 2));
        EXPECT_FALSE(RtlTextSetter::IsSentencePunctuation(u"a.", 1));
        EXPECT_FALSE(RtlTextSetter::IsSentencePunctuation(u".ab", 0));
        EXPECT_TRUE(RtlTextSetter::IsSentencePunctuation(u"a?b", 1));
        // U+024F is the last character of the range and control characters such as 0x1F fall below
        // it.
        EXPECT_TRUE(RtlTextSetter::IsLatinRange(0x024F));
        EXPECT_FALSE(RtlTextSetter::IsLatinRange(0x0250));
        EXPECT_FALSE(RtlTextSetter::IsLatinRange(0x1F));
        EXPECT_TRUE(RtlTextSetter::IsMinusBeforeDigit(u"-1", 0));
        // A minus in the last position has no next character to look at, so the answer must be
        // false without reading past the end.
        EXPECT_FALSE(RtlTextSetter::IsMinusBeforeDigit(u"a-", 1));
        EXPECT_FALSE(RtlTextSetter::IsMinusBeforeDigit(u"-a", 0));
        const char16_t separators[] = {10, 13, u' ', u'[', u']'};
        for (char16_t c : separators)
            EXPECT_TRUE(RtlTextSetter::IsRunSeparator(c)) << static_cast<int>(c);
        EXPECT_FALSE(RtlTextSetter::IsRunSeparator(u'\t'));
    }

    namespace
    {
        // A text component that holds the setter's slot, as both components do.
        class SlotText final : public TM::MTX_TextBase
        {
            MRT_CLASS(SlotText, TM::MTX_TextBase)
        public:
            // Empty until a setter call fills it; set_Alignment alone does not.
            mrt::Nullable<int32_t> rememberedAlignment;
            // The setter works on the component's own field through this pointer, so the
            // remembered value lives exactly as long as the component.
            mrt::Nullable<int32_t>* RememberedAlignmentSlot() override { return &rememberedAlignment; }

            // One counter serves all four dirty calls, because Untouched asks only whether there
            // was one. The overrides do not call the base.
            int32_t dirtyCalls = 0;
            void SetAllDirty() override { ++dirtyCalls; }
            void SetLayoutDirty() override { ++dirtyCalls; }
            void SetVerticesDirty() override { ++dirtyCalls; }
            void SetMaterialDirty() override { ++dirtyCalls; }

            // Clears the marks left by arranging a test. The text and the remembered alignment
            // stay, as the setter's later decisions depend on them.
            void Forget()
            {
                dirtyCalls = 0;
                propertiesDirty = sizeDirty = inputDirty = false;
            }
            bool Untouched() const { return dirtyCalls == 0 && !propertiesDirty && !sizeDirty && !inputDirty; }
        };

        void RegisterSlotText(mrt::Assembly& a) { a.Register<SlotText>("TextMeshTest", "SlotText"); }

        class RtlSetter : public TextBaseFixture
        {
        protected:
            void SetUp() override
            {
                TextBaseFixture::SetUp();
                RegisterTestClasses(&RegisterSlotText);
            }
            // The alignment is assigned before Forget, so a test starts with that alignment, no
            // dirty marks and an empty remembered slot.
            mrt::Ref<SlotText> NewSlotText(int32_t alignment)
            {
                mrt::Ref<SlotText> text = NewGraphic<SlotText>("Text", nullptr);
                text->set_Alignment(alignment);
                text->Forget();
                return text;
            }
        };
    }

    TEST_F(RtlSetter, RemembersTheFirstAlignmentAndMirrorsItWithTheDecision)
    {
        mrt::Ref<SlotText> text = NewSlotText(513);
        RtlTextSetter::SetCanvasText(text, mrt::Str("a"));
        ASSERT_TRUE(text->rememberedAlignment.HasValue());
        // The slot keeps the unmirrored value, and later calls start from it. The 516 below is
        // therefore 513 mirrored; starting from the shown alignment instead would flip the text
        // back on every second call.
        EXPECT_EQ(text->rememberedAlignment.Value(), 513);
        EXPECT_EQ(text->get_Alignment(), 513);

        // The right-to-left flag as the call begins is the decision.
        text->set_RightToLeft(true);
        RtlTextSetter::SetCanvasText(text, mrt::Str("a"));
        EXPECT_EQ(text->get_Alignment(), 516);
        EXPECT_TRUE(text->get_RightToLeft()) << "on again for the reordered text";

        text->set_RightToLeft(false);
        // Another entry point must use the same remembered value, as does the mesh one further
        // down.
        RtlTextSetter::SetCanvasTextAlt(text, mrt::Str("a"));
        EXPECT_EQ(text->get_Alignment(), 513);

        // Other code's alignment gives way to the remembered one, even
        // when the text is unchanged.
        text->set_Alignment(1028);
        RtlTextSetter::SetMeshText(text, mrt::Str("a"));
        EXPECT_EQ(text->get_Alignment(), 513);
        EXPECT_EQ(text->rememberedAlignment.Value(), 513);
    }

    TEST_F(RtlSetter, AssignsOnlyAChangedText)
    {
        mrt::Ref<SlotText> text = NewSlotText(257);
        RtlTextSetter::SetCanvasText(text, mrt::Str("shown"));
        EXPECT_EQ(RtlTextSetter::GetCanvasText(text)->View(), u"shown");
        // Drops the marks of the first assignment, so the next check sees only what the repeated
        // call does.
        text->Forget();
        RtlTextSetter::SetCanvasText(text, mrt::Str("shown"));
        EXPECT_TRUE(text->Untouched());

        // Null to null is equal; a null over a text is assigned as it is.
        mrt::Ref<SlotText> empty = NewSlotText(257);
        // A new component's text is null, which makes this the null-to-null case.
        RtlTextSetter::SetMeshText(empty, nullptr);
        EXPECT_TRUE(empty->Untouched());
        RtlTextSetter::SetMeshText(text, nullptr);
        EXPECT_FALSE(RtlTextSetter::GetMeshText(text));
        EXPECT_THROW(RtlTextSetter::SetCanvasText(nullptr, mrt::Str("x")), mrt::Thrown<mrt::NullReferenceException>);
    }

    TEST_F(RtlSetter, RightToLeftShapesAndReordersTheText)
    {
        mrt::Ref<SlotText> text = NewSlotText(257);
        text->set_RightToLeft(true);
        // Mode 1 replaces the digits with Arabic ones, which is why they are not reversed together
        // with "ab". ASCII digits would share the Latin run, as "5 ab" does in the ConvertLines
        // cases.
        RtlTextSetter::SetMeshTextDigits(text, mrt::Str(kSalam + u" ab 12"), 1);
        // The Arabic run keeps its space, the Latin run is reversed with the
        // space before it, the digits (a run of their own) keep their order.
        EXPECT_EQ(Utf8(text->get_Text()->View()), Utf8(kSalamShaped + u"  ba \u0661\u0662 "));
        EXPECT_EQ(text->get_Alignment(), 260);
    }

    TEST_F(RtlSetter, AConverterErrorShowsTheTextUnconvertedAndIsLoggedOnce)
    {
        mrt::Ref<SlotText> text = NewSlotText(257);
        const mrt::Ref<mrt::String> broken = mrt::Str("<b>never closed");
        for (int call = 0; call < 2; ++call)
        {
            // Set before each call, because the flag's value as the call begins decides whether
            // the text is converted at all.
            text->set_RightToLeft(true);
            RtlTextSetter::SetCanvasText(text, broken);
        }
        EXPECT_EQ(text->get_Text()->View(), broken->View());
        // The failure affects the text alone: the alignment is still mirrored, from 257 to 260.
        EXPECT_EQ(text->get_Alignment(), 260);
        int reports = 0;
        // Lines are recognised by the broken text inside them, so two failing calls must leave
        // exactly one such line.
        for (const std::string& line : TakeLog())
            reports += line.find("<b>never closed") != std::string::npos ? 1 : 0;
        EXPECT_EQ(reports, 1);
    }

    TEST_F(RtlSetter, ABaseWithoutSlotRemembersNothing)
    {
        // RecordingText does not override the slot function. Had the first call remembered 513,
        // the second would put it back over the 1028.
        mrt::Ref<RecordingText> text = NewText();
        text->set_Alignment(513);
        RtlTextSetter::SetCanvasText(text, mrt::Str("a"));
        text->set_Alignment(1028);
        RtlTextSetter::SetCanvasText(text, mrt::Str("a"));
        EXPECT_EQ(text->get_Alignment(), 1028);
    }

    TEST_F(RtlSetter, ComponentVariantsConvertOncePerApply)
    {
        // The canvas variant is tested in the canvas world (TextMeshRtlCanvasTests.cpp).
        const mrt::Ref<VE::GameObject> meshObject = NewGameObject("Mesh");
        const mrt::Ref<VE::TextMeshComponent> mesh = meshObject->AddComponent<VE::TextMeshComponent>();
        mesh->set_text(mrt::Str("Hello world"));
        const mrt::Ref<TM::RtlTextMeshComponent> onMesh = meshObject->AddComponent<TM::RtlTextMeshComponent>();
        // Apply converts whatever text the mesh component holds and writes it back, keeping no
        // note that it did so. A second call therefore swaps the two words again.
        onMesh->Apply();
        EXPECT_EQ(mesh->get_text()->View(), u"world Hello");
        onMesh->Apply();
        EXPECT_EQ(mesh->get_text()->View(), u"Hello world") << "each Apply converts again";

        // With no text mesh component on the same object there is nothing to convert, and Apply
        // throws instead of returning quietly.
        const mrt::Ref<TM::RtlTextMeshComponent> alone = NewGameObject("Alone")->AddComponent<TM::RtlTextMeshComponent>();
        EXPECT_THROW(alone->Apply(), mrt::Thrown<mrt::NullReferenceException>);
    }
}
