/*
 * Gives a text's materials their sub-mesh indices and keeps the shared registry of assets by hash.
 * Both Add...Reference methods go through Fill, which uses the lookup to find a material by
 * instance ID and the array to hold its entry; the two must belong to the same text and be
 * restarted together. The registry is made at its first use and held in one static slot. Its Add
 * methods, apart from AddMaterial, keep what is already stored under a hash, and its TryGet
 * methods share one probe.
 */
#include "managed/text-mesh/assets/MaterialReference.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // Returned by reference so that get_Instance can fill the slot and ResetForTests can empty
        // it.
        mrt::Ref<MTX_ReferenceRegistry>& Slot()
        {
            static mrt::Ref<MTX_ReferenceRegistry> s_Instance;
            return s_Instance;
        }

        template <class V> bool Probe(const mrt::Ref<mrt::Dictionary<int32_t, mrt::Ref<V>>>& map, int32_t hash, mrt::Ref<V>& value)
        {
            // Cleared before the lookup, so a value left from an earlier call cannot pass for a
            // result on a miss.
            value = nullptr;
            return map->TryGetValue(hash, value);
        }

        // The entry of the material: a known one as it is, a new one filled
        // (its padding and fallback fields kept); -1 when the array has no
        // room for a new one.
        int32_t Fill(const mrt::Ref<Material>& material, const mrt::Ref<MTX_FontAssetData>& font, const mrt::Ref<MTX_SpriteAssetData>& sprite,
                     bool isAssetMaterial, MaterialReference::Array& references, const mrt::Ref<MaterialReference::IndexById>& lookup)
        {
            const int32_t id = material->GetInstanceID();
            int32_t index = 0;
            // A known material returns before anything is written: the font, sprite and flag
            // passed in are ignored, and the use count is not raised.
            if (lookup->TryGetValue(id, index))
                return index;
            // Indices are handed out densely, so the number of known materials is the next free
            // index. With 32 entries the materials get 0 to 31 and the next new one gets -1.
            index = lookup->Count();
            if (index >= static_cast<int32_t>(references.size()))
                return -1;
            // Recorded only after the room check; otherwise a refused material would later be
            // found with an index outside the array.
            lookup->Set(id, index);
            MaterialReference& entry = references[static_cast<size_t>(index)];
            entry.referenceIndex = index;
            entry.fontAsset = font;
            entry.spriteSet = sprite;
            entry.renderMaterial = material;
            entry.isAssetMaterial = isAssetMaterial;
            // The slot may still hold an earlier use's count, so it starts again from zero;
            // counting characters is left to the caller.
            entry.useCount = 0;
            return index;
        }
    }

    // The sprite asset is only stored and may be null, whereas both materials are read for the
    // instance ID comparison.
    MaterialReference::MaterialReference(int32_t index, const mrt::Ref<MTX_FontAssetData>& font, const mrt::Ref<MTX_SpriteAssetData>& sprite,
                                         const mrt::Ref<Material>& material, float materialPadding)
        : referenceIndex(index), fontAsset(font), spriteSet(sprite), renderMaterial(material),
          isAssetMaterial(material->GetInstanceID() == font->material->GetInstanceID()), padding(materialPadding)
    {
    }

    bool MaterialReference::ReferencesFont(const Array& references, const mrt::Ref<MTX_FontAssetData>& font)
    {
        const int32_t id = font->GetInstanceID();
        for (int32_t i = 0; i < static_cast<int32_t>(references.size()); ++i)
        {
            const mrt::Ref<MTX_FontAssetData>& held = references[static_cast<size_t>(i)].fontAsset;
            // Entries fill from the front, so the first one without a live font ends the search.
            // With fonts A, B, none, C, a search for C gives false.
            if (!Object::op_Implicit(held))
                return false;
            if (held->GetInstanceID() == id)
                return true;
        }
        return false;
    }

    int32_t MaterialReference::AddFontReference(const mrt::Ref<Material>& material, const mrt::Ref<MTX_FontAssetData>& font,
                                                Array& references, const mrt::Ref<IndexById>& lookup)
    {
        // The null sprite asset also clears one left in a reused slot.
        return Fill(material, font, nullptr, material->GetInstanceID() == font->material->GetInstanceID(), references, lookup);
    }

    int32_t MaterialReference::AddSpriteReference(const mrt::Ref<Material>& material, const mrt::Ref<MTX_SpriteAssetData>& sprite,
                                                  Array& references, const mrt::Ref<IndexById>& lookup)
    {
        // Entry 0 should already hold the text's font, since whatever font stands there is copied.
        // A sprite's material always counts as the asset's own.
        return Fill(material, references.empty() ? nullptr : references[0].fontAsset, sprite, true, references, lookup);
    }

    MTX_ReferenceRegistry::MTX_ReferenceRegistry()
        : materials(mrt::New<Map<Material>>()), fonts(mrt::New<Map<MTX_FontAssetData>>()), sprites(mrt::New<Map<MTX_SpriteAssetData>>()),
          gradients(mrt::New<Map<MTX_ColorGradientPreset>>())
    {
    }

    // The result refers to the slot itself, so a caller that must outlast ResetForTests has to
    // copy the Ref.
    const mrt::Ref<MTX_ReferenceRegistry>& MTX_ReferenceRegistry::get_Instance()
    {
        mrt::Ref<MTX_ReferenceRegistry>& instance = Slot();
        if (!instance)
            instance = mrt::New<MTX_ReferenceRegistry>();
        return instance;
    }

    void MTX_ReferenceRegistry::AddFont(const mrt::Ref<MTX_FontAssetData>& font)
    {
        // A known font returns here, so its material is not looked at again.
        if (fonts->ContainsKey(font->nameHash))
            return;
        fonts->Add(font->nameHash, font);
        if (!materials->ContainsKey(font->materialHash))
            materials->Add(font->materialHash, font->material);
    }

    void MTX_ReferenceRegistry::AddSprite(const mrt::Ref<MTX_SpriteAssetData>& sprite)
    {
        if (sprites->ContainsKey(sprite->nameHash))
            return;
        sprites->Add(sprite->nameHash, sprite);
        // A sprite asset and its material share one hash, unlike a font, which has a separate
        // materialHash.
        if (!materials->ContainsKey(sprite->nameHash))
            materials->Add(sprite->nameHash, sprite->material);
    }

    void MTX_ReferenceRegistry::AddSpriteByHash(int32_t hash, const mrt::Ref<MTX_SpriteAssetData>& sprite)
    {
        if (sprites->ContainsKey(hash))
            return;
        sprites->Add(hash, sprite);
        if (!materials->ContainsKey(hash))
            materials->Add(hash, sprite->material);
        // A nameHash of 0 counts as not yet set. Filling it in lets ContainsSprite, which looks by
        // nameHash, find the asset; a nonzero one is left alone.
        if (sprite->nameHash == 0)
            sprite->nameHash = hash;
    }

    // Unlike the other Add methods there is no test first, so callers must check the hash
    // themselves.
    void MTX_ReferenceRegistry::AddMaterial(int32_t hash, const mrt::Ref<Material>& material) { materials->Add(hash, material); }

    void MTX_ReferenceRegistry::AddGradient(int32_t hash, const mrt::Ref<MTX_ColorGradientPreset>& preset)
    {
        if (!gradients->ContainsKey(hash))
            gradients->Add(hash, preset);
    }

    bool MTX_ReferenceRegistry::ContainsFont(const mrt::Ref<MTX_FontAssetData>& font) const { return fonts->ContainsKey(font->nameHash); }
    bool MTX_ReferenceRegistry::ContainsSprite(const mrt::Ref<MTX_SpriteAssetData>& sprite) const { return sprites->ContainsKey(sprite->nameHash); }
    bool MTX_ReferenceRegistry::TryGetFont(int32_t hash, mrt::Ref<MTX_FontAssetData>& font) const { return Probe(fonts, hash, font); }
    bool MTX_ReferenceRegistry::TryGetSprite(int32_t hash, mrt::Ref<MTX_SpriteAssetData>& sprite) const { return Probe(sprites, hash, sprite); }
    bool MTX_ReferenceRegistry::TryGetGradient(int32_t hash, mrt::Ref<MTX_ColorGradientPreset>& preset) const
    {
        return Probe(gradients, hash, preset);
    }
    bool MTX_ReferenceRegistry::TryGetMaterial(int32_t hash, mrt::Ref<Material>& material) const { return Probe(materials, hash, material); }

    // Only the slot's Ref is dropped; a registry still held elsewhere keeps its entries.
    void MTX_ReferenceRegistry::ResetForTests() { Slot() = nullptr; }
}
