#pragma once

// The text package's settings asset, loaded once from the resources: a new
// text's defaults, the fonts, sprite sheet and style sheet used when nothing
// else is given, the folders tags load assets from, the global fallback
// fonts and the characters no line may end or begin with.
//
// Every text reads these, so without the asset (the data builder always
// writes one) the per-field getters answer the built-in defaults of a new
// asset, with one warning, instead of failing.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/assets/StyleSheet.h"

namespace VezozEngine::TextMesh
{
    class LineBreakSets final : public mrt::Object
    {
        MRT_CLASS(LineBreakSets, mrt::Object)
    public:
        using CharacterSet = mrt::Dictionary<int32_t, char16_t>;
        mrt::Ref<CharacterSet> noBreakAfter;
        mrt::Ref<CharacterSet> noBreakBefore;
    };

    // What a new text component takes from the settings.
    struct MTX_NewTextDefaults
    {
        bool autoSizeRect = false;
        Vector2 rectSize{0.0f, 0.0f};
        bool wrap = false, pairAdjust = false, padExtra = false, spriteTint = false, escapesEnabled = false;
        float fontSize = 0.0f;
        float autoFitMin = 0.0f;
        float autoFitMax = 0.0f;
    };

    class MTX_SettingsData final : public ScriptableObject
    {
        MRT_CLASS(MTX_SettingsData, ScriptableObject)
    public:
        using FontList = mrt::List<mrt::Ref<MTX_FontAssetData>>;

        static constexpr const char* kResourcePath = "TextMesh/Text Settings";
        static constexpr const char* kVersionText = "1.0";
        // Drawn for a character no font has when the asset names none.
        static constexpr int32_t kDefaultMissingGlyph = 9633;

        MTX_SettingsData();

        // Stored, in this order.
        mrt::Ref<mrt::String> versionText;
        bool defaultWrap = true;
        bool defaultPairAdjust = true;
        bool defaultPadExtra = false;
        bool defaultSpriteTint = false;
        bool defaultEscapes = true;
        int32_t missingGlyphCode = 0;
        bool suppressWarnings = false;
        mrt::Ref<MTX_FontAssetData> defaultFont;
        mrt::Ref<mrt::String> fontResourcePath;
        float defaultFontSize = 36.0f;
        float autoFitMinRatio = 0.5f;
        float autoFitMaxRatio = 2.0f;
        Vector2 defaultMeshTextSize{20.0f, 5.0f};
        Vector2 defaultCanvasTextSize{200.0f, 50.0f};
        bool autoSizeRectOnCreate = false;
        mrt::Ref<FontList> fallbackFonts;
        bool matchFallbackMaterials = true;
        mrt::Ref<MTX_SpriteAssetData> defaultSpriteSheet;
        mrt::Ref<mrt::String> spriteResourcePath;
        mrt::Ref<mrt::String> gradientResourcePath;
        bool spareFlag = false;
        mrt::Ref<MTX_StyleSheetData> defaultStyleSheet;
        mrt::Ref<TextAsset> noBreakAfterText;
        mrt::Ref<TextAsset> noBreakBeforeText;
        // Built on first use, not stored.
        mrt::Ref<LineBreakSets> lineBreakSets;

        // Loads on every call while there is none; another class at the
        // path counts as none.
        static mrt::Ref<MTX_SettingsData> Current();
        static mrt::Ref<MTX_SettingsData> get_Instance();
        static mrt::Ref<MTX_SettingsData> GetSettingsOrNull() { return Current(); }
        static mrt::Ref<MTX_FontAssetData> GetDefaultFontOrNull();
        static mrt::Ref<MTX_SpriteAssetData> GetDefaultSpriteSheetOrNull();
        static mrt::Ref<MTX_StyleSheetData> GetDefaultStyleSheetOrNull();

        // The field of the loaded asset, or of the built-in defaults.
        static mrt::Ref<mrt::String> get_versionText();
        static bool get_defaultWrap();
        static bool get_defaultPairAdjust();
        static bool get_defaultPadExtra();
        static bool get_defaultSpriteTint();
        static bool get_defaultEscapes();
        static int32_t get_missingGlyphCode();
        // The code drawn for a missing character: 9633 for a stored 0.
        static int32_t MissingGlyph();
        static bool get_suppressWarnings();
        static mrt::Ref<MTX_FontAssetData> get_defaultFont();
        static mrt::Ref<mrt::String> get_fontResourcePath();
        static float get_defaultFontSize();
        static float get_autoFitMinRatio();
        static float get_autoFitMaxRatio();
        static Vector2 get_defaultMeshTextSize();
        static Vector2 get_defaultCanvasTextSize();
        static bool get_autoSizeRectOnCreate();
        static mrt::Ref<FontList> get_fallbackFonts();
        static bool get_matchFallbackMaterials();
        static mrt::Ref<MTX_SpriteAssetData> get_defaultSpriteSheet();
        static mrt::Ref<mrt::String> get_spriteResourcePath();
        static mrt::Ref<mrt::String> get_gradientResourcePath();
        static bool get_spareFlag();
        static void SetSpareFlag(bool value);
        static mrt::Ref<MTX_StyleSheetData> get_defaultStyleSheet();
        static mrt::Ref<TextAsset> get_noBreakAfterText();
        static mrt::Ref<TextAsset> get_noBreakBeforeText();

        // Built when absent; null without an asset.
        static mrt::Ref<LineBreakSets> get_LineBreakSets();
        // Nothing without an asset; else (re)fills both sets.
        static void ReadLineBreakSets();
        // Each UTF-16 code unit of the text once, in text order.
        static mrt::Ref<LineBreakSets::CharacterSet> BuildCharacterSet(const mrt::Ref<TextAsset>& text);

        // A mesh-renderer text takes the mesh size, any other the canvas size.
        static MTX_NewTextDefaults NewTextDefaults(bool meshRendererText);

        // Tests only: forget the loaded asset and the warning given.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<MTX_SettingsData>& c);
    };

    void RegisterSettingsClasses(mrt::Assembly& textMesh);
}
