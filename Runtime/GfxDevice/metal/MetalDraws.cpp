// Buffer bindings and draws of the Metal device: bindings are staged per
// stage and sent as one encoder call per contiguous run of changes; every
// draw applies the recorded state, binds its streams and counts itself.

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalDrawBatch.h"

namespace
{
    // Positions in a range of four words, where -1 means empty. The pending pair covers the slots
    // changed since the last flush; the accumulated pair keeps growing across flushes until
    // ResetStageBindings.
    enum RangeWord
    {
        kAccumulatedFirst = 0,
        kPendingFirst = 1,
        kAccumulatedLast = 2,
        kPendingLast = 3,
    };
    // Object changes and offset changes are tracked apart, so that a flush can tell when only an
    // offset moved.
    enum RangeKind
    {
        kObjectsChanged = 0,
        kOffsetsChanged = 1,
    };

    // Widens both pairs to include the index. Marking 5 and then 2 gives a pending range of 2 to
    // 5, so slots 3 and 4 are sent again as well, with their current values.
    void MarkRange(int32_t (&range)[4], int32_t index)
    {
        if (range[kPendingFirst] < 0)
        {
            range[kPendingFirst] = index;
            range[kPendingLast] = index;
        }
        else
        {
            range[kPendingFirst] = std::min(range[kPendingFirst], index);
            range[kPendingLast] = std::max(range[kPendingLast], index);
        }
        if (range[kAccumulatedFirst] < 0)
        {
            range[kAccumulatedFirst] = range[kPendingFirst];
            range[kAccumulatedLast] = index;
        }
        else
        {
            range[kAccumulatedFirst] = std::min(range[kAccumulatedFirst], range[kPendingFirst]);
            range[kAccumulatedLast] = std::max(range[kAccumulatedLast], index);
        }
    }

    // Leaves the accumulated pair alone; only the changes waiting to be sent are forgotten.
    void ClearPending(int32_t (&range)[4])
    {
        range[kPendingFirst] = -1;
        range[kPendingLast] = -1;
    }

    mtl::PrimitiveType PrimitiveOf(int32_t topology)
    {
        switch (topology)
        {
            case 1: return mtl::PrimitiveTypeTriangleStrip;
            case 3: return mtl::PrimitiveTypeLine;
            case 4: return mtl::PrimitiveTypeLineStrip;
            case 5: return mtl::PrimitiveTypePoint;
            default: return mtl::PrimitiveTypeTriangle; // triangles, and quads already made triangles
        }
    }

    // Counts primitives for the statistics. A strip of 5 vertices has 3 triangles, and a strip too
    // short for one has 0 instead of wrapping around. Quads count as two triangles each, leftovers
    // dropped: 10 vertices make 10 / 4 * 2 = 4.
    uint64_t PrimitivesOf(int32_t topology, uint64_t count)
    {
        switch (topology)
        {
            case 1: return count >= 2 ? count - 2 : 0;
            case 2: return count / 4 * 2;
            case 3: return count / 2;
            case 4: return count != 0 ? count - 1 : 0;
            case 5: return count;
            default: return count / 3;
        }
    }

    // A format of 4 selects 32-bit indices and other values 16-bit ones.
    mtl::IndexType IndexTypeOf(const MetalBufferRecord& indexBuffer)
    {
        return indexBuffer.indexFormat == 4 ? mtl::IndexTypeUInt32 : mtl::IndexTypeUInt16;
    }
}

// Copies argument words out of a buffer for the CPU. It fails, leaving words untouched, when the
// buffer has no CPU-visible contents or the range would run past its end. It does not wait for the
// GPU; IndirectArguments does that beforehand.
bool ReadMetalBufferWords(const MetalBufferRecord& arguments, uint32_t offset, uint32_t* words, int32_t count)
{
    mtl::Buffer* buffer = arguments.buffer;
    const uint8_t* contents = buffer != nullptr ? static_cast<const uint8_t*>(buffer->contents()) : nullptr;
    const uint64_t start = arguments.DataStart() + offset;
    if (contents == nullptr || start + 4u * (uint64_t)count > buffer->length())
        return false;
    std::memcpy(words, contents + start, 4u * (size_t)count);
    return true;
}

