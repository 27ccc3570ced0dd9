#pragma once

// An asset packing many sprites into shared textures: for each packed sprite
// the atlas-side render data under the sprite's render-data key, and a tag by
// which sprites name the atlases they may bind to. Passive: it answers
// look-ups and is registered with the atlas manager at run time.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

class Texture2D;

// The per-sprite values copied into the sprite's render data on binding.
struct SpriteAtlasData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(0, 0);
    Vector4f uvTransform = Vector4f(0, 0, 0, 0);
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;

    static const char* GetTypeString() { return "SpriteAtlasData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SpriteRenderDataKeyHasher
{
    uint32_t operator()(const SpriteRenderDataKey& key) const { return HashSpriteRenderDataKey(key); }
};

typedef DenseHashMap<SpriteRenderDataKey, SpriteAtlasData, SpriteRenderDataKeyHasher> SpriteAtlasRenderDataMap;

class SpriteAtlas : public NamedObject
{
    DECLARE_RUNTIME_TYPE(SpriteAtlas, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SpriteAtlas(MemLabelId label);
    ~SpriteAtlas() override;

    void AwakeAfterLoad(int) override {}
    void CheckConsistency() override {}
    void Reset() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Null when the atlas holds nothing under the sprite's key; valid until
    // the map next changes.
    const SpriteAtlasData* GetRenderData(const Sprite& sprite) const;
    const SpriteAtlasData* GetRenderData(const SpriteRenderDataKey& key) const;
    bool CanBindTo(const Sprite& sprite) const { return GetRenderData(sprite) != nullptr; }

    const core::string& GetTag() const { return m_Tag; }
    void SetTag(const core::string& tag) { m_Tag = tag; }
    bool IsVariant() const { return m_IsVariant; }
    void SetIsVariant(bool variant) { m_IsVariant = variant; }
    // Keeps the first value of a key already present; true when inserted.
    bool AddRenderData(const SpriteRenderDataKey& key, const SpriteAtlasData& data);
    const SpriteAtlasRenderDataMap& GetRenderDataMap() const { return m_RenderDataMap; }
    dynamic_array<InstanceID>& GetPackedSprites() { return m_PackedSprites; }
    dynamic_array<core::string>& GetPackedSpriteNames() { return m_PackedSpriteNamesToIndex; }

private:
    dynamic_array<InstanceID> m_PackedSprites;
    dynamic_array<core::string> m_PackedSpriteNamesToIndex;
    SpriteAtlasRenderDataMap m_RenderDataMap;
    core::string m_Tag;
    bool m_IsVariant;
};

void RegisterSpriteAtlasType();
