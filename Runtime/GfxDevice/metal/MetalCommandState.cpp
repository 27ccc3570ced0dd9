/*
 * Turns passes, dispatches and copies into Metal encoders on two command buffers: the frame's own
 * and an optional one for compute, which is committed first. A pass runs from BeginRenderEncoder,
 * which copies its descriptor, to EndRenderEncoder, which uses that copy and the active setup to
 * settle deferred store actions before closing the encoder. The setup must therefore be filled in
 * before the pass begins and stay unchanged until it ends. Encoders and buffers are held by strong
 * references, and a commit drops both buffers so that the next request starts fresh ones.
 */
#include "Runtime/GfxDevice/metal/MetalCommandState.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    // Marks an attachment whose store action is still open when the encoder is made; Metal
    // requires a real one before endEncoding.
    constexpr uint32_t kStoreDeferred = mtl::StoreActionUnknown;

    bool FrameTimingStatsOn()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        return settings != nullptr && settings->enableFrameTimingStats;
    }

    const RenderSurfaceMetal* AsMetal(const RenderSurfaceBase* surface)
    {
        return static_cast<const RenderSurfaceMetal*>(surface);
    }
}

// Without a resolve texture the intent alone decides, after the keep-MSAA override: discard gives
// DontCare, but discard with the keep-MSAA bit on a device lacking store-and-resolve becomes keep
// and gives Store. With a resolve texture the result at least resolves, and the samples are stored
// too only where the device can do both.
uint32_t GetMetalStoreAction(uint32_t intent, uint8_t resolveUsage, uint32_t storageMode, bool hasResolve, bool storeContents)
{
    const bool storeAndResolve = GetGraphicsCaps().metal.hasMemorylessAndStoreAndResolve;
    if ((resolveUsage & kResolveUsageKeepMSAA) != 0 && !storeAndResolve)
        intent = kStoreIntentKeep;
    if (hasResolve)
    {
        // Memoryless storage has no backing memory to store samples into, so this test must
        // precede the ones that keep contents.
        if (storageMode == mtl::StorageModeMemoryless || intent == kStoreIntentDiscard)
            return mtl::StoreActionMultisampleResolve;
        if (intent == kStoreIntentKeep || intent == kStoreIntentKeepAndResolve || storeContents)
            return storeAndResolve ? mtl::StoreActionStoreAndMultisampleResolve : mtl::StoreActionMultisampleResolve;
        return mtl::StoreActionMultisampleResolve;
    }
    // A resolve intent that got no resolve texture stores the attachment itself, or the rendering
    // would be lost.
    if (intent == kStoreIntentKeep || intent == kStoreIntentResolve || intent == kStoreIntentKeepAndResolve)
        return mtl::StoreActionStore;
    return mtl::StoreActionDontCare;
}

MetalCommandState::MetalCommandState() = default;

// Metal requires endEncoding before an encoder is released, so both encoders are closed first. The
// buffers are released without a commit, so work still recorded in them does not run.
MetalCommandState::~MetalCommandState()
{
    DeleteGfxDeviceObject(passDescriptor);
    if (computeEncoder != nullptr)
        computeEncoder->endEncoding();
    metal::Release(computeEncoder);
    if (renderEncoder != nullptr)
        renderEncoder->endEncoding();
    metal::Release(renderEncoder);
    metal::Release(computeCommandBuffer);
    metal::Release(commandBuffer);
    metal::Release(commandQueue);
}

void MetalCommandState::EnsureCommandBuffer()
{
    mtl::CommandQueue* wanted = GetMetalShellServices().mainSurfaceCommandQueue();
    // A command buffer belongs to the queue that created it. When the shell's queue changes,
    // pending work is committed on the old queue first; the commit clears commandBuffer, so the
    // code below makes one from the new queue.
    if (commandQueue != nullptr && commandBuffer != nullptr && wanted != commandQueue)
    {
        if (device != nullptr)
            device->InvalidateState();
        CommitCommandBuffer(kMetalCommitNoWait);
    }
    metal::Assign(commandQueue, wanted);
    if (commandBuffer == nullptr)
        CreateCommandBuffer();
}

