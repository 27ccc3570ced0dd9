#include "Runtime/Camera/CameraShadowMapCache.h"

#include "Runtime/Graphics/RenderBufferManager.h"

CameraShadowMapCache* CameraShadowMapCache::Create() { return new CameraShadowMapCache(); }

void CameraShadowMapCache::Destroy(CameraShadowMapCache* cache) { delete cache; }

void CameraShadowMapCache::Clear(ReleaseFunction release)
{
    auto give = [release](RenderTexture* map) {
        if (map == nullptr)
            return;
        if (release != nullptr)
            release(map);
        else
            GetRenderBufferManager().textures.ReleaseTempBuffer(map);
    };
    for (auto& entry : entries)
        give(entry.second.shadowMap);
    for (RenderTexture* map : keptMaps)
        give(map);
    entries.clear();
    keptMaps.clear();
}

const CachedShadowMap* CameraShadowMapCache::Find(int32_t lightInstanceID) const
{
    const auto it = entries.find(lightInstanceID);
    return it != entries.end() ? &it->second : nullptr;
}

void CameraShadowMapCache::Insert(const CachedShadowMap& data, int32_t lightInstanceID)
{
    CachedShadowMap entry = data;
    entry.lightInstanceID = lightInstanceID;
    entries.emplace(lightInstanceID, entry);
}
