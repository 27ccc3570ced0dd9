/*
 * Builds Metal render pipeline states from flat keys and keeps them per vertex program. A lookup
 * goes through GetPipelineState; on a miss its callback checks the key's target format index and
 * calls CreateRenderPipelineState. That fills a descriptor in turn with target formats, blend
 * entries, shader functions, vertex layout and tessellation settings, then asks the device for the
 * state. The vertex layout has three sources: patch attributes reflected from the function, the
 * vertex declaration, or a constant element where there is no declaration. States belong to the
 * cache, which releases them when it is destroyed, so callers only borrow them.
 */
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

namespace metal
{
    uint32_t BlendOperationOf(uint8_t operation)
    {
        // The logical and advanced operations have no Metal form: add.
        return operation <= 4 ? operation : 0;
    }

    // The engine and Metal number their factors differently, so the value is looked up: 5 becomes
    // 4 and 10 becomes 5. A factor of 11 or more would index past the table and becomes 0 instead.
    uint32_t BlendFactorOf(uint8_t factor)
    {
        static constexpr uint32_t kFactors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
        return factor < 11 ? kFactors[factor] : 0;
    }

    namespace
    {
        // Compares against a default-constructed entry rather than fixed numbers, so the test
        // follows the struct's own defaults. The write mask counts too: an entry that differs in
        // nothing but its mask is not default, and its mask still reaches the descriptor.
        bool IsDefaultBlend(const GfxRenderTargetBlend& b)
        {
            const GfxRenderTargetBlend d;
            return b.writeMask == d.writeMask && b.srcBlend == d.srcBlend && b.dstBlend == d.dstBlend && b.srcBlendAlpha == d.srcBlendAlpha &&
                   b.dstBlendAlpha == d.dstBlendAlpha && b.blendOp == d.blendOp && b.blendOpAlpha == d.blendOpAlpha;
        }

        // Works by division, so the alignment need not be a power of two: 13 aligned to 12 gives
        // 24. An alignment of 0, as from a type of size 0, returns the value as it is and avoids
        // dividing by zero.
        uint32_t AlignUp(uint32_t value, uint32_t alignment)
        {
            return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
        }

        // One pass of the tessellated input: the attributes of one kind laid
        // out back to back in buffer `index`; the layout's stride.
        uint32_t LayOutPatchAttributes(mtl::VertexDescriptor& vd, const mtl::Function& function, bool controlPoints, uint32_t index,
                                       uint32_t stepFunction)
        {
            uint32_t offset = 0, largest = 0;
            for (const mtl::FunctionAttribute& a : function.stageInputAttributes())
            {
                if ((controlPoints ? a.isPatchControlPointData : a.isPatchData) == false || a.attributeIndex >= 31)
                    continue;
                uint32_t size = 0;
                const uint32_t format = VertexFormatAndSizeOfDataType(a.attributeType, &size);
                mtl::VertexAttributeDescriptor& attribute = vd.attributes[a.attributeIndex];
                attribute.format = format;
                // Attributes are aligned to their own size. With sizes 12 and then 8, the first
                // sits at 0, the second moves from 12 to 16 and ends at 24; the stride is 24
                // rounded up to the largest size, 12, so it stays 24.
                attribute.offset = AlignUp(offset, size);
                attribute.bufferIndex = index;
                offset = attribute.offset + size;
                largest = std::max(largest, size);
            }
            const uint32_t stride = AlignUp(offset, largest);
            // A stride of 0 means that no attribute of this kind was found. The layout then stays
            // untouched, and the caller gets the 0 to store in the program.
            if (stride != 0 && index < 31)
            {
                vd.layouts[index].stride = stride;
                vd.layouts[index].stepFunction = stepFunction;
                vd.layouts[index].stepRate = 1;
            }
            return stride;
        }

