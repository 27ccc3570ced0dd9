#pragma once

// A sheet of sprites drawn inline with text: the sheet texture, its records
// (glyph metrics plus a name hash and the character each stands for),
// indexes by both, and the sheets to fall back to.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/FontAsset.h"

namespace VezozEngine::TextMesh
{
    class MTX_SpriteRecord final : public MTX_ElementRecord
    {
        MRT_CLASS(MTX_SpriteRecord, MTX_ElementRecord)
    public:
        mrt::Ref<mrt::String> spriteName;
        int32_t spriteNameHash = 0;
        int32_t unicode = 0;

        static void Bind(mrt::ClassBuilder<MTX_SpriteRecord>& c);
    };

    class MTX_SpriteAssetData : public MTX_AssetBase
    {
        MRT_CLASS(MTX_SpriteAssetData, MTX_AssetBase)
    public:
        using IndexMap = mrt::Dictionary<int32_t, int32_t>;
        using RecordList = mrt::List<mrt::Ref<MTX_SpriteRecord>>;
        using SheetList = mrt::List<mrt::Ref<MTX_SpriteAssetData>>;

        static constexpr const char* kDefaultSheetPath = "TextMesh/Sprites/Default Sprite Sheet";
        static constexpr const char* kSpriteShaderName = "Vezoz/Sprite";

        MTX_SpriteAssetData();

        mrt::Ref<IndexMap> unicodeIndex;
        mrt::Ref<IndexMap> nameHashIndex;
        mrt::Ref<Texture> spriteSheet;
        mrt::Ref<RecordList> spriteRecords;
        mrt::Ref<SheetList> fallbackSheets;

        static mrt::Ref<MTX_SpriteAssetData> LoadDefaultSheet();
        // A material of the sprite shader over the sheet, hidden in the hierarchy.
        mrt::Ref<Material> CreateDefaultMaterial();
        // Made when absent, not cleared: the first record of a hash or code wins.
        void RebuildIndexes();
        int32_t FindIndexByHash(int32_t hash);
        int32_t FindIndexByUnicode(int32_t code);
        int32_t FindIndexByName(const mrt::Ref<mrt::String>& name);

        // The sheet holding the code, its own first, then its fallbacks depth
        // first, each sheet searched once (a cycle of fallbacks ends).
        static mrt::Ref<MTX_SpriteAssetData> SearchByUnicode(const mrt::Ref<MTX_SpriteAssetData>& sheet, int32_t code, int32_t& index);
        static mrt::Ref<MTX_SpriteAssetData> SearchByUnicodeInList(const mrt::Ref<SheetList>& sheets, int32_t code, int32_t& index);

        // Tests only: forget the default sheet.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<MTX_SpriteAssetData>& c);
    };

    void RegisterSpriteAssetClasses(mrt::Assembly& textMesh);
}
