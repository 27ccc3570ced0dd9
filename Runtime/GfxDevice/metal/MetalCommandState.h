#pragma once

// The command buffers and encoders of the Metal device: at most one encoder
// open at a time on the frame's command buffer (render for the current pass,
// compute for dispatches, a short-lived blit), commits with their wait modes,
// store actions decided when a pass ends, split commits and the frame fence.
// The device's thread only; completion handlers run on the GPU's thread.

#include <cstdint>

#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferPool.h"
#include "Runtime/Math/Rect.h"

namespace mtl
{
    class BlitCommandEncoder;
    class CommandBuffer;
    class CommandQueue;
    class ComputeCommandEncoder;
    class RenderCommandEncoder;
    class Texture;
    struct RenderPassDescriptor;
}
class GfxDeviceMetalBase;
struct RenderSurfaceMetal;

// What the setup asks of a colour attachment's contents (RenderBufferStoreAction).
enum SurfaceStoreIntent : uint8_t
{
    kStoreIntentKeep = 0,
    kStoreIntentResolve = 1,
    kStoreIntentKeepAndResolve = 2,
    kStoreIntentDiscard = 3,
};

// The Metal store action of one colour attachment: the setup's intent, the
// surface's resolve usage byte, the attachment texture's storage mode, whether
// a resolve texture was chosen and whether its own contents are kept too.
uint32_t GetMetalStoreAction(uint32_t intent, uint8_t resolveUsage, uint32_t storageMode, bool hasResolve, bool storeContents);

enum MetalCommitWait : int32_t
{
    kMetalCommitNoWait = 0,
    kMetalCommitWaitScheduled = 1,
    kMetalCommitWaitCompleted = 2,
};

struct MetalCommandState
{
    typedef void (*EndOfPassHook)(void* data);

    MetalCommandState();
    ~MetalCommandState();
    MetalCommandState(const MetalCommandState&) = delete;
    MetalCommandState& operator=(const MetalCommandState&) = delete;

    void EnsureCommandBuffer();
    void CreateCommandBuffer();
    void CommitCommandBuffer(int32_t waitMode);
    void BeginRenderEncoder(const mtl::RenderPassDescriptor& descriptor);
    void EndRenderEncoder();
    void SetStoreContents(int32_t index, bool store) { storeContents[index & 7] = store; }
    void SetStoreContentsForSurface(const RenderSurfaceBase* surface, bool store);
    mtl::Texture* GetResolveTextureForSurface(const RenderSurfaceBase* surface) const;
    void EnsureComputeEncoderOn(mtl::CommandBuffer* buffer);
    void EnsureComputeEncoder();
    mtl::ComputeCommandEncoder* GetComputeEncoder();
    void EndComputeEncoder();
    // The caller ends it before recording anything else.
    mtl::BlitCommandEncoder* GetBlitEncoder();
    void SetEndOfPassHook(EndOfPassHook hook, void* data)
    {
        endOfPassHook = hook;
        endOfPassHookData = data;
    }

    GfxDeviceMetalBase* device = nullptr;
    mtl::CommandQueue* commandQueue = nullptr;
    mtl::CommandBuffer* commandBuffer = nullptr;
    mtl::CommandBuffer* computeCommandBuffer = nullptr;
    mtl::RenderCommandEncoder* renderEncoder = nullptr;
    mtl::ComputeCommandEncoder* computeEncoder = nullptr;
    bool firstTargetIsBackBuffer = false;
    bool commitAfterPass = false;
    bool storeContents[kMaxSupportedRenderTargets] = {};
    mtl::RenderPassDescriptor* passDescriptor = nullptr;
    bool inRenderPass = false;
    // The current render-target format index; -1 none.
    int16_t renderTargetFormatIndex = -1;
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled = false;
    // The active render-target setup.
    RenderTargetSetup setup;
    MetalConstantBufferPool constantBuffers;
    EndOfPassHook endOfPassHook = nullptr;
    void* endOfPassHookData = nullptr;

private:
    void AddGpuTimeHandler(mtl::CommandBuffer* buffer);
};
