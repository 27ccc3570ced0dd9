#pragma once

// A signed-distance-field font face: its metrics, the glyph rectangles of
// one atlas, the material that draws them, pair adjustments, fallbacks and
// weights. The glyph and pair maps are built on first use, with synthetic
// glyphs for white space and control characters the atlas lacks and the
// metrics the asset left at 0 derived.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/GlyphPairTable.h"

namespace VezozEngine::TextMesh
{
    // The first fields of glyph and sprite records: what is drawn, where it
    // lies in its atlas and how it moves the pen.
    class MTX_ElementRecord : public mrt::Object
    {
        MRT_CLASS(MTX_ElementRecord, mrt::Object)
    public:
        int32_t code = 0;
        float atlasX = 0.0f;
        float atlasY = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float bearingX = 0.0f;
        float bearingY = 0.0f;
        float advance = 0.0f;
        float scale = 0.0f;

        static void Bind(mrt::ClassBuilder<MTX_ElementRecord>& c);
    };

    class MTX_GlyphRecord final : public MTX_ElementRecord
    {
        MRT_CLASS(MTX_GlyphRecord, MTX_ElementRecord)
    public:
        static mrt::Ref<MTX_GlyphRecord> Clone(const mrt::Ref<MTX_GlyphRecord>& source);
        static void Bind(mrt::ClassBuilder<MTX_GlyphRecord>& c) { c.Serializable(); }
    };

    class MTX_FaceMetrics final : public mrt::Object
    {
        MRT_CLASS(MTX_FaceMetrics, mrt::Object)
    public:
        mrt::Ref<mrt::String> faceName;
        float designSize = 0.0f;
        float metricScale = 0.0f;
        int32_t glyphCount = 0;
        float lineAdvance = 0.0f;
        float baselineOffset = 0.0f;
        float ascent = 0.0f;
        float capitalHeight = 0.0f;
        float descent = 0.0f;
        float meanLine = 0.0f;
        float superscriptShift = 0.0f;
        float subscriptShift = 0.0f;
        float scriptSizeFactor = 0.0f;
        float underlinePosition = 0.0f;
        float underlineWeight = 0.0f;
        float strikePosition = 0.0f;
        float strikeWeight = 0.0f;
        float tabAdvance = 0.0f;
        float atlasPadding = 0.0f;
        float atlasWidth = 0.0f;
        float atlasHeight = 0.0f;

        static void Bind(mrt::ClassBuilder<MTX_FaceMetrics>& c);
    };

    class MTX_FontAssetData;

    // The faces that stand for one weight, upright and slanted.
    class MTX_FontWeights final : public mrt::Object
    {
        MRT_CLASS(MTX_FontWeights, mrt::Object)
    public:
        mrt::Ref<MTX_FontAssetData> regularTypeface;
        mrt::Ref<MTX_FontAssetData> slantedTypeface;

        static void Bind(mrt::ClassBuilder<MTX_FontWeights>& c);
    };

    // How the atlas was made; carried so the stored form stays loadable.
    class MTX_AtlasCreationSettings final : public mrt::Object
    {
        MRT_CLASS(MTX_AtlasCreationSettings, mrt::Object)
    public:
        mrt::Ref<mrt::String> sourceFontFile;
        int32_t pointSize = 0;
        int32_t padding = 0;
        int32_t atlasWidth = 0;
        int32_t atlasHeight = 0;
        mrt::Ref<mrt::String> characterSequence;

        static void Bind(mrt::ClassBuilder<MTX_AtlasCreationSettings>& c);
    };

    class MTX_FontAssetData : public MTX_AssetBase
    {
        MRT_CLASS(MTX_FontAssetData, MTX_AssetBase)
    public:
        using GlyphList = mrt::List<mrt::Ref<MTX_GlyphRecord>>;
        using GlyphMap = mrt::Dictionary<int32_t, mrt::Ref<MTX_GlyphRecord>>;
        using PairMap = mrt::Dictionary<int32_t, mrt::Ref<GlyphPairRecord>>;
        using FontList = mrt::List<mrt::Ref<MTX_FontAssetData>>;
        using WeightArray = mrt::Array<mrt::Ref<MTX_FontWeights>>;