        void FillVertexDescriptor(mtl::VertexDescriptor& vd, const PipeKey& key, GpuProgramMetal& vertex, mtl::Function& function)
        {
            const uint32_t first = key.firstVertexBuffer;
            if (key.tessellation != 0)
            {
                // Control point data is read from buffer `first` and per-patch data from the one
                // after it, with different step functions. Both strides are written back into the
                // program, which makes creating a state change the program object as well.
                vertex.controlPointStride = LayOutPatchAttributes(vd, function, true, first, 4);
                vertex.patchStride = LayOutPatchAttributes(vd, function, false, first + 1, 3);
                return;
            }
            if (key.declaration == nullptr)
            {
                // A function without streams: every input reads one constant element.
                bool any = false;
                for (const mtl::FunctionAttribute& a : function.vertexAttributes())
                {
                    if (a.attributeIndex >= 31)
                        continue;
                    vd.attributes[a.attributeIndex].format = VertexFormatOfDataType(a.attributeType);
                    any = true;
                }
                // The layout is described when at least one input was found; a function without
                // inputs leaves the descriptor as it was. A step rate of 0 goes with Metal's
                // constant step function.
                if (any)
                {
                    vd.layouts[0].stride = 16;
                    vd.layouts[0].stepRate = 0;
                    vd.layouts[0].stepFunction = 0;
                }
                return;
            }
            LayOutVertexStreams(vd.attributes, vd.layouts, *key.declaration, vertex, first, key.streamStrides, 1);
        }
    }

    void LayOutVertexStreams(mtl::VertexAttributeDescriptor* attributes, mtl::VertexBufferLayoutDescriptor* layouts,
                             const VertexDeclarationMetal& declaration, const GpuProgramMetal& program, uint32_t first,
                             const uint8_t (&strides)[4], uint32_t stepFunction)
    {
        bool streamUsed[4] = {};
        const uint32_t mask = program.inputChannelMask;
        // The second condition ends the loop after the highest channel the program reads: with a
        // mask of 9, channels 0 and 3 are handled and channel 4 stops it, since 16 is above 9. A
        // mask of 0 stops at once.
        for (uint32_t c = 0; c < (uint32_t)kMetalVertexChannelCount && (1u << c) <= mask; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            const MetalVertexChannel& channel = declaration.channels.channels[c];
            const int32_t attributeIndex = program.m_ChannelTable[c];
            // A negative index marks a channel without an attribute in this program. The stream
            // limit matches the four entries of `strides` and `streamUsed`, so it must hold before
            // either is indexed.
            if (attributeIndex < 0 || attributeIndex >= 31 || channel.stream >= 4)
                continue;
            mtl::VertexAttributeDescriptor& attribute = attributes[attributeIndex];
            attribute.format = VertexFormatOfChannel(channel.format, (int)channel.Components());
            attribute.offset = channel.offset;
            attribute.bufferIndex = first + channel.stream;
            streamUsed[channel.stream] = true;
        }
        for (uint32_t stream = 0; stream < 4; ++stream)
        {
            const uint8_t stride = strides[stream];
            // A layout is written for a stream that is bound, feeds at least one attribute set
            // above and falls within Metal's 31 buffer slots. Other layouts keep what they held.
            if (stride == kStreamNotBound || !streamUsed[stream] || first + stream >= 31)
                continue;
            // A stride of 0 repeats one element for every vertex.
            mtl::VertexBufferLayoutDescriptor& layout = layouts[first + stream];
            layout.stride = stride != 0 ? stride : 16;
            layout.stepFunction = stride != 0 ? stepFunction : 0;
            layout.stepRate = stride != 0 ? 1 : 0;
        }
    }

