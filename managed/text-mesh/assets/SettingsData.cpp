/*
 * Finds the settings asset on first use and answers static questions about it. The per-field
 * getters go through Values, which falls back to one shared object with default values, while the
 * OrNull getters and the line break sets use Current and give null when there is no asset. The
 * loaded asset, the fallback object and the warning flag are shared by the whole program and last
 * until ResetForTests. The line break sets are derived from two text assets on first request and
 * kept on the settings object.
 */
#include "managed/text-mesh/assets/SettingsData.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/Resources.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        mrt::Ref<MTX_SettingsData> s_Current;
        mrt::Ref<MTX_SettingsData> s_BuiltIn;
        bool s_WarnedMissing = false;

        mrt::Ref<MTX_SettingsData> LoadSettings()
        {
            return mrt::As<MTX_SettingsData>(Resources::Load(mrt::Str(MTX_SettingsData::kResourcePath)));
        }

        // The loaded asset, else a new one's values, said once.
        MTX_SettingsData& Values()
        {
            // The returned reference outlives this local because s_Current holds the same object.
            // The asset is looked for again on each call while none is loaded, so getters switch
            // to it as soon as it can be found.
            if (const mrt::Ref<MTX_SettingsData> current = MTX_SettingsData::Current())
                return *current;
            if (!s_WarnedMissing)
            {
                // Set before the warning goes out, so later calls stay quiet even though they
                // repeat the failed load.
                s_WarnedMissing = true;
                Debug::LogWarning(mrt::Str(std::string("No text settings were found at \"") + MTX_SettingsData::kResourcePath +
                                           "\" among the resources; texts use the built-in defaults."));
            }
            // Created once and kept, so a value written through SetSpareFlag can be read back
            // while there is no asset.
            if (!s_BuiltIn)
                s_BuiltIn = mrt::New<MTX_SettingsData>();
            return *s_BuiltIn;
        }
    }

    // The fallback font list starts empty rather than null. The default font, sprite sheet, style
    // sheet and both line break texts stay null until an asset supplies them.
    MTX_SettingsData::MTX_SettingsData()
        : versionText(mrt::Str(kVersionText)), fontResourcePath(mrt::Str("TextMesh/Fonts & Materials/")), fallbackFonts(mrt::New<FontList>()),
          spriteResourcePath(mrt::Str("TextMesh/Sprites/")), gradientResourcePath(mrt::Str("TextMesh/Color Gradients/"))
    {
    }

    mrt::Ref<MTX_SettingsData> MTX_SettingsData::Current()
    {
        // A failed load leaves null here, which is what makes the next call try again; a
        // successful one is never repeated.
        if (!s_Current)
            s_Current = LoadSettings();
        return s_Current;
    }

    mrt::Ref<MTX_SettingsData> MTX_SettingsData::get_Instance()
    {
        // Gives the same result as Current, with at most one load attempt per call.
        if (!s_Current)
            if (mrt::Ref<MTX_SettingsData> loaded = LoadSettings())
                s_Current = loaded;
        return s_Current;
    }

    // Unlike get_defaultFont, this neither warns nor creates the fallback object when there is no
    // asset. Both give null then, as the built-in defaults name no font. The next two getters work
    // the same way.
    mrt::Ref<MTX_FontAssetData> MTX_SettingsData::GetDefaultFontOrNull()
    {
        const mrt::Ref<MTX_SettingsData> s = Current();
        return s ? s->defaultFont : nullptr;
    }
    mrt::Ref<MTX_SpriteAssetData> MTX_SettingsData::GetDefaultSpriteSheetOrNull()
    {
        const mrt::Ref<MTX_SettingsData> s = Current();
        return s ? s->defaultSpriteSheet : nullptr;
    }
    mrt::Ref<MTX_StyleSheetData> MTX_SettingsData::GetDefaultStyleSheetOrNull()
    {
        const mrt::Ref<MTX_SettingsData> s = Current();
        return s ? s->defaultStyleSheet : nullptr;
    }

    mrt::Ref<mrt::String> MTX_SettingsData::get_versionText() { return Values().versionText; }
    bool MTX_SettingsData::get_defaultWrap() { return Values().defaultWrap; }
    bool MTX_SettingsData::get_defaultPairAdjust() { return Values().defaultPairAdjust; }
    bool MTX_SettingsData::get_defaultPadExtra() { return Values().defaultPadExtra; }
    bool MTX_SettingsData::get_defaultSpriteTint() { return Values().defaultSpriteTint; }
    bool MTX_SettingsData::get_defaultEscapes() { return Values().defaultEscapes; }
    int32_t MTX_SettingsData::get_missingGlyphCode() { return Values().missingGlyphCode; }
    // Only 0 counts as unset. Another stored code, such as 63, comes back unchanged, and
    // get_missingGlyphCode still reports the raw 0.
    int32_t MTX_SettingsData::MissingGlyph()
    {
        const int32_t code = get_missingGlyphCode();
        return code == 0 ? kDefaultMissingGlyph : code;
    }
    bool MTX_SettingsData::get_suppressWarnings() { return Values().suppressWarnings; }
    mrt::Ref<MTX_FontAssetData> MTX_SettingsData::get_defaultFont() { return Values().defaultFont; }
    mrt::Ref<mrt::String> MTX_SettingsData::get_fontResourcePath() { return Values().fontResourcePath; }
    float MTX_SettingsData::get_defaultFontSize() { return Values().defaultFontSize; }
    float MTX_SettingsData::get_autoFitMinRatio() { return Values().autoFitMinRatio; }
    float MTX_SettingsData::get_autoFitMaxRatio() { return Values().autoFitMaxRatio; }
    Vector2 MTX_SettingsData::get_defaultMeshTextSize() { return Values().defaultMeshTextSize; }
    Vector2 MTX_SettingsData::get_defaultCanvasTextSize() { return Values().defaultCanvasTextSize; }
    bool MTX_SettingsData::get_autoSizeRectOnCreate() { return Values().autoSizeRectOnCreate; }
    // Hands out the settings' own list, not a copy, so a caller that changes it changes it for
    // every text.
    mrt::Ref<MTX_SettingsData::FontList> MTX_SettingsData::get_fallbackFonts() { return Values().fallbackFonts; }
    bool MTX_SettingsData::get_matchFallbackMaterials() { return Values().matchFallbackMaterials; }
    mrt::Ref<MTX_SpriteAssetData> MTX_SettingsData::get_defaultSpriteSheet() { return Values().defaultSpriteSheet; }
    mrt::Ref<mrt::String> MTX_SettingsData::get_spriteResourcePath() { return Values().spriteResourcePath; }
    mrt::Ref<mrt::String> MTX_SettingsData::get_gradientResourcePath() { return Values().gradientResourcePath; }
    bool MTX_SettingsData::get_spareFlag() { return Values().spareFlag; }
    // Changes the object in memory that the getters currently read. A value set on the built-in
    // defaults is not carried over to an asset loaded later.
    void MTX_SettingsData::SetSpareFlag(bool value) { Values().spareFlag = value; }
    mrt::Ref<MTX_StyleSheetData> MTX_SettingsData::get_defaultStyleSheet() { return Values().defaultStyleSheet; }
    mrt::Ref<TextAsset> MTX_SettingsData::get_noBreakAfterText() { return Values().noBreakAfterText; }
    mrt::Ref<TextAsset> MTX_SettingsData::get_noBreakBeforeText() { return Values().noBreakBeforeText; }

    mrt::Ref<LineBreakSets> MTX_SettingsData::get_LineBreakSets()
    {
        const mrt::Ref<MTX_SettingsData> s = Current();
        if (!s)
            return nullptr;
        // Later edits to the two text assets are not noticed here; ReadLineBreakSets has to be
        // called to pick them up.
        if (!s->lineBreakSets)
            ReadLineBreakSets();
        return s->lineBreakSets;
    }

    void MTX_SettingsData::ReadLineBreakSets()
    {
        const mrt::Ref<MTX_SettingsData> s = Current();
        if (!s)
            return;
        // An existing holder object is kept and given new dictionaries, so code that holds it sees
        // the refreshed sets, while a dictionary taken from it earlier keeps its old contents.
        if (!s->lineBreakSets)
            s->lineBreakSets = mrt::New<LineBreakSets>();
        s->lineBreakSets->noBreakAfter = BuildCharacterSet(s->noBreakAfterText);
        s->lineBreakSets->noBreakBefore = BuildCharacterSet(s->noBreakBeforeText);
    }

    mrt::Ref<LineBreakSets::CharacterSet> MTX_SettingsData::BuildCharacterSet(const mrt::Ref<TextAsset>& textAsset)
    {
        // A missing text asset is an error, whereas an asset without text gives an empty set.
        if (!textAsset)
            mrt::Throw<mrt::NullReferenceException>();
        const mrt::Ref<mrt::String> text = textAsset->get_text();
        mrt::Ref<LineBreakSets::CharacterSet> set = mrt::New<LineBreakSets::CharacterSet>();
        if (!text)
            return set;
        // Add fails on a key that is already present, so repeats are skipped: the text "))]" gives
        // two entries. Line breaks in the text become entries too, and a character beyond 16 bits
        // is entered as its two surrogate halves.
        for (char16_t c : text->View())
            if (!set->ContainsKey(c))
                set->Add(c, c);
        return set;
    }

    MTX_NewTextDefaults MTX_SettingsData::NewTextDefaults(bool meshRendererText)
    {
        // Fetched once, so all the values come from the same object. The result is a copy that
        // later settings changes do not touch.
        const MTX_SettingsData& s = Values();
        MTX_NewTextDefaults d;
        d.autoSizeRect = s.autoSizeRectOnCreate;
        d.rectSize = meshRendererText ? s.defaultMeshTextSize : s.defaultCanvasTextSize;
        d.wrap = s.defaultWrap;
        d.pairAdjust = s.defaultPairAdjust;
        d.padExtra = s.defaultPadExtra;
        d.spriteTint = s.defaultSpriteTint;
        d.escapesEnabled = s.defaultEscapes;
        d.fontSize = s.defaultFontSize;
        // The limits are stored as ratios and follow the default size: with 36, 0.5 and 2,
        // auto-fitting runs from 18 to 72.
        d.autoFitMin = s.defaultFontSize * s.autoFitMinRatio;
        d.autoFitMax = s.defaultFontSize * s.autoFitMaxRatio;
        return d;
    }

    // The next getter loads again and may warn again. References obtained from Values must not be
    // kept across this call, as the objects behind them may be gone.
    void MTX_SettingsData::ResetForTests()
    {
        s_Current = nullptr;
        s_BuiltIn = nullptr;
        s_WarnedMissing = false;
    }

    void MTX_SettingsData::Bind(mrt::ClassBuilder<MTX_SettingsData>& c)
    {
        using S = MTX_SettingsData;
        // The order matches the declarations in the class, which is the stored order, so a new
        // stored field must go to the same place in both. The line break sets are left out because
        // they are rebuilt from the two text assets.
        c.Field("versionText", &S::versionText);
        c.Field("defaultWrap", &S::defaultWrap);
        c.Field("defaultPairAdjust", &S::defaultPairAdjust);
        c.Field("defaultPadExtra", &S::defaultPadExtra);
        c.Field("defaultSpriteTint", &S::defaultSpriteTint);
        c.Field("defaultEscapes", &S::defaultEscapes);
        c.Field("missingGlyphCode", &S::missingGlyphCode);
        c.Field("suppressWarnings", &S::suppressWarnings);
        c.Field("defaultFont", &S::defaultFont);
        c.Field("fontResourcePath", &S::fontResourcePath);
        c.Field("defaultFontSize", &S::defaultFontSize);
        c.Field("autoFitMinRatio", &S::autoFitMinRatio);
        c.Field("autoFitMaxRatio", &S::autoFitMaxRatio);
        c.Field("defaultMeshTextSize", &S::defaultMeshTextSize);
        c.Field("defaultCanvasTextSize", &S::defaultCanvasTextSize);
        c.Field("autoSizeRectOnCreate", &S::autoSizeRectOnCreate);
        c.Field("fallbackFonts", &S::fallbackFonts);
        c.Field("matchFallbackMaterials", &S::matchFallbackMaterials);
        c.Field("defaultSpriteSheet", &S::defaultSpriteSheet);
        c.Field("spriteResourcePath", &S::spriteResourcePath);
        c.Field("gradientResourcePath", &S::gradientResourcePath);
        c.Field("spareFlag", &S::spareFlag);
        c.Field("defaultStyleSheet", &S::defaultStyleSheet);
        c.Field("noBreakAfterText", &S::noBreakAfterText);
        c.Field("noBreakBeforeText", &S::noBreakBeforeText);
    }

    void RegisterSettingsClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<LineBreakSets>("VezozEngine.TextMesh", "LineBreakSets");
        textMesh.Register<MTX_SettingsData>("VezozEngine.TextMesh", "MTX_SettingsData");
    }
}
