#pragma once

// The materials one text draws with (one entry per distinct material; the
// entry's index is the sub-mesh its characters go to) and the process-wide
// registry of the assets rich-text tags name by hash.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SpriteAsset.h"

namespace VezozEngine::TextMesh
{
    struct MaterialReference
    {
        // Held by value: a text's entries are its own (32 of them).
        using Array = std::vector<MaterialReference>;
        using IndexById = mrt::Dictionary<int32_t, int32_t>;

        int32_t referenceIndex = 0;
        mrt::Ref<MTX_FontAssetData> fontAsset;
        mrt::Ref<MTX_SpriteAssetData> spriteSet;
        mrt::Ref<Material> renderMaterial;
        bool isAssetMaterial = false;
        bool isFallback = false;
        mrt::Ref<Material> fallbackSource;
        float padding = 0.0f;
        int32_t useCount = 0;

        MaterialReference() = default;
        // The material and the font with its material must be present
        // (NullReferenceException otherwise).
        MaterialReference(int32_t index, const mrt::Ref<MTX_FontAssetData>& font, const mrt::Ref<MTX_SpriteAssetData>& sprite,
                          const mrt::Ref<Material>& material, float materialPadding);

        // Whether an entry before the first one without a live font holds the font.
        static bool ReferencesFont(const Array& references, const mrt::Ref<MTX_FontAssetData>& font);
        // The entry of the material, made when new. An entry reused keeps its
        // padding and fallback fields. -1 when the array is full: the caller
        // then draws with the text's own material.
        static int32_t AddFontReference(const mrt::Ref<Material>& material, const mrt::Ref<MTX_FontAssetData>& font,
                                        Array& references, const mrt::Ref<IndexById>& lookup);
        // As above; a sprite entry carries entry 0's font.
        static int32_t AddSpriteReference(const mrt::Ref<Material>& material, const mrt::Ref<MTX_SpriteAssetData>& sprite,
                                          Array& references, const mrt::Ref<IndexById>& lookup);

        // A text's entries, made at their first use: many texts (those of
        // panels not shown) are never laid out.
        class Deferred
        {
        public:
            explicit Deferred(size_t count) : m_Count(count) {}
            MaterialReference& operator[](size_t index) { return Made()[index]; }
            const MaterialReference& operator[](size_t index) const { return Made()[index]; }
            size_t size() const { return m_Count; }
            operator Array&() { return Made(); }
            operator const Array&() const { return Made(); }

        private:
            Array& Made() const
            {
                if (m_Items.empty())
                    m_Items.resize(m_Count);
                return m_Items;
            }

            size_t m_Count;
            mutable Array m_Items;
        };
    };

    // Entries are only added and live for the process. A material whose
    // hash is known already is kept as it is, so registering a second font
    // that shares its material's name never fails in the middle of a layout.
    class MTX_ReferenceRegistry final : public mrt::Object
    {
        MRT_CLASS(MTX_ReferenceRegistry, mrt::Object)
    public:
        template <class V> using Map = mrt::Dictionary<int32_t, mrt::Ref<V>>;

        MTX_ReferenceRegistry();
        static const mrt::Ref<MTX_ReferenceRegistry>& get_Instance();

        void AddFont(const mrt::Ref<MTX_FontAssetData>& font);
        void AddSprite(const mrt::Ref<MTX_SpriteAssetData>& sprite);
        void AddSpriteByHash(int32_t hash, const mrt::Ref<MTX_SpriteAssetData>& sprite);
        // ArgumentException for a hash already present.
        void AddMaterial(int32_t hash, const mrt::Ref<Material>& material);
        void AddGradient(int32_t hash, const mrt::Ref<MTX_ColorGradientPreset>& preset);
        bool ContainsFont(const mrt::Ref<MTX_FontAssetData>& font) const;
        bool ContainsSprite(const mrt::Ref<MTX_SpriteAssetData>& sprite) const;
        bool TryGetFont(int32_t hash, mrt::Ref<MTX_FontAssetData>& font) const;
        bool TryGetSprite(int32_t hash, mrt::Ref<MTX_SpriteAssetData>& sprite) const;
        bool TryGetGradient(int32_t hash, mrt::Ref<MTX_ColorGradientPreset>& preset) const;
        bool TryGetMaterial(int32_t hash, mrt::Ref<Material>& material) const;

        mrt::Ref<Map<Material>> materials;
        mrt::Ref<Map<MTX_FontAssetData>> fonts;
        mrt::Ref<Map<MTX_SpriteAssetData>> sprites;
        mrt::Ref<Map<MTX_ColorGradientPreset>> gradients;

        // Tests only: the next use makes a new, empty registry.
        static void ResetForTests();
    };
}