void MetalCommandState::AddGpuTimeHandler(mtl::CommandBuffer* buffer)
{
    // Runs on completion, possibly after the device is gone, so it looks the device up again and
    // captures nothing from this object.
    buffer->addCompletedHandler([](mtl::CommandBuffer* done) {
        GfxDeviceMetal* metalDevice = GetMetalDevice();
        if (metalDevice == nullptr)
            return;
        const double start = done->respondsToSelector("GPUStartTime") ? done->GPUStartTime() : 0.0;
        const double end = done->respondsToSelector("GPUEndTime") ? done->GPUEndTime() : 0.0;
        metalDevice->GetFrameTimingManager().AddGpuTime(end - start);
    });
}

// Replaces the current buffer without committing it. Without a queue commandBuffer stays null,
// which callers have to check.
void MetalCommandState::CreateCommandBuffer()
{
    metal::Release(commandBuffer);
    if (commandQueue == nullptr)
        return;
    metal::Assign(commandBuffer, commandQueue->commandBuffer());
    if (commandBuffer != nullptr && FrameTimingStatsOn())
        AddGpuTimeHandler(commandBuffer);
}

// Metal rejects a commit while an encoder is open. The compute encoder is closed here but the
// render encoder is not, so a pass must have ended before this is called.
void MetalCommandState::CommitCommandBuffer(int32_t waitMode)
{
    if (commandBuffer == nullptr)
        return;
    EndComputeEncoder();
    constantBuffers.CloseChunks();
    auto wait = [waitMode](mtl::CommandBuffer* buffer) {
        if (waitMode == kMetalCommitWaitCompleted)
            buffer->waitUntilCompleted();
        else if (waitMode == kMetalCommitWaitScheduled)
            buffer->waitUntilScheduled();
    };
    if (computeCommandBuffer != nullptr)
    {
        computeCommandBuffer->commit();
        wait(computeCommandBuffer);
    }
    commandBuffer->enqueue();
    commandBuffer->commit();
    wait(commandBuffer);
    metal::Release(computeCommandBuffer);
    metal::Release(commandBuffer);
}

void MetalCommandState::BeginRenderEncoder(const mtl::RenderPassDescriptor& descriptor)
{
    if (passDescriptor == nullptr)
        passDescriptor = NewGfxDeviceObject<mtl::RenderPassDescriptor>(descriptor);
    else
        *passDescriptor = descriptor;
    const mtl::Texture* first = descriptor.colorAttachments[0].texture;
    firstTargetIsBackBuffer = first != nullptr && device != nullptr && first == device->GetBackBufferTexture();
    // A resolved attachment starts out keeping its samples as well; SetStoreContents can change
    // that until the pass ends, but a call made before this point is overwritten.
    for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        storeContents[i] = descriptor.colorAttachments[i].resolveTexture != nullptr;
    EnsureCommandBuffer();
    if (commandBuffer != nullptr)
        metal::Assign(renderEncoder, commandBuffer->renderCommandEncoderWithDescriptor(descriptor));
    inRenderPass = true;
}