// Forgets a stage's bindings and drops the references to its buffers. Binding the same buffer
// afterwards counts as a change again, so it is sent to an encoder that does not have it yet. The
// stage is not checked here and must be valid.
void GfxDeviceMetalBase::ResetStageBindings(int32_t stage)
{
    for (int32_t kind = 0; kind < 2; ++kind)
        for (int32_t& word : m_ChangedRanges[stage][kind])
            word = -1;
    for (int32_t i = 0; i < kBindingsPerStage; ++i)
    {
        metal::Release(m_Buffers[stage][i]);
        m_BufferOffsets[stage][i] = 0;
    }
}

// Records a binding and marks it for the next flush. Stage 0 is compute, 1 vertex and 2 fragment;
// a stage or index out of range is ignored. Setting what is already bound marks nothing, so
// repeated binds cost no encoder call.
void GfxDeviceMetalBase::SetBuffer(int32_t stage, int32_t index, mtl::Buffer* buffer, uint32_t offset, bool flushNow)
{
    if (stage < 0 || stage >= kBindingStages || index < 0 || index >= kBindingsPerStage)
        return;
    int32_t (&objects)[4] = m_ChangedRanges[stage][kObjectsChanged];
    int32_t (&offsets)[4] = m_ChangedRanges[stage][kOffsetsChanged];
    if (m_Buffers[stage][index] != buffer)
    {
        // The slot holds its own reference, so the buffer stays alive while it is bound here.
        metal::Assign(m_Buffers[stage][index], buffer);
        MarkRange(objects, index);
        m_BufferOffsets[stage][index] = offset;
        // A new object marks the offset range too, even at an equal offset, because
        // FlushBufferBindings looks for work only in that range.
        MarkRange(offsets, index);
    }
    else if (m_BufferOffsets[stage][index] != offset)
    {
        m_BufferOffsets[stage][index] = offset;
        MarkRange(offsets, index);
        // Alone, an offset change goes out at once with the offset-only call.
        if (objects[kPendingFirst] < 0)
            FlushBufferBindings(stage, stage);
    }
    if (flushNow)
        FlushBufferBindings(stage, stage);
}

// Sends the pending range of each stage as one call. Changes at slots 2 and 5 give first 2 and
// count 4, so the unchanged slots between them go along. Stages outside 0 to 2 are left out.
void GfxDeviceMetalBase::FlushBufferBindings(int32_t firstStage, int32_t lastStage)
{
    const bool offsetOnlyCalls = GetGraphicsCaps().metal.hasBufferOffsetRebinding;
    for (int32_t stage = std::max(firstStage, 0); stage <= lastStage && stage <= 2; ++stage)
    {
        int32_t (&objects)[4] = m_ChangedRanges[stage][kObjectsChanged];
        int32_t (&offsets)[4] = m_ChangedRanges[stage][kOffsetsChanged];
        if (offsets[kPendingFirst] < 0)
            continue;
        const int32_t first = offsets[kPendingFirst];
        const int32_t count = offsets[kPendingLast] - first + 1;
        // The offset-only call suits a single slot whose buffer is already on the encoder, and
        // only devices that support it; otherwise the buffer is set again with its new offset.
        const bool offsetOnly = count == 1 && objects[kPendingFirst] < 0 && offsetOnlyCalls;
        mtl::Buffer* const* buffers = &m_Buffers[stage][first];
        // Offsets are stored in 32 bits, while the encoder's array calls take size_t, so the range
        // is widened into a local copy.
        size_t wide[kBindingsPerStage];
        for (int32_t i = 0; i < count; ++i)
            wide[i] = m_BufferOffsets[stage][first + i];
        if (stage == 0)
        {
            mtl::ComputeCommandEncoder* encoder = m_Command.GetComputeEncoder();
            // Without an encoder the pending range is kept, here and for the render stages below,
            // so a later flush still sends it.
            if (encoder == nullptr)
                continue;
            if (offsetOnly)
                encoder->setBufferOffset(wide[0], first);
            else if (count == 1)
                encoder->setBuffer(buffers[0], wide[0], first);
            else
                encoder->setBuffers(buffers, wide, first, count);
        }
        else
        {
            mtl::RenderCommandEncoder* encoder = m_Command.renderEncoder;
            if (encoder == nullptr)
                continue;
            const bool vertex = stage == 1;
            if (offsetOnly)
                vertex ? encoder->setVertexBufferOffset(wide[0], first) : encoder->setFragmentBufferOffset(wide[0], first);
            else if (count == 1)
                vertex ? encoder->setVertexBuffer(buffers[0], wide[0], first) : encoder->setFragmentBuffer(buffers[0], wide[0], first);
            else
                vertex ? encoder->setVertexBuffers(buffers, wide, first, count) : encoder->setFragmentBuffers(buffers, wide, first, count);
        }
        ClearPending(objects);
        ClearPending(offsets);
    }
}

