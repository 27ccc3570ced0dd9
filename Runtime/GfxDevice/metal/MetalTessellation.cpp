// Tessellated draws: Metal has no hull stage, so a compute kernel of the
// vertex program writes the tessellation factors and patch data that a patch
// draw then reads.

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalComputePipelines.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace
{
    // Values of the program's wireframeMode: 1 draws the patches as lines instead of filled, 2
    // draws them normally and then once more as lines on top.
    constexpr uint32_t kWireframeLines = 1;
    constexpr uint32_t kWireframeOverlay = 2;
    constexpr uint32_t kFillLines = 1;
    // The engine's blend factors and compare function of the overlay.
    constexpr uint8_t kBlendSourceAlpha = 5;
    constexpr uint8_t kBlendOne = 1;
    constexpr uint8_t kCompareAlways = 8;
    // Half-precision 1.0: tessellation factors are halves.
    constexpr uint16_t kHalfOne = 0x3C00;

    // A scratch range for one round of the draw loop. The pool reuses the memory only after the
    // GPU has finished the frame, so the range need not outlive the round that encodes its use.
    struct ScratchRange
    {
        MetalScratchRef ref;
        bool present = false;
    };

    bool AllocateScratch(MetalScratchBuffer& scratch, ScratchRange& range, uint64_t size)
    {
        // The size arrives in 64 bits so that a product too large for the pool's 32-bit sizes is
        // refused here rather than cut down to a small range. Zero, as with no whole patch to
        // draw, is refused as well.
        if (size == 0 || size > 0xFFFFFFFFu)
            return false;
        // GPU-only storage has no CPU address, so a null result alone does not mean failure; a
        // buffer in the reference shows that the range was served.
        range.present = scratch.Allocate((uint32_t)size, &range.ref, 64) != nullptr || range.ref.buffer != nullptr;
        return range.present;
    }
}

// Draws the ranges once, or twice for the overlay mode, and puts fill mode, blend state and depth
// state back afterwards. The passes themselves are encoded by DrawTessellatedPass.
void GfxDeviceMetalBase::DrawTessellated(const metal::PipeKey& key, GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                                         const GfxDrawRange* ranges, int32_t rangeCount, int32_t instanceShift)
{
    const GpuProgramMetal* vertex = key.vertexProgram;
    mtl::RenderCommandEncoder* encoder = m_Command.renderEncoder;
    if (vertex == nullptr || encoder == nullptr)
        return;
    const bool wireframe = GetWireframe();
    const uint32_t mode = vertex->wireframeMode;
    // The pointers are for restoring the states at the end, the copies below for editing into the
    // overlay's states. With no state set, the copies start from the defaults.
    const GfxBlendState* const savedBlendState = m_BlendState;
    const GfxDepthState* const savedDepthState = m_DepthState;
    const GfxBlendState savedBlend = m_BlendState != nullptr ? *m_BlendState : GfxBlendState();
    const GfxDepthState savedDepth = m_DepthState != nullptr ? *m_DepthState : GfxDepthState();
    bool fillChanged = false;
    if (mode == kWireframeLines && !wireframe)
    {
        // SetWireframe just records the mode and marks the raster state dirty for a later draw, so
        // the encoder has to be told directly for this one.
        encoder->setTriangleFillMode(kFillLines);
        SetWireframe(true);
        fillChanged = true;
    }
    DrawTessellatedPass(key, indexBuffer, streams, streamCount, ranges, rangeCount, instanceShift);
    if (mode == kWireframeOverlay)
    {
        GfxBlendState additive = savedBlend;
        for (GfxRenderTargetBlend& target : additive.renderTargets)
        {
            // Lines are added onto the picture: a source of 0.8 with alpha 0.5 over a target of
            // 0.3 gives 0.4 + 0.3 = 0.7.
            target.srcBlend = target.srcBlendAlpha = kBlendSourceAlpha;
            target.dstBlend = target.dstBlendAlpha = kBlendOne;
            target.blendOp = target.blendOpAlpha = 0;
        }
        GfxDepthState always = savedDepth;
        // The lines lie at the depth the first pass has just drawn, where a stricter compare could
        // reject them. Whether depth is written stays as the saved state has it.
        always.depthFunc = kCompareAlways;
        SetBlendState(CreateBlendState(&additive));
        SetDepthState(CreateDepthState(&always));
        if (!wireframe)
        {
            SetWireframe(true);
            fillChanged = true;
        }
        // The overlay's blending is part of its pipeline: the draw state is
        // applied again for it.
        metal::PipeKey overlay;
        VertexDeclaration* declaration = reinterpret_cast<VertexDeclaration*>(const_cast<VertexDeclarationMetal*>(key.declaration));
        if (ApplyDrawState(declaration, streams, streamCount, false, overlay) && m_Command.renderEncoder != nullptr)
        {
            // The encoder is read from the command state again, not from the local above, so the
            // pass follows a change of encoder made while the draw state was applied.
            m_Command.renderEncoder->setTriangleFillMode(kFillLines);
            DrawTessellatedPass(overlay, indexBuffer, streams, streamCount, ranges, rangeCount, instanceShift);
        }
        // The states made from the saved descriptions are the saved ones.
        SetBlendState(reinterpret_cast<const DeviceBlendState*>(savedBlendState));
        SetDepthState(reinterpret_cast<const DeviceDepthState*>(savedDepthState));
        if (wireframe)
            return;
    }
    if (fillChanged)
    {
        // Both places that set fillChanged require wireframe to have been off, so this goes back
        // to filled triangles.
        if (m_Command.renderEncoder != nullptr)
            m_Command.renderEncoder->setTriangleFillMode(wireframe ? kFillLines : 0);
        SetWireframe(wireframe);
    }
}

