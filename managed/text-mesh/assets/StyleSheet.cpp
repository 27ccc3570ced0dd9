/*
 * Finds the style sheet in use and looks up its styles by name hash. Instance picks the sheet
 * once, builds its index and keeps it in a static, and the static lookups go through it.
 * Rebuilding refreshes each style first, which derives the hash and the code arrays from the
 * texts, and then maps the hash to the style. After edits to the texts the index has to be rebuilt
 * before lookups reflect them.
 */
#include "managed/text-mesh/assets/StyleSheet.h"

#include "managed/engine/Scripting/Resources.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/core/TextHash.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // Once set, it stays until ResetForTests, so a sheet named later in the settings is not
        // picked up.
        mrt::Ref<MTX_StyleSheetData> s_Instance;

        // One entry per unit of the string, without joining surrogate pairs; an empty text gives
        // an array of length 0.
        mrt::Ref<mrt::Array<int32_t>> CodeUnits(const mrt::Ref<mrt::String>& text)
        {
            if (!text)
                mrt::Throw<mrt::NullReferenceException>();
            mrt::Ref<mrt::Array<int32_t>> codes = mrt::Array<int32_t>::New(text->Length());
            for (int32_t i = 0; i < text->Length(); ++i)
                (*codes)[i] = text->Chars()[i];
            return codes;
        }
    }

    // The hash keeps its old value until Refresh runs.
    void MTX_StyleRecord::set_styleName(const mrt::Ref<mrt::String>& value)
    {
        if (!(value == styleName))
            styleName = value;
    }

    // Changes the record only. The sheet's map still files the style under the old hash until
    // RekeyStyle or RebuildIndex is called.
    void MTX_StyleRecord::set_nameHash(int32_t value)
    {
        if (value != nameHash)
            nameHash = value;
    }

    void MTX_StyleRecord::Refresh()
    {
        // The hash is assigned before the definitions are read, so a null definition throws with
        // the hash already updated.
        nameHash = SimpleTextHash(styleName);
        openingCodes = CodeUnits(openingDefinition);
        closingCodes = CodeUnits(closingDefinition);
    }

    void MTX_StyleRecord::Bind(mrt::ClassBuilder<MTX_StyleRecord>& c)
    {
        c.Serializable();
        c.Field("styleName", &MTX_StyleRecord::styleName);
        c.Field("nameHash", &MTX_StyleRecord::nameHash);
        c.Field("openingDefinition", &MTX_StyleRecord::openingDefinition);
        c.Field("closingDefinition", &MTX_StyleRecord::closingDefinition);
        c.Field("openingCodes", &MTX_StyleRecord::openingCodes);
        c.Field("closingCodes", &MTX_StyleRecord::closingCodes);
    }

    MTX_StyleSheetData::MTX_StyleSheetData() : styles(mrt::New<StyleList>(1)), stylesByHash(mrt::New<StyleMap>()) {}

    mrt::Ref<MTX_StyleSheetData> MTX_StyleSheetData::Instance()
    {
        if (!s_Instance)
        {
            s_Instance = MTX_SettingsData::GetDefaultStyleSheetOrNull();
            // A settings sheet that is missing or destroyed falls through to the resource path.
            if (!Object::op_Implicit(s_Instance))
                s_Instance = mrt::As<MTX_StyleSheetData>(Resources::Load(mrt::Str(kResourcePath)));
            // A failed search leaves the static null, so the next call searches again.
            if (!s_Instance)
                return nullptr;
            s_Instance->RebuildIndex();
        }
        return s_Instance;
    }

    mrt::Ref<MTX_StyleRecord> MTX_StyleSheetData::FindStyle(int32_t hash)
    {
        const mrt::Ref<MTX_StyleSheetData> sheet = Instance();
        return sheet ? sheet->FindStyleInSheet(hash) : nullptr;
    }

    void MTX_StyleSheetData::RefreshAll()
    {
        if (const mrt::Ref<MTX_StyleSheetData> sheet = Instance())
            sheet->RebuildIndex();
    }

    mrt::Ref<MTX_StyleRecord> MTX_StyleSheetData::FindStyleInSheet(int32_t hash) const
    {
        mrt::Ref<MTX_StyleRecord> style;
        // On a miss the reference stays null, and that is the result.
        stylesByHash->TryGetValue(hash, style);
        return style;
    }

    void MTX_StyleSheetData::RekeyStyle(int32_t oldHash, int32_t newHash)
    {
        mrt::Ref<MTX_StyleRecord> style;
        if (!stylesByHash->TryGetValue(oldHash, style))
            return;
        // Added before the old key is removed because Add throws on a key already present; the
        // other order would lose the style then. Equal old and new hashes count as such a clash.
        // The record's own nameHash is not changed here.
        stylesByHash->Add(newHash, style);
        stylesByHash->Remove(oldHash);
    }

    void MTX_StyleSheetData::RebuildIndex()
    {
        // Cleared first so that renamed or removed styles do not stay reachable by their old
        // hashes.
        stylesByHash->Clear();
        for (int32_t i = 0; i < styles->Count(); ++i)
        {
            const mrt::Ref<MTX_StyleRecord> style = (*styles)[i];
            // Has to precede the lookup below, which uses the hash this call computes.
            style->Refresh();
            if (!stylesByHash->ContainsKey(style->nameHash))
                stylesByHash->Add(style->nameHash, style);
        }
    }

    void MTX_StyleSheetData::ResetForTests() { s_Instance = nullptr; }

    // Only the styles are bound; the map is derived from them by RebuildIndex.
    void MTX_StyleSheetData::Bind(mrt::ClassBuilder<MTX_StyleSheetData>& c) { c.Field("styles", &MTX_StyleSheetData::styles); }

    void RegisterStyleSheetClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_StyleRecord>("VezozEngine.TextMesh", "MTX_StyleRecord");
        textMesh.Register<MTX_StyleSheetData>("VezozEngine.TextMesh", "MTX_StyleSheetData");
    }
}
