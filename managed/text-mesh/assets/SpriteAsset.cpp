/*
 * Looks up inline sprites by name hash or character code within a sheet and, for codes, through
 * its fallback sheets. The two index maps are filled on the first lookup that finds its map
 * absent, and they hold positions in spriteRecords, so lookups return an index rather than a
 * record. The searches return the sheet that holds the code together with the index, because an
 * index means nothing without its sheet. The default sheet is loaded on demand and shared through
 * a static.
 */
#include "managed/text-mesh/assets/SpriteAsset.h"

#include <unordered_set>

#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/core/TextHash.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        mrt::Ref<MTX_SpriteAssetData> s_DefaultSheet;

        // Depth-first search: the sheet itself, then each fallback with all of its own fallbacks
        // before the next one. The result is null exactly when index comes back as -1.
        mrt::Ref<MTX_SpriteAssetData> Search(const mrt::Ref<MTX_SpriteAssetData>& sheet, int32_t code, int32_t& index,
                                             std::unordered_set<int32_t>& visited)
        {
            index = -1;
            if (!sheet)
                return nullptr;
            index = sheet->FindIndexByUnicode(code);
            if (index != -1)
                return sheet;
            if (!sheet->fallbackSheets)
                return nullptr;
            for (int32_t i = 0; i < sheet->fallbackSheets->Count() && index == -1; ++i)
            {
                const mrt::Ref<MTX_SpriteAssetData> fallback = (*sheet->fallbackSheets)[i];
                // The id is marked before descending, so a sheet reachable by two routes is
                // entered through the first only. Null or destroyed fallbacks are passed over.
                if (!Object::op_Implicit(fallback) || !visited.insert(fallback->GetInstanceID()).second)
                    continue;
                if (mrt::Ref<MTX_SpriteAssetData> found = Search(fallback, code, index, visited))
                    return found;
            }
            index = -1;
            return nullptr;
        }
    }

    // The names given here are strings and do not follow a renamed member.
    void MTX_SpriteRecord::Bind(mrt::ClassBuilder<MTX_SpriteRecord>& c)
    {
        c.Serializable();
        c.Field("spriteName", &MTX_SpriteRecord::spriteName);
        c.Field("spriteNameHash", &MTX_SpriteRecord::spriteNameHash);
        c.Field("unicode", &MTX_SpriteRecord::unicode);
    }

    MTX_SpriteAssetData::MTX_SpriteAssetData() : spriteRecords(mrt::New<RecordList>()), fallbackSheets(mrt::New<SheetList>()) {}

    mrt::Ref<MTX_SpriteAssetData> MTX_SpriteAssetData::LoadDefaultSheet()
    {
        // The engine's object test also fails for a destroyed sheet, which is then loaded again. A
        // load that yields nothing is not remembered, so the next call tries once more.
        if (!Object::op_Implicit(s_DefaultSheet))
            s_DefaultSheet = mrt::As<MTX_SpriteAssetData>(Resources::Load(mrt::Str(kDefaultSheetPath)));
        return s_DefaultSheet;
    }

    // Each call makes a new material and keeps no reference to it; the caller has to hold on to
    // it.
    mrt::Ref<Material> MTX_SpriteAssetData::CreateDefaultMaterial()
    {
        MTX_ShaderProperties::LoadPropertyIds();
        mrt::Ref<Material> made = Material::New(Shader::Find(mrt::Str(kSpriteShaderName)));
        made->SetTexture(MTX_ShaderProperties::Id(MTX_ShaderProperties::kMainTexture), spriteSheet);
        made->set_hideFlags(static_cast<HideFlags>(1)); // hidden in the hierarchy only
        return made;
    }

    void MTX_SpriteAssetData::RebuildIndexes()
    {
        // Setting a map to null makes the next lookup through it fill it afresh; entries in an
        // existing map keep the positions they had.
        if (!nameHashIndex)
            nameHashIndex = mrt::New<IndexMap>();
        if (!unicodeIndex)
            unicodeIndex = mrt::New<IndexMap>();
        // Checked after the maps are made, so a lookup on a sheet without a record list meets an
        // empty map and returns -1.
        if (!spriteRecords)
            return;
        // Null records are skipped but still count as positions: hashes 7, null, 7, 9 are stored
        // as 7 at 0 and 9 at 3.
        for (int32_t i = 0; i < spriteRecords->Count(); ++i)
        {
            const mrt::Ref<MTX_SpriteRecord>& record = (*spriteRecords)[i];
            if (!record)
                continue;
            if (!nameHashIndex->ContainsKey(record->spriteNameHash))
                nameHashIndex->Add(record->spriteNameHash, i);
            if (!unicodeIndex->ContainsKey(record->unicode))
                unicodeIndex->Add(record->unicode, i);
        }
    }

    int32_t MTX_SpriteAssetData::FindIndexByHash(int32_t hash)
    {
        if (!nameHashIndex)
            RebuildIndexes();
        int32_t index = -1;
        // The success flag decides, not the value left in index, so a miss is -1 and cannot be
        // confused with position 0.
        return nameHashIndex->TryGetValue(hash, index) ? index : -1;
    }

    int32_t MTX_SpriteAssetData::FindIndexByUnicode(int32_t code)
    {
        if (!unicodeIndex)
            RebuildIndexes();
        int32_t index = -1;
        return unicodeIndex->TryGetValue(code, index) ? index : -1;
    }

    // Only hashes are compared, so two names with the same hash find the same record.
    int32_t MTX_SpriteAssetData::FindIndexByName(const mrt::Ref<mrt::String>& name)
    {
        if (!nameHashIndex)
            RebuildIndexes();
        return FindIndexByHash(SimpleTextHash(name));
    }

    mrt::Ref<MTX_SpriteAssetData> MTX_SpriteAssetData::SearchByUnicode(const mrt::Ref<MTX_SpriteAssetData>& sheet, int32_t code, int32_t& index)
    {
        // As the glyph search: the sheet it starts from is not marked, so a
        // cycle ends after one repetition.
        std::unordered_set<int32_t> visited;
        // If A falls back to B and B to A, the order is A, B, A; B is marked by then and the
        // search stops.
        return Search(sheet, code, index, visited);
    }

    mrt::Ref<MTX_SpriteAssetData> MTX_SpriteAssetData::SearchByUnicodeInList(const mrt::Ref<SheetList>& sheets, int32_t code, int32_t& index)
    {
        index = -1;
        if (!sheets)
            return nullptr;
        // Every entry starts with its own visited set, so a fallback shared by two sheets may be
        // searched again. A null entry finds nothing and the loop moves on.
        for (int32_t i = 0; i < sheets->Count(); ++i)
            if (mrt::Ref<MTX_SpriteAssetData> found = SearchByUnicode((*sheets)[i], code, index))
                return found;
        return nullptr;
    }

    void MTX_SpriteAssetData::ResetForTests() { s_DefaultSheet = nullptr; }

    // The index maps are not bound; lookups build them from spriteRecords.
    void MTX_SpriteAssetData::Bind(mrt::ClassBuilder<MTX_SpriteAssetData>& c)
    {
        c.Field("spriteSheet", &MTX_SpriteAssetData::spriteSheet);
        c.Field("spriteRecords", &MTX_SpriteAssetData::spriteRecords);
        c.Field("fallbackSheets", &MTX_SpriteAssetData::fallbackSheets);
    }

    void RegisterSpriteAssetClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_SpriteRecord>("VezozEngine.TextMesh", "MTX_SpriteRecord");
        textMesh.Register<MTX_SpriteAssetData>("VezozEngine.TextMesh", "MTX_SpriteAssetData");
    }
}