        // Where the process-wide default font is loaded from.
        static constexpr const char* kDefaultFontPath = "TextMesh/Fonts & Materials/DejaVu Sans SDF";
        static constexpr int32_t kWeightCount = 10;

        MTX_FontAssetData();

        int32_t kindCode = 0;
        mrt::Ref<MTX_FaceMetrics> faceMetrics;
        mrt::Ref<Texture> atlasTexture;
        mrt::Ref<GlyphList> glyphList;
        mrt::Ref<GlyphMap> glyphDictionary;
        mrt::Ref<PairMap> pairDictionary;
        mrt::Ref<GlyphPairTable> pairTable;
        mrt::Ref<GlyphPairRecord> legacyPairRecord;
        mrt::Ref<FontList> fallbackFonts;
        mrt::Ref<MTX_AtlasCreationSettings> creationSettings;
        mrt::Ref<WeightArray> weights;
        mrt::Ref<mrt::Array<int32_t>> characterSet;
        float regularDilation = 0.0f;
        float regularAdvanceOffset = 0.0f;
        float boldDilation = 0.75f;
        float boldAdvancePercent = 7.0f;
        uint8_t italicSlantPercent = 35;
        uint8_t tabWidthInSpaces = 10;

        // Loaded once, again only after the loaded one was destroyed; null
        // when the resources hold none.
        static mrt::Ref<MTX_FontAssetData> get_DefaultFont();

        const mrt::Ref<MTX_FaceMetrics>& get_FontMetrics() const { return faceMetrics; }
        void SetFontMetrics(const mrt::Ref<MTX_FaceMetrics>& metrics) { faceMetrics = metrics; }
        // Built first when absent (it stays absent without face metrics).
        const mrt::Ref<GlyphMap>& get_GlyphDictionary();
        const mrt::Ref<PairMap>& get_PairDictionary() const { return pairDictionary; }
        const mrt::Ref<GlyphPairTable>& get_PairTable() const { return pairTable; }
        void SetPairTable(const mrt::Ref<GlyphPairTable>& table) { pairTable = table; }

        void BuildGlyphDictionary();
        // New records with scale 1 in place of the list, sorted by code; the
        // maps are not rebuilt.
        void AddGlyphs(const mrt::Ref<mrt::Array<mrt::Ref<MTX_GlyphRecord>>>& records);
        void SortGlyphList();

        // False while the dictionary was never built (nothing is built here).
        bool ContainsCharacter(int32_t code) const;
        bool ContainsCharacter(char16_t character) const { return ContainsCharacter(static_cast<int32_t>(character)); }
        bool ContainsCharacter(char16_t character, bool searchFallbacks) const;
        bool ContainsCharacters(const mrt::Ref<mrt::String>& text, mrt::Ref<mrt::List<char16_t>>& missing) const;
        bool ContainsCharacters(const mrt::Ref<mrt::String>& text) const;
        // Each glyph's code cut to one UTF-16 code unit, in list order.
        mrt::Ref<mrt::String> ListCharacters() const;
        mrt::Ref<mrt::Array<int32_t>> GetCharacterCodes() const;

        // The asset holding the code, searching each fallback once (a cycle
        // ends after one repetition), with its glyph; null when none has it.
        static mrt::Ref<MTX_FontAssetData> FindGlyphWithFallbacks(const mrt::Ref<MTX_FontAssetData>& font, int32_t code,
                                                                  mrt::Ref<MTX_GlyphRecord>& glyph);
        // The same over a list, keeping the assets the last search visited.
        static mrt::Ref<MTX_FontAssetData> FindGlyphInFonts(const mrt::Ref<FontList>& fonts, int32_t code, mrt::Ref<MTX_GlyphRecord>& glyph);

        // Tests only: forget the default font.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<MTX_FontAssetData>& c);

    private:
        static mrt::Ref<MTX_FontAssetData> Search(const mrt::Ref<MTX_FontAssetData>& font, int32_t code, mrt::Ref<MTX_GlyphRecord>& glyph);
        bool HasKey(int32_t code) const { return glyphDictionary && glyphDictionary->ContainsKey(code); }
    };

    void RegisterFontAssetClasses(mrt::Assembly& textMesh);
}
