/*
 * Checks font assets and sprite sheets: how lookup tables are derived from stored records, how
 * searches run through fallbacks, and how defaults are loaded and created. A font needs face
 * metrics and a build before its dictionary can be read, and the build also adds white space
 * glyphs, fills in derived metrics and reports duplicate pairs. Sprite sheets index their records
 * at the first lookup. Both kinds of asset may name each other as fallbacks, so the searches are
 * run on a deliberate cycle. Resources and logged lines are supplied and read through the shared
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Graphics/Texture2D.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/core/TextHash.h"

namespace TextMeshFontAssetTestsFile
{
    using namespace TextMeshTest;
    using Font = TM::MTX_FontAssetData;

    class FontAsset : public TextMeshFixture
    {
    protected:
        // Attaches face metrics, without which the build produces no dictionary. Tests that need
        // that case call NewAsset directly.
        mrt::Ref<Font> NewFont(const char* name, float ascent = 30.0f, float descent = -10.0f, float designSize = 32.0f)
        {
            mrt::Ref<Font> font = NewAsset<Font>(name);
            font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            font->faceMetrics->ascent = ascent;
            font->faceMetrics->descent = descent;
            font->faceMetrics->designSize = designSize;
            return font;
        }
        static mrt::Ref<TM::MTX_GlyphRecord> Glyph(int32_t code, float width, float advance, float bearingY = 0.0f)
        {
            mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
            glyph->code = code;
            glyph->width = width;
            glyph->advance = advance;
            glyph->bearingY = bearingY;
            return glyph;
        }
        // Valid after BuildGlyphDictionary, since the dictionary is null until then.
        static mrt::Ref<TM::MTX_GlyphRecord> At(const mrt::Ref<Font>& font, int32_t code) { return font->get_GlyphDictionary()->Get(code); }
    };

    TEST_F(FontAsset, WhiteSpaceAndControlGlyphsAreMadeFromTheMetrics)
    {
        const mrt::Ref<Font> font = NewFont("ab");
        font->BuildGlyphDictionary();
        // No glyph is stored, so the space comes from the metrics alone: its height is 30 - (-10)
        // = 40 and its bearing is the ascent.
        const mrt::Ref<TM::MTX_GlyphRecord> space = At(font, 32);
        EXPECT_EQ(space->width, 6.0f);
        EXPECT_EQ(space->height, 40.0f);
        EXPECT_EQ(space->bearingY, 30.0f);
        EXPECT_EQ(space->advance, 8.0f);
        // The tab advances by ten spaces, 10 * 8 = 80. Its width stops short of that by the same 2
        // units as the space's own width, 8 - 6, which gives 78.
        EXPECT_EQ(At(font, 9)->width, 78.0f);
        EXPECT_EQ(At(font, 9)->advance, 80.0f);
        EXPECT_EQ(font->faceMetrics->tabAdvance, 80.0f);

        // The record filed under 160 is a separate object that still carries code 32, so the
        // dictionary key and the record's code can differ.
        const mrt::Ref<TM::MTX_GlyphRecord> noBreak = At(font, 160);
        EXPECT_NE(noBreak.Get(), space.Get());
        EXPECT_EQ(noBreak->code, 32) << "the copy keeps the space's code";
        EXPECT_EQ(noBreak->advance, 8.0f);
        // Zero width space and word joiner: they must be found like other glyphs, yet take no room
        // on the line.
        for (int32_t code : {8203, 8288})
        {
            EXPECT_EQ(At(font, code)->width, 0.0f) << code;
            EXPECT_EQ(At(font, code)->advance, 0.0f) << code;
        }
        EXPECT_EQ(At(font, 10).Get(), At(font, 13).Get()) << "line feed and carriage return share one record";
        EXPECT_EQ(At(font, 10)->width, 10.0f);
        EXPECT_EQ(At(font, 10)->advance, 0.0f);

        // Both values derive from the capital H, code 72. This font has none, so they stay 0.
        EXPECT_EQ(font->faceMetrics->capitalHeight, 0.0f);
        EXPECT_EQ(font->faceMetrics->strikePosition, 0.0f);
        EXPECT_EQ(font->faceMetrics->metricScale, 1.0f);
        // For the name ab this is 97 * 33 + 98, the two character codes folded in one after the
        // other.
        EXPECT_EQ(font->nameHash, 3299);
        EXPECT_TRUE(font->ContainsCharacter(u'\t'));
        EXPECT_FALSE(font->ContainsCharacter(u'x'));
    }

    TEST_F(FontAsset, StoredGlyphsArePatchedAndTheFirstOfACodeWins)
    {
        const mrt::Ref<Font> font = NewFont("Atlas");
        const mrt::Ref<TM::MTX_GlyphRecord> first = Glyph(65, 10.0f, 11.0f);
        const mrt::Ref<TM::MTX_GlyphRecord> second = Glyph(65, 20.0f, 21.0f);
        // The stored space is given width 3 and advance 8 on purpose, so that the patching shows.
        // Both records for 65 go in, to see which one the dictionary keeps.
        for (const mrt::Ref<TM::MTX_GlyphRecord>& g : {Glyph(32, 3.0f, 8.0f), first, second, Glyph(72, 12.0f, 13.0f, 21.0f)})
            font->glyphList->Add(g);
        font->material = DistanceFieldMaterial("Atlas Material");
        font->material->SetFloat(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kGradientScale), 5.0f);

        font->pairTable->AddLegacyPair(65, 86, -3.0f);
        // Plants a duplicate of 65, 86, which AddLegacyPair itself would have refused.
        font->pairTable->AddCopyOfLast();
        font->pairTable->AddLegacyPair(86, 65, 0.0f);
        // Empties the log, so that lines from setting up the font are not counted as warnings of
        // the build.
        TakeLog();
        font->BuildGlyphDictionary();

        EXPECT_EQ(At(font, 32)->width, 8.0f) << "a stored space is as wide as its advance";
        // The space has no gap between width and advance after patching, so the tab has none
        // either.
        EXPECT_EQ(At(font, 9)->width, At(font, 9)->advance);
        EXPECT_EQ(At(font, 65).Get(), first.Get());
        EXPECT_EQ(first->scale, 1.0f);
        // The record that lost its place in the dictionary gets its scale as well, as the build
        // goes over the whole list.
        EXPECT_EQ(second->scale, 1.0f);
        // Taken from the bearing of the H added above; the strike position is 0.4 of it, 21 * 0.4
        // = 8.4.
        EXPECT_EQ(font->faceMetrics->capitalHeight, 21.0f);
        EXPECT_FLOAT_EQ(font->faceMetrics->strikePosition, 8.4f);
        // One less than the gradient scale of 5 set on the material.
        EXPECT_EQ(font->faceMetrics->atlasPadding, 4.0f);
        EXPECT_EQ(font->materialHash, TM::SimpleTextHash(mrt::Str("Atlas Material")));

        const mrt::Ref<TM::GlyphPairRecord> firstPair = (*font->pairTable->get_pairs())[0];
        EXPECT_EQ(font->get_PairDictionary()->Get(TM::GlyphPairKey(65, 86).key).Get(), firstPair.Get());
        EXPECT_EQ(firstPair->get_firstAdjustment().advanceX, -3.0f) << "the legacy offset becomes the first glyph's advance";
        // Three stored pairs but two entries: the repeated one is left out, and the first record
        // keeps the key.
        EXPECT_EQ(font->get_PairDictionary()->Count(), 2);
        // The filter keeps lines that mention a pair, so other messages do not disturb the count.
        std::vector<std::string> warnings;
        for (const std::string& line : TakeLog())
            if (line.find("pair") != std::string::npos)
                warnings.push_back(line);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("65"), std::string::npos);
        EXPECT_NE(warnings[0].find("86"), std::string::npos);

        // With the settings' switch the duplicate is not reported.
        const mrt::Ref<TM::MTX_SettingsData> settings = NewAsset<TM::MTX_SettingsData>("Text Settings");
        settings->suppressWarnings = true;
        // The settings are found through their resource path, so they take effect from the moment
        // they are added here. The duplicate is still in the table for the second build.
        AddResource(TM::MTX_SettingsData::kResourcePath, settings);
        font->BuildGlyphDictionary();
        EXPECT_TRUE(TakeLog().empty());
    }

    TEST_F(FontAsset, WithoutMetricsOrABuildNothingIsFound)
    {
        // Made without face metrics, so the glyph added below stays out of reach in each form of
        // the query.
        const mrt::Ref<Font> bare = NewAsset<Font>("Bare");
        bare->glyphList->Add(Glyph(65, 1.0f, 1.0f));
        EXPECT_FALSE(bare->ContainsCharacter(u'A', true)) << "never built, and not built here";
        EXPECT_FALSE(bare->get_GlyphDictionary());
        EXPECT_FALSE(bare->ContainsCharacter(65));
        EXPECT_FALSE(bare->ContainsCharacters(mrt::Str("A")));
        // The caller's list is replaced by null when there is no dictionary. That lets a caller
        // tell an unbuilt font from one that merely lacks some characters.
        mrt::Ref<mrt::List<char16_t>> missing = mrt::New<mrt::List<char16_t>>();
        EXPECT_FALSE(bare->ContainsCharacters(mrt::Str("A"), missing));
        EXPECT_FALSE(missing);

        const mrt::Ref<Font> font = NewFont("Built");
        font->glyphList->Add(Glyph(65, 1.0f, 1.0f));
        font->BuildGlyphDictionary();
        // The space in the string counts as present although it was not stored, because the build
        // made one.
        EXPECT_TRUE(font->ContainsCharacters(mrt::Str("A A")));
        EXPECT_FALSE(font->ContainsCharacters(mrt::Str("AxBx"), missing));
        // Missing characters come in text order and with repeats, so x is listed twice.
        EXPECT_EQ(std::vector<char16_t>(missing->begin(), missing->end()), (std::vector<char16_t>{u'x', u'B', u'x'}));
    }

    TEST_F(FontAsset, GlyphListsSortByCodeAndListTheirCodes)
    {
        const mrt::Ref<Font> font = NewFont("List");
        // The codes are out of order, 65 occurs twice with different widths, and one code lies
        // above 16 bits, so a single input covers sorting, stability and narrowing.
        mrt::Ref<mrt::Array<mrt::Ref<TM::MTX_GlyphRecord>>> records = mrt::Array<mrt::Ref<TM::MTX_GlyphRecord>>::New(4);
        (*records)[0] = Glyph(0x1F600, 1.0f, 1.0f);
        (*records)[1] = Glyph(66, 1.0f, 1.0f);
        (*records)[2] = Glyph(65, 2.0f, 1.0f);
        (*records)[3] = Glyph(65, 3.0f, 1.0f);
        font->AddGlyphs(records);
        EXPECT_EQ(font->faceMetrics->glyphCount, 4);
        // The character set keeps the order in which the glyphs were given, while the code list
        // below is sorted.
        EXPECT_EQ(std::vector<int32_t>(font->characterSet->begin(), font->characterSet->end()), (std::vector<int32_t>{0x1F600, 66, 65, 65}));
        const mrt::Ref<mrt::Array<int32_t>> codes = font->GetCharacterCodes();
        EXPECT_EQ(std::vector<int32_t>(codes->begin(), codes->end()), (std::vector<int32_t>{65, 65, 66, 0x1F600}));
        EXPECT_EQ((*font->glyphList)[0]->width, 2.0f) << "stable: duplicates keep their order";
        EXPECT_EQ((*font->glyphList)[0]->scale, 1.0f);
        EXPECT_NE((*font->glyphList)[0].Get(), (*records)[2].Get()) << "new records";
        // Each code is cut to 16 bits instead of being written as a surrogate pair: 0x1F600
        // becomes 0xF600.
        EXPECT_EQ(font->ListCharacters()->View(), (std::u16string{u'A', u'A', u'B', static_cast<char16_t>(0xF600)}));
        EXPECT_FALSE(font->glyphDictionary) << "the maps are not rebuilt";
    }

    TEST_F(FontAsset, FallbackSearchesVisitEachAssetOnceAndEnd)
    {
        const mrt::Ref<Font> a = NewFont("A");
        const mrt::Ref<Font> b = NewFont("B");
        const mrt::Ref<Font> c = NewFont("C");
        // A points to B, and B points back to A before C, so a search from A meets the cycle
        // before it can reach C.
        a->fallbackFonts->Add(b);
        b->fallbackFonts->Add(a);
        b->fallbackFonts->Add(c);
        c->glyphList->Add(Glyph(67, 1.0f, 1.0f));

        mrt::Ref<TM::MTX_GlyphRecord> glyph;
        // None of these fonts was built by the test; the search builds what it visits.
        EXPECT_FALSE(Font::FindGlyphWithFallbacks(a, 0x4E00, glyph)) << "the cycle A, B, A ends";
        EXPECT_FALSE(glyph);
        EXPECT_EQ(Font::FindGlyphWithFallbacks(a, 67, glyph).Get(), c.Get());
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->code, 67);
        // A has a space of its own from the build, so the search ends at the starting font without
        // using a fallback.
        EXPECT_EQ(Font::FindGlyphWithFallbacks(a, 32, glyph).Get(), a.Get());

        // The list form keeps the set of the search before it.
        EXPECT_FALSE(Font::FindGlyphWithFallbacks(a, 0x4E01, glyph));
        mrt::Ref<Font::FontList> list = mrt::New<Font::FontList>();
        list->Add(c);
        list->Add(a);
        EXPECT_FALSE(Font::FindGlyphInFonts(list, 0x4E01, glyph)) << "a list holding a cycle ends too";
        EXPECT_EQ(Font::FindGlyphInFonts(list, 67, glyph).Get(), c.Get());
        // A null list counts as an empty one.
        EXPECT_FALSE(Font::FindGlyphInFonts(nullptr, 67, glyph));

        // The flag form looks one step into the fallbacks, building them.
        EXPECT_TRUE(b->ContainsCharacter(u'C', true));
        EXPECT_FALSE(b->ContainsCharacter(u'C', false));
        // C is two steps from A, by way of B, and this form does not go that far.
        EXPECT_FALSE(a->ContainsCharacter(u'C', true));
        // The planted cycle is this test's own: broken so that it is freed.
        a->fallbackFonts->Clear();
    }

    TEST_F(FontAsset, TheDefaultFontIsLoadedAgainOnlyWhenItWasDestroyed)
    {
        // Nothing is registered under the path yet. This failed load is not remembered, so the
        // next call finds the font added below.
        EXPECT_FALSE(Font::get_DefaultFont());
        const mrt::Ref<Font> font = NewFont("Default");
        AddResource(Font::kDefaultFontPath, font);
        EXPECT_EQ(Font::get_DefaultFont().Get(), font.Get());
        VE::Object::DestroyImmediate(font);
        const mrt::Ref<Font> replacement = NewFont("Replacement");
        // The old entry has to go, so that the path leads to the replacement alone when the
        // destroyed font is looked up again.
        resources.entries.clear();
        AddResource(Font::kDefaultFontPath, replacement);
        EXPECT_EQ(Font::get_DefaultFont().Get(), replacement.Get());
    }

    TEST_F(FontAsset, AFontAssetReadsBackThroughTheTransfer)
    {
        const mrt::Ref<Font> source = NewFont("Source");
        source->glyphList->Add(Glyph(65, 4.0f, 5.0f, 6.0f));
        source->pairTable->AddLegacyPair(65, 66, -1.5f);
        source->tabWidthInSpaces = 4;
        source->boldDilation = 0.5f;
        const dynamic_array<uint8_t> data = StoredFormTest::Write(source.Get());
        // The target starts without face metrics, so finding them afterwards shows that reading
        // creates the nested object too.
        const mrt::Ref<Font> target = NewAsset<Font>("Target");
        ASSERT_TRUE(StoredFormTest::ReadWithOwnTree(source.Get(), target.Get(), data));
        ASSERT_TRUE(target->faceMetrics);
        EXPECT_EQ(target->faceMetrics->ascent, 30.0f);
        ASSERT_EQ(target->glyphList->Count(), 1);
        EXPECT_EQ((*target->glyphList)[0]->bearingY, 6.0f);
        ASSERT_EQ(target->pairTable->get_pairs()->Count(), 1);
        EXPECT_EQ((*target->pairTable->get_pairs())[0]->get_secondCode(), 66u);
        EXPECT_EQ(target->tabWidthInSpaces, 4);
        EXPECT_EQ(target->boldDilation, 0.5f);
        EXPECT_EQ(target->weights->Length(), 10);
    }
}

namespace TextMeshFontAssetTestsFile
{
    class SpriteSheets : public TextMeshFixture
    {
    protected:
        mrt::Ref<TM::MTX_SpriteAssetData> NewSheet(const char* name, std::vector<std::pair<int32_t, const char*>> sprites)
        {
            mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>(name);
            for (const auto& [code, spriteName] : sprites)
            {
                mrt::Ref<TM::MTX_SpriteRecord> record = mrt::New<TM::MTX_SpriteRecord>();
                record->unicode = code;
                record->spriteName = mrt::Str(spriteName);
                // The hash is stored next to the name and made with the same function the lookup
                // test uses; records whose hash did not match their name could not be found by it.
                record->spriteNameHash = TM::SimpleTextHash(record->spriteName);
                sheet->spriteRecords->Add(record);
            }
            return sheet;
        }
    };

    TEST_F(SpriteSheets, IndexesAreBuiltOnFirstUseAndTheFirstRecordWins)
    {
        // Code 66 and name a each occur twice, at different positions, so both indexes have to
        // settle a duplicate: 66 gives position 1 and a gives position 0.
        const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewSheet("Sheet", {{65, "a"}, {66, "b"}, {66, "a"}});
        EXPECT_EQ(sheet->FindIndexByUnicode(66), 1);
        EXPECT_EQ(sheet->FindIndexByName(mrt::Str("a")), 0);
        EXPECT_EQ(sheet->FindIndexByHash(TM::SimpleTextHash(u"b")), 1);
        EXPECT_EQ(sheet->FindIndexByUnicode(67), -1);
        (*sheet->spriteRecords)[0]->unicode = 67;
        EXPECT_EQ(sheet->FindIndexByUnicode(67), -1) << "not rebuilt when records change";
        // The old code still leads to record 0, so whoever edits records after a lookup works with
        // the earlier index.
        EXPECT_EQ(sheet->FindIndexByUnicode(65), 0);
    }

    TEST_F(SpriteSheets, SearchesFollowFallbacksDepthFirstAndACycleEnds)
    {
        const mrt::Ref<TM::MTX_SpriteAssetData> a = NewSheet("A", {{65, "a"}});
        const mrt::Ref<TM::MTX_SpriteAssetData> b = NewSheet("B", {{66, "b"}});
        // The repeated 67 keeps its place in the list, so 68 is at position 2: the index counts
        // records, not distinct codes.
        const mrt::Ref<TM::MTX_SpriteAssetData> c = NewSheet("C", {{67, "x"}, {67, "c"}, {68, "c"}});
        a->fallbackSheets->Add(b);
        b->fallbackSheets->Add(a);
        b->fallbackSheets->Add(c);

        // Starts at a value that no search here returns, so the checks show that index is written
        // on success and set to -1 on failure, even for a null sheet.
        int32_t index = 7;
        EXPECT_EQ(TM::MTX_SpriteAssetData::SearchByUnicode(a, 68, index).Get(), c.Get()) << "held only by a fallback of a fallback";
        EXPECT_EQ(index, 2);
        EXPECT_FALSE(TM::MTX_SpriteAssetData::SearchByUnicode(a, 99, index)) << "the cycle A, B, A ends";
        EXPECT_EQ(index, -1);
        index = 7;
        EXPECT_FALSE(TM::MTX_SpriteAssetData::SearchByUnicode(nullptr, 65, index));
        EXPECT_EQ(index, -1);

        mrt::Ref<TM::MTX_SpriteAssetData::SheetList> list = mrt::New<TM::MTX_SpriteAssetData::SheetList>();
        list->Add(c);
        list->Add(b);
        // Neither listed sheet holds 65. C is tried without result, then B leads to A through its
        // fallback, and A is returned with its own index.
        EXPECT_EQ(TM::MTX_SpriteAssetData::SearchByUnicodeInList(list, 65, index).Get(), a.Get());
        EXPECT_EQ(index, 0);
        // The planted cycle is this test's own: broken so that it is freed.
        a->fallbackSheets->Clear();
    }

    TEST_F(SpriteSheets, TheDefaultMaterialDrawsTheSheetWithTheSpriteShader)
    {
        // The material looks its shader up by name, so a script mapper has to be installed and its
        // name map rebuilt before CreateDefaultMaterial is called.
        ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
        SetManagerInSlot(kScriptMapperSlot, mapper);
        const mrt::Ref<VE::Shader> shader = NewShader(TM::MTX_SpriteAssetData::kSpriteShaderName, DistanceFieldDescription().properties);
        mapper->GetShaders().Add(shader->GetInstanceID(), TM::MTX_SpriteAssetData::kSpriteShaderName);
        mapper->GetShaders().RebuildNameMap();

        const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewSheet("Sheet", {});
        ::Texture2D* native = CreateObjectOfType<::Texture2D>();
        // The global Texture2D is the native object; the sheet holds its managed wrapper, and that
        // wrapper is what the material must return.
        const mrt::Ref<VE::Texture> texture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(native));
        owned.push_back(texture);
        sheet->spriteSheet = texture;
        const mrt::Ref<VE::Material> material = sheet->CreateDefaultMaterial();
        owned.push_back(material);
        EXPECT_EQ(material->get_shader().Get(), shader.Get());
        EXPECT_EQ(static_cast<int32_t>(material->get_hideFlags()), 1);
        EXPECT_EQ(material->GetTexture(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kMainTexture)).Get(), texture.Get());

        // The slot is cleared before the mapper is destroyed, so that it does not point to a dead
        // object in between.
        SetManagerInSlot(kScriptMapperSlot, nullptr);
        DestroySingleObject(mapper);

        // Without a resource the result is null, and that result is not kept: once the sheet is
        // registered the next call returns it.
        EXPECT_FALSE(TM::MTX_SpriteAssetData::LoadDefaultSheet());
        AddResource(TM::MTX_SpriteAssetData::kDefaultSheetPath, sheet);
        EXPECT_EQ(TM::MTX_SpriteAssetData::LoadDefaultSheet().Get(), sheet.Get());
    }
}