// The order matters: store actions go onto the open encoder, then it is closed, and only then may
// the buffer be committed.
void MetalCommandState::EndRenderEncoder()
{
    if (GetGraphicsCaps().metal.hasDeferredStoreActions && passDescriptor != nullptr && renderEncoder != nullptr)
    {
        const mtl::RenderPassDescriptor& pass = *passDescriptor;
        for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        {
            const mtl::RenderPassColorAttachmentDescriptor& a = pass.colorAttachments[i];
            // Metal accepts a late store action only for attachments that began as unknown, so
            // those with a settled action are left alone.
            if (a.storeAction != kStoreDeferred)
                continue;
            const RenderSurfaceMetal* surface = AsMetal(setup.color[i]);
            const uint8_t usage = surface != nullptr ? surface->resolveUsage : 0;
            const uint32_t mode = a.texture != nullptr ? a.texture->storageMode() : mtl::StorageModeShared;
            renderEncoder->setColorStoreAction(
                (mtl::StoreAction)GetMetalStoreAction(setup.colorStoreAction[i], usage, mode, a.resolveTexture != nullptr, storeContents[i]), (int)i);
        }
        const bool discard = setup.depthStoreAction == kStoreIntentDiscard;
        if (pass.depthAttachment.storeAction == kStoreDeferred)
        {
            // A depth resolve wins over the intent, even over discard. Stencil has no intent of
            // its own and follows depth's.
            const mtl::StoreAction action = pass.depthAttachment.resolveTexture != nullptr ? mtl::StoreActionMultisampleResolve
                                            : discard                                      ? mtl::StoreActionDontCare
                                                                                           : mtl::StoreActionStore;
            renderEncoder->setDepthStoreAction(action);
        }
        if (pass.stencilAttachment.storeAction == kStoreDeferred)
            renderEncoder->setStencilStoreAction(discard ? mtl::StoreActionDontCare : mtl::StoreActionStore);
    }
    DeleteGfxDeviceObject(passDescriptor);
    if (renderEncoder != nullptr)
        renderEncoder->endEncoding();
    metal::Release(renderEncoder);
    // A one-time request: the finished pass is submitted without waiting, and a new buffer is
    // ready before the hook below runs.
    if (commitAfterPass)
    {
        CommitCommandBuffer(kMetalCommitNoWait);
        EnsureCommandBuffer();
        commitAfterPass = false;
    }
    inRenderPass = false;
    // Runs last, with the encoder closed and inRenderPass false, so the hook can start other work.
    // It stays installed for later passes.
    if (endOfPassHook != nullptr)
        endOfPassHook(endOfPassHookData);
}

// Updates each slot that holds the surface, since one may be bound more than once.
void MetalCommandState::SetStoreContentsForSurface(const RenderSurfaceBase* surface, bool store)
{
    for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        if (setup.color[i] == surface)
            storeContents[i] = store;
}

// Answers only while a pass descriptor is held, and returns the first match. The texture is
// borrowed, not retained.
mtl::Texture* MetalCommandState::GetResolveTextureForSurface(const RenderSurfaceBase* surface) const
{
    if (passDescriptor == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        if (setup.color[i] == surface)
            return passDescriptor->colorAttachments[i].resolveTexture;
    return nullptr;
}

// An encoder that is already open is kept, even if it was opened on a different buffer from the
// one passed.
void MetalCommandState::EnsureComputeEncoderOn(mtl::CommandBuffer* buffer)
{
    if (computeEncoder == nullptr && buffer != nullptr)
        metal::Assign(computeEncoder, buffer->computeCommandEncoder());
}

void MetalCommandState::EnsureComputeEncoder()
{
    EnsureComputeEncoderOn(commandBuffer);
}

// Dispatches from here go to a separate buffer, so they can be recorded while a render pass is
// open on the frame's buffer. An encoder already opened by EnsureComputeEncoder is returned as it
// is.
mtl::ComputeCommandEncoder* MetalCommandState::GetComputeEncoder()
{
    if (computeEncoder != nullptr)
        return computeEncoder;
    if (computeCommandBuffer == nullptr && commandQueue != nullptr)
    {
        metal::Assign(computeCommandBuffer, commandQueue->commandBuffer());
        // Enqueued now, committed before the frame's: its work runs first.
        computeCommandBuffer->enqueue();
        if (FrameTimingStatsOn())
            AddGpuTimeHandler(computeCommandBuffer);
    }
    EnsureComputeEncoderOn(computeCommandBuffer);
    return computeEncoder;
}

void MetalCommandState::EndComputeEncoder()
{
    if (computeEncoder == nullptr)
        return;
    computeEncoder->endEncoding();
    metal::Release(computeEncoder);
}

// Opens a new encoder on each call, so other encoders on the frame's buffer must be closed first.
// Null when there is no queue.
mtl::BlitCommandEncoder* MetalCommandState::GetBlitEncoder()
{
    EnsureCommandBuffer();
    return commandBuffer != nullptr ? commandBuffer->blitCommandEncoder() : nullptr;
}
