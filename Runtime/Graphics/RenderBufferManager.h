#pragma once

// Pools of temporary render textures and device buffers: rendering code
// borrows one for a few draws and gives it back, and what nobody asked for
// within a number of frames is destroyed. Free textures wait under their
// exact description, the most recently returned first. Main thread only.
//
// Each device has its own pools, in its render context: they end with the
// device, before it. Without a device (tools and tests that never make one)
// the engine's deviceless pools serve, made by the start-up.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/FixedSizePool.h"

struct GfxBuffer;

struct TextureEntry
{
    // The pool that lent the texture: one given back to another pool (the
    // deviceless pool's, lent before the device came) goes home. A
    // RenderBufferManager::Textures, which is declared below.
    void* owner = nullptr;
    TextureEntry* prev = nullptr;
    TextureEntry* next = nullptr;
    int32_t frameStamp = 0;
    int32_t instanceID = 0;
    // Cleanup ran while the texture was lent: it goes when it comes back.
    bool destroyOnRelease = false;
};

struct RenderTextureDescHash
{
    size_t operator()(const RenderTextureDesc& desc) const;
};

// Parameter flags of the parameter-form request.
enum TempBufferParamFlags : uint32_t
{
    kTempParamCube = 1u << 0,
    kTempParamCreatedFromScript = 1u << 1,
    kTempParamDepthOption = 1u << 2,
    kTempParamRandomWrite = 1u << 4,
    kTempParamArray = 1u << 5,
    kTempParamDynamicScale = 1u << 6,
    kTempParamBindMS = 1u << 7,
    kTempParamMipMap = 1u << 8,
    kTempParamNoAutoMips = 1u << 9,
};

class RenderBufferManager : public RenderContextPart
{
public:
    // Holders of temporaries give them back before the pools go.
    static constexpr RenderContextEndOrder kEndOrder = RenderContextEndOrder::kPools;

    class Textures
    {
    public:
        Textures();
        ~Textures();
        // The description is sanitized, validated and completed in place.
        RenderTexture* GetTempBuffer(RenderTextureDesc& desc);
        RenderTexture* GetTempBufferFromParams(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthFormat,
                                               int32_t colorFormat, int32_t readWrite, uint32_t paramFlags,
                                               int32_t antiAliasing, uint32_t memoryless);
        RenderTexture* GetTempBufferSimple(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                           int32_t readWrite, uint32_t paramFlags, int32_t antiAliasing, uint32_t memoryless)
        {
            return GetTempBufferFromParams(width, height, 1, depthFormat, colorFormat, readWrite, paramFlags, antiAliasing, memoryless);
        }
        void ReleaseTempBuffer(RenderTexture* texture);
        void GarbageCollect(int32_t maximumAge);
        void Cleanup();

        int32_t GetFrameCounter() const { return m_FrameCounter; }
        int32_t GetCreatedCount() const { return m_CreatedCount; }
        // Free textures waiting under a description, newest first.
        std::vector<RenderTexture*> GetFreeTextures(const RenderTextureDesc& desc) const;
        size_t GetFreeDescriptionCount() const;
        size_t GetLentCount() const;
        // Where the pool's list nodes come from (label "Texture").
        const FixedSizePool& GetEntryPool() const { return m_EntryPool; }

    private:
        TextureEntry* NewEntry();
        void DestroyEntry(TextureEntry* entry);
        void LinkLent(TextureEntry* entry);
        void UnlinkLent(TextureEntry* entry);

        // Oldest release first; the back is the head.
        std::unordered_map<RenderTextureDesc, std::vector<TextureEntry*>, RenderTextureDescHash> m_Free;
        TextureEntry m_Lent;
        FixedSizePool m_EntryPool;
        int32_t m_CreatedCount = 0;
        int32_t m_FrameCounter = 0;
    };

    class Buffers
    {
    public:
        ~Buffers();
        GfxBuffer* GetTempBuffer(uint64_t size, uint32_t usageFlags, uint32_t stride);
        void ReleaseTempBuffer(GfxBuffer* buffer);
        void GarbageCollect(int32_t maximumAge);
        void Cleanup();

    private:
        struct Key
        {
            uint64_t size;
            uint32_t usage;
            uint32_t stride;
            bool operator==(const Key& other) const
            {
                return size == other.size && usage == other.usage && stride == other.stride;
            }
        };
        struct KeyHash
        {
            size_t operator()(const Key& key) const;
        };
        struct Entry
        {
            int32_t frameStamp;
            GfxBuffer* buffer;
        };
        void Delete(GfxBuffer* buffer);

        std::unordered_map<Key, std::vector<Entry>, KeyHash> m_Free;
        // What each pooled buffer was made with, and its buffer id.
        std::unordered_map<GfxBuffer*, std::pair<Key, uint32_t>> m_Known;
        int32_t m_FrameCounter = 0;
    };

    Textures textures;
    Buffers buffers;

    void GarbageCollect(int32_t maximumAge)
    {
        textures.GarbageCollect(maximumAge);
        buffers.GarbageCollect(maximumAge);
    }
    void Cleanup()
    {
        textures.Cleanup();
        buffers.Cleanup();
    }
};

// The current device's pools, else the deviceless ones (made by the
// start-up, or on first use, and destroyed at shutdown).
RenderBufferManager& GetRenderBufferManager();
void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
