/*
 * Stores and serializes the render data an atlas holds for its sprites, and looks it up by
 * render-data key. One Transfer template serves reading, writing and reference remapping: it
 * copies the members into serializable temporaries, transfers those, and copies them back only
 * when the pass may have changed them. The order of the transfer and align calls is the binary
 * layout, so changing it changes what existing data means.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/serialize/SerializeGUID.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(SpriteAtlas, &NamedObject::s_TypeRecord, "SpriteAtlas", "", 687078895, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(SpriteAtlas)

template<class TransferFunction>
void SpriteAtlasData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(atlasRectOffset, "atlasRectOffset");
    transfer.Transfer(uvTransform, "uvTransform");
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    transfer.Transfer(settingsRaw, "settingsRaw");
}

SpriteAtlas::SpriteAtlas(MemLabelId label)
    : NamedObject(label),
      m_PackedSprites(kMemDynamicArray),
      m_PackedSpriteNamesToIndex(label),
      m_RenderDataMap(label),
      m_IsVariant(false)
{
}

SpriteAtlas::~SpriteAtlas() {}

const SpriteAtlasData* SpriteAtlas::GetRenderData(const Sprite& sprite) const
{
    return GetRenderData(sprite.GetRenderDataKey());
}

const SpriteAtlasData* SpriteAtlas::GetRenderData(const SpriteRenderDataKey& key) const
{
    // The result points into the map's own storage, so a later insert or a Transfer that rebuilds
    // the map can leave it dangling.
    SpriteAtlasRenderDataMap::const_iterator it = m_RenderDataMap.Find(key);
    return it == m_RenderDataMap.end() ? nullptr : &it->second;
}

bool SpriteAtlas::AddRenderData(const SpriteRenderDataKey& key, const SpriteAtlasData& data)
{
    // Insert leaves an existing entry alone and reports that through second, so a false answer
    // means the new data was dropped.
    return m_RenderDataMap.Insert(key, data).second;
}

template<class TransferFunction>
void SpriteAtlas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The member holds bare instance ids, so they travel as PPtrs, the form in which the transfer
    // handles object references.
    dynamic_array<PPtr<Sprite>> packed(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        packed.resize_initialized(m_PackedSprites.size());
        for (size_t i = 0; i < m_PackedSprites.size(); ++i)
            packed[i].SetInstanceID(m_PackedSprites[i]);
    }
    const bool hasPacked = transfer.Transfer(packed, "m_PackedSprites");
    // A read that lacks the field keeps the current list. A remapping pass copies back as well,
    // since it may have changed the ids without counting as a read.
    if ((transfer.IsReading() && hasPacked) || TransferFunction::IsRemapPPtrTransfer())
    {
        m_PackedSprites.resize_initialized(packed.size(), 0);
        for (size_t i = 0; i < packed.size(); ++i)
            m_PackedSprites[i] = packed[i].GetInstanceID();
    }
    transfer.Align();
    transfer.Transfer(m_PackedSpriteNamesToIndex, "m_PackedSpriteNamesToIndex");
    transfer.Align();

    // Written in bucket order; reading keeps the first value of a key.
    SerializedMap<SpriteRenderDataKey, SpriteAtlasData> entries;
    // When reading, the list starts empty and is filled by the transfer. A remapping pass that is
    // not reading needs it filled here, because the values hold texture references.
    if (!transfer.IsReading())
        for (const auto& bucket : m_RenderDataMap)
        {
            SerializedPair<SpriteRenderDataKey, SpriteAtlasData> pair;
            pair.first = bucket.first;
            pair.second = bucket.second;
            entries.push_back(pair);
        }
    const bool hasMap = transfer.Transfer(entries, "m_RenderDataMap");
    if ((transfer.IsReading() && hasMap) || TransferFunction::IsRemapPPtrTransfer())
    {
        // Starting from a new map makes the read replace the old content. Inserting into the old
        // one would keep stale values, as existing keys win.
        m_RenderDataMap = SpriteAtlasRenderDataMap(GetMemoryLabel());
        for (const auto& pair : entries)
            m_RenderDataMap.Insert(pair.first, pair.second);
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Align();
    transfer.Transfer(m_IsVariant, "m_IsVariant");
    // The flag before this is a bool, so the stream is padded again before anything that follows.
    transfer.Align();
}

void RegisterSpriteAtlasType()
{
    RegisterTypeWithModule(SpriteAtlas::s_TypeRecord, "Core", ProduceHelper<SpriteAtlas>, nullptr);
}
