/*
 * Wraps an updater for the kit and takes over its lifetime, from creation through the kit's
 * allocator to release.
 */
#include "Runtime/GI/Enlighten/VezozGPUTexture/VezozGPUTexture.h"

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/GI/Enlighten/VezozGPUTextureUpdater/VezozGPUTextureUpdater.h"

VezozGPUTexture* VezozGPUTexture::Create(VezozGPUTextureUpdater* updater)
{
    if (updater == nullptr)
        return nullptr;
    VezozGPUTexture* texture = Geo::GeoNew<VezozGPUTexture>("VezozGPUTexture", updater);
    // Ownership passed with the call, so a failed allocation must release the updater or it would
    // leak.
    if (texture == nullptr)
        updater->Release();
    return texture;
}

void VezozGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    Geo::GeoDelete(this, "VezozGPUTexture");
}

Enlighten::IGpuTextureUpdater* VezozGPUTexture::GetUpdater() { return m_Updater; }
