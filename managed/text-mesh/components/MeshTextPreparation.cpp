// The mesh text's walk over its code points before a layout: each
// character's glyph or sprite, font and material, the material references
// and their counts, then one buffer and one sub-mesh part per reference.

#include <algorithm>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Utility/UnicodeChars.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using UI::Alive;
        namespace Chars = UI::UnicodeChars;

        constexpr int32_t kBoldWeight = 700;
        constexpr int32_t kSpriteCodeBase = 57344;
        constexpr int32_t kZeroWidthSpace = 0x200B;

        int32_t CaseStyled(int32_t c, int32_t activeStyle, int32_t style)
        {
            const char16_t unit = static_cast<char16_t>(c);
            if ((activeStyle & StyleUpperCase) != 0 && Chars::IsLower(unit))
                return Chars::ToUpper(unit);
            if ((activeStyle & StyleLowerCase) != 0 && Chars::IsUpper(unit))
                return Chars::ToLower(unit);
            if (((style | activeStyle) & StyleSmallCaps) != 0 && Chars::IsLower(unit))
                return Chars::ToUpper(unit);
            return c;
        }

        bool HasFallbacks(const mrt::Ref<MTX_FontAssetData::FontList>& fonts) { return fonts && fonts->Count() > 0; }

        int32_t BufferCapacity(int32_t count) { return count <= 1024 ? Mathf::NextPowerOfTwo(count) : count + 256; }
    }

    mrt::Ref<Material> MTX_MeshText::OverflowCopy(const mrt::Ref<Material>& material, int32_t overflowNumber)
    {
        mrt::Ref<Material>& copy = overflowCopies[{material->GetInstanceID(), overflowNumber}];
        if (!Alive(copy))
            copy = Material::New(material);
        return copy;
    }

    void MTX_MeshText::CountCharacter()
    {
        // A full reference hands on to the material's next overflow copy;
        // the copies are made once and kept, so a long text makes a few of
        // them, however often a fallback character looks its reference up.
        for (int32_t overflow = 1; materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount >= kCharactersPerReference; ++overflow)
        {
            const int32_t next = MaterialReference::AddFontReference(OverflowCopy(activeMaterial, overflow), activeFont, materialRefs,
                                                                     materialRefIndexById);
            // A full reference array: drawn with the reference in effect.
            if (next < 0)
                return;
            activeMaterialIndex = next;
        }
        ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
    }

    int32_t MTX_MeshText::PrepareCharacterArrays(const mrt::Ref<mrt::Array<int32_t>>& points)
    {
        if (!points)
            mrt::ThrowNullReference();
        totalCharacterCount = 0;
        int32_t sprites = 0;
        usesBold = false;
        noParseActive = false;
        isParsingTag = false;
        activeStyleBits = styleBits;
        activeWeight = (styleBits & StyleBold) != 0 ? kBoldWeight : weight;
        weightStack.SetDefault(activeWeight);
        activeFont = fontAsset;
        activeMaterial = sharedMaterial;
        activeMaterialIndex = 0;
        materialRefStack.SetDefault(MaterialReference(0, fontAsset, nullptr, sharedMaterial, materialPadding));
        materialRefIndexById->Clear();
        MaterialReference::AddFontReference(activeMaterial, activeFont, materialRefs, materialRefIndexById);
        if (!layoutInfo)
            layoutInfo = mrt::New<TextLayoutInfo>();
        activeElementKind = 0;
        if (Alive(linkedText))
        {
            linkedText->set_Text(mrt::Str(""));
            linkedText->RebuildNow();
        }

        const mrt::Ref<MTX_SettingsData::FontList> fallbacks = MTX_SettingsData::get_fallbackFonts();
        const mrt::Ref<MTX_FontAssetData> defaultFont = MTX_SettingsData::get_defaultFont();
        const mrt::Ref<MTX_SpriteAssetData> defaultSheet = MTX_SettingsData::get_defaultSpriteSheet();
        std::vector<MTX_CharacterInfo>& records = layoutInfo->characters;

        for (int32_t i = 0; i < points->Length() && (*points)[i] != 0; ++i)
        {
            if (static_cast<int32_t>(records.size()) <= totalCharacterCount)
                TextLayoutInfo::ResizeArray(records, totalCharacterCount + 1, true);
            int32_t c = (*points)[i];

            if (c == '<' && tagsEnabled)
            {
                const int32_t before = activeMaterialIndex;
                int32_t end = 0;
                if (ValidateRichTextTag(points, i + 1, end))
                {
                    if ((activeStyleBits & StyleBold) != 0)
                        usesBold = true;
                    i = end;
                    if (activeElementKind == 1)
                    {
                        ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
                        MTX_CharacterInfo& r = records[static_cast<size_t>(totalCharacterCount)];
                        r.code = static_cast<char16_t>(kSpriteCodeBase + activeSpriteIndex);
                        r.spriteNumber = activeSpriteIndex;
                        r.font = activeFont;
                        r.spriteSheet = activeSpriteSheet;
                        r.materialSlot = activeMaterialIndex;
                        r.elementKind = TextElementKind::Sprite;
                        activeElementKind = 0;
                        activeMaterialIndex = before;
                        ++sprites;
                        ++totalCharacterCount;
                    }
                    continue;
                }
            }

            const mrt::Ref<MTX_FontAssetData> savedFont = activeFont;
            const mrt::Ref<Material> savedMaterial = activeMaterial;
            const int32_t savedIndex = activeMaterialIndex;

            if (activeElementKind == 0)
                c = CaseStyled(c, activeStyleBits, styleBits);

            bool switched = false;
            bool alternateFace = false;
            if (const mrt::Ref<MTX_FontAssetData> face = FontForWeight(activeWeight))
            {
                activeFont = face;
                switched = true;
                alternateFace = true;
            }

            mrt::Ref<MTX_GlyphRecord> glyph;
            mrt::Ref<MTX_FontAssetData> found = MTX_FontAssetData::FindGlyphWithFallbacks(activeFont, c, glyph);
            if (!glyph)
            {
                // Sprites first: a sheet holding the character draws it.
                mrt::Ref<MTX_SpriteAssetData> sheet;
                int32_t spriteIndex = -1;
                if (Alive(spriteSheet))
                    sheet = MTX_SpriteAssetData::SearchByUnicode(spriteSheet, c, spriteIndex);
                if (spriteIndex == -1 && HasFallbacks(fallbacks))
                    found = MTX_FontAssetData::FindGlyphInFonts(fallbacks, c, glyph);
                if (spriteIndex == -1 && !glyph && defaultFont)
                    found = MTX_FontAssetData::FindGlyphWithFallbacks(defaultFont, c, glyph);
                if (spriteIndex == -1 && !glyph && Alive(defaultSheet))
                    sheet = MTX_SpriteAssetData::SearchByUnicode(defaultSheet, c, spriteIndex);

                if (spriteIndex != -1 && sheet)
                {
                    activeElementKind = 1;
                    MTX_CharacterInfo& r = records[static_cast<size_t>(totalCharacterCount)];
                    r.elementKind = TextElementKind::Sprite;
                    const int32_t slot = MaterialReference::AddSpriteReference(sheet->material, sheet, materialRefs, materialRefIndexById);
                    activeMaterialIndex = slot < 0 ? savedIndex : slot;
                    ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
                    r.code = static_cast<char16_t>(c);
                    r.spriteNumber = spriteIndex;
                    r.font = activeFont;
                    r.spriteSheet = sheet;
                    r.materialSlot = activeMaterialIndex;
                    activeElementKind = 0;
                    activeMaterialIndex = savedIndex;
                    // As after a switched glyph: the face of the weight step
                    // does not outlive the character.
                    activeFont = savedFont;
                    ++sprites;
                    ++totalCharacterCount;
                    continue;
                }

                if (!glyph)
                {
                    const int32_t missing = c;
                    int32_t r = MTX_SettingsData::get_missingGlyphCode();
                    if (r == 0)
                        r = 9633;
                    (*points)[i] = r;
                    found = MTX_FontAssetData::FindGlyphWithFallbacks(activeFont, r, glyph);
                    if (!glyph && HasFallbacks(fallbacks))
                        found = MTX_FontAssetData::FindGlyphInFonts(fallbacks, r, glyph);
                    if (!glyph && defaultFont)
                        found = MTX_FontAssetData::FindGlyphWithFallbacks(defaultFont, r, glyph);
                    c = r;
                    if (!glyph)
                    {
                        (*points)[i] = 32;
                        c = 32;
                        found = MTX_FontAssetData::FindGlyphWithFallbacks(activeFont, 32, glyph);
                        if (!MTX_SettingsData::get_suppressWarnings())
                            Debug::LogWarning(mrt::Str("The character with code ") + mrt::Str(std::to_string(missing)) +
                                                  mrt::Str(" was not found in the font asset, its fallbacks or the default font; it is replaced by a space."),
                                              mrt::RefTo<Object>(this));
                    }
                }
            }

            // The same wrapper is the same font; only another one asks the engine.
            if (found && found.Get() != activeFont.Get() && Alive(activeFont) && found->GetInstanceID() != activeFont->GetInstanceID())
            {
                activeFont = found;
                switched = true;
                alternateFace = false;
            }
            MTX_CharacterInfo& record = records[static_cast<size_t>(totalCharacterCount)];
            record.elementKind = TextElementKind::Glyph;
            record.textElement = glyph;
            record.usesAlternateFace = alternateFace;
            record.code = static_cast<char16_t>(c);
            record.font = activeFont;
            if (switched)
            {
                activeMaterial = MTX_SettingsData::get_matchFallbackMaterials()
                                     ? MTX_MaterialRegistry::AcquireFallbackMaterial(activeMaterial, activeFont->material)
                                     : activeFont->material;
                const int32_t slot = MaterialReference::AddFontReference(activeMaterial, activeFont, materialRefs, materialRefIndexById);
                if (slot < 0)
                {
                    // No room for another reference: drawn as the one in effect.
                    activeMaterial = savedMaterial;
                    activeFont = savedFont;
                    switched = false;
                }
                else
                    activeMaterialIndex = slot;
            }

            if (c != kZeroWidthSpace && !Chars::IsWhiteSpace(static_cast<char16_t>(c)))
                CountCharacter();

            record.renderMaterial = activeMaterial;
            record.materialSlot = activeMaterialIndex;
            MaterialReference& reference = materialRefs[static_cast<size_t>(activeMaterialIndex)];
            reference.isFallback = switched;
            if (switched)
            {
                reference.fallbackSource = savedMaterial;
                activeFont = savedFont;
                activeMaterial = savedMaterial;
                activeMaterialIndex = savedIndex;
            }
            ++totalCharacterCount;
        }

        if (isSizePass)
        {
            isSizePass = false;
            inputDirty = true;
            return totalCharacterCount;
        }
        layoutInfo->numSprites = sprites;
        FinishReferences();
        return totalCharacterCount;
    }

    void MTX_MeshText::FinishReferences()
    {
        const int32_t n = materialRefIndexById->Count();
        layoutInfo->numMaterials = n;
        std::vector<MTX_MeshInfo>& meshes = layoutInfo->meshes;
        if (static_cast<int32_t>(meshes.size()) < n)
            TextLayoutInfo::ResizeArray(meshes, n, false);
        if (static_cast<int32_t>(subMeshes.size()) < n)
            subMeshes.resize(static_cast<size_t>(Mathf::NextPowerOfTwo(n + 1)));
        layoutInfo->ShrinkCharacters(totalCharacterCount);

        const int32_t perCharacter = threeDimensional ? 8 : 4;
        const int32_t mainTexture = MTX_ShaderProperties::Id(MTX_ShaderProperties::kMainTexture);
        for (int32_t k = 0; k < n; ++k)
        {
            const MaterialReference& ref = materialRefs[static_cast<size_t>(k)];
            MTX_MeshInfo& buffer = meshes[static_cast<size_t>(k)];
            mrt::Ref<MTX_MeshSubPart> part;
            if (k > 0)
            {
                part = subMeshes[static_cast<size_t>(k)];
                if (!Alive(part))
                {
                    part = MTX_MeshSubPart::CreateSubObject(mrt::RefTo<MTX_TextBase>(this), ref);
                    subMeshes[static_cast<size_t>(k)] = part;
                    buffer.positions = nullptr;
                }
                const mrt::Ref<Material>& held = part->GetSharedMaterial();
                if (!Alive(held) || held->GetInstanceID() != ref.renderMaterial->GetInstanceID())
                {
                    part->isAssetMaterial = ref.isAssetMaterial;
                    const bool sameAtlas = ref.isAssetMaterial && Alive(held) && Alive(held->GetTexture(mainTexture)) &&
                                           held->GetTexture(mainTexture)->GetInstanceID() ==
                                               (Alive(ref.renderMaterial->GetTexture(mainTexture)) ? ref.renderMaterial->GetTexture(mainTexture)->GetInstanceID() : 0);
                    if (!sameAtlas)
                    {
                        part->AssignSharedMaterial(ref.renderMaterial);
                        part->fontAsset = ref.fontAsset;
                        part->spriteSet = ref.spriteSet;
                    }
                }
                if (ref.isFallback)
                {
                    part->SetFallbackMaterial(ref.renderMaterial);
                    part->fallbackSource = ref.fallbackSource;
                }
            }

            const int32_t count = ref.useCount;
            if (!buffer.positions)
                buffer = MTX_MeshInfo(k == 0 ? mesh : part->GetPartMesh(), count + 1, threeDimensional);
            else if (buffer.positions->Length() < perCharacter * count)
                buffer.ResizeBuffers(BufferCapacity(count), threeDimensional);
            else if (buffer.positions->Length() > perCharacter * count + 1024)
                buffer.ResizeBuffers(count > 1024 ? count + 256 : std::max(Mathf::NextPowerOfTwo(count), 256), threeDimensional);
        }

        // Parts past the references draw nothing until needed again.
        for (size_t j = static_cast<size_t>(n); LivePart(j); ++j)
            if (j < meshes.size() && meshes[j].positions)
                meshes[j].ZeroUnusedPositions(0, true);
    }
}
