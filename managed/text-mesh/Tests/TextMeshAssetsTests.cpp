/*
 * Checks how the text package's shared data behaves: the distance-field shader's names, ids and
 * padding, the settings and style sheet assets, gradient presets, a text's material references,
 * the asset registry and the list pool. Assets are built in memory, some are published with
 * AddResource, and they are read back through static lookups. Because much of that state is
 * static, several tests look at the empty state first, then add their data and ask again, so the
 * order of calls inside a test matters. Logged messages count as results too: TakeLog drains them,
 * and the next call shows what came since.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "managed/engine/Math/Color.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/GlyphPairTable.h"
#include "managed/text-mesh/core/TextHash.h"
#include "managed/text-mesh/core/TextRecords.h"
#include "testing/TestClasses.h"

namespace TextMeshAssetsTestsFile
{
    using namespace TextMeshTest;
    using P = TM::MTX_ShaderProperties;
    using Keywords = std::vector<const char*>;

    // Turns a list of C strings into the managed string array that the material's setter takes; an
    // empty list gives an array of length 0, which the "ratios on" padding case uses.
    void SetKeywords(const mrt::Ref<VE::Material>& material, const Keywords& keywords)
    {
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> array = mrt::Array<mrt::Ref<mrt::String>>::New(static_cast<int32_t>(keywords.size()));
        for (size_t i = 0; i < keywords.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = mrt::Str(keywords[i]);
        material->set_shaderKeywords(array);
    }

    // Hands out the table's own pointer, so two calls with one index give the same address. The
    // padding test compares such pointers instead of their text.
    const char* Keyword(int32_t index) { return P::kKeywordNames[index]; }

    // Adds nothing to its base; the derived type only gives these tests a suite name of their own.
    class TextMeshAssets : public TextMeshFixture
    {
    };

    // Compares the name table with the parsed shader description, then checks that loading fills
    // one id per name and does so a single time.
    TEST_F(TextMeshAssets, TheShaderDeclaresTheSharedNamesAndTheyResolveOnce)
    {
        std::set<std::string> declared;
        for (const ShaderDescriptionFormat::Property& p : DistanceFieldDescription().properties)
            declared.insert(p.name);
        for (const char* name : P::kPropertyNames)
            // A matrix is set by code and is no material property of the description.
            if (std::string(name) != "_EnvironmentMatrix")
            {
                EXPECT_TRUE(declared.count(name)) << name;
            }
        // This constant indexes the keyword table, yet the entry it selects must be a property the
        // shader declares, not a keyword.
        EXPECT_TRUE(declared.count(Keyword(P::kDepthTestProperty))) << "keyword 8 names the depth-test property";
        for (const char* name : {"_StencilRef", "_StencilPass", "_StencilCompare", "_StencilReadMask", "_StencilWriteMask", "_ColorWriteMask", "_ClipRect"})
            EXPECT_TRUE(declared.count(name)) << "the UI package's name " << name;
        // Ties index constants to the names they stand for. If the table were reordered without
        // its constants, ids would still load without complaint but values would go to the wrong
        // property.
        EXPECT_STREQ(P::kPropertyNames[P::kStencilRef], "_StencilRef");
        EXPECT_STREQ(P::kPropertyNames[P::kStencilCompare], "_StencilCompare");
        EXPECT_STREQ(P::kPropertyNames[P::kMainTexture], VE::Material::kMainTextureName);

        EXPECT_FALSE(P::idsLoaded);
        P::LoadPropertyIds();
        ASSERT_TRUE(P::idsLoaded);
        for (int32_t i = 0; i < P::kPropertyCount; ++i)
            EXPECT_EQ(P::propertyIds[i], VE::Shader::PropertyToID(mrt::Str(P::kPropertyNames[i]))) << P::kPropertyNames[i];
        // The id table is static, so a planted value of -5 shows whether the second call writes
        // slot 0 again. It must survive, because the loaded flag makes the call return without
        // resolving anything.
        P::propertyIds[0] = -5;
        P::LoadPropertyIds();
        EXPECT_EQ(P::propertyIds[0], -5) << "the names are resolved once";
    }

    // Runs each case through both forms of ComputePadding, for one material and for an array.
    // Besides returning the padding, the call writes the scale ratios into the material, so the
    // ratios are read back from it afterwards.
    TEST_F(TextMeshAssets, PaddingFollowsTheEffectsAndTheirScaleRatios)
    {
        struct Case
        {
            const char* what;
            Keywords keywords;
            float gradientScale, dilation, outlineWidth;
            float underlayX, underlayDilation;
            bool extra;
            // The padding expected from the single-material form, and scale ratio A as the call
            // leaves it on the material.
            float padding, ratioA;
        };
        const char* off = Keyword(P::kRatiosOffKeyword);
        const char* underlay = Keyword(P::kUnderlayKeyword);
        // Without extra padding, the first two rows work out as (dilation + outline) * ratio A *
        // gradient scale + 0.5: (0.2 + 0.1) * 1 * 5 + 0.5 = 2.0 with ratios off, and 0.3 * 0.8 * 5
        // + 0.5 = 1.7 with them on. The underlay rows give (0.3 + 0.2) * 4 + 0.5 = 2.5 for either
        // sign of the offset, since the largest side counts; without the keyword only the 0.5
        // remains. The extra padding row comes to the full gradient scale plus the half pixel,
        // 5.5.
        const Case cases[] = {
            {"ratios off", {off}, 5.0f, 0.2f, 0.1f, 0.0f, 0.0f, false, 2.0f, 1.0f},
            {"ratios on", {}, 5.0f, 0.2f, 0.1f, 0.0f, 0.0f, false, 1.7f, 0.8f},
            {"extra padding fills every side", {}, 5.0f, 0.2f, 0.1f, 0.0f, 0.0f, true, 5.5f, 0.8f},
            {"underlay pushed right", {off, underlay}, 4.0f, 0.0f, 0.0f, 0.3f, 0.2f, false, 2.5f, 1.0f},
            {"underlay pushed left", {off, underlay}, 4.0f, 0.0f, 0.0f, -0.3f, 0.2f, false, 2.5f, 1.0f},
            {"underlay keyword off", {off}, 4.0f, 0.0f, 0.0f, 0.3f, 0.2f, false, 0.5f, 1.0f},
            // A spread of 0 would divide by zero: ratio 1, padded as a plain material.
            {"zero gradient scale", {}, 0.0f, 0.2f, 0.1f, 0.0f, 0.0f, true, 4.0f, 1.0f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const mrt::Ref<VE::Material> m = DistanceFieldMaterial();
            SetKeywords(m, c.keywords);
            m->SetFloat(P::Id(P::kGradientScale), c.gradientScale);
            m->SetFloat(P::Id(P::kFaceDilation), c.dilation);
            m->SetFloat(P::Id(P::kOutlineWidth), c.outlineWidth);
            // Softness, weights, the vertical underlay offset and the glow are pinned to zero, so
            // the expected numbers depend on the case's own values and not on the shader's
            // defaults.
            m->SetFloat(P::Id(P::kOutlineSoftness), 0.0f);
            m->SetFloat(P::Id(P::kRegularWeight), 0.0f);
            m->SetFloat(P::Id(P::kBoldWeight), 0.0f);
            m->SetFloat(P::Id(P::kUnderlayOffsetX), c.underlayX);
            m->SetFloat(P::Id(P::kUnderlayOffsetY), 0.0f);
            m->SetFloat(P::Id(P::kUnderlayDilation), c.underlayDilation);
            m->SetFloat(P::Id(P::kUnderlaySoftness), 0.0f);
            m->SetFloat(P::Id(P::kGlowOffset), 0.0f);
            m->SetFloat(P::Id(P::kGlowOuter), 0.0f);
            EXPECT_NEAR(P::ComputePadding(m, c.extra, false), c.padding, 1e-5f);
            EXPECT_NEAR(m->GetFloat(P::Id(P::kScaleRatioA)), c.ratioA, 1e-6f);
            // Ratios B and C have no expected value in the table, but they must stay finite; the
            // row with a gradient scale of 0 is the one where a division could spoil them.
            for (int32_t ratio : {P::kScaleRatioB, P::kScaleRatioC})
                EXPECT_TRUE(std::isfinite(m->GetFloat(P::Id(ratio))));
            // Picks the rows whose sole keyword switches the ratios off, where B and C must be
            // exactly 1. Comparing pointers works because both sides come from the same table
            // entry.
            if (c.keywords.size() == 1 && c.keywords[0] == off)
            {
                for (int32_t ratio : {P::kScaleRatioB, P::kScaleRatioC})
                    EXPECT_EQ(m->GetFloat(P::Id(ratio)), 1.0f);
            }

            using Materials = mrt::Array<mrt::Ref<VE::Material>>;
            // The array mixes the case's material with a plain one, which must not disturb the
            // result. Where the single form adds 0.5 the array form adds 0.25, so 1.7 becomes
            // 1.45. With a gradient scale of 0 the padding is the flat 4 of a plain material, and
            // no fraction is added.
            const float arrayPadding = P::ComputePadding(Materials::From({m, PlainMaterial()}), c.extra, false);
            if (c.gradientScale == 0.0f)
            {
                EXPECT_EQ(arrayPadding, 4.0f);
            }
            else
            {
                EXPECT_NEAR(arrayPadding, c.padding - 0.25f, 1e-5f) << "the array form adds a quarter pixel";
            }
        }

        // A material without the distance-field properties gets a flat 4 when extra padding is
        // asked for and 0 otherwise, whatever the last argument says. A null material also pads 0
        // rather than throwing.
        const mrt::Ref<VE::Material> plain = PlainMaterial();
        EXPECT_EQ(P::ComputePadding(plain, true, false), 4.0f);
        EXPECT_EQ(P::ComputePadding(plain, false, true), 0.0f);
        EXPECT_EQ(P::ComputePadding(mrt::Ref<VE::Material>(), true, false), 0.0f);
        EXPECT_EQ(P::ComputePadding(mrt::Array<mrt::Ref<VE::Material>>::New(0), true, false), 0.0f) << "an empty array pads nothing";
    }

    // Tests the two conditions apart: the distance-field material has the clip rectangle but at
    // first no keyword, and the plain one has a keyword but no clip rectangle. Both must answer
    // false, as must a null material.
    TEST_F(TextMeshAssets, MaskingNeedsTheClipRectangleAndAMaskingKeyword)
    {
        const mrt::Ref<VE::Material> sdf = DistanceFieldMaterial();
        EXPECT_FALSE(P::HasMaskingKeyword(sdf));
        // One keyword is set per pass, so each of the three has to be enough by itself.
        for (int32_t k : {P::kMaskSoftKeyword, P::kMaskHardKeyword, P::kMaskTextureKeyword})
        {
            SetKeywords(sdf, {Keyword(k)});
            EXPECT_TRUE(P::HasMaskingKeyword(sdf)) << Keyword(k);
        }
        const mrt::Ref<VE::Material> plain = PlainMaterial();
        SetKeywords(plain, {Keyword(P::kMaskSoftKeyword)});
        EXPECT_FALSE(P::HasMaskingKeyword(plain));
        EXPECT_FALSE(P::HasMaskingKeyword(nullptr));
    }

    // With no settings asset every getter must answer null instead of failing, ReadLineBreakSets
    // must leave the sets null, and new texts must still get usable sizes: 36, with auto-fit
    // limits of 18 and 72, half and twice that.
    TEST_F(TextMeshAssets, WithoutASettingsAssetTextsStillGetTheBuiltInDefaults)
    {
        EXPECT_FALSE(TM::MTX_SettingsData::Current());
        EXPECT_FALSE(TM::MTX_SettingsData::GetDefaultFontOrNull());
        EXPECT_FALSE(TM::MTX_SettingsData::GetDefaultSpriteSheetOrNull());
        EXPECT_FALSE(TM::MTX_SettingsData::GetDefaultStyleSheetOrNull());
        TM::MTX_SettingsData::ReadLineBreakSets();
        EXPECT_FALSE(TM::MTX_SettingsData::get_LineBreakSets());
        // Drops whatever the lookups above logged, so the count below covers only NewTextDefaults
        // and MissingGlyph, which together may warn once.
        TakeLog();

        const TM::MTX_NewTextDefaults d = TM::MTX_SettingsData::NewTextDefaults(false);
        EXPECT_EQ(d.fontSize, 36.0f);
        EXPECT_EQ(d.autoFitMin, 18.0f);
        EXPECT_EQ(d.autoFitMax, 72.0f);
        EXPECT_TRUE(d.wrap);
        EXPECT_EQ(TM::MTX_SettingsData::MissingGlyph(), 9633);
        EXPECT_EQ(TakeLog().size(), 1u) << "one warning for all the reads";

        // Another class at the path counts as none.
        AddResource(TM::MTX_SettingsData::kResourcePath, NewAsset<TM::MTX_StyleSheetData>("Not Settings"));
        EXPECT_FALSE(TM::MTX_SettingsData::get_Instance());
    }

    // The first call finds nothing, and that miss must not be remembered: once the resource is
    // added, the next call has to load it. The miss is also silent, as the empty log at the end
    // shows.
    TEST_F(TextMeshAssets, TheSettingsAssetIsLoadedOnceItExists)
    {
        EXPECT_FALSE(TM::MTX_SettingsData::get_Instance());
        const mrt::Ref<TM::MTX_SettingsData> settings = NewAsset<TM::MTX_SettingsData>("Text Settings");
        settings->defaultFontSize = 20.0f;
        settings->autoFitMinRatio = 0.25f;
        settings->defaultMeshTextSize = VE::Vector2(3.0f, 4.0f);
        settings->missingGlyphCode = 63;
        settings->noBreakAfterText = NewTextAsset("\xE3\x80\x81\xE3\x80\x81\xE3\x80\x82");
        settings->noBreakBeforeText = NewTextAsset("");
        AddResource(TM::MTX_SettingsData::kResourcePath, settings);
        EXPECT_EQ(TM::MTX_SettingsData::get_Instance().Get(), settings.Get()) << "loaded on the second call";

        // The auto-fit limits are ratios of the default size, so 20 * 0.25 gives 5. Passing true
        // picks the mesh text size, hence a width of 3.
        const TM::MTX_NewTextDefaults d = TM::MTX_SettingsData::NewTextDefaults(true);
        EXPECT_EQ(d.autoFitMin, 5.0f);
        EXPECT_EQ(d.rectSize.x, 3.0f);
        EXPECT_EQ(TM::MTX_SettingsData::MissingGlyph(), 63);

        const mrt::Ref<TM::LineBreakSets> sets = TM::MTX_SettingsData::get_LineBreakSets();
        ASSERT_TRUE(sets);
        std::vector<char16_t> after;
        for (const auto& entry : *sets->noBreakAfter)
            after.push_back(entry.Key);
        // The text holds three characters, the first of them twice. A repeated character must
        // collapse into one key instead of throwing, which leaves two keys in the order they were
        // met.
        EXPECT_EQ(after, (std::vector<char16_t>{u'\u3001', u'\u3002'}));
        EXPECT_EQ(sets->noBreakBefore->Count(), 0);
        EXPECT_TRUE(TakeLog().empty());
    }

    // Writes one settings object, reads the bytes into another through the source's own type tree,
    // and then fixes the order of the stored fields by name.
    TEST_F(TextMeshAssets, SettingsRoundTripWithTheirFieldsInOrder)
    {
        const mrt::Ref<TM::MTX_SettingsData> source = NewAsset<TM::MTX_SettingsData>("Source");
        source->defaultWrap = false;
        source->missingGlyphCode = 42;
        source->fontResourcePath = mrt::Str("Fonts/");
        source->autoFitMaxRatio = 3.0f;
        source->defaultCanvasTextSize = VE::Vector2(7.0f, 8.0f);
        source->spareFlag = true;
        const dynamic_array<uint8_t> data = StoredFormTest::Write(source.Get());
        const mrt::Ref<TM::MTX_SettingsData> target = NewAsset<TM::MTX_SettingsData>("Target");
        ASSERT_TRUE(StoredFormTest::ReadWithOwnTree(source.Get(), target.Get(), data));
        EXPECT_FALSE(target->defaultWrap);
        EXPECT_EQ(target->missingGlyphCode, 42);
        EXPECT_EQ(mrt::ToUtf8(target->fontResourcePath), "Fonts/");
        EXPECT_EQ(target->autoFitMaxRatio, 3.0f);
        EXPECT_EQ(target->defaultCanvasTextSize.y, 8.0f);
        EXPECT_TRUE(target->spareFlag);

        TypeTree tree;
        BuildTree(source.Get(), tree);
        std::vector<std::string> names;
        for (TypeTreeIterator i = tree.Root().FirstChild(); i; i = i.NextSibling())
            names.push_back(i.Name());
        const std::vector<std::string> declared = {
            "versionText",          "defaultWrap",        "defaultPairAdjust",  "defaultPadExtra",      "defaultSpriteTint",
            "defaultEscapes",       "missingGlyphCode",   "suppressWarnings",   "defaultFont",          "fontResourcePath",
            "defaultFontSize",      "autoFitMinRatio",    "autoFitMaxRatio",    "defaultMeshTextSize",  "defaultCanvasTextSize",
            "autoSizeRectOnCreate", "fallbackFonts",      "matchFallbackMaterials", "defaultSpriteSheet", "spriteResourcePath",
            "gradientResourcePath", "spareFlag",          "defaultStyleSheet",  "noBreakAfterText",     "noBreakBeforeText"};
        // Fields of the base classes come first in the tree, so only its last 25 names are
        // compared. The size check must come before that, or the iterator subtraction could step
        // before the beginning. A field added after the first declared one, or at the end, shifts
        // this tail and fails the comparison.
        ASSERT_GE(names.size(), declared.size());
        EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(declared.size()), names.end()), declared);
    }

    // The pair record as older assets stored it.
    class OldPairRecord final : public mrt::Object
    {
        MRT_CLASS(OldPairRecord, mrt::Object)
    public:
        uint32_t left = 0;
        uint32_t right = 0;
        float offset = 0.0f;
        // The strings are the names that end up in the stored type tree, and they are what the
        // newer record has to recognise; the C++ member names play no part.
        static void Bind(mrt::ClassBuilder<OldPairRecord>& c)
        {
            c.Serializable();
            c.Field("AscII_Left", &OldPairRecord::left);
            c.Field("AscII_Right", &OldPairRecord::right);
            c.Field("XadvanceOffset", &OldPairRecord::offset);
        }
    };

    // Writes an old record and reads the bytes into the new type with the old type's tree, so
    // values can arrive only by matching the former field names. 65, 86 and -3 are all different,
    // which would expose swapped fields.
    TEST_F(TextMeshAssets, PairRecordsStoredUnderTheFormerNamesFillTheNewFields)
    {
        TestClasses::Register("Game.OldText.dll", [](mrt::Assembly& a) { a.Register<OldPairRecord>("Game", "OldPairRecord"); });
        const mrt::Ref<OldPairRecord> old = mrt::New<OldPairRecord>();
        old->left = 65;
        old->right = 86;
        old->offset = -3.0f;
        const mrt::Ref<TM::GlyphPairRecord> record = mrt::New<TM::GlyphPairRecord>();
        ASSERT_TRUE(StoredFormTest::ReadWithOwnTree(old.Get(), record.Get(), StoredFormTest::Write(old.Get())));
        EXPECT_EQ(record->get_firstCode(), 65u);
        EXPECT_EQ(record->get_secondCode(), 86u);
        EXPECT_EQ(record->get_legacyAdvanceOffset(), -3.0f);
    }

    // Follows one sheet through indexing, moving a key and being found as a resource. The hashes
    // checked first serve as literal keys below: "ab" is 97 * 33 + 98 = 3299.
    TEST_F(TextMeshAssets, StyleSheetsFindTheFirstStyleOfAName)
    {
        EXPECT_EQ(TM::SimpleTextHash(u"a"), 97);
        EXPECT_EQ(TM::SimpleTextHash(u"ab"), 3299);
        EXPECT_EQ(TM::SimpleTextHash(u""), 0);

        const mrt::Ref<TM::MTX_StyleSheetData> sheet = NewAsset<TM::MTX_StyleSheetData>("Styles");
        // Only appends to the style list; a style can be looked up by hash once RebuildIndex has
        // run. The record is returned so that lookups can be compared by identity.
        auto addStyle = [&](const char* name, const char* opening) {
            mrt::Ref<TM::MTX_StyleRecord> style = mrt::New<TM::MTX_StyleRecord>();
            style->styleName = mrt::Str(name);
            style->openingDefinition = mrt::Str(opening);
            style->closingDefinition = mrt::Str("</b>");
            sheet->styles->Add(style);
            return style;
        };
        const mrt::Ref<TM::MTX_StyleRecord> first = addStyle("ab", "<b>");
        addStyle("ab", "<i>");
        addStyle("a", "<u>");
        sheet->RebuildIndex();
        // Two styles share the name "ab" and so the hash 3299. The earlier one must win, and the
        // later one is left out of the index without an error.
        EXPECT_EQ(sheet->FindStyleInSheet(3299).Get(), first.Get());
        EXPECT_EQ(first->openingCodes->Length(), 3);
        EXPECT_EQ((*first->openingCodes)[1], 'b');

        // Three styles give two keys, and a hash that is not there leaves them alone. Moving 3299
        // to 97 collides with the style "a" and throws, and the old entry must still be there
        // afterwards, so a failed move loses nothing. A move to the free key 5 then succeeds and
        // removes 3299.
        sheet->RekeyStyle(12345, 1);
        EXPECT_EQ(sheet->stylesByHash->Count(), 2) << "an absent hash moves nothing";
        EXPECT_THROW(sheet->RekeyStyle(3299, 97), mrt::ArgumentException::Throwable);
        EXPECT_EQ(sheet->FindStyleInSheet(3299).Get(), first.Get());
        sheet->RekeyStyle(3299, 5);
        EXPECT_EQ(sheet->FindStyleInSheet(5).Get(), first.Get());
        EXPECT_FALSE(sheet->FindStyleInSheet(3299));

        // The setters keep the stored object when the value is equal.
        const mrt::Ref<mrt::String> name = first->styleName;
        first->set_styleName(mrt::Str("ab"));
        EXPECT_EQ(first->styleName.Get(), name.Get());
        first->set_nameHash(first->nameHash);
        // RekeyStyle moved only the dictionary key; the style itself still carries 3299. That is
        // why the rebuild at the end of this test makes it findable under 3299 again.
        EXPECT_EQ(first->nameHash, 3299);

        // Without settings the resource path's sheet is used, indexed once.
        EXPECT_FALSE(TM::MTX_StyleSheetData::Instance());
        AddResource(TM::MTX_StyleSheetData::kResourcePath, sheet);
        EXPECT_EQ(TM::MTX_StyleSheetData::Instance().Get(), sheet.Get());
        EXPECT_EQ(TM::MTX_StyleSheetData::FindStyle(3299).Get(), first.Get()) << "the index was rebuilt when the sheet was found";
    }

    // Both sheets can be found here, so the result shows which is preferred and not merely which
    // exists.
    TEST_F(TextMeshAssets, TheSettingsStyleSheetComesBeforeTheResourcePath)
    {
        const mrt::Ref<TM::MTX_StyleSheetData> fromResources = NewAsset<TM::MTX_StyleSheetData>("Resources Sheet");
        const mrt::Ref<TM::MTX_StyleSheetData> fromSettings = NewAsset<TM::MTX_StyleSheetData>("Settings Sheet");
        const mrt::Ref<TM::MTX_SettingsData> settings = NewAsset<TM::MTX_SettingsData>("Text Settings");
        settings->defaultStyleSheet = fromSettings;
        AddResource(TM::MTX_StyleSheetData::kResourcePath, fromResources);
        AddResource(TM::MTX_SettingsData::kResourcePath, settings);
        EXPECT_EQ(TM::MTX_StyleSheetData::Instance().Get(), fromSettings.Get());
    }

    TEST_F(TextMeshAssets, GradientPresetsAndVertexGradientsStartWhite)
    {
        const mrt::Ref<TM::MTX_ColorGradientPreset> preset = mrt::New<TM::MTX_ColorGradientPreset>();
        for (const VE::Color& c : {preset->topLeft, preset->topRight, preset->bottomLeft, preset->bottomRight})
            EXPECT_TRUE(c == VE::Color(1.0f, 1.0f, 1.0f, 1.0f));
        // Each corner gets a colour of its own, so the checks catch a mixed-up argument order: top
        // left, top right, bottom left, bottom right.
        const mrt::Ref<TM::MTX_ColorGradientPreset> four =
            mrt::New<TM::MTX_ColorGradientPreset>(VE::Color(1, 0, 0, 1), VE::Color(0, 1, 0, 1), VE::Color(0, 0, 1, 1), VE::Color(0, 0, 0, 1));
        EXPECT_EQ(four->bottomLeft.b, 1.0f);
        EXPECT_EQ(four->topRight.g, 1.0f);
    }
}

namespace TextMeshAssetsTestsFile
{
    class MaterialReferences : public TextMeshFixture
    {
    protected:
        // Fills in both hashes by hand from the names. The material must not be null, since its
        // name is read, and two materials of the same name give their fonts the same material
        // hash.
        mrt::Ref<TM::MTX_FontAssetData> NewFont(const char* name, const mrt::Ref<VE::Material>& material)
        {
            mrt::Ref<TM::MTX_FontAssetData> font = NewAsset<TM::MTX_FontAssetData>(name);
            font->material = material;
            font->nameHash = TM::SimpleTextHash(mrt::Str(name));
            font->materialHash = TM::SimpleTextHash(material->get_name());
            return font;
        }
    };

    // Fills a 32-entry array through the Add methods, which return the entry's index. The lookup
    // maps a material to its index, so adding a known material returns the old index and keeps its
    // use count.
    TEST_F(MaterialReferences, ATextGivesEachDistinctMaterialOneEntryAndRefusesTheThirtyThird)
    {
        const mrt::Ref<VE::Material> own = DistanceFieldMaterial("Own");
        const mrt::Ref<TM::MTX_FontAssetData> font = NewFont("Font", own);
        TM::MaterialReference::Array refs(32);
        const mrt::Ref<TM::MaterialReference::IndexById> lookup = mrt::New<TM::MaterialReference::IndexById>();

        EXPECT_EQ(TM::MaterialReference::AddFontReference(own, font, refs, lookup), 0);
        EXPECT_TRUE(refs[0].isAssetMaterial);
        refs[0].useCount = 5;
        EXPECT_EQ(TM::MaterialReference::AddFontReference(own, font, refs, lookup), 0);
        EXPECT_EQ(refs[0].useCount, 5) << "the layout's count stays";

        // A reused slot keeps what only the constructor clears.
        const mrt::Ref<VE::Material> other = DistanceFieldMaterial("Other");
        // Slot 1 is dirtied before it is used. The Add call sets the material data but leaves
        // padding and the fallback fields as they were, so code that reuses an array cannot count
        // on them being reset.
        refs[1].padding = 3.0f;
        refs[1].isFallback = true;
        refs[1].fallbackSource = own;
        EXPECT_EQ(TM::MaterialReference::AddFontReference(other, font, refs, lookup), 1);
        EXPECT_FALSE(refs[1].isAssetMaterial);
        EXPECT_EQ(refs[1].padding, 3.0f);
        EXPECT_TRUE(refs[1].isFallback);
        EXPECT_EQ(refs[1].fallbackSource.Get(), own.Get());

        const mrt::Ref<TM::MTX_SpriteAssetData> sprites = NewAsset<TM::MTX_SpriteAssetData>("Sprites");
        const mrt::Ref<VE::Material> spriteMaterial = PlainMaterial("Sprite Material");
        // The sprite entry takes its font from entry 0, so a font has to be added before any
        // sprite.
        EXPECT_EQ(TM::MaterialReference::AddSpriteReference(spriteMaterial, sprites, refs, lookup), 2);
        EXPECT_EQ(refs[2].fontAsset.Get(), font.Get()) << "a sprite entry carries entry 0's font";
        EXPECT_EQ(refs[2].spriteSet.Get(), sprites.Get());
        EXPECT_TRUE(refs[2].isAssetMaterial);

        // Each new material takes the next free slot, 3 to 31. The one after that gets -1 and is
        // not left in the lookup, whose count stays at 32; a caller has to test for -1 before
        // using the result as an index.
        for (int i = 3; i < 32; ++i)
            EXPECT_EQ(TM::MaterialReference::AddFontReference(PlainMaterial(), font, refs, lookup), i);
        EXPECT_EQ(TM::MaterialReference::AddFontReference(PlainMaterial(), font, refs, lookup), -1) << "no room for a 33rd material";
        EXPECT_EQ(lookup->Count(), 32);

        const TM::MaterialReference made(0, font, nullptr, other, 1.5f);
        EXPECT_FALSE(made.isAssetMaterial);
        EXPECT_FALSE(made.isFallback);
        EXPECT_FALSE(made.fallbackSource);
        EXPECT_EQ(made.padding, 1.5f);
        EXPECT_THROW(TM::MaterialReference(0, nullptr, nullptr, other, 0.0f), mrt::NullReferenceException::Throwable);
    }

    // Entry 2 is left without a font, so the scan ends there and never reaches b in entry 3.
    // Entries must therefore be filled without gaps from 0. Searching for a null font throws.
    TEST_F(MaterialReferences, ReferencesFontStopsAtTheFirstEntryWithoutAFont)
    {
        const mrt::Ref<TM::MTX_FontAssetData> a = NewFont("A", PlainMaterial());
        const mrt::Ref<TM::MTX_FontAssetData> b = NewFont("B", PlainMaterial());
        TM::MaterialReference::Array refs(4);
        refs[0].fontAsset = a;
        refs[1].fontAsset = a;
        refs[3].fontAsset = b;
        EXPECT_TRUE(TM::MaterialReference::ReferencesFont(refs, a));
        EXPECT_FALSE(TM::MaterialReference::ReferencesFont(refs, b));
        EXPECT_THROW(TM::MaterialReference::ReferencesFont(refs, nullptr), mrt::NullReferenceException::Throwable);
    }

    TEST_F(MaterialReferences, TheRegistryKeepsTheFirstAssetOfAHash)
    {
        const mrt::Ref<TM::MTX_ReferenceRegistry>& registry = TM::MTX_ReferenceRegistry::get_Instance();
        // Starts with a real font in the out variable, so that a miss which merely left it
        // untouched would be noticed.
        mrt::Ref<TM::MTX_FontAssetData> found = NewFont("Stale", PlainMaterial());
        EXPECT_FALSE(registry->TryGetFont(1234, found));
        EXPECT_FALSE(found) << "the out value is cleared";

        const mrt::Ref<VE::Material> shared = PlainMaterial("Shared");
        const mrt::Ref<TM::MTX_FontAssetData> first = NewFont("First", shared);
        // A different material object with the same name, hence the same hash. AddFont tolerates
        // the clash and the first material stays registered, while AddMaterial called directly
        // with a known hash throws, even for the very same object.
        const mrt::Ref<TM::MTX_FontAssetData> second = NewFont("Second", PlainMaterial("Shared"));
        registry->AddFont(first);
        EXPECT_NO_THROW(registry->AddFont(second)) << "a known material hash is kept, the font still added";
        EXPECT_TRUE(registry->ContainsFont(second));
        mrt::Ref<VE::Material> material;
        ASSERT_TRUE(registry->TryGetMaterial(first->materialHash, material));
        EXPECT_EQ(material.Get(), shared.Get());
        EXPECT_THROW(registry->AddMaterial(first->materialHash, shared), mrt::ArgumentException::Throwable);

        const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>("Sheet");
        sheet->material = PlainMaterial();
        // Registering under an explicit hash also writes that hash into the asset. AddSprite then
        // finds 77 already taken and adds no second entry.
        registry->AddSpriteByHash(77, sheet);
        EXPECT_EQ(sheet->nameHash, 77);
        EXPECT_TRUE(registry->ContainsSprite(sheet));
        registry->AddSprite(sheet);
        EXPECT_EQ(registry->sprites->Count(), 1);

        const mrt::Ref<TM::MTX_ColorGradientPreset> g1 = mrt::New<TM::MTX_ColorGradientPreset>();
        registry->AddGradient(5, g1);
        // Unlike AddMaterial, a second gradient under a known hash is ignored without an
        // exception.
        registry->AddGradient(5, mrt::New<TM::MTX_ColorGradientPreset>());
        mrt::Ref<TM::MTX_ColorGradientPreset> g;
        ASSERT_TRUE(registry->TryGetGradient(5, g));
        EXPECT_EQ(g.Get(), g1.Get());
    }

    // The pool is static, so it is reset before and after: the first Get must not see lists from
    // elsewhere, and nothing released here may remain for others.
    TEST_F(MaterialReferences, PooledListsComeBackEmptyAndADoubleReleaseIsOnlyLogged)
    {
        using Pool = TM::MTX_PooledLists<int32_t>;
        Pool::ResetForTests();
        const mrt::Ref<mrt::List<int32_t>> list = Pool::Get();
        list->Add(3);
        Pool::Release(list);
        const mrt::Ref<mrt::List<int32_t>> again = Pool::Get();
        EXPECT_EQ(again.Get(), list.Get());
        EXPECT_EQ(again->Count(), 0);
        Pool::Release(again);
        TakeLog();
        // The list is already in the pool, so this second release must log one message and store
        // nothing.
        Pool::Release(again);
        EXPECT_EQ(TakeLog().size(), 1u);
        // The first Get takes the list out and the second must produce another one. Had the double
        // release stored it twice, two holders would be sharing and changing the same list.
        EXPECT_EQ(Pool::Get().Get(), list.Get());
        EXPECT_NE(Pool::Get().Get(), list.Get()) << "the list was kept once";
        Pool::ResetForTests();
    }
}
