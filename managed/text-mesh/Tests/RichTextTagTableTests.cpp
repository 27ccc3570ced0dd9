/*
 * Drives the rich text tag parser of the text component one tag at a time and checks the running
 * state each tag leaves behind. The fixture builds a settings asset, a font with round metrics and
 * a text that uses it, then puts the text into the state a layout pass starts from. Tests feed tag
 * bodies through one helper that wraps them in a character buffer, and read the results straight
 * from the text's fields. Since that state carries over from tag to tag, the order of calls inside
 * a test matters, and StartPass is called wherever a clean start is needed. The last tests leave
 * single tags behind and check default settings, font weights, special glyphs and the setters that
 * fill the code point buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/StringBuilder.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/RichTextTags.h"
#include "managed/text-mesh/components/ValueUtil.h"

namespace RichTextTagTableTestsFile
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;
    using TextMeshTest::RecordingText;

    bool Same(VE::Color32 a, VE::Color32 b) { return TM::MTX_ValueUtil::SameColor32(a, b); }

    class RichTextTagTable : public TextMeshTest::TextBaseFixture
    {
    protected:
        // The order matters: the base fixture comes up first, the text needs the font and its
        // material, and StartPass reads materialRefs[0], so the font must be registered as
        // reference 0 before it runs.
        void SetUp() override
        {
            TextBaseFixture::SetUp();
            settings = NewAsset<TM::MTX_SettingsData>("Text Settings");
            AddResource(TM::MTX_SettingsData::kResourcePath, settings);
            font = NewFont("Main");
            text = NewText();
            text->fontAsset = font;
            text->sharedMaterial = font->material;
            EXPECT_EQ(TM::MaterialReference::AddFontReference(font->material, font, text->materialRefs, text->materialRefIndexById), 0);
            StartPass();
        }

        // A font whose face gives round numbers: at size 36, scale 3.6.
        mrt::Ref<TM::MTX_FontAssetData> NewFont(const char* name)
        {
            // The values are picked so that expected results can be worked out by hand. Many
            // expectations below are written as products of these metrics, so changing one here
            // means changing them too.
            mrt::Ref<TM::MTX_FontAssetData> f = NewAsset<TM::MTX_FontAssetData>(name);
            f->nameHash = TM::SimpleTextHash(mrt::Str(name));
            f->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            TM::MTX_FaceMetrics& face = *f->faceMetrics;
            face.designSize = 10.0f;
            face.metricScale = 10.0f;
            face.lineAdvance = 12.0f;
            face.ascent = 8.0f;
            face.descent = -2.0f;
            face.superscriptShift = 4.0f;
            face.subscriptShift = -2.0f;
            face.scriptSizeFactor = 0.5f;
            // With four spaces to a tab, one space is 20 / 4 = 5 font units.
            face.tabAdvance = 20.0f;
            f->tabWidthInSpaces = 4;
            f->material = PlainMaterial(name);
            f->glyphList = mrt::New<TM::MTX_FontAssetData::GlyphList>();
            return f;
        }

        // The running state as a layout pass starts it.
        void StartPass()
        {
            // Resets only the fields listed here. Others, such as layoutWidthLimit, the margins,
            // tagIndent, noBreak and tagMatrixActive, keep what an earlier tag in the same test
            // gave them.
            RecordingText& t = *text;
            t.activeFont = t.fontAsset;
            t.activeMaterial = t.sharedMaterial;
            t.activeMaterialIndex = 0;
            // SetDefault puts the base value at the bottom of a stack, which is what a closing tag
            // falls back to once the pushed values are gone.
            t.materialRefStack.SetDefault(t.materialRefs[0]);
            t.activeFontSize = t.fontSize;
            t.sizeStack.SetDefault(t.fontSize);
            // The two tens are the metricScale and designSize that NewFont sets, so 36 / 10 * 10 *
            // 0.1 = 3.6. A font with another designSize gets its scale from the parser, not from
            // here.
            t.fontScale = t.fontSize / 10.0f * 10.0f * 0.1f;
            t.fontScaleFactor = 1.0f;
            t.activeStyleBits = t.styleBits;
            t.styleNesting.Clear();
            t.activeWeight = t.weight;
            t.weightStack.SetDefault(t.weight);
            t.tagColor = VE::Color32(255, 255, 255, 255);
            t.colorStack.SetDefault(t.tagColor);
            t.activeAlignment = t.alignment;
            t.alignmentStack.SetDefault(t.alignment);
            t.baselineShift = 0.0f;
            t.baselineStack.Clear();
            // This value means that no line height was set by a tag; a closing line-height tag
            // must bring it back.
            t.lineHeight = TM::MTX_TextBase::LargeNegativeFloat;
            t.cursorX = 0.0f;
            t.noParseActive = false;
        }

        // One tag, as the passes meet it: the text after `<`.
        bool Tag(std::u16string_view tag)
        {
            // Each UTF-16 unit becomes one code, followed by the closing bracket and a 0 that ends
            // the buffer. For the body b the buffer is <, b, >, 0.
            std::vector<int32_t> codes = {'<'};
            codes.insert(codes.end(), tag.begin(), tag.end());
            codes.push_back('>');
            codes.push_back(0);
            const mrt::Ref<mrt::Array<int32_t>> chars = mrt::Array<int32_t>::New(static_cast<int32_t>(codes.size()));
            for (size_t k = 0; k < codes.size(); ++k)
                (*chars)[static_cast<int32_t>(k)] = codes[k];
            int32_t end = 0;
            // Parsing starts at index 1, just past the opening bracket.
            const bool accepted = text->ValidateRichTextTag(chars, 1, end);
            if (accepted)
            {
                // An accepted tag reports the index of its closing bracket: for b that is 1 + 1 =
                // 2. A refused tag's end is not checked, as only the return value counts then.
                EXPECT_EQ(end, static_cast<int32_t>(tag.size()) + 1) << std::string(tag.begin(), tag.end());
            }
            return accepted;
        }

        // Held by the fixture so that tests can alter them after set-up. The text's fontAsset is
        // this same font object, so weights or glyphs added to it are seen by the text.
        mrt::Ref<TM::MTX_SettingsData> settings;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<RecordingText> text;
    };

    TEST_F(RichTextTagTable, StyleAndWeightTagsNestAndUnwind)
    {
        // Both spellings share one nesting count and one weight stack: two openings and one
        // closing leave the count at 1 and a 700 on the stack. The && chain runs the tags strictly
        // left to right.
        ASSERT_TRUE(Tag(u"b") && Tag(u"B") && Tag(u"/b"));
        EXPECT_EQ(text->activeStyleBits & TM::StyleBold, TM::StyleBold) << "the count is still 1";
        EXPECT_EQ(text->activeWeight, 700);
        ASSERT_TRUE(Tag(u"/B"));
        EXPECT_EQ(text->activeStyleBits & TM::StyleBold, 0);
        EXPECT_EQ(text->activeWeight, 400);
        ASSERT_TRUE(Tag(u"/b"));
        EXPECT_EQ(text->activeWeight, 400) << "a surplus closing tag gives the stack's default";
        EXPECT_FALSE(Tag(u"Bold")) << "mixed and unknown names are refused";

        // A text bold of its own stays bold whatever its tags say.
        text->styleBits = TM::StyleBold;
        StartPass();
        // The count of bold tags ends at zero here and the weight drops to 300, yet the bit must
        // stay, because it comes from styleBits and not from a tag.
        ASSERT_TRUE(Tag(u"b") && Tag(u"/b") && Tag(u"/b") && Tag(u"font-weight=300"));
        EXPECT_EQ(text->activeStyleBits & TM::StyleBold, TM::StyleBold);
        text->styleBits = 0;
        StartPass();

        EXPECT_TRUE(Tag(u"font-weight=700"));
        EXPECT_EQ(text->activeStyleBits & TM::StyleBold, TM::StyleBold);
        // The tag is still accepted although 650 names no weight. The weight stays 700 from the
        // tag before, but the bold bit is cleared, so the two disagree afterwards.
        EXPECT_TRUE(Tag(u"font-weight=650"));
        EXPECT_EQ(text->activeWeight, 700) << "a weight off the hundreds leaves it";
        EXPECT_EQ(text->activeStyleBits & TM::StyleBold, 0);
        EXPECT_FALSE(Tag(u"font-weight"));
        // The second closing tag finds the stack already at its default and stays there.
        EXPECT_TRUE(Tag(u"/font-weight") && Tag(u"/font-weight"));
        EXPECT_EQ(text->activeWeight, 400);

        // Each pair must set its own bit and clear it again before the next pair runs, so a bit
        // left over would show at once. Mixed pairs such as smallcaps with /SMALLCAPS prove that
        // the two spellings close each other.
        for (auto [open, close, bit] : std::vector<std::tuple<const char16_t*, const char16_t*, int32_t>>{
                 {u"i", u"/i", TM::StyleItalic}, {u"U", u"/U", TM::StyleUnderline}, {u"s", u"/s", TM::StyleStrikethrough},
                 {u"mark=#FF000080", u"/mark", TM::StyleHighlight}, {u"allcaps", u"/allcaps", TM::StyleUpperCase},
                 {u"UPPERCASE", u"/UPPERCASE", TM::StyleUpperCase}, {u"lowercase", u"/lowercase", TM::StyleLowerCase},
                 {u"smallcaps", u"/SMALLCAPS", TM::StyleSmallCaps}})
        {
            ASSERT_TRUE(Tag(open));
            EXPECT_EQ(text->activeStyleBits & bit, bit) << std::u16string_view(open).size();
            ASSERT_TRUE(Tag(close));
            EXPECT_EQ(text->activeStyleBits & bit, 0);
        }
        // The underline takes its own colour from an attribute after the tag name, here with full
        // alpha. In the mark colour below, the last two hex digits, 80, give alpha 128.
        ASSERT_TRUE(Tag(u"u color=#00FF00FF"));
        EXPECT_TRUE(Same(text->underlineColor, VE::Color32(0, 255, 0, 255)));
        ASSERT_TRUE(Tag(u"mark=#FF000080"));
        EXPECT_TRUE(Same(text->highlightColor, VE::Color32(255, 0, 0, 128)));
    }

    TEST_F(RichTextTagTable, ScriptTagsShiftAndReturnTheBaseline)
    {
        ASSERT_TRUE(Tag(u"sub"));
        EXPECT_FLOAT_EQ(text->fontScaleFactor, 0.5f);
        // The shift is the subscript shift times the font scale times the new factor: -2 * 3.6 *
        // 0.5 = -3.6.
        EXPECT_FLOAT_EQ(text->baselineShift, -2.0f * 3.6f * 0.5f);
        ASSERT_TRUE(Tag(u"sup"));
        // The factors multiply when script tags nest: 0.5 * 0.5 = 0.25. The closing tags must
        // therefore come in reverse order to undo both the factor and the shift.
        EXPECT_FLOAT_EQ(text->fontScaleFactor, 0.25f);
        ASSERT_TRUE(Tag(u"/sup") && Tag(u"/sub"));
        EXPECT_FLOAT_EQ(text->fontScaleFactor, 1.0f);
        EXPECT_FLOAT_EQ(text->baselineShift, 0.0f);
        EXPECT_EQ(text->activeStyleBits & (TM::StyleSubscript | TM::StyleSuperscript), 0);
        ASSERT_TRUE(Tag(u"/sub"));
        EXPECT_FLOAT_EQ(text->fontScaleFactor, 1.0f) << "a closing tag without its opening one changes nothing";
    }

    TEST_F(RichTextTagTable, SizeAndSpacingTagsByUnit)
    {
        // A refused case has a null field, so only the return value is checked for it. The member
        // pointer lets one loop read a different float of the text for each tag.
        struct Case
        {
            std::u16string tag;
            bool accepted;
            float TM::MTX_TextBase::* field;
            float expected;
        };
        using B = TM::MTX_TextBase;
        // Percentages of width are taken from this value, so pos=50% gives 100. The cases depend
        // on their order: width=25% leaves layoutWidthLimit at 50, which StartPass does not reset,
        // so margin=10% is a tenth of 200 - 50, that is 15. An em differs by tag: the font size
        // for size, one space of 18 for pos, indent and mspace, the line advance for line-height
        // and the ascent for voffset.
        text->marginRectWidth = 200.0f;
        // One space is 3.6 * 20 / 4 = 18 at size 36.
        const std::vector<Case> cases = {
            {u"size=+10", true, &B::activeFontSize, 46.0f},
            {u"size=-10", true, &B::activeFontSize, 26.0f},
            {u"size=150%", true, &B::activeFontSize, 54.0f},
            {u"size=2em", true, &B::activeFontSize, 72.0f},
            {u"size=20", true, &B::activeFontSize, 20.0f},
            {u"size=-9999", false, nullptr, 0.0f},
            {u"size", false, nullptr, 0.0f},
            {u"pos=50%", true, &B::cursorX, 100.0f},
            {u"pos=2em", true, &B::cursorX, 36.0f},
            {u"space=50%", false, nullptr, 0.0f},
            {u"width=10em", false, nullptr, 0.0f},
            {u"width=25%", true, &B::layoutWidthLimit, 50.0f},
            {u"margin=10%", true, &B::marginLeftAbs, 15.0f},
            {u"margin-right=-5", true, &B::marginRightAbs, 0.0f},
            {u"line-height=0", false, nullptr, 0.0f},
            {u"line-height=1em", true, &B::lineHeight, 12.0f * 3.6f},
            {u"line-height=50%", true, &B::lineHeight, 3.6f * 6.0f},
            {u"indent=1em", true, &B::tagIndent, 18.0f},
            {u"cspace=50%", false, nullptr, 0.0f},
            {u"mspace=1em", true, &B::monoAdvance, 18.0f},
            {u"voffset=1em", true, &B::baselineShift, 3.6f * 8.0f},
            {u"voffset=5%", false, nullptr, 0.0f},
        };
        for (const Case& c : cases)
        {
            // Every case starts from size 36 and an empty stack again, so that relative sizes such
            // as +10 do not build on the case before.
            StartPass();
            const std::string label(c.tag.begin(), c.tag.end());
            EXPECT_EQ(Tag(c.tag), c.accepted) << label;
            if (c.field)
            {
                EXPECT_FLOAT_EQ((*text).*(c.field), c.expected) << label;
            }
        }

        StartPass();
        // A size tag must also renew the font scale, here 72 / 10 * 10 * 0.1 = 7.2, and the
        // closing tag must restore both together.
        ASSERT_TRUE(Tag(u"size=72"));
        EXPECT_FLOAT_EQ(text->fontScale, 7.2f);
        ASSERT_TRUE(Tag(u"/size"));
        EXPECT_FLOAT_EQ(text->activeFontSize, 36.0f);
        EXPECT_FLOAT_EQ(text->fontScale, 3.6f);
        ASSERT_TRUE(Tag(u"line-height=3") && Tag(u"/line-height"));
        EXPECT_EQ(text->lineHeight, -32767.0f);

        // Entry 0 holds the default: fifteen pushes fit, the sixteenth is dropped.
        StartPass();
        // The sizes are 10 to 90, then 00 for k = 10, then 10 to 60. The last one is accepted as a
        // tag even though the full stack cannot keep it.
        for (int k = 1; k <= 16; ++k)
            ASSERT_TRUE(Tag(u"size=" + std::u16string(1, u'0' + k % 10) + u"0"));
        // The closing tag removes the fifteenth size, 50, since the sixteenth was never stored,
        // and uncovers the 40 pushed with k = 14.
        ASSERT_TRUE(Tag(u"/size"));
        EXPECT_FLOAT_EQ(text->activeFontSize, 40.0f) << "the fourteenth size";

        StartPass();
        ASSERT_TRUE(Tag(u"rotate=90"));
        ASSERT_TRUE(text->tagMatrixActive);
        const VE::Vector3 turned = text->tagMatrix.MultiplyPoint(VE::Vector3(1.0f, 0.0f, 0.0f));
        // A turn of 90 degrees takes the x axis to the y axis. Sine and cosine in floats are not
        // exact, hence the tolerance.
        EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
        EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
        ASSERT_TRUE(Tag(u"/rotate"));
        EXPECT_FALSE(text->tagMatrixActive);
    }

    TEST_F(RichTextTagTable, ColourAlignmentAndFlowTags)
    {
        ASSERT_TRUE(Tag(u"color=#F00"));
        const VE::Color32 fromCode = text->tagColor;
        // A named colour must give the same value as its hex code. Names are accepted in lower
        // case, and the tag name itself only in all lower or all upper case.
        ASSERT_TRUE(Tag(u"color=red"));
        EXPECT_TRUE(Same(text->tagColor, fromCode));
        EXPECT_TRUE(Same(fromCode, VE::Color32(255, 0, 0, 255)));
        ASSERT_TRUE(Tag(u"COLOR=yellow"));
        EXPECT_TRUE(Same(text->tagColor, VE::Color32(255, 235, 4, 255)));
        ASSERT_TRUE(Tag(u"color=#FF000080"));
        EXPECT_EQ(text->tagColor.a, 128);
        EXPECT_FALSE(Tag(u"color=Red"));
        EXPECT_FALSE(Tag(u"Color=red"));
        ASSERT_TRUE(Tag(u"#00F"));
        EXPECT_TRUE(Same(text->tagColor, VE::Color32(0, 0, 255, 255)));
        // Taken after the #00F push, so the check below can tell whether alpha adds an entry.
        const int32_t pushed = text->colorStack.index;
        ASSERT_TRUE(Tag(u"alpha=#80"));
        EXPECT_TRUE(Same(text->tagColor, VE::Color32(0, 0, 255, 128)));
        EXPECT_EQ(text->colorStack.index, pushed) << "alpha pushes nothing";
        EXPECT_FALSE(Tag(u"alpha=#8"));
        // Removes the #00F entry and uncovers #FF000080, the last colour accepted before it.
        ASSERT_TRUE(Tag(u"/color"));
        EXPECT_EQ(text->tagColor.a, 128) << "the colour before #00F";

        ASSERT_TRUE(Tag(u"align=center"));
        EXPECT_EQ(text->activeAlignment, 514);
        EXPECT_FALSE(Tag(u"align=middle"));
        ASSERT_TRUE(Tag(u"/align"));
        EXPECT_EQ(text->activeAlignment, 257);
        ASSERT_TRUE(Tag(u"nobr"));
        EXPECT_TRUE(text->noBreak);

        text->cursorX = 50.0f;
        // The tag is accepted in any overflow mode, so it never shows up as plain text, but the
        // page count, the pending break and the cursor reset need Paged.
        EXPECT_TRUE(Tag(u"page"));
        EXPECT_EQ(text->pageNumber, 0) << "only page overflow counts pages";
        text->overflow = TM::Paged;
        EXPECT_TRUE(Tag(u"page"));
        EXPECT_EQ(text->pageNumber, 1);
        EXPECT_TRUE(text->pageBreakPending);
        EXPECT_EQ(text->cursorX, 0.0f);
        EXPECT_FALSE(Tag(u"class"));
        EXPECT_TRUE(Tag(u"/a"));
        // The table tags are accepted with their attributes.
        EXPECT_TRUE(Tag(u"td align=left width=10") && Tag(u"/td") && Tag(u"table width=50%"));

        // While parsing is off, even a valid tag is refused, and only the closing noparse tag gets
        // through, in upper case as well.
        ASSERT_TRUE(Tag(u"noparse"));
        EXPECT_FALSE(Tag(u"b"));
        EXPECT_TRUE(Tag(u"/NOPARSE"));
        EXPECT_TRUE(Tag(u"b"));
    }

    TEST_F(RichTextTagTable, SpriteTagsChooseTheirSheetAndIndex)
    {
        mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>("Icons");
        sheet->material = PlainMaterial("Icons");
        // Three records give the indices 0 to 2. The hash must be filled in by hand, since the
        // name attribute looks a sprite up by it.
        for (const char* name : {"coin", "star", "heart"})
        {
            mrt::Ref<TM::MTX_SpriteRecord> record = mrt::New<TM::MTX_SpriteRecord>();
            record->spriteName = mrt::Str(name);
            record->spriteNameHash = TM::SimpleTextHash(mrt::Str(name));
            sheet->spriteRecords->Add(record);
        }
        text->spriteSheet = sheet;
        // Index 3 is one past the last record, so the tag is refused rather than clamped.
        EXPECT_FALSE(Tag(u"sprite=3"));
        EXPECT_TRUE(Tag(u"sprite=2"));
        EXPECT_EQ(text->activeSpriteIndex, 2);
        EXPECT_EQ(text->activeElementKind, 1);
        EXPECT_FALSE(Tag(u"sprite name=\"x\""));
        // Attributes after the name are read in the same tag: star is index 1, tint switches on
        // tinting and color sets the sprite's own colour.
        EXPECT_TRUE(Tag(u"sprite name=\"star\" tint=1 color=#FF000080"));
        EXPECT_EQ(text->activeSpriteIndex, 1);
        EXPECT_TRUE(text->activeSpriteTint);
        EXPECT_TRUE(Same(text->activeSpriteColor, VE::Color32(255, 0, 0, 128)));
        EXPECT_FALSE(Tag(u"sprite index=7"));
        // An animation needs three numbers, so two are refused, as is the unknown attribute size
        // below.
        EXPECT_FALSE(Tag(u"sprite anim=\"0,2\""));
        EXPECT_FALSE(Tag(u"sprite size=2"));

        // The running animation is filed under the character count at the time of the tag, so this
        // is the key looked for below.
        text->charCount = 4;
        EXPECT_TRUE(Tag(u"sprite anim=0,2,10"));
        EXPECT_FALSE(text->get_SpriteAnimation()->runningCharacters->ContainsKey(4)) << "only a layout pass starts animations";
        // With the flag set the same tag starts the animation. The quotes around the numbers are
        // optional.
        text->isParsingTag = true;
        EXPECT_TRUE(Tag(u"sprite anim=\"0,2,10\""));
        EXPECT_TRUE(text->get_SpriteAnimation()->runningCharacters->ContainsKey(4));
        EXPECT_EQ(text->get_SpriteAnimation()->runningCharacters->Count(), 1);
    }

    TEST_F(RichTextTagTable, LinkRecordsAreWrittenOnlyByALayoutPass)
    {
        text->layoutInfo = mrt::New<TM::TextLayoutInfo>();
        TM::TextLayoutInfo& info = *text->layoutInfo;
        text->isParsingTag = true;
        // A size pass accepts link tags but must write no records; otherwise each link would be
        // recorded once for every pass.
        text->isSizePass = true;
        ASSERT_TRUE(Tag(u"link=id") && Tag(u"/link"));
        EXPECT_EQ(info.numLinks, 0);
        EXPECT_TRUE(info.links.empty());

        text->isSizePass = false;
        ASSERT_TRUE(Tag(u"/link")) << "no open record: ignored";
        EXPECT_EQ(info.numLinks, 0);
        text->charCount = 3;
        // The opening tag writes the record at index numLinks, but the count goes up only when the
        // link is closed. Until then links has one entry while numLinks is still 0.
        ASSERT_TRUE(Tag(u"link=\"go\""));
        ASSERT_EQ(info.links.size(), 1u);
        EXPECT_EQ(info.links[0].idHash, TM::TagValueHash(u"go"));
        EXPECT_EQ(info.links[0].textStart, 3);
        // In the buffer, index 0 is the opening bracket, 1 to 5 are the letters and the equals
        // sign, 6 is the quote, so the id begins at 7. Its length leaves out both quotes.
        EXPECT_EQ(info.links[0].idStart, 1 + 6);
        EXPECT_EQ(info.links[0].idLength, 2);
        EXPECT_TRUE(info.links[0].ReadLinkId()->View() == u"go");
        text->charCount = 8;
        ASSERT_TRUE(Tag(u"/LINK"));
        // The length is the distance between the two character counts: 8 - 3 = 5.
        EXPECT_EQ(info.links[0].textLength, 5);
        EXPECT_EQ(info.numLinks, 1);
    }

    TEST_F(RichTextTagTable, FontAndMaterialTagsLoadOnceFromTheSettingsFolder)
    {
        mrt::Ref<TM::MTX_FontAssetData> other = NewFont("Other");
        // Twice the design size of the main font halves the scale at the same size: 36 / 20 * 10 *
        // 0.1 = 1.8. This shows that a font tag recomputes the scale.
        other->faceMetrics->designSize = 20.0f;
        mrt::Ref<VE::Material> glow = PlainMaterial("Glow");
        AddResource("TextMesh/Fonts & Materials/Other", other);
        AddResource("TextMesh/Fonts & Materials/Glow", glow);

        // Neither the registry nor the resources know this name, so the tag is refused.
        EXPECT_FALSE(Tag(u"font=\"Missing\""));
        ASSERT_TRUE(Tag(u"font=\"Other\" material=\"Glow\""));
        EXPECT_EQ(text->activeFont.Get(), other.Get());
        EXPECT_EQ(text->activeMaterial.Get(), glow.Get());
        EXPECT_NE(text->activeMaterialIndex, 0);
        EXPECT_FLOAT_EQ(text->fontScale, 1.8f);
        mrt::Ref<TM::MTX_FontAssetData> registered;
        EXPECT_TRUE(TM::MTX_ReferenceRegistry::get_Instance()->TryGetFont(TM::TagValueHash(u"Other"), registered));

        // Gone from the resources, both still come from the registry.
        resources.entries.clear();
        ASSERT_TRUE(Tag(u"font=\"Other\" material=\"Glow\""));
        EXPECT_EQ(text->activeMaterial.Get(), glow.Get());
        // The font itself can be found, but an unknown second attribute refuses the whole tag.
        EXPECT_FALSE(Tag(u"font=\"Other\" colour=\"Glow\""));
        // No second attribute now, whatever the last tag's records held.
        ASSERT_TRUE(Tag(u"font=Other"));
        EXPECT_EQ(text->activeMaterial.Get(), other->material.Get());

        // Goes back to the text's own font and to material reference 0. It is pushed like any
        // other font, so /font below returns to Other and not to the bottom of the stack.
        ASSERT_TRUE(Tag(u"font=default"));
        EXPECT_EQ(text->activeFont.Get(), font.Get());
        EXPECT_EQ(text->activeMaterialIndex, 0);
        EXPECT_FLOAT_EQ(text->fontScale, 3.6f);
        ASSERT_TRUE(Tag(u"/font"));
        EXPECT_EQ(text->activeFont.Get(), other.Get());
        // The material tag pushes reference 0 and its closing tag uncovers the entry below, which
        // is Other with its own material.
        ASSERT_TRUE(Tag(u"material=Default") && Tag(u"/material"));
        EXPECT_EQ(text->activeMaterial.Get(), other->material.Get());
    }

    TEST_F(RichTextTagTable, SettingsDefaultsWeightFontsAndSpecialGlyphs)
    {
        // A component just added takes the settings' defaults.
        text->fontSize = 10.0f;
        text->ApplyDefaultSettings();
        EXPECT_FLOAT_EQ(text->fontSize, 36.0f);
        // The fitting limits follow from the default size: half of 36 and twice 36.
        EXPECT_FLOAT_EQ(text->autoFitMin, 18.0f);
        EXPECT_FLOAT_EQ(text->autoFitMax, 72.0f);
        EXPECT_TRUE(text->alignmentMigrated);
        EXPECT_EQ(text->get_RectTransform()->get_sizeDelta().x, 200.0f);

        for (auto [stored, converted] : std::vector<std::pair<int32_t, int32_t>>{{4, 513}, {0, 257}, {24, 257}, {23, 8200}})
        {
            // Each stored value needs a new text, because conversion happens once per component.
            // The second call must leave the new number alone instead of treating it as an old
            // one.
            mrt::Ref<RecordingText> loaded = NewText("Loaded");
            loaded->text = mrt::Str("x");
            loaded->alignment = stored;
            loaded->ApplyDefaultSettings();
            EXPECT_EQ(loaded->alignment, converted) << stored;
            loaded->ApplyDefaultSettings();
            EXPECT_EQ(loaded->alignment, converted) << "converted once only";
        }

        // The table is indexed by weight / 100, giving entries 0 to 9. Only 7 and 9 are filled, so
        // other weights find no font.
        font->weights = TM::MTX_FontAssetData::WeightArray::New(10);
        mrt::Ref<TM::MTX_FontWeights> bold = mrt::New<TM::MTX_FontWeights>();
        bold->regularTypeface = NewFont("Bold");
        bold->slantedTypeface = NewFont("Bold Italic");
        (*font->weights)[7] = bold;
        mrt::Ref<TM::MTX_FontWeights> heavy = mrt::New<TM::MTX_FontWeights>();
        heavy->regularTypeface = NewFont("Heavy");
        (*font->weights)[9] = heavy;
        EXPECT_EQ(text->FontForWeight(700).Get(), bold->regularTypeface.Get());
        EXPECT_EQ(text->FontForWeight(2500).Get(), heavy->regularTypeface.Get()) << "clamped to the table";
        EXPECT_EQ(text->FontForWeight(-300).Get(), nullptr);
        text->activeStyleBits = TM::StyleItalic;
        // Integer division drops the rest, so 799 still uses entry 7, and the italic bit picks the
        // slanted face instead of the regular one.
        EXPECT_EQ(text->FontForWeight(799).Get(), bold->slantedTypeface.Get());

        // The font has no glyphs yet. The call succeeds only once both the underscore and the
        // ellipsis can be found.
        EXPECT_FALSE(text->CacheSpecialGlyphs(font));
        for (int32_t code : {95, 8230})
        {
            mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
            glyph->code = code;
            font->glyphList->Add(glyph);
        }
        // The records were added to the list only; the dictionary has to be built from it before
        // the lookup by code can find them.
        font->BuildGlyphDictionary();
        EXPECT_TRUE(text->CacheSpecialGlyphs(font));
        EXPECT_EQ(text->underscoreGlyph->code, 95);
        EXPECT_EQ(text->ellipsisGlyph->code, 8230);

        // The exact comparison is sound, since a float holds every whole number up to 16777216.
        EXPECT_EQ(TM::MTX_TextBase::PackUnitPair(1.0f, 1.0f), 2093567.0f);
        EXPECT_TRUE(text->GetLaidOutText()->View().empty());
    }

    TEST_F(RichTextTagTable, TextSettersFillTheCodePointsAndMarkTheText)
    {
        const std::vector<int32_t> none;
        // Reads up to the terminating 0, so leftovers of a longer earlier text behind it do not
        // count.
        auto codes = [&]() {
            std::vector<int32_t> out;
            for (int32_t i = 0; (*text->codePoints)[i] != 0; ++i)
                out.push_back((*text->codePoints)[i]);
            return out;
        };
        text->SetFormattedText(mrt::Str("{0:2} and {1}"), 1.5f, 2.0f);
        EXPECT_EQ(text->inputKind, TM::FormatBuffer);
        EXPECT_EQ(text->Flags(), "PSI");
        EXPECT_EQ(text->calls, (std::vector<std::string>{"V", "L"}));
        // The length is that of the format itself, 5 + 5 + 3 characters, not of the text it
        // produces.
        EXPECT_EQ(text->formatLength, 13);
        text->RebuildCodePoints();
        EXPECT_FALSE(text->inputDirty);
        // The two decimals asked for by {0:2} carry over to {1}, which names none, so 2 is written
        // as 2.00. Without an earlier precision, as in the next format, whole numbers have no
        // decimals.
        EXPECT_EQ(codes(), std::vector<int32_t>(std::u16string_view(u"1.50 and 2.00").begin(), std::u16string_view(u"1.50 and 2.00").end()));
        // The shorter forms pass 255 for the numbers they lack.
        text->SetFormattedText(mrt::Str("{1}/{2}"), 1.0f);
        text->RebuildCodePoints();
        EXPECT_EQ(codes(), std::vector<int32_t>(std::u16string_view(u"255/255").begin(), std::u16string_view(u"255/255").end()));
        text->SetFormattedText(mrt::Str(""), 1.0f);
        text->RebuildCodePoints();
        EXPECT_EQ((*text->codePoints)[0], 0) << "an empty formatted text ends at index 0";
        EXPECT_THROW(text->SetFormattedText(nullptr, 1.0f), mrt::NullReferenceException::Throwable);

        // A surrogate pair stays two units in a char array.
        mrt::Ref<mrt::Array<char16_t>> chars = mrt::Array<char16_t>::From({u'a', char16_t(0xD83D), char16_t(0xDE00)});
        // Clears the recorded flags and calls, so that the checks below see only what the next
        // setter does.
        text->Forget();
        text->SetTextFromChars(chars);
        // This setter fills the code points at once, with no call to RebuildCodePoints.
        EXPECT_EQ(codes(), (std::vector<int32_t>{'a', 0xD83D, 0xDE00}));
        EXPECT_EQ(text->inputKind, TM::CodePointsReady);
        EXPECT_EQ(text->Flags(), "PSI");
        text->Forget();
        text->SetTextFromChars(mrt::Array<char16_t>::New(0));
        text->SetTextFromChars(nullptr);
        text->SetTextFromCharRange(chars, 1, 0);
        // The empty array is turned away before its range is looked at, so a length of 1 does not
        // throw.
        text->SetTextFromCodePoints(mrt::Array<int32_t>::New(0), 0, 1);
        EXPECT_EQ(text->Flags(), "") << "empty inputs change nothing";
        EXPECT_TRUE(text->calls.empty());
        // Two units from index 2 would end at 4 in an array of three. The range is checked before
        // anything is written, so the old code points survive.
        EXPECT_THROW(text->SetTextFromCharRange(chars, 2, 2), mrt::ArgumentOutOfRangeException::Throwable);
        EXPECT_EQ(codes(), (std::vector<int32_t>{'a', 0xD83D, 0xDE00})) << "a range outside the array loses nothing";

        // The builder decodes escapes whatever the input kind.
        mrt::Ref<mrt::Text::StringBuilder> builder = mrt::New<mrt::Text::StringBuilder>();
        builder->Append(mrt::Str("a\\nb"));
        text->inputKind = TM::TextProperty;
        text->SetTextFromBuilder(builder);
        EXPECT_EQ(codes(), (std::vector<int32_t>{'a', 10, 'b'}));
        // The line break tag becomes code 10 here, while the backslash and the n stay two separate
        // characters.
        text->SetTextImmediate(mrt::Str("<BR>\\n"));
        EXPECT_EQ(codes(), (std::vector<int32_t>{10, '\\', 'n'})) << "kind 2 reads no escapes";

        text->set_Text(mrt::Str("x\\ty"));
        text->RebuildCodePoints();
        EXPECT_EQ(codes(), (std::vector<int32_t>{'x', '\\', 't', 'y'}));
        // Only the input kind changes, not the text. Rebuilding reads the same string again and
        // now turns the backslash and t into a tab, code 9.
        text->inputKind = TM::TextWithEscapes;
        text->RebuildCodePoints();
        EXPECT_EQ(codes(), (std::vector<int32_t>{'x', 9, 'y'}));
    }
}
