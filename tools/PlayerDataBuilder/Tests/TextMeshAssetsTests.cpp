/*
 * Starts the player on built data and checks that the text package finds its default font,
 * settings and style sheet as the builder wrote them. The fixture runs each test on two data
 * folders, one loose and one big-endian, and resets the package's static state around the run. The
 * first test follows the font to its native atlas and material and samples real texels; the second
 * follows the settings to the font, style sheet and line-break sets. The expected numbers depend
 * on the values that TextMeshAssets.cpp fills in.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace TextMeshAssetsTestsFile
{
namespace TM = VezozEngine::TextMesh;

// The parameter is a pointer to a member of the folder record, so a test reads its path only when
// it runs, with GetPlayerDataTestFolders().*GetParam().
class TextMeshDefaults : public ::testing::TestWithParam<std::string PlayerDataTestFolders::*>
{
protected:
    // Forget runs before and after each test, so assets found in one folder cannot stand in for
    // those of the next. On the way out it comes before StopPlayer, while the player is still up.
    void SetUp() override { Forget(); }
    void TearDown() override
    {
        Forget();
        StopPlayer();
    }
    static void Forget()
    {
        TM::MTX_FontAssetData::ResetForTests();
        TM::MTX_SettingsData::ResetForTests();
        TM::MTX_StyleSheetData::ResetForTests();
    }
    // Goes from a managed wrapper to its native object by instance ID; an empty reference gives
    // null, so callers assert on the result before using it.
    template<class T>
    static T* Native(const mrt::Ref<VezozEngine::Object>& managed)
    {
        return managed ? PPtr<T>(GetInstanceIDFromScriptingWrapper(managed.Get())).ResolveChecked() : nullptr;
    }
};

// The player loads the default font asset at its fixed path, builds its
// glyph map and finds the characters the texts need; its atlas and material
// read back as the builder wrote them.
TEST_P(TextMeshDefaults, TheDefaultFontAssetLoadsWithItsAtlasAndGlyphs)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().*GetParam()));
    const mrt::Ref<TM::MTX_FontAssetData> font = TM::MTX_FontAssetData::get_DefaultFont();
    ASSERT_TRUE(font);
    // The asset's name is the last part of its resource path, while faceName further down is the
    // font's family name, hence "DejaVu Sans SDF" here and "DejaVu Sans" there.
    EXPECT_EQ(font->get_name()->ToUtf8(), "DejaVu Sans SDF");
    ASSERT_TRUE(font->get_GlyphDictionary());
    // Samples the sources of the atlas characters: ASCII, Latin-1 (0xE9), the ellipsis 0x2026 and
    // the missing-glyph box 0x25A1.
    for (int32_t code : {int32_t('A'), int32_t('g'), int32_t(' '), 0xE9, 0x2026, 0x25A1})
        EXPECT_TRUE(font->ContainsCharacter(code)) << code;

    Texture2D* atlas = Native<Texture2D>(font->atlasTexture);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetTextureFormat(), 1) << "Alpha8";
    const TM::MTX_FaceMetrics& metrics = *font->get_FontMetrics();
    EXPECT_EQ(metrics.atlasWidth, (float)atlas->GetDataWidth());
    EXPECT_EQ(metrics.atlasHeight, (float)atlas->GetDataHeight());
    EXPECT_EQ(metrics.faceName->ToUtf8(), "DejaVu Sans");
    EXPECT_EQ(metrics.designSize, 36.0f);
    EXPECT_GT(metrics.ascent, 0.0f);
    EXPECT_LT(metrics.descent, 0.0f);
    EXPECT_GT(metrics.capitalHeight, 0.0f);

    // The glyph's rectangle lies in the atlas and its middle row crosses the
    // outline: texels inside and outside the edge (127.5).
    mrt::Ref<TM::MTX_GlyphRecord> glyph;
    ASSERT_TRUE(font->get_GlyphDictionary()->TryGetValue(int32_t('H'), glyph));
    // A glyph of no width would leave the sampling loop below without texels to count.
    ASSERT_GT(glyph->width, 0.0f);
    EXPECT_LE(glyph->atlasX + glyph->width, metrics.atlasWidth);
    EXPECT_LE(glyph->atlasY + glyph->height, metrics.atlasHeight);
    EXPECT_EQ(metrics.atlasPadding, 5.0f);
    int inside = 0, outside = 0;
    // atlasY runs down from the top; the texture's rows run up.
    const int row = (int)(metrics.atlasHeight - glyph->atlasY - glyph->height / 2);
    for (int x = (int)glyph->atlasX; x < (int)(glyph->atlasX + glyph->width); ++x)
        (atlas->GetPixel(0, x, row).a > 0.5f ? inside : outside) += 1;
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);

    Material* material = Native<Material>(font->material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs[GetPropertyNameId("_MainTex")].m_Texture.GetInstanceID(),
              atlas->GetInstanceID());
    // The builder stores spread + 1 here and the spread itself as atlas padding, so 6 goes with
    // the 5 checked above.
    EXPECT_EQ(material->GetSavedProperties().m_Floats[GetPropertyNameId("_DistanceSpread")], 6.0f);
    EXPECT_GT(font->get_PairTable()->get_pairs()->Count(), 0) << "the face's kerning";
}

// The settings load at their path and name the default font, the style
// sheet and the line-break texts; the style sheet is found through them.
TEST_P(TextMeshDefaults, TheSettingsNameTheFontTheStyleSheetAndTheLineBreakTexts)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().*GetParam()));
    const mrt::Ref<TM::MTX_SettingsData> settings = TM::MTX_SettingsData::Current();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->defaultFont.Get(), TM::MTX_FontAssetData::get_DefaultFont().Get()) << "one object, loaded once";
    EXPECT_EQ(TM::MTX_SettingsData::get_versionText()->ToUtf8(), TM::MTX_SettingsData::kVersionText);
    EXPECT_EQ(TM::MTX_SettingsData::MissingGlyph(), 0x25A1);

    const mrt::Ref<TM::MTX_StyleSheetData> sheet = TM::MTX_StyleSheetData::Instance();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet.Get(), settings->defaultStyleSheet.Get());
    // The key is the hash of "H1", built from its character codes: 'H' is 72 and '1' is 49, so 72
    // * 33 = 2376, and 2376 ^ 49 = 2425.
    const mrt::Ref<TM::MTX_StyleRecord> h1 = TM::MTX_StyleSheetData::FindStyle((72 * 33) ^ 49);
    ASSERT_TRUE(h1) << "\"H1\"";
    EXPECT_EQ(h1->get_openingDefinition()->ToUtf8(), "<size=2em><b>");
    EXPECT_EQ(h1->get_closingCodes()->Length(), h1->get_closingDefinition()->Length());

    const mrt::Ref<TM::LineBreakSets> sets = TM::MTX_SettingsData::get_LineBreakSets();
    ASSERT_TRUE(sets);
    EXPECT_TRUE(sets->noBreakAfter->ContainsKey(u'('));
    EXPECT_TRUE(sets->noBreakAfter->ContainsKey(u'\u300C'));
    EXPECT_TRUE(sets->noBreakBefore->ContainsKey(u')'));
    EXPECT_TRUE(sets->noBreakBefore->ContainsKey(u'\u3002'));
    EXPECT_FALSE(sets->noBreakBefore->ContainsKey(u'('));
}

// The name generator goes by position, so the order of the two folders must stay in step with
// "Loose" and "BigEndian".
INSTANTIATE_TEST_SUITE_P(Folders, TextMeshDefaults,
                         ::testing::Values(&PlayerDataTestFolders::loose, &PlayerDataTestFolders::bigEndian),
                         [](const auto& info) { return std::string(info.index == 0 ? "Loose" : "BigEndian"); });
}
