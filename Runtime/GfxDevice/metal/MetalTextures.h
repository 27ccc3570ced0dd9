#pragma once

// The Metal textures of engine texture ids: one pooled record per id in the
// resource-id map, the textures behind render surfaces, the native pointers
// handed to outside code (with the copies that keep them current), and the
// per-stage texture and sampler bindings with their sampler cache.

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
    class Device;
    class SamplerState;
    class Texture;
    class RenderCommandEncoder;
    class ComputeCommandEncoder;
    struct TextureDescriptor;
}
struct MetalCommandState;
struct RenderSurfaceMetal;
struct GfxSamplerParams;

// How a texture is sampled, as six bytes (compared as one 48-bit number).
struct MetalSamplerDesc
{
    uint8_t filterMode = 0;
    uint8_t wrapU = 0;
    uint8_t wrapV = 0;
    uint8_t wrapW = 0;
    uint8_t anisoLevel = 0;
    // Bit 0: the flag of the sampler parameters.
    uint8_t samplerFlags = 0;

    uint64_t Key() const
    {
        return (uint64_t)filterMode | (uint64_t)wrapU << 8 | (uint64_t)wrapV << 16 | (uint64_t)wrapW << 24 |
               (uint64_t)anisoLevel << 32 | (uint64_t)samplerFlags << 40;
    }
    friend bool operator==(const MetalSamplerDesc& a, const MetalSamplerDesc& b) { return a.Key() == b.Key(); }
};

inline constexpr uint8_t kTextureMetalHandedOut = 0x1;

struct TextureMetal
{
    mtl::Texture* texture;
    mtl::Texture* resolveTexture;
    MetalSamplerDesc sampler;
    uint8_t flags;
};

// Records in blocks of 255; a free record's first byte links to the next
// free one of its block. Blocks live until the pool goes.
class TextureMetalPool
{
public:
    TextureMetalPool() = default;
    ~TextureMetalPool();
    TextureMetalPool(const TextureMetalPool&) = delete;
    TextureMetalPool& operator=(const TextureMetalPool&) = delete;

    TextureMetal* Take();
    void Give(TextureMetal* entry);
    size_t BlockCount() const;

private:
    struct Block;
    Block* m_First = nullptr;
    Block* m_LastServed = nullptr;
    Block* m_LastGiven = nullptr;
};
TextureMetalPool& GetTextureMetalPool();

// The slice count of a texture as copies and uploads walk it: the array
// length for 1D and 2D arrays, 6 for a cube, else 1.
uint32_t MetalTextureSliceCount(const mtl::Texture& texture);

namespace metal
{
    // The record of an id; null for none (ids out of range are logged).
    TextureMetal* GetTextureEntry(uint32_t id);
    mtl::Texture* GetTextureOfID(uint32_t id);
    // Registers a texture for an id: replaces the texture of an existing
    // record (its resolve texture cleared) or makes a new record.
    void RegisterTexture(uint32_t id, mtl::Texture* texture);
    void RegisterResolveTexture(uint32_t id, mtl::Texture* texture);
    void DeleteTextureEntry(uint32_t id);
    // A new texture for an id from an upload: a handed-out texture of the
    // same shape stays the outside code's and is filled at the next pass end.
    void AttachUploadedTexture(uint32_t id, mtl::Texture* texture);
    void* GetNativeTexturePointer(uint32_t id);
    // The id's handed-out texture, or null.
    mtl::Texture* FindNativeTexture(uint32_t id);
    // Releases every record left in the map (device teardown).
    void ReleaseAllTextureEntries();
}

// The texture and sampler bindings of three stages (0 compute, 1 vertex,
// 2 fragment), the sampler cache, the default texture and the pending copies
// into handed-out textures.
class TextureStateMetal
{
public:
    static constexpr int32_t kStages = 3;
    static constexpr int32_t kTextureSlots = 64;
    static constexpr int32_t kSamplerSlots = 32;