// Handles each range in two steps. The hull kernel, if the program has one, reads indices and
// vertex streams and writes control points, patch data and factors into scratch memory; the render
// encoder then draws patches from those ranges.
void GfxDeviceMetalBase::DrawTessellatedPass(const metal::PipeKey& key, GfxBuffer* indexBuffer, const GfxVertexStream* streams,
                                             int32_t streamCount, const GfxDrawRange* ranges, int32_t rangeCount, int32_t instanceShift)
{
    GpuProgramMetal* vertex = const_cast<GpuProgramMetal*>(key.vertexProgram);
    mtl::RenderCommandEncoder* encoder = m_Command.renderEncoder;
    if (vertex == nullptr || encoder == nullptr)
        return;
    GfxDeviceMetal& device = *static_cast<GfxDeviceMetal*>(this);
    MetalBufferRecord* indices = AsMetalBufferRecord(indexBuffer);
    const bool indexed = indices != nullptr && indices->buffer != nullptr;
    const uint32_t pointOutputSize = vertex->controlPointStride;
    const uint32_t patchOutputSize = vertex->patchStride;
    const uint64_t factorType = vertex->factorStepFunction;
    // A count of zero or less becomes 0, which makes every patch count below 0 and avoids a
    // division by zero.
    const uint32_t pointsPerPatch = vertex->controlPointCount > 0 ? (uint32_t)vertex->controlPointCount : 0;
    const uint32_t kernelBase = vertex->patchType > 1 ? vertex->tessellationBufferIndex : key.firstVertexBuffer;

    mtl::ComputePipelineState* pipeline = nullptr;
    metal::ComputePipeKey computeKey;
    if (mtl::Function* hull = vertex->GetPatchKernel())
    {
        computeKey.function = hull;
        computeKey.stageInSource = vertex;
        computeKey.declaration = key.declaration;
        computeKey.indexType = !indexed ? 0 : indices->indexFormat == 4 ? 4 : 2;
        // The first slot after the kernel's own buffers, which must match the order of the
        // SetBuffer calls below. With kernelBase 5, an index buffer and both outputs: points 5,
        // patch data 6, factors 7, counts 8, indices 9, so the vertex streams start at 10.
        computeKey.firstBuffer = (uint16_t)(kernelBase + 2 + (indexed ? 1 : 0) + (pointOutputSize != 0 ? 1 : 0) + (patchOutputSize != 0 ? 1 : 0));
        std::memcpy(computeKey.streamStrides, key.streamStrides, 4);
        pipeline = GetComputePipeline(computeKey);
    }
    // Without its hull kernel's pipeline the factors are never written: no
    // patch draw reads them.
    if (vertex->GetPatchKernel() != nullptr && pipeline == nullptr)
        return;
    mtl::ComputeCommandEncoder* compute = pipeline != nullptr ? m_Command.GetComputeEncoder() : nullptr;
    if (compute != nullptr)
        compute->setComputePipelineState(pipeline);

    const int32_t frame = metal::CurrentFrame();
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const GfxDrawRange& range = ranges[r];
        SetInstancingConstants(range.baseInstance, (int32_t)range.instanceCount);
        // A count of 0 still draws one instance, and the shift multiplies: 3 instances with a
        // shift of 1 become 6.
        const uint32_t instances = std::max<uint32_t>(range.instanceCount, 1) << instanceShift;
        const uint32_t points = indexed ? range.indexCount : range.vertexCount > range.firstVertex ? range.vertexCount - range.firstVertex : 0;
        // Points that do not fill a patch are dropped: 32 points at 3 per patch give 10 patches,
        // and 6 instances then make 60.
        const uint32_t patchesPerInstance = pointsPerPatch != 0 ? points / pointsPerPatch : 0;
        const uint64_t patches = (uint64_t)patchesPerInstance * instances;

        // This pool serves what the kernel writes and the draw reads. The constant factors and the
        // counts come from the frame pool instead, because the CPU fills them in.
        MetalScratchBuffer& second = device.GetSecondScratch();
        ScratchRange pointOutputs, patchOutputs, factors;
        if (pointOutputSize != 0)
            AllocateScratch(second, pointOutputs, patches * pointsPerPatch * pointOutputSize);
        if (patchOutputSize != 0)
            AllocateScratch(second, patchOutputs, patches * patchOutputSize);
        uint32_t instanceStride = 0;
        // With step function 0 all patches share the same factors, so one small block of ones,
        // which leaves edges undivided, is enough. Otherwise there is room for each patch of each
        // instance.
        if (factorType != 0)
        {
            AllocateScratch(second, factors, patches * 8);
            if (factorType == 2 || factorType == 3)
                instanceStride = patchesPerInstance * 8;
        }
        else if (uint16_t* constant = reinterpret_cast<uint16_t*>(device.GetFrameScratch().Allocate(64, &factors.ref, 64)))
        {
            // Four edge factors, and the two inside ones of quads.
            const int count = vertex->patchType == 2 ? 6 : 4;
            for (int i = 0; i < count; ++i)
                constant[i] = kHalfOne;
            factors.present = true;
        }

        if (compute != nullptr)
        {
            // The kernel takes over the vertex stage's work, so it needs that stage's constants on
            // the compute side.
            m_Command.constantBuffers.BindStageToCompute(*this, kMetalShaderVertex);
            int32_t index = (int32_t)kernelBase;
            for (ScratchRange* output : {&pointOutputs, &patchOutputs, &factors})
                if (output->present)
                    SetBuffer(0, index++, output->ref.buffer, output->ref.offset, false);
            MetalScratchRef counts;
            if (uint8_t* block = device.GetFrameScratch().Allocate(64, &counts, 64))
            {
                // The block's layout is fixed by the kernel's view of it: patches per instance in
                // bytes 0 to 3, points per patch as 16 bits in bytes 4 and 5.
                const uint16_t points16 = (uint16_t)pointsPerPatch;
                std::memcpy(block, &patchesPerInstance, 4);
                std::memcpy(block + 4, &points16, 2);
                SetBuffer(0, index, counts.buffer, counts.offset, false);
            }
            // Stepped even when the counts block was not served, so the index buffer keeps the
            // slot that firstBuffer allowed for.
            ++index;
            if (indexed)
            {
                SetBuffer(0, index, indices->buffer, indices->DataStart() + range.firstIndexByte, false);
                // The kernel reads the indices itself and the patch draw is given none, so the use
                // is stamped here.
                indices->lastUseFrame = frame;
            }
            BindVertexStreams(0, computeKey.firstBuffer, streams, streamCount, range.baseVertex);
            FlushBufferBindings(0, 0);
            // The kernel runs the vertex program's work: it samples its textures.
            if (TextureStateMetal* textures = GetMetalTextureState())
                textures->ApplyStage(1, 0, compute, TextureStateMetal::kSinceReset);
            // Leaves out the points of an unfinished patch: 10 patches of 3 points make a region
            // 30 wide, with one row per instance starting at the base instance.
            const uint32_t wholePatches = patchesPerInstance * pointsPerPatch;
            compute->setStageInRegion(mtl::Region{mtl::Origin{0, range.baseInstance, 0}, mtl::Size{wholePatches, instances, 1}});
            // Groups are rounded up so that the last patches get threads: 10 patches at 4 per
            // group need 3 groups of 12 threads, with one row of groups per instance.
            const uint32_t perGroup = vertex->patchesPerThreadGroup;
            // A program without control points has no threads to run.
            if (patchesPerInstance != 0 && perGroup != 0)
                compute->dispatchThreadgroups(mtl::Size{(patchesPerInstance + perGroup - 1) / perGroup, instances, 1},
                                              mtl::Size{pointsPerPatch * perGroup, 1, 1});
        }

        // The render stage reads the kernel's control points where a plain draw has its first
        // vertex stream. Patch data keeps the slot after it, whether or not there are control
        // points.
        if (pointOutputs.present)
            SetBuffer(1, key.firstVertexBuffer, pointOutputs.ref.buffer, pointOutputs.ref.offset, false);
        if (patchOutputs.present)
            SetBuffer(1, key.firstVertexBuffer + 1, patchOutputs.ref.buffer, patchOutputs.ref.offset, false);
        if (factors.present)
            encoder->setTessellationFactorBuffer(factors.ref.buffer, factors.ref.offset, instanceStride);
        FlushBufferBindings(0, 2);
        encoder->setTessellationFactorScale(1.0f);
        // Instances are folded into the patch count, so 10 patches for 6 instances go out as 60
        // patches of a single instance.
        encoder->drawPatches(pointsPerPatch, 0, (size_t)patches, nullptr, 0, 1, 0);
        CountDraw(range.topology, points, instances, r == 0);
    }
}