// Stages a compute buffer by id; an unknown id does nothing. A stage outside 0 to 2 skips the
// binding, yet markWritten still records the write.
void GfxDeviceMetalBase::BindComputeBufferById(uint32_t bufferId, int32_t index, int32_t stage, bool markWritten)
{
    MetalBufferRecord* record = FindComputeBuffer(bufferId);
    if (record == nullptr)
        return;
    if (stage >= 0 && stage <= 2)
    {
        record->lastUseFrame = metal::CurrentFrame();
        SetBuffer(stage, index, record->buffer, record->buffer != nullptr ? (uint32_t)record->DataStart() : 0, false);
    }
    if (markWritten)
    {
        record->written = true;
        // The writing command buffer is remembered so that WaitForBufferWriter can wait for it
        // before the CPU reads the contents.
        metal::Assign(record->lastWriter, m_Command.commandBuffer);
        if (record->hasCounter)
            metal::Assign(record->counterWriter, m_Command.commandBuffer);
    }
}

// Blocks until the last recorded GPU write to the buffer has finished. It may end the render pass
// and commit the current command buffer, so it must run before a draw's state is applied.
void GfxDeviceMetalBase::WaitForBufferWriter(MetalBufferRecord& buffer)
{
    mtl::CommandBuffer* writer = buffer.lastWriter;
    if (writer == nullptr)
        return;
    if (writer == m_Command.commandBuffer)
    {
        // Still being recorded: it must reach the GPU first.
        EndCurrentRenderPass(true);
        m_Command.CommitCommandBuffer(kMetalCommitWaitCompleted);
        // The committed command buffer cannot take more commands, so the work that follows gets a
        // new one.
        m_Command.EnsureCommandBuffer();
    }
    else if (writer->status() != mtl::CommandBufferStatusCompleted)
        writer->waitUntilCompleted();
    // Once the write is done the record forgets its writer, and further reads return at once until
    // the buffer is written again.
    metal::Release(buffer.lastWriter);
}

// Writes the base instance and instance count for programs that have an instancing buffer. A count
// of 0 or less is stored as 1. The block is bound after the write, even when there is no such
// buffer.
void GfxDeviceMetalBase::SetInstancingConstants(uint32_t baseInstance, int32_t instanceCount)
{
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    const int32_t record = pool.GetInstancingRecord();
    if (record >= 0)
    {
        const uint32_t words[4] = {baseInstance, instanceCount > 0 ? (uint32_t)instanceCount : 1u, 0, 0};
        pool.WriteData(record, 0, words, sizeof(words));
    }
    pool.BindPerDrawBlock(*this);
}

// Adds a draw to the frame's statistics: 36 triangle indices with 2 instances add 24 primitives
// and 72 vertices. Only the first range of a call counts as a batch, while each range counts as a
// draw call.
void GfxDeviceMetalBase::CountDraw(int32_t topology, uint32_t count, uint32_t instances, bool firstRange)
{
    FrameStats& stats = MutableFrameStats();
    const uint64_t primitives = PrimitivesOf(topology, count) * instances;
    stats.drawCalls += 1;
    if (firstRange)
        stats.batches += 1;
    stats.primitives += primitives;
    stats.triangles += primitives;
    stats.vertices += (uint64_t)count * instances;
}

// Parks the arguments in m_PendingDraw so that the callback can repeat the draw for each eye. It
// holds the caller's pointers without copying the data behind them, so it is cleared before
// returning.
void GfxDeviceMetalBase::DrawBuffers(GfxBuffer* indexBuffer, int32_t, const GfxVertexStream* streams, int32_t streamCount,
                                     const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    // Drawn once, or once for each eye, as the stereo plan says.
    m_PendingDraw = PendingDraw{indexBuffer, streams, streamCount, ranges, rangeCount, declaration};
    DrawStereoPasses([this](bool instanceEye) { StereoDraw(instanceEye); });
    m_PendingDraw = PendingDraw();
    AfterDrawCall();
}