    enum RangeKind : int32_t
    {
        kSinceReset = 0,
        kSinceApply = 1,
    };
    struct Range
    {
        int32_t lowest = -1;
        int32_t highest = 0;
        bool Empty() const { return lowest < 0; }
        void Mark(int32_t slot);
    };

    TextureStateMetal();
    ~TextureStateMetal();
    TextureStateMetal(const TextureStateMetal&) = delete;
    TextureStateMetal& operator=(const TextureStateMetal&) = delete;

    // Texture slot -1 skips the texture, sampler slot -1 the sampler, mip
    // -1 binds the whole texture. False only for id 0 without a record.
    bool SetTexture(int32_t stage, int32_t textureSlot, int32_t samplerSlot, int32_t mipLevel, TextureID texture);
    // Encoder kind 0 compute, 1 vertex, 2 fragment; a render encoder for
    // kinds 1 and 2.
    void ApplyStage(int32_t stage, int32_t encoderKind, void* encoder, RangeKind range);
    void ClearStages(int32_t first, int32_t last);
    mtl::SamplerState* GetSampler(const MetalSamplerDesc& desc);
    // The 4x4 transparent black texture of ids without a record.
    const TextureMetal& GetDefaultEntry();

    void AddPendingCopy(mtl::Texture* texture, uint32_t id);
    // At every render encoder's end: fills the handed-out textures.
    void CopyPendingNativeTextures(MetalCommandState& command);
    size_t PendingCopyCount() const { return m_Pending.size(); }
    size_t SamplerCacheSize() const { return m_Samplers.size(); }

    mtl::Texture* BoundTexture(int32_t stage, int32_t slot) const { return m_Textures[stage][slot]; }
    mtl::SamplerState* BoundSampler(int32_t stage, int32_t slot) const { return m_BoundSamplers[stage][slot]; }
    const Range& TextureRange(int32_t stage, RangeKind kind) const { return m_TextureRanges[stage][kind]; }

private:
    mtl::Texture* m_Textures[kStages][kTextureSlots] = {};
    Range m_TextureRanges[kStages][2];
    MetalSamplerDesc m_SamplerDescs[kStages][kSamplerSlots];
    mtl::SamplerState* m_BoundSamplers[kStages][kSamplerSlots] = {};
    Range m_SamplerRanges[kStages][2];
    std::map<uint64_t, mtl::SamplerState*, std::less<uint64_t>, stl_allocator<std::pair<const uint64_t, mtl::SamplerState*>, kMemGfxDeviceId>>
        m_Samplers;
    TextureMetal m_DefaultEntry = {};
    std::vector<std::pair<mtl::Texture*, uint32_t>, stl_allocator<std::pair<mtl::Texture*, uint32_t>, kMemGfxDeviceId>> m_Pending;
};

// The device's texture state (made with the device, null without one).
TextureStateMetal* GetMetalTextureState();
namespace metal
{
    void SetMetalTextureState(TextureStateMetal* state);
}

// The surface textures (the device's platform surface operations call them).
namespace metal
{
    // Width and height 0 take the surface's own size.
    void CreateColorSurfaceTextures(RenderSurfaceMetal& surface, int32_t renderTextureFormat, uint32_t width = 0, uint32_t height = 0);
    void CreateDepthSurfaceTextures(RenderSurfaceMetal& surface, int32_t depthFormat, uint32_t width = 0, uint32_t height = 0);
    void MakeDepthResolveTextures(RenderSurfaceMetal& surface, int32_t depthFormat);
    void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);
    // The pixel formats a surface renders in (for the render-target format
    // key): its texture's, and its stencil texture's for a depth surface;
    // 0 for an absent or dummy surface.
    uint32_t SurfacePixelFormat(const RenderSurfaceMetal* surface);
    uint32_t SurfaceStencilPixelFormat(const RenderSurfaceMetal* surface);
    // The sample count a surface asks for on this device: 0 gives 1, at
    // most 4, and 4 when the device cannot use the count.
    uint32_t SurfaceSampleCount(mtl::Device* device, uint32_t samples);
}
