// The canvas text's walk over its parsed text before each layout (glyph or
// sprite, font and material of every element, counted per material), the
// sub-mesh objects and mesh blocks sized from it, and the font preparation.

#include <algorithm>
#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/CharacterPreparation.h"
#include "managed/text-mesh/components/SubMeshParts.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using P = MTX_ShaderProperties;
        // Weight in effect when the component's base style is bold; otherwise its weight field is
        // used.
        constexpr int32_t kBoldWeight = 700;

        template <class T> bool IsLive(const mrt::Ref<T>& object) { return Object::op_Implicit(object); }
    }

    // Fills the record at totalCharacterCount, which the caller must have made room for, and
    // counts the element's quad on a material reference. Font, material and index are saved first
    // because a weight face, a fallback font or a sprite can replace them for this one element.
    // The code in codes may be overwritten when FindStandIn picks a replacement.
    void MTX_CanvasText::PrepareElement(const mrt::Ref<mrt::Array<int32_t>>& codes, int32_t i, int32_t c, int32_t& sprites)
    {
        std::vector<MTX_CharacterInfo>& records = layoutInfo->characters;
        const mrt::Ref<MTX_FontAssetData> savedFont = activeFont;
        const mrt::Ref<Material> savedMaterial = activeMaterial;
        const int32_t savedIndex = activeMaterialIndex;
        MTX_CharacterInfo& record = records[static_cast<size_t>(totalCharacterCount)];

        // The case changes before the glyph search, so the font is asked for the letter that is
        // drawn: under upper case, 'a' (97) is looked up as 65.
        if (activeElementKind == static_cast<int32_t>(TextElementKind::Glyph))
            c = ApplyCaseStyle(c, activeStyleBits, styleBits);

        bool switched = TakeWeightFace();

        mrt::Ref<MTX_GlyphRecord> glyph;
        // The supplier is the font the glyph was found in, which may be a fallback of the active
        // font rather than that font itself.
        mrt::Ref<MTX_FontAssetData> supplier = MTX_FontAssetData::FindGlyphWithFallbacks(activeFont, c, glyph);
        if (!glyph)
        {
            const MTX_StandIn standIn = FindStandIn(*this, activeFont, c, *codes, i);
            if (standIn.IsSprite())
            {
                record.elementKind = TextElementKind::Sprite;
                const int32_t reference =
                    MaterialReference::AddSpriteReference(standIn.sheet->material, standIn.sheet, materialRefs, materialRefIndexById);
                // A full reference array draws it with the reference in effect.
                if (reference >= 0)
                    activeMaterialIndex = reference;
                ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
                // The record keeps only the low 16 bits, so U+1F600 is stored as 0xF600; the
                // sprite is identified by spriteNumber and the sheet.
                record.code = static_cast<char16_t>(c);
                record.spriteNumber = standIn.spriteIndex;
                record.font = activeFont;
                record.spriteSheet = standIn.sheet;
                record.materialSlot = activeMaterialIndex;
                activeElementKind = static_cast<int32_t>(TextElementKind::Glyph);
                // Only the material index returns; the font stays as the search left it.
                activeMaterialIndex = savedIndex;
                ++sprites;
                ++totalCharacterCount;
                return;
            }
            supplier = standIn.font;
            glyph = standIn.glyph;
            c = standIn.code;
        }

        // Stays true only if the glyph comes from the weight face itself. A glyph from another
        // font clears it, and RefreshSdfScale then marks bold text through the sign again.
        bool alternateFace = switched;
        if (IsLive(supplier) && InstanceIdOf(supplier) != InstanceIdOf(activeFont))
        {
            activeFont = supplier;
            switched = true;
            alternateFace = false;
        }
        record.elementKind = TextElementKind::Glyph;
        record.textElement = glyph;
        record.usesAlternateFace = alternateFace;
        record.code = static_cast<char16_t>(c);
        record.font = activeFont;

        // A full reference array draws the glyph with the reference in
        // effect, which keeps its own marks.
        bool refused = false;
        // A weight face and a fallback font both draw from another font's material, so either one
        // needs a reference of its own.
        if (switched)
        {
            const int32_t reference = AddFallbackReference(*this);
            refused = reference < 0;
            // AddFallbackReference has already replaced activeMaterial, so it is set back to match
            // the index that stays in effect.
            if (refused)
                activeMaterial = savedMaterial;
            else
                activeMaterialIndex = reference;
        }

        // Whitespace gets a record and a slot but no quad, which keeps it out of the count that
        // sizes the mesh block.
        if (CountsTowardsMaterial(c))
        {
            MaterialReference& counted = materialRefs[static_cast<size_t>(activeMaterialIndex)];
            if (counted.useCount < kQuadsPerReference)
                ++counted.useCount;
            else
            {
                // One mesh is full: the next quads go to a copy of the material.
                const mrt::Ref<Material> copy = Material::New(activeMaterial);
                const int32_t reference = MaterialReference::AddFontReference(copy, activeFont, materialRefs, materialRefIndexById);
                // For an element that did not switch fonts the new index stays in effect, so the
                // elements after it count on the copy too.
                if (reference >= 0)
                    activeMaterialIndex = reference;
                else
                    Object::DestroyImmediate(copy);
                // Without a free reference the copy is destroyed, as nothing would own it, and the
                // count goes past the limit on the reference in effect.
                ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
            }
        }

        record.renderMaterial = activeMaterial;
        record.materialSlot = activeMaterialIndex;
        MaterialReference& drawn = materialRefs[static_cast<size_t>(activeMaterialIndex)];
        if (!refused)
            drawn.isFallback = switched;
        // The saved material is needed here, since activeMaterial already holds the fallback's.
        if (switched && !refused)
            drawn.fallbackSource = savedMaterial;
        // One borrowed glyph must not change the font of the text after it, so the three saved
        // values return once the record is filled.
        if (switched)
        {
            activeFont = savedFont;
            activeMaterial = savedMaterial;
            activeMaterialIndex = savedIndex;
        }
        ++totalCharacterCount;
    }

    // Works in two stages: a walk over the codes fills the character records and counts quads per
    // material, then blocks and sub-mesh objects are sized from those counts. Codes end at the
    // first 0 or at the end of the array. Returns the number of elements, in which a tag counts
    // only if it places a sprite.
    int32_t MTX_CanvasText::PrepareCharacterArrays(const mrt::Ref<mrt::Array<int32_t>>& codes)
    {
        totalCharacterCount = 0;
        usesBold = false;
        noParseActive = false;
        isParsingTag = false;
        activeStyleBits = styleBits;
        activeWeight = (styleBits & StyleBold) != 0 ? kBoldWeight : weight;
        // Becomes the stack's default, so the weight falls back to the component's own once every
        // weight tag is closed.
        weightStack.SetDefault(activeWeight);
        activeFont = fontAsset;
        activeMaterial = sharedMaterial;
        activeMaterialIndex = 0;
        materialRefStack.SetDefault(MaterialReference(0, fontAsset, nullptr, sharedMaterial, materialPadding));
        // Emptied just before the base material is added, so that one takes index 0, the index
        // MeshForIndex maps to the component's own mesh.
        materialRefIndexById->Clear();
        MaterialReference::AddFontReference(activeMaterial, activeFont, materialRefs, materialRefIndexById);
        if (!layoutInfo)
            layoutInfo = mrt::New<TextLayoutInfo>();
        activeElementKind = static_cast<int32_t>(TextElementKind::Glyph);
        if (linkedText)
        {
            // Emptied and rebuilt at once, so the linked component does not go on showing earlier
            // text while this one is prepared.
            linkedText->set_Text(mrt::String::Empty());
            linkedText->RebuildNow();
        }
        int32_t sprites = 0;

        std::vector<MTX_CharacterInfo>& records = layoutInfo->characters;
        for (int32_t i = 0; i < codes->Length() && (*codes)[i] != 0; ++i)
        {
            // Measured against the element count and not i, which runs ahead of it because tags
            // take up codes without adding records.
            if (static_cast<int32_t>(records.size()) <= totalCharacterCount)
                TextLayoutInfo::ResizeArray(records, totalCharacterCount + 1, true);
            int32_t c = (*codes)[i];

            // A '<' that starts no valid tag falls through and is prepared as an ordinary
            // character. For a valid one i is moved to the tag's end, and the loop's own step goes
            // past it.
            if (c == '<' && tagsEnabled && PrepareTagAt(codes, i, sprites))
                continue;
            PrepareElement(codes, i, c, sprites);
        }

        // A size pass needs the count only. It leaves before any mesh or object is touched and
        // marks the input dirty, so the full preparation is still to come.
        if (isSizePass)
        {
            isSizePass = false;
            inputDirty = true;
            return totalCharacterCount;
        }

        layoutInfo->numSprites = sprites;
        // Taken from the map, which was cleared at the start, and not from the length of
        // materialRefs, which may be larger than this text needs.
        const int32_t materialCount = materialRefIndexById->Count();
        layoutInfo->numMaterials = materialCount;
        if (materialCount > static_cast<int32_t>(layoutInfo->meshes.size()))
            TextLayoutInfo::ResizeArray(layoutInfo->meshes, materialCount, false);
        // Grows in powers of two and keeps the existing objects: five materials ask for six slots
        // and get eight.
        if (materialCount > subMeshObjects->Length())
            detail::ResizeKeeping(subMeshObjects, detail::NextPowerOfTwo(materialCount + 1));
        layoutInfo->ShrinkCharacters(totalCharacterCount);

        for (int32_t m = 0; m < materialCount; ++m)
        {
            // Has to come before SizeMeshBlock, which may ask the sub-mesh object for its mesh.
            // Index 0 needs no object.
            if (m >= 1)
                PrepareSubMeshObject(m);
            SizeMeshBlock(m);
        }

        // Objects past the material count only lose their mesh; they stay
        // enabled and are reused when more materials are needed again.
        for (int32_t m = materialCount; m < subMeshObjects->Length() && (*subMeshObjects)[m]; ++m)
            if (m < static_cast<int32_t>(layoutInfo->meshes.size()))
                (*subMeshObjects)[m]->canvasRenderer->SetMesh(nullptr);
        return totalCharacterCount;
    }

    void MTX_CanvasText::PrepareSubMeshObject(int32_t m)
    {
        const MaterialReference& reference = materialRefs[static_cast<size_t>(m)];
        // Held by reference, so assigning to it below fills the slot in the array.
        mrt::Ref<MTX_CanvasSubPart>& part = (*subMeshObjects)[m];
        if (!IsLive(part))
        {
            part = MTX_CanvasSubPart::CreateSubObject(mrt::RefTo<MTX_TextBase>(this), reference);
            // Without positions ResizeMeshBlock reports failure, and SizeMeshBlock then builds the
            // block around the new object's mesh instead of keeping one tied to the object that is
            // gone.
            layoutInfo->meshes[static_cast<size_t>(m)].positions = nullptr;
        }
        const Vector2 pivot = get_RectTransform()->get_pivot();
        const mrt::Ref<RectTransform> partRect = part->get_rectTransform();
        // The sub-mesh must share the text's pivot for its quads to line up with the main mesh; it
        // is set only when different, to spare the transform a needless change.
        if (partRect->get_pivot() != pivot)
            partRect->set_pivot(pivot);
        RefreshSubPartMaterial(*part, reference);
    }

    void MTX_CanvasText::SizeMeshBlock(int32_t m)
    {
        const int32_t count = materialRefs[static_cast<size_t>(m)].useCount;
        MTX_MeshInfo& block = layoutInfo->meshes[static_cast<size_t>(m)];
        // A block with buffers is resized in place, and one without is made anew. The extra 1
        // leaves room for a quad even when the count is 0.
        if (!ResizeMeshBlock(block, count, false))
            block = MTX_MeshInfo(MeshForIndex(m), count + 1);
    }

    // Settles the font first, then the material, then the values derived from them. A component
    // without a font takes the one from the settings, then the built-in default; if neither is
    // there it returns early and the cached glyphs and padding stay as they were.
    void MTX_CanvasText::PrepareFontAsset()
    {
        P::LoadPropertyIds();
        if (!IsLive(fontAsset))
        {
            fontAsset = MTX_SettingsData::get_defaultFont();
            if (!IsLive(fontAsset))
                fontAsset = MTX_FontAssetData::get_DefaultFont();
            if (!IsLive(fontAsset))
            {
                Debug::LogWarning(mrt::Str("No font asset is set on \"" + mrt::ToUtf8(get_gameObject()->get_name()) +
                                           "\" and no default font asset was found; the text is not drawn."),
                                  mrt::Ref<Object>(this));
                return;
            }
            if (!fontAsset->glyphDictionary)
                Debug::Log(mrt::Str("The font asset \"" + mrt::ToUtf8(fontAsset->get_name()) + "\" has no glyph dictionary yet."));
            sharedMaterial = fontAsset->material;
        }
        else
        {
            if (!fontAsset->glyphDictionary)
                fontAsset->BuildGlyphDictionary();
            // The base material is moved over, not copied: clearing the field means it is taken
            // only once, and the second field remembers which one it was.
            if (!IsLive(sharedMaterial) && IsLive(baseMaterial))
            {
                sharedMaterial = baseMaterial;
                m_TakenOverMaterial = baseMaterial;
                baseMaterial = nullptr;
            }
            // A material drawing from the font's atlas stays in place.
            const int32_t texture = InstanceIdOf(MainTextureOf(sharedMaterial));
            // An id of 0 means there is no material or no main texture. Testing it separately
            // keeps a missing texture from matching a missing atlas, which would also give 0.
            if (texture == 0 || texture != InstanceIdOf(fontAsset->atlasTexture))
            {
                if (!IsLive(fontAsset->material))
                    Debug::LogWarning(mrt::Str("The font asset \"" + mrt::ToUtf8(fontAsset->get_name()) + "\" used by \"" +
                                               mrt::ToUtf8(get_gameObject()->get_name()) + "\" has no material."),
                                      mrt::Ref<Object>(this));
                else
                    sharedMaterial = fontAsset->material;
            }
        }
        CacheSpecialGlyphs(fontAsset);
        // Comes after the material is settled; PrepareCharacterArrays later puts this padding into
        // the default material reference.
        materialPadding = ComputePadding();
        SetMaterialDirty();
    }
}