// One pass of the pending draw. The state is applied anew each time, as the matrices and the
// target may differ between eyes. With instanceEye the shift of 1 doubles the instances.
void GfxDeviceMetalBase::StereoDraw(bool instanceEye)
{
    const PendingDraw& draw = m_PendingDraw;
    if (draw.declaration == nullptr)
        return;
    metal::PipeKey key;
    if (ApplyDrawState(draw.declaration, draw.streams, draw.streamCount, true, key))
        DrawBuffersImpl(key, draw.indexBuffer, draw.streams, draw.streamCount, draw.ranges, draw.rangeCount, instanceEye ? 1 : 0);
}

void GfxDeviceMetalBase::AfterDrawCall()
{
    GetStereo().EndStereoDraw();
}

// Issues one encoder draw per range. It expects a key from a successful ApplyDrawState, since
// firstVertexBuffer has to match the pipeline that is set.
void GfxDeviceMetalBase::DrawBuffersImpl(const metal::PipeKey& key, GfxBuffer* indexBuffer, const GfxVertexStream* streams,
                                         int32_t streamCount, const GfxDrawRange* ranges, int32_t rangeCount, int32_t instanceShift)
{
    mtl::RenderCommandEncoder* encoder = m_Command.renderEncoder;
    if (encoder == nullptr)
        return;
    // A tessellating vertex program draws patches after its hull kernel.
    if (key.tessellation != 0)
    {
        DrawTessellated(key, indexBuffer, streams, streamCount, ranges, rangeCount, instanceShift);
        return;
    }
    MetalBufferRecord* indices = AsMetalBufferRecord(indexBuffer);
    const int32_t frame = metal::CurrentFrame();
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const GfxDrawRange& range = ranges[r];
        SetInstancingConstants(range.baseInstance, (int32_t)range.instanceCount);
        BindVertexStreams(1, key.firstVertexBuffer, streams, streamCount, range.baseVertex);
        // The constants and streams above are only staged, so they must be flushed before the draw
        // call reads them.
        FlushBufferBindings(1, 2);
        // A count of 0 still draws one instance. For both eyes 3 instances become 3 << 1 = 6,
        // while the constants keep the count of 3.
        const uint32_t instances = std::max<uint32_t>(range.instanceCount, 1) << instanceShift;
        const mtl::PrimitiveType primitive = PrimitiveOf(range.topology);
        // Without an index buffer the range's vertex fields are used instead of its index fields.
        if (indices != nullptr && indices->buffer != nullptr)
        {
            encoder->drawIndexedPrimitives(primitive, range.indexCount, IndexTypeOf(*indices), indices->buffer,
                                           indices->DataStart() + range.firstIndexByte, instances);
            indices->lastUseFrame = frame;
            CountDraw(range.topology, range.indexCount, instances, r == 0);
        }
        else
        {
            encoder->drawPrimitives(primitive, range.firstVertex, range.vertexCount, instances);
            CountDraw(range.topology, range.vertexCount, instances, r == 0);
        }
    }
}

// Binds up to four streams, as many as the pipeline key has strides for, in consecutive slots from
// first. A missing stream is skipped, and its slot keeps what it had.
void GfxDeviceMetalBase::BindVertexStreams(int32_t stage, uint32_t first, const GfxVertexStream* streams, int32_t streamCount,
                                           uint32_t baseVertex)
{
    const int32_t frame = metal::CurrentFrame();
    for (int32_t j = 0; j < streamCount && j < 4; ++j)
    {
        MetalBufferRecord* stream = AsMetalBufferRecord(streams[j].buffer);
        if (stream == nullptr)
            continue;
        // The base vertex is applied as a byte offset, because the draw calls here pass none: base
        // vertex 100 at stride 32 moves the start by 3200 bytes.
        const uint32_t offset = (uint32_t)stream->DataStart() + baseVertex * streams[j].stride;
        SetBuffer(stage, (int32_t)first + j, stream->buffer, offset, false);
        stream->lastUseFrame = frame;
    }
}

