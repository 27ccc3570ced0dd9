/*
 * Turns a font asset's stored glyph and pair lists into lookup maps and answers which font can
 * draw a character. BuildGlyphDictionary does the central work: it indexes the records, adds white
 * space glyphs the list lacks, fills in metrics left at 0 and then indexes the pairs. The Find
 * functions build maps on demand and walk the fallback fonts depth first, sharing one process-wide
 * set of visited assets. The Contains functions never build the asset's own map, so it has to be
 * built before they are asked. Changing the lists does not refresh the maps; BuildGlyphDictionary
 * must run again.
 */
#include "managed/text-mesh/assets/FontAsset.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/core/TextHash.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // Kept for the whole process and loaded again by get_DefaultFont once the object no longer
        // counts as alive.
        mrt::Ref<MTX_FontAssetData> s_DefaultFont;
        // The assets one glyph search has looked into, by instance id.
        std::unordered_set<int32_t> s_Visited;

        // Tests the engine object and not just the reference, so a font that was destroyed while
        // still referenced counts as absent, like null.
        bool Alive(const mrt::Ref<MTX_FontAssetData>& font) { return Object::op_Implicit(font); }

        // A new list of the same records by code; stable, so duplicates keep
        // their order.
        mrt::Ref<MTX_FontAssetData::GlyphList> SortedByCode(const mrt::Ref<MTX_FontAssetData::GlyphList>& list)
        {
            // The sort works on a copy, so the list passed in keeps its order. The comparison
            // reads each record's code, so the list may not hold null entries.
            std::vector<mrt::Ref<MTX_GlyphRecord>> records(list->begin(), list->end());
            std::stable_sort(records.begin(), records.end(),
                             [](const mrt::Ref<MTX_GlyphRecord>& a, const mrt::Ref<MTX_GlyphRecord>& b) { return a->code < b->code; });
            mrt::Ref<MTX_FontAssetData::GlyphList> sorted = mrt::New<MTX_FontAssetData::GlyphList>(static_cast<int32_t>(records.size()));
            for (const mrt::Ref<MTX_GlyphRecord>& record : records)
                sorted->Add(record);
            return sorted;
        }

        // Makes a glyph that has no picture in the atlas: atlasX and atlasY stay 0, and scale is 1
        // because the record's default is 0.
        mrt::Ref<MTX_GlyphRecord> NewGlyph(int32_t code, float width, float height, float bearingX, float bearingY, float advance)
        {
            mrt::Ref<MTX_GlyphRecord> glyph = mrt::New<MTX_GlyphRecord>();
            glyph->code = code;
            glyph->width = width;
            glyph->height = height;
            glyph->bearingX = bearingX;
            glyph->bearingY = bearingY;
            glyph->advance = advance;
            glyph->scale = 1.0f;
            return glyph;
        }

        // Builds the fallback's map on first use. A font without face metrics still has no map
        // afterwards and is reported as not holding the character.
        bool DictionaryHolds(const mrt::Ref<MTX_FontAssetData>& font, char16_t character)
        {
            if (!font->glyphDictionary)
                font->BuildGlyphDictionary();
            return font->glyphDictionary && font->glyphDictionary->ContainsKey(character);
        }
    }

    void MTX_ElementRecord::Bind(mrt::ClassBuilder<MTX_ElementRecord>& c)
    {
        c.Serializable();
        c.Field("code", &MTX_ElementRecord::code);
        c.Field("atlasX", &MTX_ElementRecord::atlasX);
        c.Field("atlasY", &MTX_ElementRecord::atlasY);
        c.Field("width", &MTX_ElementRecord::width);
        c.Field("height", &MTX_ElementRecord::height);
        c.Field("bearingX", &MTX_ElementRecord::bearingX);
        c.Field("bearingY", &MTX_ElementRecord::bearingY);
        c.Field("advance", &MTX_ElementRecord::advance);
        c.Field("scale", &MTX_ElementRecord::scale);
    }

    // Copies field by field into a separate record, so a field added to MTX_ElementRecord has to
    // be added here too. The source must not be null.
    mrt::Ref<MTX_GlyphRecord> MTX_GlyphRecord::Clone(const mrt::Ref<MTX_GlyphRecord>& source)
    {
        mrt::Ref<MTX_GlyphRecord> copy = mrt::New<MTX_GlyphRecord>();
        copy->code = source->code;
        copy->atlasX = source->atlasX;
        copy->atlasY = source->atlasY;
        copy->width = source->width;
        copy->height = source->height;
        copy->bearingX = source->bearingX;
        copy->bearingY = source->bearingY;
        copy->advance = source->advance;
        copy->scale = source->scale;
        return copy;
    }

    void MTX_FaceMetrics::Bind(mrt::ClassBuilder<MTX_FaceMetrics>& c)
    {
        using M = MTX_FaceMetrics;
        c.Serializable();
        c.Field("faceName", &M::faceName);
        c.Field("designSize", &M::designSize);
        c.Field("metricScale", &M::metricScale);
        c.Field("glyphCount", &M::glyphCount);
        c.Field("lineAdvance", &M::lineAdvance);
        c.Field("baselineOffset", &M::baselineOffset);
        c.Field("ascent", &M::ascent);
        c.Field("capitalHeight", &M::capitalHeight);
        c.Field("descent", &M::descent);
        c.Field("meanLine", &M::meanLine);
        c.Field("superscriptShift", &M::superscriptShift);
        c.Field("subscriptShift", &M::subscriptShift);
        c.Field("scriptSizeFactor", &M::scriptSizeFactor);
        c.Field("underlinePosition", &M::underlinePosition);
        c.Field("underlineWeight", &M::underlineWeight);
        c.Field("strikePosition", &M::strikePosition);
        c.Field("strikeWeight", &M::strikeWeight);
        c.Field("tabAdvance", &M::tabAdvance);
        c.Field("atlasPadding", &M::atlasPadding);
        c.Field("atlasWidth", &M::atlasWidth);
        c.Field("atlasHeight", &M::atlasHeight);
    }

    void MTX_FontWeights::Bind(mrt::ClassBuilder<MTX_FontWeights>& c)
    {
        c.Serializable();
        c.Field("regularTypeface", &MTX_FontWeights::regularTypeface);
        c.Field("slantedTypeface", &MTX_FontWeights::slantedTypeface);
    }

    void MTX_AtlasCreationSettings::Bind(mrt::ClassBuilder<MTX_AtlasCreationSettings>& c)
    {
        using S = MTX_AtlasCreationSettings;
        c.Serializable();
        c.Field("sourceFontFile", &S::sourceFontFile);
        c.Field("pointSize", &S::pointSize);
        c.Field("padding", &S::padding);
        c.Field("atlasWidth", &S::atlasWidth);
        c.Field("atlasHeight", &S::atlasHeight);
        c.Field("characterSequence", &S::characterSequence);
    }

    // Each of the ten weight slots gets its own object, so indexes 0 to 9 can be used without a
    // null check, though the typefaces inside start null. faceMetrics stays null here, and no map
    // can be built until it is set.
    MTX_FontAssetData::MTX_FontAssetData()
        : glyphList(mrt::New<GlyphList>()), pairTable(mrt::New<GlyphPairTable>()), fallbackFonts(mrt::New<FontList>()),
          weights(WeightArray::New(kWeightCount))
    {
        for (int32_t i = 0; i < kWeightCount; ++i)
            (*weights)[i] = mrt::New<MTX_FontWeights>();
    }

    mrt::Ref<MTX_FontAssetData> MTX_FontAssetData::get_DefaultFont()
    {
        // A failed load, or a resource of another type, leaves null here, and the next call then
        // tries to load again.
        if (!Alive(s_DefaultFont))
            s_DefaultFont = mrt::As<MTX_FontAssetData>(Resources::Load(mrt::Str(kDefaultFontPath)));
        return s_DefaultFont;
    }

    const mrt::Ref<MTX_FontAssetData::GlyphMap>& MTX_FontAssetData::get_GlyphDictionary()
    {
        if (!glyphDictionary)
            BuildGlyphDictionary();
        return glyphDictionary;
    }

    void MTX_FontAssetData::BuildGlyphDictionary()
    {
        // The derived glyphs and metrics all come from the face metrics. Without them the maps and
        // hashes stay exactly as they were.
        if (!faceMetrics)
            return;
        MTX_FaceMetrics& metrics = *faceMetrics;
        // Starts from an empty map, so a rebuild drops records that have left the list as well as
        // synthetic glyphs made from older metrics.
        glyphDictionary = mrt::New<GlyphMap>();
        if (glyphList)
            for (const mrt::Ref<MTX_GlyphRecord>& glyph : *glyphList)
            {
                if (!glyph)
                    continue;
                // The first record of a code wins. The map shares its records with glyphList, so
                // changes made below to a listed glyph also change the asset's list.
                if (!glyphDictionary->ContainsKey(glyph->code))
                    glyphDictionary->Add(glyph->code, glyph);
                // Zero counts as not set. The correction also reaches duplicates that did not
                // enter the map.
                if (glyph->scale == 0.0f)
                    glyph->scale = 1.0f;
            }

        // The space comes first because the no-break space, the zero-width characters, the line
        // feed and the tab below are all derived from it.
        mrt::Ref<MTX_GlyphRecord> space;
        if (glyphDictionary->TryGetValue(32, space))
        {
            // A listed space is made as wide as its advance and as tall as the line from descent
            // to ascent. With ascent 40 and descent -10 its height becomes 50 and its bearingY 40.
            space->width = space->advance;
            space->height = metrics.ascent - metrics.descent;
            space->bearingY = metrics.ascent;
            space->scale = 1.0f;
        }
        else
        {
            // With ascent 40, descent -10 and design size 40, the made-up space is 8 wide and 50
            // high and advances the pen by 10.
            space = NewGlyph(32, metrics.ascent / 5.0f, metrics.ascent - metrics.descent, 0.0f, metrics.ascent, metrics.designSize * 0.25f);
            glyphDictionary->Add(32, space);
        }
        // A clone and not the same record, so later changes to one of the two spaces do not reach
        // the other.
        if (!glyphDictionary->ContainsKey(160))
            glyphDictionary->Add(160, MTX_GlyphRecord::Clone(space));
        for (int32_t zeroWidth : {8203, 8288})
            if (!glyphDictionary->ContainsKey(zeroWidth))
            {
                // Zero-width space and word joiner keep the height and bearing of the space but
                // take no room on the line. The clone is needed because zeroing the shared record
                // would collapse the ordinary space.
                mrt::Ref<MTX_GlyphRecord> copy = MTX_GlyphRecord::Clone(space);
                copy->width = 0.0f;
                copy->advance = 0.0f;
                glyphDictionary->Add(zeroWidth, copy);
            }
        if (!glyphDictionary->ContainsKey(10))
        {
            // The line feed has a width of 10 but an advance of 0, so it does not move the pen.
            // Carriage return shares this very record unless the list brings its own.
            const mrt::Ref<MTX_GlyphRecord> lineFeed = NewGlyph(10, 10.0f, space->height, 0.0f, space->bearingY, 0.0f);
            glyphDictionary->Add(10, lineFeed);
            if (!glyphDictionary->ContainsKey(13))
                glyphDictionary->Add(13, lineFeed);
        }
        if (!glyphDictionary->ContainsKey(9))
        {
            const float spaces = static_cast<float>(tabWidthInSpaces);
            // The width is that of n spaces plus the n - 1 gaps between them. For a space of width
            // 8 and advance 10 with n = 10 this gives 80 + 2 * 9 = 98, while the advance is 100. A
            // listed space has equal width and advance, so its gaps are 0.
            mrt::Ref<MTX_GlyphRecord> tab = NewGlyph(9, space->width * spaces + (space->advance - space->width) * (spaces - 1.0f), space->height,
                                                     space->bearingX, space->bearingY, space->advance * spaces);
            tab->atlasX = space->atlasX;
            tab->atlasY = space->atlasY;
            glyphDictionary->Add(9, tab);
        }
        // Overwritten on each build, unlike the metrics below. Code 9 is present by now, either
        // from the list or from the step above, so a changed tabWidthInSpaces shows up here after
        // a rebuild if the tab is synthetic.
        metrics.tabAdvance = glyphDictionary->Get(9)->advance;

        // From here on only metrics that are still 0 are derived, so stored values win and a later
        // rebuild keeps what this one filled in. Code 72 is the letter H, whose bearingY serves as
        // the height of capitals.
        mrt::Ref<MTX_GlyphRecord> capital;
        if (metrics.capitalHeight == 0.0f && glyphDictionary->TryGetValue(72, capital))
            metrics.capitalHeight = capital->bearingY;
        if (metrics.metricScale == 0.0f)
            metrics.metricScale = 1.0f;
        // Must follow the step for capitalHeight, which it divides: a height of 30 gives a strike
        // position of 12.
        if (metrics.strikePosition == 0.0f)
            metrics.strikePosition = metrics.capitalHeight / 2.5f;
        // The padding is one less than the material's gradient scale, so a scale of 10 gives 9.
        // Without a live material that has this property the padding stays 0.
        if (metrics.atlasPadding == 0.0f && Object::op_Implicit(material) && material->HasProperty(MTX_ShaderProperties::Id(MTX_ShaderProperties::kGradientScale)))
            metrics.atlasPadding = material->GetFloat(MTX_ShaderProperties::Id(MTX_ShaderProperties::kGradientScale)) - 1.0f;

        // A missing pair table still leaves an empty map and not null.
        pairDictionary = mrt::New<PairMap>();
        if (pairTable && pairTable->m_Pairs)
            for (const mrt::Ref<GlyphPairRecord>& pair : *pairTable->m_Pairs)
            {
                if (!pair)
                    continue;
                // Acts on the record the pair table itself holds, before that record enters the
                // map.
                if (pair->m_LegacyAdvanceOffset != 0.0f)
                    pair->ConvertLegacyOffset();
                // Both codes are folded into one integer key, in which first and second have their
                // own roles. On a duplicate the earlier record stays, and a warning is logged
                // unless the settings suppress it.
                const int32_t key = GlyphPairKey(pair->m_FirstCode, pair->m_SecondCode).key;
                if (!pairDictionary->ContainsKey(key))
                    pairDictionary->Add(key, pair);
                else if (!MTX_SettingsData::get_suppressWarnings())
                    Debug::LogWarning(mrt::Str("Glyph pair with first code [" + std::to_string(pair->m_FirstCode) + "] and second code [" +
                                               std::to_string(pair->m_SecondCode) + "] is in the pair table more than once; the first one is used."));
            }

        // The hashes follow the current names at each build. Without a live material the old
        // materialHash is left as it was.
        nameHash = SimpleTextHash(get_name());
        if (Object::op_Implicit(material))
            materialHash = SimpleTextHash(material->get_name());
    }

    // Needs face metrics and an array without null entries. The records are cloned, so the
    // caller's own are neither kept nor changed.
    void MTX_FontAssetData::AddGlyphs(const mrt::Ref<mrt::Array<mrt::Ref<MTX_GlyphRecord>>>& records)
    {
        mrt::Ref<GlyphList> list = mrt::New<GlyphList>(records->Length());
        faceMetrics->glyphCount = records->Length();
        // characterSet keeps the order of the input while glyphList is sorted: codes 66, 65 are
        // stored as 66, 65 here and as 65, 66 in the list.
        characterSet = mrt::Array<int32_t>::New(records->Length());
        for (int32_t i = 0; i < records->Length(); ++i)
        {
            const MTX_GlyphRecord& source = *(*records)[i];
            mrt::Ref<MTX_GlyphRecord> glyph = MTX_GlyphRecord::Clone((*records)[i]);
            glyph->scale = 1.0f;
            list->Add(glyph);
            (*characterSet)[i] = source.code;
        }
        glyphList = SortedByCode(list);
    }

    void MTX_FontAssetData::SortGlyphList()
    {
        // Puts a new list in place of the old one, so a reference taken earlier still shows the
        // old order. The maps hold the same records and are not affected.
        if (glyphList->Count() > 0)
            glyphList = SortedByCode(glyphList);
    }

    bool MTX_FontAssetData::ContainsCharacter(int32_t code) const { return HasKey(code); }

    bool MTX_FontAssetData::ContainsCharacter(char16_t character, bool searchFallbacks) const
    {
        // Without its own map the answer is false even when a fallback holds the character; only
        // the fallbacks' maps are built on demand.
        if (!glyphDictionary)
            return false;
        if (glyphDictionary->ContainsKey(character))
            return true;
        if (!searchFallbacks)
            return false;
        // The asset's own fallbacks are asked before those of the settings. Only the listed fonts
        // themselves are tested here, not their fallbacks in turn, which Search does follow.
        if (fallbackFonts)
            for (const mrt::Ref<MTX_FontAssetData>& fallback : *fallbackFonts)
            {
                if (!Alive(fallback))
                    break;
                if (DictionaryHolds(fallback, character))
                    return true;
            }
        const mrt::Ref<MTX_SettingsData> settings = MTX_SettingsData::GetSettingsOrNull();
        if (settings && settings->fallbackFonts)
            for (const mrt::Ref<MTX_FontAssetData>& fallback : *settings->fallbackFonts)
            {
                if (!Alive(fallback))
                    return false;
                if (DictionaryHolds(fallback, character))
                    return true;
            }
        return false;
    }

    bool MTX_FontAssetData::ContainsCharacters(const mrt::Ref<mrt::String>& text, mrt::Ref<mrt::List<char16_t>>& missing) const
    {
        // A null list with a false result tells the caller that no map was built, as opposed to a
        // list of characters that were not found.
        missing = nullptr;
        if (!glyphDictionary)
            return false;
        missing = mrt::New<mrt::List<char16_t>>();
        // Works through UTF-16 code units, so a character outside the basic plane is looked up as
        // two surrogates. A missing unit is listed once per occurrence: "ABA" without A yields A
        // twice.
        for (char16_t c : text->View())
            if (!glyphDictionary->ContainsKey(c))
                missing->Add(c);
        return missing->Count() == 0;
    }

    bool MTX_FontAssetData::ContainsCharacters(const mrt::Ref<mrt::String>& text) const
    {
        if (!glyphDictionary)
            return false;
        // Stops at the first unit that is not in the map. An empty text gives true once the map
        // exists.
        for (char16_t c : text->View())
            if (!glyphDictionary->ContainsKey(c))
                return false;
        return true;
    }

    mrt::Ref<mrt::String> MTX_FontAssetData::ListCharacters() const
    {
        // Reads glyphList and not the map, so synthetic glyphs do not appear unless the list has
        // them.
        std::u16string text;
        for (const mrt::Ref<MTX_GlyphRecord>& glyph : *glyphList)
            text.push_back(static_cast<char16_t>(glyph->code));
        return mrt::Str(std::u16string_view(text));
    }

    mrt::Ref<mrt::Array<int32_t>> MTX_FontAssetData::GetCharacterCodes() const
    {
        // Unlike ListCharacters this keeps the full 32-bit codes, at the same positions as in
        // glyphList.
        mrt::Ref<mrt::Array<int32_t>> codes = mrt::Array<int32_t>::New(glyphList->Count());
        for (int32_t i = 0; i < glyphList->Count(); ++i)
            (*codes)[i] = (*glyphList)[i]->code;
        return codes;
    }

    // Depth-first search: the font itself, then each fallback together with that fallback's own
    // fallbacks before the next one. The result and glyph are set together, and both are null when
    // nothing is found.
    mrt::Ref<MTX_FontAssetData> MTX_FontAssetData::Search(const mrt::Ref<MTX_FontAssetData>& font, int32_t code, mrt::Ref<MTX_GlyphRecord>& glyph)
    {
        glyph = nullptr;
        if (!Alive(font))
            return nullptr;
        // May build the font's map. Without face metrics the map stays null, and the search goes
        // on to the fallbacks.
        const mrt::Ref<GlyphMap>& map = font->get_GlyphDictionary();
        if (map && map->TryGetValue(code, glyph))
            return font;
        glyph = nullptr;
        if (!font->fallbackFonts || font->fallbackFonts->Count() == 0)
            return nullptr;
        for (int32_t i = 0; i < font->fallbackFonts->Count() && !glyph; ++i)
        {
            const mrt::Ref<MTX_FontAssetData> fallback = (*font->fallbackFonts)[i];
            if (!Alive(fallback))
                continue;
            // insert reports false for an id already in the set, so shared or circular fallbacks
            // end here. The starting font is not entered: with A and B as each other's fallbacks,
            // A is looked into a second time through B, and then B is skipped.
            if (!s_Visited.insert(fallback->GetInstanceID()).second)
                continue;
            if (mrt::Ref<MTX_FontAssetData> found = Search(fallback, code, glyph))
                return found;
        }
        return nullptr;
    }

    mrt::Ref<MTX_FontAssetData> MTX_FontAssetData::FindGlyphWithFallbacks(const mrt::Ref<MTX_FontAssetData>& font, int32_t code,
                                                                          mrt::Ref<MTX_GlyphRecord>& glyph)
    {
        // Each new search must forget the last one, or fallbacks visited for an earlier code would
        // be skipped for this one.
        s_Visited.clear();
        return Search(font, code, glyph);
    }

    // Meant to run after FindGlyphWithFallbacks for the same code, so that fallbacks already found
    // without the glyph are not searched again. Fonts named directly in the list are looked into
    // regardless of the visited set; only their fallbacks are checked against it.
    mrt::Ref<MTX_FontAssetData> MTX_FontAssetData::FindGlyphInFonts(const mrt::Ref<FontList>& fonts, int32_t code, mrt::Ref<MTX_GlyphRecord>& glyph)
    {
        glyph = nullptr;
        if (!fonts || fonts->Count() == 0)
            return nullptr;
        for (const mrt::Ref<MTX_FontAssetData>& font : *fonts)
            if (mrt::Ref<MTX_FontAssetData> found = Search(font, code, glyph))
                return found;
        return nullptr;
    }

    void MTX_FontAssetData::ResetForTests()
    {
        s_DefaultFont = nullptr;
        s_Visited.clear();
    }

    void MTX_FontAssetData::Bind(mrt::ClassBuilder<MTX_FontAssetData>& c)
    {
        using F = MTX_FontAssetData;
        // glyphDictionary and pairDictionary are left out because BuildGlyphDictionary derives
        // them from the bound lists. The name hash and material are bound by MTX_AssetBase.
        c.Field("kindCode", &F::kindCode);
        c.Field("faceMetrics", &F::faceMetrics);
        c.Field("atlasTexture", &F::atlasTexture);
        c.Field("glyphList", &F::glyphList);
        c.Field("pairTable", &F::pairTable);
        c.Field("legacyPairRecord", &F::legacyPairRecord);
        c.Field("fallbackFonts", &F::fallbackFonts);
        c.Field("creationSettings", &F::creationSettings);
        c.Field("weights", &F::weights);
        c.Field("characterSet", &F::characterSet);
        c.Field("regularDilation", &F::regularDilation);
        c.Field("regularAdvanceOffset", &F::regularAdvanceOffset);
        c.Field("boldDilation", &F::boldDilation);
        c.Field("boldAdvancePercent", &F::boldAdvancePercent);
        c.Field("italicSlantPercent", &F::italicSlantPercent);
        c.Field("tabWidthInSpaces", &F::tabWidthInSpaces);
    }

    void RegisterFontAssetClasses(mrt::Assembly& textMesh)
    {
        // MTX_ElementRecord precedes MTX_GlyphRecord, which derives from it, and the font asset
        // comes last because its fields use the classes above.
        textMesh.Register<MTX_ElementRecord>("VezozEngine.TextMesh", "MTX_ElementRecord");
        textMesh.Register<MTX_GlyphRecord>("VezozEngine.TextMesh", "MTX_GlyphRecord");
        textMesh.Register<MTX_FaceMetrics>("VezozEngine.TextMesh", "MTX_FaceMetrics");
        textMesh.Register<MTX_FontWeights>("VezozEngine.TextMesh", "MTX_FontWeights");
        textMesh.Register<MTX_AtlasCreationSettings>("VezozEngine.TextMesh", "MTX_AtlasCreationSettings");
        textMesh.Register<MTX_FontAssetData>("VezozEngine.TextMesh", "MTX_FontAssetData");
    }
}
