#pragma once
// The kit's hold on one output texture of a system: the updater it writes
// through.
#include "Platform/GIKit/EnlightenThreads.h"

class VezozGPUTextureUpdater;

class VezozGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Null for a null updater (or out of memory); the wrapper then owns the updater.
    static VezozGPUTexture* Create(VezozGPUTextureUpdater* updater);
    explicit VezozGPUTexture(VezozGPUTextureUpdater* updater) : m_Updater(updater) {}

    // Releases the updater, then the wrapper.
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetUpdater() override;

private:
    VezozGPUTextureUpdater* m_Updater;
};