// Issues a draw whose counts lie in a buffer. Normally the GPU reads them there; with cpuFallback
// they are read now and passed to a direct draw. If that read fails, nothing is drawn.
void GfxDeviceMetalBase::DrawIndirectArguments(int32_t topology, GfxBuffer* indexBuffer, MetalBufferRecord& arguments, uint32_t offset,
                                               bool cpuFallback)
{
    mtl::RenderCommandEncoder* encoder = m_Command.renderEncoder;
    if (encoder == nullptr || arguments.buffer == nullptr)
        return;
    const int32_t frame = metal::CurrentFrame();
    const mtl::PrimitiveType primitive = PrimitiveOf(topology);
    MetalBufferRecord* indices = AsMetalBufferRecord(indexBuffer);
    arguments.lastUseFrame = frame;
    if (indices != nullptr)
    {
        // An index buffer without storage skips the draw rather than turning it into a non-indexed
        // one.
        if (indices->buffer == nullptr)
            return;
        indices->lastUseFrame = frame;
        if (!cpuFallback)
        {
            encoder->drawIndexedPrimitives(primitive, IndexTypeOf(*indices), indices->buffer, indices->DataStart(), arguments.buffer,
                                           arguments.DataStart() + offset);
            return;
        }
        uint32_t words[2];
        // The first two words are the index count and the instance count.
        if (ReadMetalBufferWords(arguments, offset, words, 2))
            encoder->drawIndexedPrimitives(primitive, words[0], IndexTypeOf(*indices), indices->buffer, indices->DataStart(), words[1]);
        return;
    }
    if (!cpuFallback)
    {
        encoder->drawPrimitivesIndirect(primitive, arguments.buffer, arguments.DataStart() + offset);
        return;
    }
    uint32_t words[3];
    // The words hold vertex count, instance count and first vertex, but the call takes the first
    // vertex before the counts, hence the order 2, 0, 1.
    if (ReadMetalBufferWords(arguments, offset, words, 3))
        encoder->drawPrimitives(primitive, words[2], words[0], words[1]);
}

// Finds the argument buffer and decides who reads it; null for an unknown id. Callers use it
// before ApplyDrawState, because the wait inside may close the render pass and replace the command
// buffer, losing state already applied.
MetalBufferRecord* GfxDeviceMetalBase::IndirectArguments(uint32_t argumentBuffer, bool& cpuFallback)
{
    MetalBufferRecord* arguments = FindComputeBuffer(argumentBuffer);
    // A device without indirect draws cannot run the indirect calls, indexed
    // or not: the CPU reads the arguments, once a compute pass of this frame
    // that writes them has finished.
    cpuFallback = !GetGraphicsCaps().metal.hasIndirectDraws;
    if (arguments != nullptr && cpuFallback)
        WaitForBufferWriter(*arguments);
    return arguments;
}

void GfxDeviceMetalBase::DrawBuffersIndirect(GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                                             VertexDeclaration* declaration, int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset)
{
    bool cpuFallback = false;
    MetalBufferRecord* arguments = IndirectArguments(argumentBuffer, cpuFallback);
    if (arguments == nullptr)
        return;
    metal::PipeKey key;
    if (ApplyDrawState(declaration, streams, streamCount, true, key))
    {
        const int32_t frame = metal::CurrentFrame();
        for (int32_t i = 0; i < streamCount && i < 4; ++i)
        {
            MetalBufferRecord* stream = AsMetalBufferRecord(streams[i].buffer);
            if (stream == nullptr)
                continue;
            // No base vertex is added here, as it is not known on this side; each stream starts at
            // its buffer's data.
            SetBuffer(1, key.firstVertexBuffer + i, stream->buffer, (uint32_t)stream->DataStart(), false);
            stream->lastUseFrame = frame;
        }
        // The real instance count is in the argument buffer, so the constants get base 0 and the
        // smallest count, 1.
        SetInstancingConstants(0, 0);
        FlushBufferBindings(1, 2);
        DrawIndirectArguments(topology, indexBuffer, *arguments, argumentOffset, cpuFallback);
    }
    AfterDrawCall();
}

// Draws without vertex buffers, so the vertex program has to make its vertices from the vertex
// index or from buffers it reads itself. A negative vertex count is taken as 0.
void GfxDeviceMetalBase::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    metal::PipeKey key;
    if (!ApplyDrawState(nullptr, nullptr, 0, true, key))
        return;
    // Single-pass instanced stereo draws each instance once per eye: 3 instances become 6, and a
    // count of 0 becomes 1 and then 2.
    const uint32_t instances = (uint32_t)std::max(instanceCount, 1) * (GetRenderState().singlePassStereo == kSinglePassStereoInstancing ? 2u : 1u);
    m_Command.renderEncoder->drawPrimitives(PrimitiveOf(topology), 0, (size_t)std::max(vertexCount, 0), instances);
    AfterDrawCall();
    CountDraw(topology, (uint32_t)std::max(vertexCount, 0), instances, true);
}

