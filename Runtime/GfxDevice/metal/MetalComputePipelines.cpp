/*
 * Builds compute pipeline states on demand and keeps them in a map owned by the device.
 * GetComputePipeline looks a key up and, on a miss, fills a descriptor, compiles it and stores the
 * result under that key. DestroyComputeLayer later releases the states, along with the functions
 * that some entries hold.
 */
#include "Runtime/GfxDevice/metal/MetalComputePipelines.h"

#include <tuple>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

namespace metal
{
    // Orders keys for the map, comparing pointers by address and not by content. A field that
    // changes the pipeline has to take part here, or two different pipelines would share an entry.
    // Strides are packed a byte apart: 12, 16, 0, 0 becomes 0x100C.
    bool ComputePipeKey::operator<(const ComputePipeKey& o) const
    {
        const auto strides = [](const ComputePipeKey& k) {
            return (uint32_t)k.streamStrides[0] | (uint32_t)k.streamStrides[1] << 8 | (uint32_t)k.streamStrides[2] << 16 |
                   (uint32_t)k.streamStrides[3] << 24;
        };
        return std::make_tuple(function, stageInSource, declaration, indexType, firstBuffer, strides(*this)) <
               std::make_tuple(o.function, o.stageInSource, o.declaration, o.indexType, o.firstBuffer, strides(o));
    }

    namespace
    {
        void FillStageInput(mtl::ComputePipelineDescriptor& d, const ComputePipeKey& key)
        {
            mtl::StageInputOutputDescriptor& stageIn = d.stageInputDescriptor;
            // Threads step through the vertices, through the indices when there are any.
            const uint32_t stepFunction = key.indexType != 0 ? 7 : 5;
            LayOutVertexStreams(stageIn.attributes, stageIn.layouts, *key.declaration, *key.stageInSource, key.firstBuffer,
                                key.streamStrides, stepFunction);
            if (key.indexType != 0)
            {
                stageIn.indexType = key.indexType == 4 ? 1 : 0;
                // The index buffer takes the slot just below the vertex streams: with firstBuffer
                // 5 it is bound at 4. An indexed key needs firstBuffer of at least 1, or the
                // subtraction wraps.
                stageIn.indexBufferIndex = key.firstBuffer - 1u;
            }
            d.hasStageInput = true;
        }
    }
}

// The cache owns the returned state, so callers must not release it, and they must be ready for
// null.
mtl::ComputePipelineState* GfxDeviceMetalBase::GetComputePipeline(const metal::ComputePipeKey& key)
{
    if (m_ComputePipelines == nullptr)
        m_ComputePipelines = NewGfxDeviceObject<MetalComputePipelineCache>();
    const auto found = m_ComputePipelines->pipelines.find(key);
    if (found != m_ComputePipelines->pipelines.end())
        return found->second;

    const GraphicsCapsMetal& caps = GetGraphicsCaps().metal;
    mtl::ComputePipelineDescriptor d;
    d.computeFunction = key.function;
    if (caps.hasPipelineLabels && key.function != nullptr)
        d.label = key.function->label();
    // Both pointers are dereferenced when the layout is filled, so a key lacking either one gets
    // no stage input.
    if (key.stageInSource != nullptr && key.declaration != nullptr)
        metal::FillStageInput(d, key);

    mtl::ComputePipelineState* state = nullptr;
    mtl::Device* device = GetMetalDeviceObject();
    if (device != nullptr && key.function != nullptr)
    {
        mtl::Error* error = nullptr;
        // The function-only call carries neither the label nor the stage input set above.
        if (caps.hasPipelineDescriptors)
            state = device->newComputePipelineStateWithDescriptor(d, 0, nullptr, &error);
        else
            state = device->newComputePipelineStateWithFunction(key.function, &error);
        if (error != nullptr)
            PrintConsole("%s", FormatString("Metal: Error creating compute pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                                            error->localizedFailureReason().c_str())
                                   .c_str());
    }
    // A failure is cached as null too, so the same key is not compiled or logged again.
    m_ComputePipelines->pipelines.emplace(key, state);
    return state;
}

void GfxDeviceMetalBase::DestroyComputeLayer()
{
    // Cleared before the early return, so the program is dropped even if no pipeline was ever
    // requested.
    m_ComputeProgram = nullptr;
    if (m_ComputePipelines == nullptr)
        return;
    for (auto& [key, state] : m_ComputePipelines->pipelines)
    {
        // Releases one function reference per plain entry, even where the state is null, so each
        // such entry must have been given a reference of its own. Keys with a stage-in source
        // leave their function alone.
        metal::Release(state);
        // A plain program's cache entry holds its function.
        if (key.stageInSource == nullptr && key.function != nullptr)
            key.function->release();
    }
    DeleteGfxDeviceObject(m_ComputePipelines);
}
