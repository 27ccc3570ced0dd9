// Reads arbitrary bytes as the stored fields of a rich-text font asset, a
// sprite sheet, a style sheet or the text settings, with the binary reader
// or the type-tree reader (under the class's own tree or one read from the
// bytes), then builds their maps and runs their lookups: no crash, no hang,
// no unbounded allocation; a damaged record ends in a managed exception.
//
// First byte: bits 0-1 the asset, bit 2 type-tree read, bit 3 the tree
// comes from the bytes, bits 4-5 that tree's format. The rest is the record.

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzTextMeshAssets
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    void Start()
    {
        const EngineManagedAssembly package{TM::kTextMeshAssembly, &TM::RegisterTextMeshClasses};
        StartManagedUiProgram(&package);
    }

    void UseFont(const mrt::Ref<TM::MTX_FontAssetData>& font)
    {
        font->BuildGlyphDictionary();
        mrt::Ref<TM::MTX_GlyphRecord> glyph;
        for (int32_t code : {65, 32, 9, 0x25A1})
            (void)TM::MTX_FontAssetData::FindGlyphWithFallbacks(font, code, glyph);
        (void)font->ContainsCharacter(u'A', true);
        (void)font->ListCharacters();
        (void)font->GetCharacterCodes();
        font->SortGlyphList();
    }

    void UseSprites(const mrt::Ref<TM::MTX_SpriteAssetData>& sheet)
    {
        sheet->RebuildIndexes();
        int32_t index = -1;
        for (int32_t code : {65, 0x1F600})
            (void)TM::MTX_SpriteAssetData::SearchByUnicode(sheet, code, index);
        (void)sheet->FindIndexByName(mrt::Str("smile"));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzTextMeshAssets;
    Start();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const ManagedFieldsFuzz::Mode read{(mode & 4) != 0, (mode & 8) != 0, (mode >> 4) & 3};
    mrt::Ref<VE::ScriptableObject> asset;
    switch (mode & 3)
    {
    case 0:
        asset = VE::ScriptableObject::CreateInstance<TM::MTX_FontAssetData>();
        break;
    case 1:
        asset = VE::ScriptableObject::CreateInstance<TM::MTX_SpriteAssetData>();
        break;
    case 2:
        asset = VE::ScriptableObject::CreateInstance<TM::MTX_StyleSheetData>();
        break;
    default:
        asset = VE::ScriptableObject::CreateInstance<TM::MTX_SettingsData>();
        break;
    }
    try
    {
        ManagedFieldsFuzz::Read(asset.Get(), read, data + 1, data + size);
        if (const mrt::Ref<TM::MTX_FontAssetData> font = mrt::As<TM::MTX_FontAssetData>(asset))
            UseFont(font);
        else if (const mrt::Ref<TM::MTX_SpriteAssetData> sheet = mrt::As<TM::MTX_SpriteAssetData>(asset))
            UseSprites(sheet);
        else if (const mrt::Ref<TM::MTX_StyleSheetData> styles = mrt::As<TM::MTX_StyleSheetData>(asset))
            styles->RebuildIndex();
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    VE::Object::DestroyImmediate(asset);
    return 0;
}