void GfxDeviceMetalBase::DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                                 int32_t startIndex)
{
    MetalBufferRecord* indices = AsMetalBufferRecord(indexBuffer);
    // Checked before the state is applied, so a call without indices leaves the encoder and the
    // stereo state alone.
    if (indices == nullptr || indices->buffer == nullptr)
        return;
    metal::PipeKey key;
    if (!ApplyDrawState(nullptr, nullptr, 0, true, key))
        return;
    const uint32_t instances = (uint32_t)std::max(instanceCount, 1) * (GetRenderState().singlePassStereo == kSinglePassStereoInstancing ? 2u : 1u);
    const mtl::IndexType type = IndexTypeOf(*indices);
    // The encoder wants a byte offset: start index 10 is 20 bytes in for 16-bit indices and 40 for
    // 32-bit ones. A negative start is taken as 0.
    const size_t offset = indices->DataStart() + (size_t)std::max(startIndex, 0) * (type == mtl::IndexTypeUInt32 ? 4u : 2u);
    m_Command.renderEncoder->drawIndexedPrimitives(PrimitiveOf(topology), (size_t)std::max(indexCount, 0), type, indices->buffer, offset, instances);
    indices->lastUseFrame = metal::CurrentFrame();
    AfterDrawCall();
    CountDraw(topology, (uint32_t)std::max(indexCount, 0), instances, true);
}

void GfxDeviceMetalBase::DrawNullGeometryIndirect(int32_t topology, uint32_t argumentBuffer, uint32_t offset)
{
    DrawNullGeometryIndirectImpl(topology, nullptr, argumentBuffer, offset);
}

void GfxDeviceMetalBase::DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentBuffer, uint32_t offset)
{
    // A null index buffer has to stop here, since the shared method below would take it as a
    // request for a non-indexed draw.
    if (indexBuffer != nullptr)
        DrawNullGeometryIndirectImpl(topology, indexBuffer, argumentBuffer, offset);
}

// Shared by the indexed and non-indexed forms; a null indexBuffer selects the latter. The
// arguments are fetched first because a wait for their writer could end the pass that
// ApplyDrawState sets up.
void GfxDeviceMetalBase::DrawNullGeometryIndirectImpl(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentBuffer, uint32_t offset)
{
    bool cpuFallback = false;
    MetalBufferRecord* arguments = IndirectArguments(argumentBuffer, cpuFallback);
    if (arguments == nullptr)
        return;
    metal::PipeKey key;
    if (!ApplyDrawState(nullptr, nullptr, 0, true, key))
        return;
    DrawIndirectArguments(topology, indexBuffer, *arguments, offset, cpuFallback);
    AfterDrawCall();
}

