/*
 * Pins down the behaviour of a text component's base class through a recording subclass that logs
 * hook calls and keeps copies of values seen inside the hooks. A test makes a text with NewText,
 * calls Forget where setup would leave marks, runs one operation, then compares Flags() and calls
 * with exact expected values. The largest test is table-driven, with one row per property; the
 * rest cover defaults, failures, linked texts, material-backed getters, scaling and layout-only
 * passes. Many tests write public fields directly rather than through setters, because a direct
 * write runs no hook and so leaves the record empty.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Graphics/Mesh.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/assets/ShaderProperties.h"

namespace TextMeshTextBaseTestsFile
{
    using namespace TextMeshTest;
    using Calls = std::vector<std::string>;

    // An empty subclass is enough: TEST_F takes the suite name from the class, so the tests are
    // listed under TextBase while setup and helpers stay in the shared fixture.
    class TextBase : public TextBaseFixture
    {
    };

    // The no-op cases in the setter table reuse many of these defaults (36, 400, 257, 0.4, 99999),
    // so a changed default has to be changed there as well.
    TEST_F(TextBase, ConstructionGivesTheDefaults)
    {
        const mrt::Ref<RecordingText> t = NewText();
        // Floats, enums and integers are widened to double so that one table can hold them.
        // Widening is exact for float and int32_t, so EXPECT_EQ is valid here. The wrapBalance
        // entry has to stay 0.4f: the double 0.4 is a different number from the widened float and
        // the comparison would fail.
        const struct
        {
            const char* name;
            double got, expected;
        } numbers[] = {
            {"fontSize", t->fontSize, 36},
            {"baseFontSize", t->baseFontSize, 36},
            {"activeFontSize", t->activeFontSize, 36},
            {"weight", double(t->weight), 400},
            {"activeWeight", double(t->activeWeight), 400},
            {"alignment", double(t->alignment), 257},
            {"activeAlignment", double(t->activeAlignment), 257},
            {"wrapBalance", t->wrapBalance, 0.4f},
            {"lineHeight", t->lineHeight, -32767},
            {"overflowStart", double(t->overflowStart), -1},
            {"meshUpdateMode", double(t->meshUpdateMode), 255},
            {"visibleCharacterCount", double(t->visibleCharacterCount), 99999},
            {"visibleWordCount", double(t->visibleWordCount), 99999},
            {"visibleLineCount", double(t->visibleLineCount), 99999},
            {"shownPage", double(t->shownPage), 1},
            {"layoutFlexibleWidth", t->layoutFlexibleWidth, -1},
            {"layoutFlexibleHeight", t->layoutFlexibleHeight, -1},
            {"layoutWidthLimit", t->layoutWidthLimit, -1},
            {"overflow", double(t->overflow), 0},
            {"firstShownCharacter", double(t->firstShownCharacter), 0},
            {"inputKind", double(t->inputKind), 0},
            {"edgeWidth", t->edgeWidth, 0},
            {"LargeNegativeInt", double(TM::MTX_TextBase::LargeNegativeInt), -2147483647.0},
            {"LargePositiveInt", double(TM::MTX_TextBase::LargePositiveInt), 2147483647.0},
            {"LargePositiveFloat", TM::MTX_TextBase::LargePositiveFloat, 32767},
            {"LargeNegativeVector2.x", TM::MTX_TextBase::LargeNegativeVector2.x, -2147483648.0},
        };
        // EXPECT_EQ does not stop the test, so one run reports each wrong default, with the
        // streamed name telling which row it was.
        for (const auto& n : numbers)
            EXPECT_EQ(n.got, n.expected) << n.name;

        const struct
        {
            const char* name;
            bool got, expected;
        } flags[] = {
            {"tagsEnabled", t->tagsEnabled, true},
            {"escapesEnabled", t->escapesEnabled, true},
            {"limitDescender", t->limitDescender, true},
            {"ignoreRendererVisibility", t->ignoreRendererVisibility, true},
            {"rightToLeft", t->rightToLeft, false},
            {"wrap", t->wrap, false},
            {"autoFit", t->autoFit, false},
            {"isLinkedTarget", t->isLinkedTarget, false},
            {"threeDimensional", t->threeDimensional, false},
        };
        for (const auto& f : flags)
            EXPECT_EQ(f.got, f.expected) << f.name;

        // The bytes are widened to int so that a failure prints numbers; gtest would show unsigned
        // char values partly as characters. Comparing whole vectors also reports the four channels
        // together.
        auto bytes = [](VE::Color32 c) { return std::vector<int>{c.r, c.g, c.b, c.a}; };
        EXPECT_EQ(bytes(t->color32), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_EQ(bytes(t->fillColor), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_EQ(bytes(t->edgeColor), (std::vector<int>{0, 0, 0, 255}));
        EXPECT_EQ(bytes(t->tagColor), (std::vector<int>{255, 255, 255, 255})) << "opaque white";
        EXPECT_EQ(bytes(t->underlineColor), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_EQ(bytes(t->activeSpriteColor), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_TRUE(t->color == VE::Color(1.0f, 1.0f, 1.0f, 1.0f));
        // The corner colours start as transparent black, unlike the main colour, which starts
        // opaque white.
        EXPECT_TRUE(t->cornerColors.topLeft == VE::Color(0.0f, 0.0f, 0.0f, 0.0f));

        EXPECT_EQ(t->materialRefs.size(), 32u);
        EXPECT_EQ(t->materialRefIndexById->Count(), 0);
        // The scratch of tags and numbers is made at first use, at its length;
        // the rounding table is one for every text.
        EXPECT_FALSE(t->cornerScratch || t->tagChars || t->tagAttributes || t->tagNumbers || t->formatBuffer);
        // Comparing addresses with a second, temporary text proves that the table is shared; equal
        // contents alone would not. The check above for unmade arrays has to come before the
        // accessors below, because calling those is what creates the arrays.
        EXPECT_EQ(t->roundingAddends.Get(), NewText()->roundingAddends.Get());
        EXPECT_EQ(t->CornerScratch()->Length(), 4);
        EXPECT_EQ(t->TagChars()->Length(), 128);
        EXPECT_EQ(t->TagAttributes()->Length(), 8);
        EXPECT_EQ(t->TagNumbers()->Length(), 16);
        EXPECT_EQ(t->FormatChars()->Length(), 256);
        EXPECT_EQ(t->roundingAddends->Length(), 10);
        // Entry 2 is half a unit of the second decimal place: 0.5 / 100 = 0.005.
        EXPECT_FLOAT_EQ((*t->roundingAddends)[2], 0.005f);
        EXPECT_FALSE(t->text);
        EXPECT_FALSE(t->layoutInfo);
        EXPECT_FALSE(t->codePoints);

        // Each tag stack goes through Made() before its length is read. A new stack added to the
        // class needs an entry here, since nothing in the loop would notice that it is absent.
        const int32_t stackLengths[] = {
            t->materialRefStack.Made()->Length(),        t->sizeStack.Made()->Length(),           t->weightStack.Made()->Length(),
            t->alignmentStack.Made()->Length(),          t->indentStack.Made()->Length(),         t->colorStack.Made()->Length(),
            t->underlineColorStack.Made()->Length(),     t->strikethroughColorStack.Made()->Length(), t->highlightColorStack.Made()->Length(),
            t->gradientPresetStack.Made()->Length(),     t->actionStack.Made()->Length(),         t->baselineStack.Made()->Length(),
            t->styleHashStack.Made()->Length(),
        };
        for (int32_t length : stackLengths)
            EXPECT_EQ(length, 16);
        // Asking for the stack's storage must not move its position: nothing has been pushed yet.
        EXPECT_EQ(t->colorStack.index, 0);
    }

    // Probes each integer from 0 to 8225, one past the highest accepted sample, and counts the
    // accepted ones. The count catches a value wrongly let in or left out even when it is not
    // among the samples below.
    TEST_F(TextBase, AlignmentHasThirtySixValidValues)
    {
        int32_t valid = 0;
        for (int32_t v = 0; v <= 8224 + 1; ++v)
            valid += TM::IsValidAlignment(v) ? 1 : 0;
        EXPECT_EQ(valid, 36);
        // Each accepted sample pairs one low bit with one high bit: 257 = 256 + 1, 288 = 256 + 32,
        // 8224 = 8192 + 32, 4100 = 4096 + 4.
        for (int32_t v : {257, 288, 8224, 4100})
            EXPECT_TRUE(TM::IsValidAlignment(v)) << v;
        // Each rejected sample breaks the pairing in its own way: 3 has no high bit, 259 = 256 + 3
        // has two low bits, 256 has no low bit, 0 has neither, and in 320 the partner of 256 is
        // 64, which is not accepted as a low bit.
        for (int32_t v : {3, 259, 256, 0, 64 + 256})
            EXPECT_FALSE(TM::IsValidAlignment(v)) << v;
    }

    // One row per property: how to set the held value and a new one, and
    // exactly which flags and calls the new value brings.
    struct PropertyRow
    {
        const char* name;
        // Runs before the record is cleared, so it may use setters or raise flags without
        // affecting the row's result.
        std::function<void(RecordingText&)> prepare;
        // Null where the property has no no-op test.
        std::function<void(RecordingText&)> same;
        // Has to pass a value that differs from the held one after prepare, or the setter may
        // return early and the row would fail for lack of flags.
        std::function<void(RecordingText&)> change;
        // Compared as a whole string with Flags(), so a missing letter, an extra one or a
        // different order fails. An empty string means that the setter must raise no flag.
        const char* flags;
        // The sequence matters as well as the content: FillColor expects its own hook first, then
        // "V", then "M". An empty list demands that no recorded operation runs.
        Calls calls;
    };

    TEST_F(TextBase, EverySetterSetsItsRowsFlagsAndCallsItsRowsOperations)
    {
        // These objects are shared by the rows and captured by reference in the lambdas, so they
        // must be declared before the table and outlive the loop that runs it.
        const mrt::Ref<TM::MTX_FontAssetData> font = NewAsset<TM::MTX_FontAssetData>("Font");
        const mrt::Ref<VE::Material> first = PlainMaterial("First"), second = PlainMaterial("Second");
        const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>("Sheet");
        const mrt::Ref<TM::MTX_ColorGradientPreset> preset = NewAsset<TM::MTX_ColorGradientPreset>("Preset");
        const mrt::Ref<mrt::Array<mrt::Ref<VE::Material>>> materials = mrt::Array<mrt::Ref<VE::Material>>::From({first});
        const VE::Color white(1.0f, 1.0f, 1.0f, 1.0f);
        // Within the squared-distance tolerance of white and of zero margins.
        const VE::Color nearWhite(1.0f - 5e-6f, 1.0f, 1.0f, 1.0f);
        // The offset is not zero, so an exact comparison would count it as a change. Its squared
        // length is only 5e-6 * 5e-6 = 2.5e-11, which the setter must treat as equal.
        const VE::Vector4 nearZero(5e-6f, 0.0f, 0.0f, 0.0f);
        // The first two equal the default fill and edge colours and serve the no-op cases; the
        // third differs from both in at least one channel.
        const VE::Color32 white32(255, 255, 255, 255), black32(0, 0, 0, 255), other32(1, 2, 3, 4);
        auto none = [](RecordingText&) {};
        // Turning on ThreeDimensional needs a layout result and throws without one, so that row
        // puts one in place first. The first mesh entry gets a small buffer of its own for the
        // setter to work on.
        auto withLayout = [](RecordingText& t) {
            t.layoutInfo = mrt::New<TM::TextLayoutInfo>();
            t.layoutInfo->meshes[0] = TM::MTX_MeshInfo(nullptr, 2);
        };

        using T = RecordingText&;
        // Flags and calls are independent, so neither can be derived from the other: AutoFit
        // expects calls but no flag, MeshUpdateMode a flag but no call, and SizeRectToText
        // neither. Material starts from a held material because its setter throws on null, which
        // rules out null as the no-op value.
        const std::vector<PropertyRow> rows = {
            {"Text", none, [](T t) { t.set_Text(nullptr); }, [](T t) { t.set_Text(mrt::Str("abc")); }, "PSI", {"V", "L"}},
            {"Text (held string)", [](T t) { t.text = mrt::Str("abc"); }, [](T t) { t.set_Text(mrt::Str("abc")); },
             [](T t) { t.set_Text(mrt::Str("abd")); }, "PSI", {"V", "L"}},
            {"RightToLeft", none, [](T t) { t.set_RightToLeft(false); }, [](T t) { t.set_RightToLeft(true); }, "PSI", {"V", "L"}},
            {"FontAsset", none, [](T t) { t.set_FontAsset(nullptr); }, [&](T t) { t.set_FontAsset(font); }, "PSI",
             {"PrepareFontAsset", "V", "L"}},
            {"SharedMaterial", none, [](T t) { t.set_SharedMaterial(nullptr); }, [&](T t) { t.set_SharedMaterial(first); }, "PI",
             {"ApplySharedMaterial", "V", "M"}},
            {"SharedMaterials", none, nullptr, [&](T t) { t.set_SharedMaterials(materials); }, "PI", {"SetMaterialArray", "V", "M"}},
            {"Material", [&](T t) { t.sharedMaterial = first; }, [&](T t) { t.set_Material(first); }, [&](T t) { t.set_Material(second); }, "PI",
             {"ComputePadding", "V", "M"}},
            {"Materials", none, nullptr, [&](T t) { t.set_Materials(materials); }, "PI", {"SetMaterialArray", "V", "M"}},
            {"Color", none, [&](T t) { t.set_Color(nearWhite); }, [](T t) { t.set_Color(VE::Color(1.0f, 0.0f, 0.0f, 1.0f)); }, "P", {"V"}},
            {"Alpha", none, [](T t) { t.set_Alpha(1.0f); }, [](T t) { t.set_Alpha(0.0f); }, "P", {"V"}},
            {"GradientEnabled", none, [](T t) { t.set_GradientEnabled(false); }, [](T t) { t.set_GradientEnabled(true); }, "P", {"V"}},
            {"CornerColors", none, nullptr, [&](T t) { t.set_CornerColors(TM::MTX_VertexGradient(white)); }, "P", {"V"}},
            {"GradientPreset", none, nullptr, [&](T t) { t.set_GradientPreset(preset); }, "P", {"V"}},
            {"SpriteSheet", none, nullptr, [&](T t) { t.set_SpriteSheet(sheet); }, "PSI", {"V", "L"}},
            {"SpriteTint", none, [](T t) { t.set_SpriteTint(false); }, [](T t) { t.set_SpriteTint(true); }, "P", {"V"}},
            {"IgnoreColorTags", none, [](T t) { t.set_IgnoreColorTags(false); }, [](T t) { t.set_IgnoreColorTags(true); }, "P", {"V"}},
            {"FillColor", none, [&](T t) { t.set_FillColor(white32); }, [&](T t) { t.set_FillColor(other32); }, "P",
             {"FillColorChanged", "V", "M"}},
            {"EdgeColor", none, [&](T t) { t.set_EdgeColor(black32); }, [&](T t) { t.set_EdgeColor(other32); }, "P", {"EdgeColorChanged", "V"}},
            {"EdgeWidth", none, [](T t) { t.set_EdgeWidth(0.0f); }, [](T t) { t.set_EdgeWidth(0.25f); }, "P", {"EdgeWidthChanged", "V"}},
            {"FontSize", none, [](T t) { t.set_FontSize(36.0f); }, [](T t) { t.set_FontSize(20.0f); }, "PS", {"V", "L"}},
            {"Weight", none, [](T t) { t.set_Weight(400); }, [](T t) { t.set_Weight(700); }, "PSI", {"V", "L"}},
            {"AutoFit", none, [](T t) { t.set_AutoFit(false); }, [](T t) { t.set_AutoFit(true); }, "", {"V", "L"}},
            {"AutoFitMin", none, [](T t) { t.set_AutoFitMin(0.0f); }, [](T t) { t.set_AutoFitMin(8.0f); }, "", {"V", "L"}},
            {"AutoFitMax", none, [](T t) { t.set_AutoFitMax(0.0f); }, [](T t) { t.set_AutoFitMax(72.0f); }, "", {"V", "L"}},
            {"StyleBits", none, [](T t) { t.set_StyleBits(0); }, [](T t) { t.set_StyleBits(TM::StyleBold); }, "PSI", {"V", "L"}},
            {"Alignment", none, [](T t) { t.set_Alignment(257); }, [](T t) { t.set_Alignment(514); }, "P", {"V"}},
            {"LetterGap", none, [](T t) { t.set_LetterGap(0.0f); }, [](T t) { t.set_LetterGap(2.0f); }, "PS", {"V", "L"}},
            {"WordGap", none, [](T t) { t.set_WordGap(0.0f); }, [](T t) { t.set_WordGap(2.0f); }, "PS", {"V", "L"}},
            {"LineGap", none, [](T t) { t.set_LineGap(0.0f); }, [](T t) { t.set_LineGap(2.0f); }, "PS", {"V", "L"}},
            {"LineGapShrinkLimit", none, [](T t) { t.set_LineGapShrinkLimit(0.0f); }, [](T t) { t.set_LineGapShrinkLimit(2.0f); }, "PS",
             {"V", "L"}},
            {"ParagraphGap", none, [](T t) { t.set_ParagraphGap(0.0f); }, [](T t) { t.set_ParagraphGap(2.0f); }, "PS", {"V", "L"}},
            {"WidthSqueezeLimit", none, [](T t) { t.set_WidthSqueezeLimit(0.0f); }, [](T t) { t.set_WidthSqueezeLimit(2.0f); }, "PS",
             {"V", "L"}},
            {"Wrap", none, [](T t) { t.set_Wrap(false); }, [](T t) { t.set_Wrap(true); }, "PSI", {"V", "L"}},
            {"WrapBalance", none, [](T t) { t.set_WrapBalance(0.4f); }, [](T t) { t.set_WrapBalance(0.5f); }, "PS", {"V", "L"}},
            {"Overflow", none, [](T t) { t.set_Overflow(0); }, [](T t) { t.set_Overflow(TM::Paged); }, "PS", {"V", "L"}},
            {"IsLinkedTarget", none, nullptr, [](T t) { t.set_IsLinkedTarget(true); }, "PS", {"V", "L"}},
            {"PairAdjust", none, [](T t) { t.set_PairAdjust(false); }, [](T t) { t.set_PairAdjust(true); }, "PS", {"V", "L"}},
            {"PadExtra", none, [](T t) { t.set_PadExtra(false); }, [](T t) { t.set_PadExtra(true); }, "P", {"RecheckPadding", "V"}},
            {"TagsEnabled", none, [](T t) { t.set_TagsEnabled(true); }, [](T t) { t.set_TagsEnabled(false); }, "PSI", {"V", "L"}},
            {"EscapesEnabled", none, [](T t) { t.set_EscapesEnabled(true); }, [](T t) { t.set_EscapesEnabled(false); }, "PSI", {"V", "L"}},
            {"DrawOnTop", none, [](T t) { t.set_DrawOnTop(false); }, [](T t) { t.set_DrawOnTop(true); }, "P", {"OverlayChanged", "V"}},
            {"FlatProjection", none, [](T t) { t.set_FlatProjection(false); }, [](T t) { t.set_FlatProjection(true); }, "P", {"V"}},
            {"CullOffscreen", none, [](T t) { t.set_CullOffscreen(false); }, [](T t) { t.set_CullOffscreen(true); }, "P", {"CullingChanged"}},
            {"SkipRectClipCull", none, [](T t) { t.set_SkipRectClipCull(false); }, [](T t) { t.set_SkipRectClipCull(true); }, "P", {}},
            {"IgnoreRendererVisibility", none, [](T t) { t.set_IgnoreRendererVisibility(true); },
             [](T t) { t.set_IgnoreRendererVisibility(false); }, "P", {}},
            {"UvModeHorizontal", none, [](T t) { t.set_UvModeHorizontal(0); }, [](T t) { t.set_UvModeHorizontal(TM::PerLine); }, "P", {"V"}},
            {"UvModeVertical", none, [](T t) { t.set_UvModeVertical(0); }, [](T t) { t.set_UvModeVertical(TM::KeepAspect); }, "P", {"V"}},
            {"UvLineShift", none, [](T t) { t.set_UvLineShift(0.0f); }, [](T t) { t.set_UvLineShift(0.5f); }, "P", {"V"}},
            {"MeshUpdateMode", none, [](T t) { t.set_MeshUpdateMode(255); }, [](T t) { t.set_MeshUpdateMode(0); }, "P", {}},
            {"QuadOrder", none, nullptr, [](T t) { t.set_QuadOrder(0); }, "P", {"V"}},
            {"FirstShownCharacter", none, [](T t) { t.set_FirstShownCharacter(0); }, [](T t) { t.set_FirstShownCharacter(3); }, "P", {"V"}},
            {"VisibleCharacterCount", none, [](T t) { t.set_VisibleCharacterCount(99999); }, [](T t) { t.set_VisibleCharacterCount(4); }, "P",
             {"V"}},
            {"VisibleWordCount", none, [](T t) { t.set_VisibleWordCount(99999); }, [](T t) { t.set_VisibleWordCount(4); }, "P", {"V"}},
            {"VisibleLineCount", none, [](T t) { t.set_VisibleLineCount(99999); }, [](T t) { t.set_VisibleLineCount(4); }, "PI", {"V"}},
            {"LimitDescender", none, [](T t) { t.set_LimitDescender(true); }, [](T t) { t.set_LimitDescender(false); }, "PI", {"V"}},
            {"ShownPage", none, [](T t) { t.set_ShownPage(1); }, [](T t) { t.set_ShownPage(2); }, "P", {"V"}},
            {"Margins", none, [&](T t) { t.set_Margins(nearZero); }, [](T t) { t.set_Margins(VE::Vector4(1.0f, 2.0f, 3.0f, 4.0f)); }, "P",
             {"UpdateMarginRect", "V"}},
            {"ChangedFlag", none, [](T t) { t.set_ChangedFlag(false); }, [](T t) { t.set_ChangedFlag(true); }, "PI", {"A"}},
            {"ThreeDimensional", withLayout, [](T t) { t.set_ThreeDimensional(false); }, [](T t) { t.set_ThreeDimensional(true); }, "PI",
             {"V", "L"}},
            {"LegacyAnimationPresent", none, nullptr, [](T t) { t.set_LegacyAnimationPresent(true); }, "", {}},
            {"SizeRectToText", none, nullptr, [](T t) { t.set_SizeRectToText(true); }, "", {}},
        };
        for (const PropertyRow& row : rows)
        {
            SCOPED_TRACE(row.name);
            // A new text per row keeps one property's change from altering the starting state of
            // the next, and keeps the rows independent of their order.
            const mrt::Ref<RecordingText> t = NewText(row.name);
            row.prepare(*t);
            // Drops what prepare recorded. Without this, a row whose preparation raised a flag
            // would fail its no-op check.
            t->Forget();
            // Calling an empty std::function throws std::bad_function_call, so rows without a
            // no-op case have to be skipped here.
            if (row.same)
            {
                row.same(*t);
                EXPECT_EQ(t->Flags(), "") << "the held value changes nothing";
                EXPECT_EQ(t->calls, Calls{});
            }
            // No second Forget is needed, since the no-op step has just been shown to record
            // nothing. If that step fails, its leftovers also show up in the two checks below, so
            // read the first failure first.
            row.change(*t);
            EXPECT_EQ(t->Flags(), row.flags);
            EXPECT_EQ(t->calls, row.calls);
        }
    }

    // Covers what the table cannot express: other fields that a setter writes, and whether a hook
    // sees the old or the new value. The steps share one text, so later ones build on the state
    // left by earlier ones.
    TEST_F(TextBase, SetterSideEffectsBeyondTheFlags)
    {
        const mrt::Ref<RecordingText> t = NewText();
        t->set_Text(mrt::Str("Hello"));
        EXPECT_EQ(mrt::ToUtf8(t->lastAssignedText), "Hello");
        EXPECT_EQ(t->inputKind, TM::TextProperty);

        // With auto-fit off the size is also stored as the base size, so both become 20. Once
        // auto-fit is on, setting 12 changes only fontSize and the base stays at 20.
        t->set_FontSize(20.0f);
        EXPECT_EQ(t->baseFontSize, 20.0f) << "auto-fit off";
        t->set_AutoFit(true);
        t->set_FontSize(12.0f);
        EXPECT_EQ(t->fontSize, 12.0f);
        EXPECT_EQ(t->baseFontSize, 20.0f) << "auto-fit on keeps the base size";

        // Only the alpha channel may change; red must keep its default of 1.
        t->set_Alpha(0.25f);
        EXPECT_EQ(t->get_Color().a, 0.25f);
        EXPECT_EQ(t->color.r, 1.0f);

        // Becoming a linked target leaves the first shown character at 7; ceasing to be one resets
        // it to 0, so the text starts from its beginning again.
        t->firstShownCharacter = 7;
        t->set_IsLinkedTarget(true);
        EXPECT_EQ(t->firstShownCharacter, 7);
        t->set_IsLinkedTarget(false);
        EXPECT_EQ(t->firstShownCharacter, 0);

        // The flag has to be raised by hand first. Passing false while it is already false is a
        // no-op, as the ChangedFlag row shows, and the branch under test would not run.
        t->propertiesDirty = true;
        t->inputDirty = false;
        t->calls.clear();
        t->set_ChangedFlag(false);
        EXPECT_FALSE(t->get_ChangedFlag());
        EXPECT_TRUE(t->inputDirty) << "clearing the flag still marks the input";
        EXPECT_EQ(t->calls, Calls{"A"});

        t->Forget();
        // The hook must still read the old red value, 255, while the field holds 9 afterwards. An
        // override that needs the new colour therefore cannot take it from the field.
        t->set_FillColor(VE::Color32(9, 8, 7, 6));
        EXPECT_EQ(t->fillColorAtHook.r, 255) << "the hook runs before the store";
        EXPECT_EQ(t->fillColor.r, 9);
        // The opposite order from the fill colour: the margin hook already sees the new w of 4, so
        // an override can work from the stored margins.
        t->set_Margins(VE::Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        EXPECT_EQ(t->marginsAtHook.w, 4.0f) << "the margin hook runs after the store";
        // No material is held at this point, so this also shows that the setter accepts a null old
        // value; only a null argument throws. The padding has to end up in the field, not merely
        // be computed.
        t->set_Material(PlainMaterial());
        EXPECT_EQ(t->materialPadding, 2.5f);
    }

    // A setter that throws must leave fields, flags and recorded calls as they were, so the checks
    // for null have to come before the first write.
    TEST_F(TextBase, FailuresChangeNothing)
    {
        const mrt::Ref<RecordingText> t = NewText();
        // The layout result is needed to reach the mesh buffers. Since it is null here, the setter
        // must throw before it stores the new value, which the getter confirms.
        EXPECT_THROW(t->set_ThreeDimensional(true), mrt::NullReferenceException::Throwable) << "no layout result yet";
        EXPECT_FALSE(t->get_ThreeDimensional());
        EXPECT_EQ(t->Flags(), "");

        const mrt::Ref<VE::Material> held = PlainMaterial();
        // Written straight to the field so that no hook is recorded; the empty call list expected
        // below depends on it.
        t->sharedMaterial = held;
        EXPECT_THROW(t->set_Material(nullptr), mrt::NullReferenceException::Throwable);
        EXPECT_EQ(t->sharedMaterial.Get(), held.Get());
        EXPECT_EQ(t->calls, Calls{});

        EXPECT_THROW(t->CopyMaterialWithKeywords(nullptr), mrt::NullReferenceException::Throwable);
    }

    // Two buffers of different sizes are used because a setter that handled only the first would
    // pass with one.
    TEST_F(TextBase, ThreeDimensionalTellsEveryMeshBuffer)
    {
        const mrt::Ref<RecordingText> t = NewText();
        t->layoutInfo = mrt::New<TM::TextLayoutInfo>();
        t->layoutInfo->meshes = {TM::MTX_MeshInfo(nullptr, 3), TM::MTX_MeshInfo(nullptr, 2)};
        for (const TM::MTX_MeshInfo& m : t->layoutInfo->meshes)
            owned.push_back(m.mesh);
        // After the switch the position arrays of both buffers have length 0, though they were
        // built for 3 and 2 characters. Code that keeps an array from before the switch must fetch
        // it again.
        t->set_ThreeDimensional(true);
        for (const TM::MTX_MeshInfo& m : t->layoutInfo->meshes)
            EXPECT_EQ(m.positions->Length(), 0) << "no characters left in the buffer";
        EXPECT_TRUE(t->get_ThreeDimensional());
    }

    // A link makes the other text a linked target, and replacing the link has to undo that along
    // the old chain. The steps run in sequence on the same four texts, so their order matters.
    TEST_F(TextBase, LinkingKeepsChainsAndRefusesCycles)
    {
        const mrt::Ref<RecordingText> a = NewText("A"), b = NewText("B"), c = NewText("C"), d = NewText("D");

        // Linking to the held one: this text is marked, the other is left alone.
        a->set_LinkedText(b);
        b->Forget();
        a->Forget();
        // Unlike most setters in the table, this one is not a no-op for the held value: A is
        // marked and its calls run again, while B must stay untouched.
        a->set_LinkedText(b);
        EXPECT_EQ(a->Flags(), "PS");
        EXPECT_EQ(a->calls, (Calls{"V", "L"}));
        EXPECT_EQ(b->Flags(), "");
        EXPECT_EQ(b->calls, Calls{});

        // A -> C -> D, then A -> B: C's chain goes, B becomes the target.
        a->set_LinkedText(nullptr);
        // Builds the longer chain. C and D then get non-zero first characters so that the later
        // reset to 0 can be seen, and B's target mark is cleared by hand so that only the new link
        // can set it.
        a->set_LinkedText(c);
        c->set_Overflow(TM::ContinueLinked);
        c->set_LinkedText(d);
        c->firstShownCharacter = 12;
        d->firstShownCharacter = 20;
        b->isLinkedTarget = false;
        // Relinking A releases C and also what hangs from it: C loses its mark, its overflow mode,
        // its first character and its own link, and D is released in turn. Stopping at C would
        // leave D marked as a target with no text leading to it.
        a->set_LinkedText(b);
        EXPECT_EQ(a->get_LinkedText().Get(), b.Get());
        EXPECT_TRUE(b->get_IsLinkedTarget());
        EXPECT_FALSE(c->get_IsLinkedTarget());
        EXPECT_EQ(c->get_Overflow(), 0);
        EXPECT_EQ(c->firstShownCharacter, 0);
        EXPECT_FALSE(c->get_LinkedText());
        EXPECT_FALSE(d->get_IsLinkedTarget());
        EXPECT_EQ(d->firstShownCharacter, 0);

        // A -> B, then B -> A or A -> A would close a loop.
        b->Forget();
        // A already leads to B, so this link would make following the chain endless. The refusal
        // has to come before the first write, as the empty flags and calls show.
        b->set_LinkedText(a);
        EXPECT_FALSE(b->get_LinkedText());
        EXPECT_EQ(b->Flags(), "") << "refused: nothing changes";
        EXPECT_EQ(b->calls, Calls{});
        EXPECT_TRUE(Logged("leads back to it")) << "with a warning";
        // A refused link must not drop the existing one: A still points to B after trying to link
        // to itself.
        a->set_LinkedText(a);
        EXPECT_EQ(a->get_LinkedText().Get(), b.Get());
        // A -> B -> C is fine; C -> A is not.
        b->set_LinkedText(c);
        // A is two links above C, so comparing C only with its direct predecessor would miss the
        // loop; the check has to follow the chain from A through B to C. C keeps its mark as B's
        // target.
        c->set_LinkedText(a);
        EXPECT_FALSE(c->get_LinkedText());
        EXPECT_TRUE(c->get_IsLinkedTarget());
    }

    TEST_F(TextBase, MaterialBackedGettersAndQueries)
    {
        const mrt::Ref<RecordingText> t = NewText();
        // Without a material the getter falls back to the field; the distinct channel values make
        // a mix-up visible.
        t->fillColor = VE::Color32(1, 2, 3, 4);
        EXPECT_EQ(t->get_FillColor().g, 2) << "no material: the stored colour";
        EXPECT_EQ(t->get_EdgeWidth(), 0.0f);

        const mrt::Ref<VE::Material> material = DistanceFieldMaterial();
        // Values outside 0 to 1 are chosen to test the conversion to bytes: 1.2 is clamped to 255,
        // -0.1 to 0, and 0.5 * 255 = 127.5 is cut to 127, not rounded to 128.
        material->SetColor(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kFaceColor), VE::Color(1.2f, -0.1f, 0.5f, 1.0f));
        material->SetColor(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kOutlineColor), VE::Color(0.0f, 1.0f, 0.0f, 1.0f));
        material->SetFloat(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kOutlineWidth), 0.3f);
        t->sharedMaterial = material;
        // This getter has a side effect: it reads the material's colour and writes it back to the
        // field, whose red changes from 1 to 255.
        const VE::Color32 fill = t->get_FillColor();
        EXPECT_EQ((std::vector<int>{fill.r, fill.g, fill.b, fill.a}), (std::vector<int>{255, 0, 127, 255}));
        EXPECT_EQ(t->fillColor.r, 255) << "stored too";
        EXPECT_EQ(t->get_EdgeColor().g, 255);
        EXPECT_FLOAT_EQ(t->get_EdgeWidth(), 0.3f);

        EXPECT_FALSE(t->get_IsOverflowing());
        // Only -1 means no overflow. The sample -2 shows that the test is for inequality with -1,
        // not for a value of at least 0.
        for (int32_t start : {0, 5, -2})
        {
            t->overflowStart = start;
            EXPECT_TRUE(t->get_IsOverflowing()) << start;
        }

        auto empty = [](const VE::Bounds& b) {
            return b.m_Center.x == 0.0f && b.m_Center.y == 0.0f && b.m_Center.z == 0.0f && b.m_Extents.x == 0.0f && b.m_Extents.y == 0.0f &&
                   b.m_Extents.z == 0.0f;
        };
        EXPECT_TRUE(empty(t->get_Bounds())) << "no mesh";
        // A destroyed engine object can still be held by a non-null reference, so a plain null
        // check is not enough: the getter has to notice that the mesh is gone and return empty
        // bounds.
        t->mesh = VE::Mesh::New();
        VE::Object::DestroyImmediate(t->mesh);
        EXPECT_TRUE(empty(t->get_Bounds())) << "a destroyed mesh";
        EXPECT_TRUE(empty(t->get_TextBounds())) << "no layout result";

        EXPECT_EQ(t->get_Transform().Get(), t->get_rectTransform().Get());
        EXPECT_EQ(t->get_RectTransform().Get(), t->get_rectTransform().Get());
        EXPECT_FALSE(t->get_LayoutOverride());
        // The first call adds the component and the second must find it again; adding one on each
        // call would give a different address.
        const mrt::Ref<TM::MTX_SpriteFlipbook> flipbook = t->get_SpriteAnimation();
        ASSERT_TRUE(flipbook);
        EXPECT_EQ(t->get_SpriteAnimation().Get(), flipbook.Get()) << "added once";
    }

    // Walks through the cases by adding one thing at a time: canvas, font asset, active font, then
    // a zero size.
    TEST_F(TextBase, PointScaleFollowsCanvasAndFont)
    {
        const mrt::Ref<RecordingText> loose = NewText("Loose");
        EXPECT_EQ(loose->get_PointScale(), 1.0f) << "no canvas";

        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        canvas->set_scaleFactor(2.0f);
        const mrt::Ref<RecordingText> t = NewText("OnCanvas", canvas->get_transform());
        EXPECT_EQ(t->get_PointScale(), 2.0f) << "no font: the canvas scale";

        const mrt::Ref<TM::MTX_FontAssetData> font = NewAsset<TM::MTX_FontAssetData>("Font");
        font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
        font->faceMetrics->designSize = 72.0f;
        // Writing the field skips the setter, which leaves activeFont null. That separates having
        // a font asset from having an active font, and in the first state the scale falls back to
        // 1.
        t->fontAsset = font;
        EXPECT_EQ(t->get_PointScale(), 1.0f) << "no active font yet";
        t->activeFont = font;
        // The canvas scale of 2 plays no part once a font is active; multiplied in, it would give
        // 1 instead of 0.5.
        EXPECT_EQ(t->get_PointScale(), 0.5f) << "36 / 72";
        // A size of 0 would give 0 / 72 = 0; the getter returns 1 instead, so callers do not
        // receive a zero scale.
        t->fontSize = 0.0f;
        EXPECT_EQ(t->get_PointScale(), 1.0f);
    }

    // The first part checks which state a layout-only pass restores and which it leaves changed;
    // the second checks that the fades reach their hooks and that a preset's colours are copied.
    TEST_F(TextBase, LayoutOnlyPassesAndCrossFadesReachTheirHooks)
    {
        const mrt::Ref<RecordingText> t = NewText();
        t->set_Text(mrt::Str("kept"));
        t->inputKind = TM::TextWithEscapes;
        t->Forget();
        // The mesh update mode is 0 only while the rebuild runs and is back at 255 afterwards. The
        // text itself is not restored: it stays "measured", while lastAssignedText and inputKind
        // keep their earlier values and the input stays marked as dirty.
        t->ComputeLayoutOnly(mrt::Str("measured"));
        EXPECT_EQ(t->meshUpdateModeAtRebuild, 0);
        EXPECT_EQ(t->meshUpdateMode, 255);
        EXPECT_EQ(mrt::ToUtf8(t->text), "measured");
        EXPECT_EQ(mrt::ToUtf8(t->lastAssignedText), "kept");
        EXPECT_EQ(t->inputKind, TM::TextWithEscapes);
        EXPECT_TRUE(t->inputDirty);
        EXPECT_EQ(t->calls, Calls{"RebuildNow"});

        t->calls.clear();
        t->CrossFadeColor(VE::Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, true, true);
        t->CrossFadeAlpha(0.5f, 0.0f, true);
        EXPECT_EQ(t->calls, (Calls{"CrossFadeColorHook", "CrossFadeAlphaHook"}));

        t->calls.clear();
        // A null preset is ignored: it neither throws nor records a call.
        t->SetCornerColorsFromPreset(nullptr);
        EXPECT_EQ(t->calls, Calls{});
        const mrt::Ref<TM::MTX_ColorGradientPreset> preset = NewAsset<TM::MTX_ColorGradientPreset>("Preset");
        preset->bottomRight = VE::Color(0.0f, 0.0f, 1.0f, 1.0f);
        // Copies the preset's corners and records "V" but leaves propertiesDirty false, unlike the
        // CornerColors and GradientPreset setters, which raise a flag.
        t->SetCornerColorsFromPreset(preset);
        EXPECT_EQ(t->cornerColors.bottomRight.b, 1.0f);
        EXPECT_EQ(t->cornerColors.bottomRight.r, 0.0f);
        EXPECT_EQ(t->calls, Calls{"V"});
        EXPECT_FALSE(t->propertiesDirty);
    }

    // Uses the plain base class instead of the recording one, to show what a subclass gets when it
    // does not override a hook: null, 0 or no effect.
    TEST_F(TextBase, BaseSlotsAreEmptyAndTheMaterialCopyTakesTheKeywords)
    {
        RegisterClassesOnce();
        const mrt::Ref<TM::MTX_TextBase> base = NewGraphic<TM::MTX_TextBase>("Base", nullptr);
        EXPECT_FALSE(base->GetInstanceMaterial(PlainMaterial()));
        EXPECT_FALSE(base->GetSharedMaterialArray());
        EXPECT_EQ(base->ComputePadding(), 0.0f);
        EXPECT_EQ(base->PrepareCharacterArrays(nullptr), 0);
        EXPECT_FALSE(base->GetRectCorners());
        EXPECT_FALSE(base->ComponentHookA());
        // The setter hands the storing over to ApplySharedMaterial, and the base version does
        // nothing. A subclass that does not override it will therefore never hold the material.
        base->set_SharedMaterial(PlainMaterial());
        EXPECT_FALSE(base->sharedMaterial) << "the base hook stores nothing";

        const mrt::Ref<VE::Material> source = DistanceFieldMaterial("Face");
        // Enabled on the source before copying, so that the keyword found on the copy must have
        // come from there.
        source->EnableKeyword(mrt::Str("GLOW_ON"));
        const mrt::Ref<VE::Material> copy = base->CopyMaterialWithKeywords(source);
        owned.push_back(copy);
        EXPECT_NE(copy.Get(), source.Get());
        EXPECT_EQ(mrt::ToUtf8(copy->get_name()), std::string("Face") + TM::MTX_TextBase::kMaterialCopySuffix);
        const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> keywords = copy->get_shaderKeywords();
        // ASSERT stops the test here if the count is wrong, because the next line reads element 0.
        ASSERT_EQ(keywords->Length(), 1);
        EXPECT_EQ(mrt::ToUtf8((*keywords)[0]), "GLOW_ON");
    }
}