    mtl::RenderPipelineState* CreateRenderPipelineState(mtl::Device* device, const PipeKey& key, const RenderTargetFormats& formats)
    {
        // The key holds const pointers, but GetFunction is called on both programs and the patch
        // strides are written into the vertex program, so the const is cast away here.
        GpuProgramMetal* vertex = const_cast<GpuProgramMetal*>(key.vertexProgram);
        GpuProgramMetal* fragment = const_cast<GpuProgramMetal*>(key.fragmentProgram);
        if (vertex == nullptr || fragment == nullptr || device == nullptr)
            return nullptr;
        mtl::RenderPipelineDescriptor d;
        d.depthAttachmentPixelFormat = formats.depth;
        d.stencilAttachmentPixelFormat = formats.stencil;
        d.sampleCount = formats.sampleCount;
        d.alphaToCoverageEnabled = formats.sampleCount >= 2 && key.blend != nullptr && key.blend->alphaToMask != 0;
        for (uint32_t i = 0; i < formats.colorCount && i < 8; ++i)
        {
            mtl::RenderPipelineColorAttachmentDescriptor& a = d.colorAttachments[i];
            a.pixelFormat = formats.colors[i];
            if (a.pixelFormat == 0 || key.blend == nullptr)
                continue;
            // Without separate blending per target, entry 0 applies to all the colour attachments;
            // with it, attachment i takes entry i.
            const GfxRenderTargetBlend& entry = key.blend->renderTargets[key.blend->separateMRTBlend != 0 ? i : 0];
            if (IsDefaultBlend(entry))
                continue;
            if (!IsBlendableColorFormat(a.pixelFormat))
            {
                PrintConsole("Metal: Blending not supported for format %d\n", (int)a.pixelFormat);
                continue;
            }
            a.blendingEnabled = true;
            a.rgbBlendOperation = BlendOperationOf(entry.blendOp);
            a.alphaBlendOperation = BlendOperationOf(entry.blendOpAlpha);
            a.sourceRGBBlendFactor = BlendFactorOf(entry.srcBlend);
            a.sourceAlphaBlendFactor = BlendFactorOf(entry.srcBlendAlpha);
            a.destinationRGBBlendFactor = BlendFactorOf(entry.dstBlend);
            a.destinationAlphaBlendFactor = BlendFactorOf(entry.dstBlendAlpha);
            a.writeMask = entry.writeMask;
        }
        // The vertex function is requested without a remap, while the fragment function depends on
        // the key's remap value. Two keys that differ there can therefore need two states from the
        // same fragment program.
        mtl::Function* vertexFunction = vertex->GetFunction(kMetalNoRemap);
        d.vertexFunction = vertexFunction;
        d.fragmentFunction = fragment->GetFunction(key.fragmentRemapKey);
        if (!fragment->GetLabel().empty())
            d.label = fragment->GetLabel();
        // The vertex layout is derived from the function's reflected attributes, so a null
        // function leaves no descriptor to fill. Creation still goes on, and the device reports
        // the outcome.
        if (vertexFunction != nullptr)
        {
            d.hasVertexDescriptor = true;
            FillVertexDescriptor(d.vertexDescriptor, key, *vertex, *vertexFunction);
        }
        if (key.tessellation != 0)
        {
            d.tessellationPartitionMode = vertex->partitionMode;
            d.maxTessellationFactor = std::min<uint32_t>(vertex->maxTessellationFactor, 16);
            d.tessellationFactorScaleEnabled = false;
            d.tessellationFactorFormat = 0;
            d.tessellationControlPointIndexType = 0;
            d.tessellationFactorStepFunction = (uint32_t)vertex->factorStepFunction;
            d.tessellationOutputWindingOrder = vertex->windingOrder;
        }
        mtl::Error* error = nullptr;
        // An error is logged but does not decide the result: whatever the device returned goes
        // back to the caller, who must expect null.
        mtl::RenderPipelineState* state = device->newRenderPipelineStateWithDescriptor(d, &error);
        if (error != nullptr)
        {
            PrintConsole("%s", FormatString("Metal: Error creating pipeline state (%s): %s\n%s", vertex->GetLabel().c_str(),
                                        error->localizedDescription().c_str(), error->localizedFailureReason().c_str())
                                     .c_str());
        }
        return state;
    }
}

struct MetalPipelineCache
{
    GfxDoubleCache<metal::PipeKey, mtl::RenderPipelineState*> cache;

    ~MetalPipelineCache()
    {
        // The map holds raw pointers, so the references have to be given up before Clear drops
        // them. The null check is needed because the creating callback can return null.
        cache.ForEachValue([](mtl::RenderPipelineState* state) {
            if (state != nullptr)
                state->release();
        });
        cache.Clear();
    }
};

MetalPipelineCache* NewMetalPipelineCache()
{
    return NewGfxDeviceObject<MetalPipelineCache>();
}

void DeleteMetalPipelineCache(MetalPipelineCache* cache)
{
    DeleteGfxDeviceObject(cache);
}

mtl::RenderPipelineState* GpuProgramMetal::GetPipelineState(const metal::PipeKey& key)
{
    if (m_Pipelines == nullptr)
        return nullptr;
    // The callback runs on a miss. It gives null when there is no device or when the key's format
    // index is past the device's list, so that the list is not read out of range.
    return m_Pipelines->cache.FindOrInsert(key, [&key]() -> mtl::RenderPipelineState* {
        GfxDeviceMetal* device = GetMetalDevice();
        if (device == nullptr || key.renderTargetFormatIndex >= device->GetRenderTargetFormatCount())
            return nullptr;
        return metal::CreateRenderPipelineState(GetMetalDeviceObject(), key, device->GetRenderTargetFormats(key.renderTargetFormatIndex));
    });
}