// Runs many draws after a single BeforeDrawCall. Ranges, textures and geometries are flat arrays
// read by cursors that only move forward, so each draw must consume exactly its own entries, even
// when it is skipped.
void GfxDeviceMetalBase::DrawBuffersBatch(const MetalDrawBatch& batch)
{
    BeforeDrawCall();
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    MetalScratchRef perDraw;
    uint32_t slotSize = 0;
    if (batch.perDrawSize > 0 && batch.drawCount > 0)
    {
        MetalScratchBuffer& scratch = static_cast<GfxDeviceMetal*>(this)->GetFrameScratch();
        // Rounded up to a multiple of 64 so that each draw's block starts aligned: 80 bytes take a
        // slot of 128.
        slotSize = (batch.perDrawSize + 63u) & ~63u;
        uint8_t* memory = scratch.Allocate(slotSize * (uint32_t)batch.drawCount, &perDraw, 64);
        // The last draw's buffer reads the whole constant buffer's size.
        if (memory != nullptr && perDraw.size < slotSize * (uint32_t)(batch.drawCount - 1) + batch.constantBufferSize)
        {
            // Wider slots make room for the last read. With 10 slots of 128 bytes the last starts
            // at 1152, and a 256-byte constant buffer would need 1408 of 1280 bytes; slots of 256
            // give 2560.
            slotSize = std::max(slotSize, (batch.constantBufferSize + 63u) & ~63u);
            memory = scratch.Allocate(slotSize * (uint32_t)batch.drawCount, &perDraw, 64);
        }
        if (memory != nullptr && batch.perDrawData != nullptr)
            for (int32_t i = 0; i < batch.drawCount; ++i)
                std::memcpy(memory + (size_t)slotSize * (size_t)i, batch.perDrawData + (size_t)batch.perDrawSize * (size_t)i, batch.perDrawSize);
    }
    const GfxDrawRange* ranges = batch.ranges;
    const GfxTextureBinding* textures = batch.textures;
    const MetalBatchGeometry* geometry = nullptr;
    int32_t nextGeometry = 0;
    for (int32_t d = 0; d < batch.drawCount; ++d)
    {
        const MetalBatchDraw& draw = batch.draws[d];
        const bool flip = (draw.flags & kMetalBatchFlipWinding) != 0;
        // Set before ApplyDrawState, which sends the winding along with the other raster state.
        if (flip != (m_FlipWinding != 0))
            SetFlipWinding(flip);
        if (draw.fragmentTextureCount != 0 && textures != nullptr)
        {
            SetTextures(2, draw.fragmentTextureCount, textures);
            // For one draw the texture array holds these fragment textures first, then the
            // material's vertex textures, then its fragment textures.
            textures += draw.fragmentTextureCount;
        }
        // The first draw takes a geometry even without the flag; later draws without it share the
        // current one.
        if ((draw.flags & kMetalBatchNextGeometry) != 0 || geometry == nullptr)
            geometry = &batch.geometries[nextGeometry++];
        const GfxDrawRange* drawRanges = ranges;
        // Moved on before the state is applied, so a draw skipped below does not leave its ranges
        // to the next one.
        ranges += draw.rangeCount;
        metal::PipeKey key;
        // Passes false because BeforeDrawCall has already run for the whole batch.
        if (!ApplyDrawState(geometry->declaration, geometry->streams, geometry->streamCount, false, key))
        {
            // Skip its material's textures too, so that the next draw takes its own.
            if ((draw.flags & kMetalBatchMaterialChanged) != 0 && textures != nullptr)
                textures += draw.materialTextureCounts[0] + draw.materialTextureCounts[1];
            continue;
        }
        bool registered = false;
        for (int32_t stage = 1; stage <= 2 && perDraw.buffer != nullptr; ++stage)
        {
            // Stage 1 tests bit 25 and stage 2 bit 26. A mask of 0x02000030 therefore binds the
            // vertex stage alone, at index (mask >> 4) & 0xF = 3.
            if ((batch.perDrawMask & (1u << (24 + stage))) == 0)
                continue;
            const int32_t bindIndex = (int32_t)((batch.perDrawMask >> (stage * 4)) & 0xF);
            // The buffer is shared by the batch, and the offset selects this draw's slot: draw 3
            // with slots of 128 bytes reads from 384.
            pool.RegisterExternalBuffer(stage, bindIndex, batch.perDrawSize, 2, perDraw, slotSize * (uint32_t)d);
            registered = true;
        }
        // A draw without this flag registers no material buffer or textures and goes on with those
        // of an earlier draw.
        if ((draw.flags & kMetalBatchMaterialChanged) != 0)
        {
            for (int32_t stage = 1; stage <= 2 && draw.materialBuffer != nullptr; ++stage)
            {
                if ((batch.materialMask & (1u << (24 + stage))) == 0)
                    continue;
                const int32_t bindIndex = (int32_t)((batch.materialMask >> (stage * 4)) & 0xF);
                pool.RegisterExternalBuffer(stage, bindIndex, draw.materialSize, 3, *draw.materialBuffer, draw.materialOffset);
                registered = true;
            }
            for (int32_t stage = 1; stage <= 2 && textures != nullptr; ++stage)
            {
                const uint8_t count = draw.materialTextureCounts[stage - 1];
                if (count == 0)
                    continue;
                // The vertex stage comes first, matching the order of the counts and of the
                // texture array.
                SetTextures(stage, count, textures);
                textures += count;
            }
        }
        // Registered buffers have to be bound before the draw; DrawBuffersImpl then flushes
        // whatever is still staged.
        if (registered)
            pool.BindAll(*this);
        // The shift of 0 means that a batch does not double its instances for stereo.
        DrawBuffersImpl(key, geometry->indexBuffer, geometry->streams, geometry->streamCount, drawRanges, draw.rangeCount, 0);
    }
    AfterDrawCall();
}
