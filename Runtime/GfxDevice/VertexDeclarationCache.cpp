#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The bytes of the 14 channel records a declaration is made for.
const size_t kChannelBytes = 56;
const int32_t kCacheCount = 4;
}

class VertexDeclarationCache
{
public:
    std::mutex mutex;
    std::map<std::array<uint8_t, kChannelBytes>, VertexDeclaration*> caches[kCacheCount];
};

void DestroyVertexDeclarationCache(VertexDeclarationCache* cache)
{
    delete cache;
}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo* channels, int32_t cacheIndex)
{
    VertexDeclarationCache* cache = m_DeclarationCache.load(std::memory_order_acquire);
    if (cache == nullptr)
    {
        VertexDeclarationCache* fresh = new VertexDeclarationCache();
        if (m_DeclarationCache.compare_exchange_strong(cache, fresh, std::memory_order_acq_rel))
            cache = fresh;
        else
            delete fresh;
    }
    std::array<uint8_t, kChannelBytes> key;
    std::memcpy(key.data(), channels, kChannelBytes);
    const int32_t index = cacheIndex >= 0 && cacheIndex < kCacheCount ? cacheIndex : 0;
    std::lock_guard<std::mutex> lock(cache->mutex);
    auto found = cache->caches[index].find(key);
    if (found != cache->caches[index].end())
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(channels);
    cache->caches[index].emplace(key, declaration);
    return declaration;
}
