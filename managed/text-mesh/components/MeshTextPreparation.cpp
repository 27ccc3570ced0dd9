// The mesh text's walk over its code points before a layout: each
// character's glyph or sprite, font and material, the material references
// and their counts, then one buffer and one sub-mesh part per reference.

#include <algorithm>

#include "managed/engine/Math/Mathf.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/CharacterPreparation.h"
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

        // Upper case is tested first, then lower case, then small caps, and the first match
        // returns. With lower case and small caps both active, 'A' becomes 'a' at the second test,
        // while 'a' fails that test and becomes 'A' at the third. Small caps also applies when
        // only the component's base style has it.
        int32_t CaseStyled(int32_t c, int32_t activeStyle, int32_t style)
        {
            // The case tables cover the basic plane only; a wider code point
            // cut to 16 bits would read as some other letter.
            if (c > 0xFFFF)
                return c;
            const char16_t unit = static_cast<char16_t>(c);
            if ((activeStyle & StyleUpperCase) != 0 && Chars::IsLower(unit))
                return Chars::ToUpper(unit);
            if ((activeStyle & StyleLowerCase) != 0 && Chars::IsUpper(unit))
                return Chars::ToLower(unit);
            if (((style | activeStyle) & StyleSmallCaps) != 0 && Chars::IsLower(unit))
                return Chars::ToUpper(unit);
            return c;
        }
    }

    mrt::Ref<Material> MTX_MeshText::OverflowCopy(const mrt::Ref<Material>& material, int32_t overflowNumber)
    {
        // A reference into the map, so the assignment below is stored. The key pairs the source
        // material's id with the overflow number; a missing entry starts null and a destroyed copy
        // is made anew.
        mrt::Ref<Material>& copy = overflowCopies[{material->GetInstanceID(), overflowNumber}];
        if (!Alive(copy))
            copy = Material::New(material);
        return copy;
    }

    // With the limit of 16383, character 16384 of a material goes to overflow copy 1 and character
    // 32767 to copy 2. The active material stays the source one, so the copies are always keyed by
    // it. Only the index moves, and it stays moved for the following characters unless
    // PrepareElement restores it.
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

    // Fills the record at totalCharacterCount, which the caller must have made room for, and
    // advances the count by one. The font, material and index are saved first because the weight
    // step, a fallback font or a sprite may replace them for this one character.
    void MTX_MeshText::PrepareElement(const mrt::Ref<mrt::Array<int32_t>>& points, int32_t i, int32_t c, int32_t& sprites)
    {
        std::vector<MTX_CharacterInfo>& records = layoutInfo->characters;
        const mrt::Ref<MTX_FontAssetData> savedFont = activeFont;
        const mrt::Ref<Material> savedMaterial = activeMaterial;
        const int32_t savedIndex = activeMaterialIndex;

        if (activeElementKind == 0)
            c = CaseStyled(c, activeStyleBits, styleBits);

        bool switched = TakeWeightFace();
        bool alternateFace = switched;

        mrt::Ref<MTX_GlyphRecord> glyph;
        mrt::Ref<MTX_FontAssetData> found = MTX_FontAssetData::FindGlyphWithFallbacks(activeFont, c, glyph);
        if (!glyph)
        {
            // Sprites first: a sheet holding the character draws it.
            const MTX_StandIn standIn = FindStandIn(*this, activeFont, c, *points, i);
            const mrt::Ref<MTX_SpriteAssetData>& sheet = standIn.sheet;
            const int32_t spriteIndex = standIn.spriteIndex;
            if (spriteIndex != -1 && sheet)
            {
                activeElementKind = 1;
                MTX_CharacterInfo& r = records[static_cast<size_t>(totalCharacterCount)];
                r.elementKind = TextElementKind::Sprite;
                const int32_t slot = MaterialReference::AddSpriteReference(sheet->material, sheet, materialRefs, materialRefIndexById);
                // Without room for the sheet's reference, the sprite is counted under the
                // reference that was in effect.
                activeMaterialIndex = slot < 0 ? savedIndex : slot;
                ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
                r.code = static_cast<char16_t>(c);
                r.spriteNumber = spriteIndex;
                r.font = activeFont;
                r.spriteSheet = sheet;
                r.materialSlot = activeMaterialIndex;
                activeElementKind = 0;
                // Later glyphs must not land in the sprite sheet's buffer, so the index goes back
                // before returning.
                activeMaterialIndex = savedIndex;
                // As after a switched glyph: the face of the weight step
                // does not outlive the character.
                activeFont = savedFont;
                ++sprites;
                ++totalCharacterCount;
                return;
            }

            found = standIn.font;
            glyph = standIn.glyph;
            c = standIn.code;
        }

        // The same wrapper is the same font; only another one asks the engine.
        if (found && found.Get() != activeFont.Get() && Alive(activeFont) && found->GetInstanceID() != activeFont->GetInstanceID())
        {
            activeFont = found;
            switched = true;
            // The glyph now comes from another font, so it no longer counts as the weight step's
            // face.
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
            const int32_t slot = AddFallbackReference(*this);
            if (slot < 0)
            {
                // No room for another reference: drawn as the one in effect.
                activeMaterial = savedMaterial;
                activeFont = savedFont;
                // Cleared so that the reference below isn't marked as a fallback and the restore
                // step is skipped.
                switched = false;
            }
            else
                activeMaterialIndex = slot;
        }

        // The use count later sizes the reference's buffer. A character that doesn't count still
        // gets a record, but no room there.
        if (CountsTowardsMaterial(c))
            CountCharacter();

        record.renderMaterial = activeMaterial;
        // Read after counting, because CountCharacter may have moved the index to an overflow
        // copy.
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

    // Resets the parsing state, walks the points up to the first zero or the end of the array, and
    // returns the number of characters recorded.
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
        // Added right after the clear so that the component's own material comes first; index 0 is
        // set as active above and FinishReferences pairs it with the main mesh.
        MaterialReference::AddFontReference(activeMaterial, activeFont, materialRefs, materialRefIndexById);
        if (!layoutInfo)
            layoutInfo = mrt::New<TextLayoutInfo>();
        activeElementKind = 0;
        if (Alive(linkedText))
        {
            linkedText->set_Text(mrt::Str(""));
            linkedText->RebuildNow();
        }

        std::vector<MTX_CharacterInfo>& records = layoutInfo->characters;

        for (int32_t i = 0; i < points->Length() && (*points)[i] != 0; ++i)
        {
            if (static_cast<int32_t>(records.size()) <= totalCharacterCount)
                TextLayoutInfo::ResizeArray(records, totalCharacterCount + 1, true);
            int32_t c = (*points)[i];

            // A '<' that isn't taken as a tag falls through and is prepared like any other
            // character.
            if (c == '<' && tagsEnabled && PrepareTagAt(points, i, sprites))
                continue;
            PrepareElement(points, i, c, sprites);
        }

        // A size pass needs the character records only, so it leaves before buffers or sub-parts
        // are touched. The flag is used up, and the input is marked dirty so the text is prepared
        // again.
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
                    // Buffers are built around their part's mesh, so positions kept from an
                    // earlier part are dropped when a new part is made.
                    buffer.positions = nullptr;
                }
                RefreshSubPartMaterial(*part, ref);
            }

            const int32_t count = ref.useCount;
            // A buffer that can't be resized in place is replaced. The extra element keeps it from
            // being empty when the reference counted no characters.
            if (!ResizeMeshBlock(buffer, count, threeDimensional))
                buffer = MTX_MeshInfo(k == 0 ? mesh : part->GetPartMesh(), count + 1, threeDimensional);
        }

        // Parts past the references draw nothing until needed again.
        for (size_t j = static_cast<size_t>(n); LivePart(j); ++j)
            if (j < meshes.size() && meshes[j].positions)
                meshes[j].ZeroUnusedPositions(0, true);
    }
}
