/*
 * Keeps the shadow maps of a camera's render by light and gives them back together. Insert and
 * KeepUntilClear also enter the cache in the render context's list of holders, through
 * NoteHolding. Clear releases the maps, empties both containers and leaves that list, and heldIn
 * remembers which list it is.
 */
#include "Runtime/Camera/CameraShadowMapCache.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"

CameraShadowMapCache* CameraShadowMapCache::Create() { return new CameraShadowMapCache(); }

void CameraShadowMapCache::Destroy(CameraShadowMapCache* cache)
{
    if (cache != nullptr)
        cache->ForgetHolding();
    delete cache;
}

void CameraShadowMapCache::NoteHolding()
{
    GfxDevice* device = GetGfxDevicePtr();
    // A later map finds heldIn already set, so the cache is listed once however many maps it
    // holds.
    if (heldIn != nullptr || device == nullptr)
        return;
    heldIn = &device->GetRenderContext().Get<Holders>();
    heldIn->Add(*this);
}

void CameraShadowMapCache::ForgetHolding()
{
    if (heldIn == nullptr)
        return;
    heldIn->Remove(*this);
    heldIn = nullptr;
}

void CameraShadowMapCache::OnRenderContextEnd()
{
    // Reset before Clear, so that the ForgetHolding inside it does not reach back into the list
    // that is ending.
    heldIn = nullptr;
    Clear();
}

void CameraShadowMapCache::KeepUntilClear(RenderTexture* map)
{
    keptMaps.push_back(map);
    NoteHolding();
}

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
    ForgetHolding();
}

const CachedShadowMap* CameraShadowMapCache::Find(int32_t lightInstanceID) const
{
    const auto it = entries.find(lightInstanceID);
    return it != entries.end() ? &it->second : nullptr;
}

void CameraShadowMapCache::Insert(const CachedShadowMap& data, int32_t lightInstanceID)
{
    CachedShadowMap entry = data;
    // The key wins over whatever light id the copied data carried.
    entry.lightInstanceID = lightInstanceID;
    entries.emplace(lightInstanceID, entry);
    NoteHolding();
}
