// Programs, draws, buffers, vertex declarations, vertex streams and the
// constant-buffer list of the OpenGL ES device.

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // These values index three arrays alike: m_MatrixPresent, the parameter set's builtinMatrices
    // and the variant's builtinLocations. Reordering them means changing whatever fills those
    // arrays in the same order.
    enum
    {
        kMatrixObjectToWorld,
        kMatrixWorldToObject,
        kMatrixView,
        kMatrixInverseView,
        kMatrixProjection,
        kMatrixViewProjection,
    };

    // Bits 4 to 8 of a target. A buffer with at least one of them set is registered by id, gets
    // the compute storage kind and is unbound before its storage is released.
    const uint32_t kComputeTargetBits = 0x1F0;

    // Chooses the pool kind from target and usage. The compute test comes first, so a buffer that
    // is both compute and index counts as compute.
    int DataBufferKind(const BufferGLES& buffer)
    {
        if (buffer.target & kComputeTargetBits)
            return kDataBufferCompute;
        // Usage 4 shares the kind of usage 1, and larger values are capped at 3. Usage 7 therefore
        // gives kDataBufferVertexStatic + 3 for a vertex buffer.
        const int usage = buffer.usage == 4 ? 1 : (int)std::min<uint32_t>(buffer.usage, 3);
        // Index buffers stop one kind earlier than vertex buffers: usage 3 becomes
        // kDataBufferIndexStatic + 2.
        if (buffer.IsIndex())
            return kDataBufferIndexStatic + std::min(usage, 2);
        return kDataBufferVertexStatic + usage;
    }
}

// Turns a vertex or index count into primitives for the frame statistics. Incomplete groups are
// dropped by the integer division, and an unknown topology counts as 0.
uint32_t PrimitiveCountForTopology(int32_t topology, uint32_t count)
{
    switch (topology)
    {
        case 0: return count / 3;
        // The count is unsigned, so subtracting 2 from 0 or 1 would wrap to a huge number; 5
        // vertices give 3 primitives.
        case 1: return count < 2 ? 0 : count - 2;
        // Each full group of four counts as two primitives, and dividing first drops the
        // remainder: 10 gives 2 * 2 = 4.
        case 2: return count / 4 * 2;
        case 3: return count / 2;
        case 4: return count == 0 ? 0 : count - 1;
        case 5: return count;
        default: return 0;
    }
}

// Walks the channels named by channelMask in ascending order, gives each the next attribute
// location and points it at its stream. Returns a mask of the locations bound, then disables those
// left enabled from earlier draws.
uint32_t BindVertexStreams(CallLayerGLES& layer, uint32_t channelMask, const VertexLayoutGLES& layout,
                           const GfxVertexStream* streams, int32_t streamCount, uint32_t firstVertex,
                           int32_t defaultVertexCount, GfxDevice* device)
{
    const int maximum = layer.Caps().gles.maxVertexAttributes;
    uint32_t bound = 0;
    int location = 0;
    // The second condition ends the loop after the highest set bit of the mask, so a mask of 0
    // does no work.
    for (int channel = 0; channel < kVertexChannelCountGLES && (1u << channel) <= channelMask; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const VertexChannelGLES& info = layout.channels[channel];
        const int stream = info.stream;
        GfxBuffer* source = nullptr;
        uint32_t stride = 0;
        // A stream index equal to streamCount is accepted on purpose: it selects the default
        // vertex buffer, which needs a device and a nonzero vertex count. A larger index leaves
        // the channel unbound.
        if (info.IsPresent() && stream <= streamCount)
        {
            if (stream < streamCount)
            {
                source = streams[stream].buffer;
                stride = streams[stream].stride;
            }
            else if (defaultVertexCount != 0 && device != nullptr)
                source = device->GetDefaultVertexBuffer(0, (uint32_t)defaultVertexCount, &stride);
        }
        const BufferGLES* buffer = source != nullptr ? AsBufferGLES(source) : nullptr;
        if (buffer != nullptr && buffer->buffer != nullptr)
        {
            if (location < maximum)
            {
                // The first vertex is folded into the byte offset, in 64 bits so the product
                // cannot wrap. Offset 12, stride 32 and first vertex 100 give 12 + 3200 = 3212.
                layer.SetVertexAttribute(location, buffer->buffer->GetName(), info.format, (int)(info.dimension & 15u), (int)stride,
                                         (uint64_t)info.offset + (uint64_t)stride * firstVertex);
                bound |= 1u << location;
            }
            else
                PrintConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", location, maximum);
        }
        // The location advances even when nothing was bound, so a missing channel does not shift
        // those after it. Mask 0b1011 gives channels 0, 1 and 3 the locations 0, 1 and 2.
        ++location;
    }
    // A limit of 16 makes the mask below 0xFFFF. A limit of 32 is handled apart, because shifting
    // a 32-bit value by 32 is undefined in C++.
    const int limit = std::min(maximum, (int)CallLayerGLES::kMaxVertexAttributes);
    // Attribute 0 stays enabled; the others not bound now are disabled in
    // ascending order, visiting only those that may be enabled (per draw).
    const uint32_t below = limit > 0 ? (limit >= 32 ? ~0u : (1u << limit) - 1u) : 0u;
    // Each step clears the lowest set bit. With locations 0 to 3 possibly enabled and 0 and 1
    // bound now, stale starts as 0b1100, and locations 2 and 3 are disabled.
    for (uint32_t stale = layer.MaybeEnabledVertexAttributes() & below & ~bound & ~1u; stale != 0; stale &= stale - 1)
        layer.DisableVertexAttribute(__builtin_ctz(stale));
    return bound;
}

// Programs.

void GfxDeviceGLES::ResetProgram()
{
    // The program, its parameters and the matrix flags are cleared together. UploadBuiltinMatrix
    // uses m_Program without a null check once a flag is true, so a flag must not outlive the
    // program.
    m_Program = nullptr;
    m_ProgramParameters = nullptr;
    for (bool& present : m_MatrixPresent)
        present = false;
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const void* propertyData)
{
    // The arrays run by pass stage: slot 1 is the vertex stage, whose program
    // holds the whole GLSL text; the data holds each stage's prepared values.
    GpuProgram* vertex = programs != nullptr ? programs[kShaderPassVertexStage] : nullptr;
    // Resetting first means that a missing vertex program, one of another kind or a missing
    // parameter set leaves no program bound, rather than the previous one.
    ResetProgram();
    const GpuProgramParameters* set = parameters != nullptr ? parameters[kShaderPassVertexStage] : nullptr;
    if (vertex != nullptr && vertex->m_Kind == kGpuProgramKindGLES && set != nullptr)
    {
        m_Program = static_cast<GlslGpuProgramGLES*>(vertex);
        // Only the pointer is kept and later draws read through it, so the parameter set must stay
        // alive until the program is reset or replaced.
        m_ProgramParameters = set;
        // The program binds its own buffers again.
        m_ConstantBuffers->ClearSlots();
        if (const auto* data = static_cast<const ShaderParamData*>(propertyData))
            m_Program->ApplyParameters(m_ApplicationCounter, *set, data->values[kShaderPassVertexStage], true, m_ProgramBridge);
        // The counter moves on after each application, so the next set of values arrives under a
        // different number. BindForDraw receives the current count at draw time.
        ++m_ApplicationCounter;
        m_Program->MarkForRebind();
    }
    if (m_ProgramParameters != nullptr)
        for (int i = 0; i < kGpuProgramBuiltinMatrixCount; ++i)
            m_MatrixPresent[i] = m_ProgramParameters->builtinMatrices[i].offset >= 0;
    // Uniform values belong to a GL program, so the world matrices have to be sent again after a
    // program change even if they did not change themselves.
    m_State.builtinMatricesDirty = true;
}

void GfxDeviceGLES::SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData)
{
    SetShadersThreadable(programs, reinterpret_cast<const GpuProgramParameters* const*>(parameterBlocks), propertyData);
}

void GfxDeviceGLES::SetShaderPropertySheet(const ShaderPropertySheet* properties)
{
    // Properties are applied to the program bound now. Without one they are dropped, not kept for
    // the next program, so SetShadersThreadable has to come first.
    if (properties == nullptr || m_Program == nullptr || m_ProgramParameters == nullptr)
        return;
    // The sheet's values are first laid out in temporary memory according to the parameter set. An
    // empty result returns early and leaves the application counter as it was.
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    PrepareParameterValuesFromSheet(*m_ProgramParameters, *properties, stream);
    if (stream.empty())
        return;
    m_Program->ApplyParameters(m_ApplicationCounter, *m_ProgramParameters, stream, false, m_ProgramBridge);
    ++m_ApplicationCounter;
}

// Engine stages count from 0 (vertex), the program's from 1.
bool GfxDeviceGLES::IsShaderActive(int32_t shaderStage) { return m_Program != nullptr && m_Program->HasStage(shaderStage + 1); }

// The device runs on the thread that frees the variant: deleted at once.
void GfxDeviceGLES::DestroySubProgram(SubProgram* subProgram) { delete subProgram; }

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The bound program is let go before the base class gets it. Otherwise the next BeforeDrawCall
    // would bind through a dangling pointer.
    if (program != nullptr && program == m_Program)
        ResetProgram();
    GfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program == nullptr || program->m_Kind != kGpuProgramKindGLES)
        return;
    GlslGpuProgramGLES* gles = static_cast<GlslGpuProgramGLES*>(program);
    // A label needs an existing GL object. A name given before there is a GL program is ignored,
    // not stored.
    if (gles->GetGLProgram() != 0)
        gles->SetDebugName(name);
}

// Draws.

void GfxDeviceGLES::UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix)
{
    // This test also guards m_Program: a flag is true only while a program and its parameter set
    // are bound.
    if (!m_MatrixPresent[slot])
        return;
    // The location is the bound variant's; the declaration the program's.
    const GlslProgramVariantGLES* variant = m_Program->GetCurrentVariant();
    // The program may declare a matrix that the current variant has no location for, or have no
    // current variant at all. Both end as -1 and skip the upload.
    const int32_t location = variant != nullptr ? variant->builtinLocations[slot] : -1;
    if (location < 0)
        return;
    // A nonzero flag sends the matrix as an array of four vec4 values, otherwise as one mat4. The
    // same 16 floats go out in the same order either way.
    if (m_ProgramParameters->builtinMatrices[slot].flag != 0)
        m_Layer.api.glUniform4fv(location, 4, matrix.GetPtr());
    else
        m_Layer.api.glUniformMatrix4fv(location, 1, GL_FALSE, matrix.GetPtr());
}

// Brings GL up to date for the next draw: pending framebuffer loads first, then program, constant
// buffers and matrices, and last stereo and barriers. Draw paths call it before issuing GL draw
// commands.
void GfxDeviceGLES::BeforeDrawCall()
{
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->ApplyPendingLoads(false);
    if (m_WorldViewChanged)
    {
        GetWorldViewMatrix();
        m_WorldViewChanged = false;
    }
    // A draw without a program is not the engine's; the program steps are
    // left out for it.
    if (m_Program != nullptr)
    {
        // Binding comes before the matrix uploads, because glUniform calls write to the program in
        // use and the locations are read from the variant current after this call.
        m_Program->BindForDraw(m_ApplicationCounter, *m_ProgramParameters, (int32_t)m_RemapValue);
        m_ConstantBuffers->Flush();
        if (m_State.builtinMatricesDirty)
        {
            const Matrix4x4f& world = GetWorldMatrix();
            UploadBuiltinMatrix(kMatrixObjectToWorld, world);
            // The inverse is worked out only when the program declares it, which spares other
            // programs the cost on each world matrix change.
            if (m_MatrixPresent[kMatrixWorldToObject])
            {
                Matrix4x4f inverse;
                InvertMatrix4x4Affine(world, inverse);
                UploadBuiltinMatrix(kMatrixWorldToObject, inverse);
            }
        }
        // View and projection changes are tracked apart from the world matrix, so drawing many
        // objects with one camera does not resend the camera matrices.
        const uint32_t dirty = GetMatricesChangedFlags();
        if (dirty != 0)
        {
            const BuiltinShaderParamValues& values = GetBuiltinParamValues();
            if (dirty & kMatrixChangedView)
            {
                UploadBuiltinMatrix(kMatrixView, values.matrices[kShaderMatView]);
                UploadBuiltinMatrix(kMatrixInverseView, values.matrices[kShaderMatInvView]);
            }
            if (dirty & kMatrixChangedProjection)
                UploadBuiltinMatrix(kMatrixProjection, values.matrices[kShaderMatProj]);
            // The product depends on both view and projection, so it is sent whichever of the two
            // changed.
            UploadBuiltinMatrix(kMatrixViewProjection, values.matrices[kShaderMatViewProj]);
            // Cleared only when a program was there to receive the matrices; changes seen by a
            // draw without one stay pending.
            ClearMatricesChangedFlags();
        }
    }
    // Cleared even without a program. Nothing is lost, since SetShadersThreadable sets it again
    // when a program is bound.
    m_State.builtinMatricesDirty = false;
    GetStereo().BeginStereoDraw();
    FlushDrawBarriers();
}

void GfxDeviceGLES::AfterDrawCall() {}

void GfxDeviceGLES::SetupStreams(int32_t baseVertex, uint32_t largestVertexCount)
{
    // Without a program the mask is 0: no channel is bound and stale attributes other than 0 are
    // disabled.
    const uint32_t mask = m_Program != nullptr ? m_Program->GetVertexChannelMask() : 0;
    BindVertexStreams(m_Layer, mask, m_Draw.declaration->channels, m_Draw.streams, m_Draw.streamCount, (uint32_t)baseVertex,
                      (int32_t)largestVertexCount, this);
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
                                const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    // The default stream feeds the vertices the ranges reach, base vertex
    // included: one sized to a range's count alone left the channels it
    // feeds (a missing colour) reading past its end from the second range
    // of a shared vertex buffer on.
    uint32_t largest = 0;
    // A range with base vertex 100, first vertex 0 and 50 vertices needs 150 default vertices. The
    // largest such end over the ranges is kept.
    for (int32_t i = 0; i < rangeCount; ++i)
        largest = std::max(largest, ranges[i].baseVertex + ranges[i].firstVertex + ranges[i].vertexCount);
    // The draw is parked in m_Draw because the stereo passes call back through StereoDraw, which
    // receives nothing but the eye flag.
    m_Draw = PendingDraw{indexBuffer != nullptr ? AsBufferGLES(indexBuffer) : nullptr, topology, streams, streamCount, ranges,
                         rangeCount, AsDeclarationGLES(declaration), largest};
    // With base vertex draws, one setup at vertex 0 serves all the ranges. Otherwise DrawRanges
    // sets the streams up again whenever the base vertex changes.
    if (m_Layer.Caps().gles.hasDrawBaseVertex)
        SetupStreams(0, largest);
    BeforeDrawCall();
    DrawStereoPasses([this](bool instanceEye) { StereoDraw(instanceEye); });
    MarkDrawBuffersUsed(m_Draw.indexBuffer, streams, streamCount);
    AfterDrawCall();
    // The pending draw holds the caller's stream and range pointers, which need not outlive this
    // call. An empty one also turns a stray StereoDraw into a no-op.
    m_Draw = PendingDraw();
}

void GfxDeviceGLES::StereoDraw(bool instanceEye)
{
    if (m_Draw.declaration != nullptr)
        DrawRanges(instanceEye);
}

void GfxDeviceGLES::CountDraw(int32_t topology, uint32_t count, uint32_t instances, bool firstRange, uint32_t vertexCount)
{
    FrameStats& stats = MutableFrameStats();
    // An instance count of 0 still draws once, so it counts as 1. The 64-bit type keeps the
    // products below from wrapping: 3 instances of 36 triangle indices add 36 primitives.
    const uint64_t n = std::max<uint32_t>(instances, 1);
    stats.drawCalls += 1;
    // A batch is counted for the first range only, so a pass over five drawn ranges adds five draw
    // calls and one batch.
    if (firstRange)
        stats.batches += 1;
    const uint64_t primitives = n * PrimitiveCountForTopology(topology, count);
    stats.primitives += primitives;
    stats.triangles += primitives;
    stats.vertices += n * vertexCount;
}

void GfxDeviceGLES::DrawRanges(bool instanceEye)
{
    const bool baseVertexDraws = m_Layer.Caps().gles.hasDrawBaseVertex;
    // Starts at a value that a first range with base vertex 0 does not match, so that range sets
    // up the streams too.
    int64_t previousBase = -1;
    BufferGLES* indexBuffer = m_Draw.indexBuffer;
    for (int32_t i = 0; i < m_Draw.rangeCount; ++i)
    {
        const GfxDrawRange& range = m_Draw.ranges[i];
        // Instanced stereo draws every instance once per eye; a count of 0
        // is one instance.
        const uint32_t rangeInstances = range.instanceCount;
        const uint32_t instances = instanceEye ? (rangeInstances == 0 ? 2 : rangeInstances * 2) : rangeInstances;
        // Neighbouring ranges with the same base vertex share one setup. Bases 0, 0, 64 set the
        // streams up twice.
        if (!baseVertexDraws && (int64_t)range.baseVertex != previousBase)
        {
            SetupStreams((int32_t)range.baseVertex, m_Draw.largestVertexCount);
            previousBase = range.baseVertex;
        }
        CheckGeometryTopology(range.topology);
        if (RefuseQuads(range.topology))
            continue;
        uint32_t count;
        if (indexBuffer != nullptr)
        {
            // An index buffer without storage skips the range. Falling through to DrawArrays would
            // draw the vertices in the wrong order.
            if (indexBuffer->buffer == nullptr)
                continue;
            m_Layer.BindElementArrayBuffer(indexBuffer->buffer->GetName());
            // The range gives its start in bytes, not indices. Without base vertex draws the base
            // passed is 0, because SetupStreams has already put it into the attribute offsets;
            // passing it here would apply it twice.
            DrawElements(m_Layer, range.topology, range.firstIndexByte, (int)range.indexCount,
                         baseVertexDraws ? (int)range.baseVertex : 0, (int)instances, indexBuffer->IndexSize());
            count = range.indexCount;
        }
        else
        {
            DrawArrays(m_Layer, range.topology, (int)range.firstVertex, (int)range.vertexCount, (int)instances);
            count = range.vertexCount;
        }
        // The statistics take the range's own instance count, not the one doubled for the eyes.
        CountDraw(range.topology, count, rangeInstances, i == 0, range.vertexCount);
    }
}

// Returns true when the caller must skip the draw. The flag keeps the log to one message however
// many quad draws arrive.
bool GfxDeviceGLES::RefuseQuads(int32_t topology)
{
    if (topology != kPrimitiveQuads)
        return false;
    // GL has no quads; drawing them as points would show garbage.
    if (!m_QuadsReported)
    {
        m_QuadsReported = true;
        ErrorString("OpenGL ES cannot draw quads; the draw was skipped");
    }
    return true;
}

void GfxDeviceGLES::CheckGeometryTopology(int32_t topology)
{
    // A mismatch is reported once and the draw still goes ahead; unlike RefuseQuads, this check
    // stops nothing.
    if (m_Program != nullptr && m_Program->HasStage(kGlslStageGeometry) && m_Program->GetGeometryInputTopology() != topology &&
        !m_TopologyReported)
    {
        m_TopologyReported = true;
        ErrorString("The given primitive topology does not match with the topology expected by the geometry shader");
    }
}

// Marks what the draw read: indices, bound constant buffers and vertex streams. EnsureStorage asks
// IsInUse before it reuses storage, so a new draw path that leaves this out risks overwriting data
// the GPU still reads.
void GfxDeviceGLES::MarkDrawBuffersUsed(BufferGLES* indexBuffer, const GfxVertexStream* streams, int32_t streamCount)
{
    if (indexBuffer != nullptr && indexBuffer->buffer != nullptr)
        indexBuffer->buffer->MarkUsed();
    // A slot of -1 means the constant buffer is not bound to the program, so this draw does not
    // read it.
    for (size_t i = 0; i < m_ConstantBuffers->GetCount(); ++i)
        if (m_ConstantBuffers->GetSlot((int)i) >= 0 && m_ConstantBuffers->GetBuffer((int)i) != nullptr)
            m_ConstantBuffers->GetBuffer((int)i)->MarkUsed();
    for (int32_t i = 0; i < streamCount; ++i)
    {
        BufferGLES* stream = streams[i].buffer != nullptr ? AsBufferGLES(streams[i].buffer) : nullptr;
        if (stream != nullptr && stream->buffer != nullptr)
            stream->buffer->MarkUsed();
    }
}

// Draws without setting up vertex streams; attributes stay as the previous draw left them. Quads
// return quietly here, without the message of RefuseQuads.
void GfxDeviceGLES::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    if (topology == kPrimitiveQuads)
        return;
    BeforeDrawCall();
    DrawArrays(m_Layer, topology, 0, vertexCount, instanceCount);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                            int32_t startIndex)
{
    BufferGLES* buffer = indexBuffer != nullptr ? AsBufferGLES(indexBuffer) : nullptr;
    if (topology == kPrimitiveQuads || buffer == nullptr || buffer->buffer == nullptr)
        return;
    BeforeDrawCall();
    m_Layer.BindElementArrayBuffer(buffer->buffer->GetName());
    // The start is given in indices and becomes a byte offset: index 6 with 2-byte indices starts
    // at byte 12. The 64-bit product cannot wrap.
    DrawElements(m_Layer, topology, (uint64_t)startIndex * (uint64_t)buffer->IndexSize(), indexCount, 0, instanceCount,
                 buffer->IndexSize());
    AfterDrawCall();
}

BufferGLES* GfxDeviceGLES::PrepareIndirectDraw(uint32_t argumentBuffer)
{
    // The arguments come from a compute buffer that has GPU storage;
    // anything else draws nothing.
    BufferGLES* arguments = FindComputeBuffer(argumentBuffer);
    // Checked before any state changes, so a null result means BeforeDrawCall has not run. After a
    // non-null result the caller issues the draw and calls AfterDrawCall.
    if (arguments == nullptr || arguments->buffer == nullptr)
        return nullptr;
    m_IndirectDrawPending = true;
    BeforeDrawCall();
    arguments->buffer->MarkUsed();
    return arguments;
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int32_t topology, uint32_t argumentBuffer, uint32_t offset)
{
    if (topology == kPrimitiveQuads)
        return;
    BufferGLES* arguments = PrepareIndirectDraw(argumentBuffer);
    if (arguments == nullptr)
        return;
    DrawArraysIndirect(m_Layer, topology, arguments->buffer->GetName(), offset);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentBuffer,
                                                    uint32_t offset)
{
    BufferGLES* buffer = indexBuffer != nullptr ? AsBufferGLES(indexBuffer) : nullptr;
    // The index buffer is checked before PrepareIndirectDraw, which already does the per-draw work
    // and should not run for a draw that is then dropped.
    if (topology == kPrimitiveQuads || buffer == nullptr || buffer->buffer == nullptr)
        return;
    BufferGLES* arguments = PrepareIndirectDraw(argumentBuffer);
    if (arguments == nullptr)
        return;
    m_Layer.BindElementArrayBuffer(buffer->buffer->GetName());
    DrawElementsIndirect(m_Layer, topology, arguments->buffer->GetName(), offset, buffer->IndexSize());
    AfterDrawCall();
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                                        VertexDeclaration* declaration, int32_t topology, uint32_t argumentBuffer,
                                        uint32_t argumentOffset)
{
    BufferGLES* indices = indexBuffer != nullptr ? AsBufferGLES(indexBuffer) : nullptr;
    // No index buffer at all selects the non-indexed draw below, while an index buffer without
    // storage cancels the call.
    if (declaration == nullptr || (indices != nullptr && indices->buffer == nullptr))
        return;
    BufferGLES* arguments = FindComputeBuffer(argumentBuffer);
    // The arguments are looked up here as well as in PrepareIndirectDraw, so that a draw that
    // cannot happen leaves the streams and m_Draw untouched.
    if (arguments == nullptr || arguments->buffer == nullptr || RefuseQuads(topology))
        return;
    // The counts are unknown here: the streams are set up without a vertex
    // count to bound them.
    m_Draw = PendingDraw{indices, topology, streams, streamCount, nullptr, 0, AsDeclarationGLES(declaration), 0};
    // A vertex count of 0 makes BindVertexStreams pass over the default buffer, so channels that
    // would use it stay unbound.
    SetupStreams(0, 0);
    PrepareIndirectDraw(argumentBuffer);
    CheckGeometryTopology(topology);
    if (indices != nullptr)
    {
        m_Layer.BindElementArrayBuffer(indices->buffer->GetName());
        DrawElementsIndirect(m_Layer, topology, arguments->buffer->GetName(), argumentOffset, indices->IndexSize());
    }
    else
        DrawArraysIndirect(m_Layer, topology, arguments->buffer->GetName(), argumentOffset);
    MarkDrawBuffersUsed(indices, streams, streamCount);
    AfterDrawCall();
    m_Draw = PendingDraw();
}

// Buffers.

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc* desc)
{
    // Buffer sizes, offsets and writes are 32-bit here.
    if (desc == nullptr || RefuseBufferSize("OpenGL ES", *desc, 0xFFFFFFFFu))
        return nullptr;
    // No GL storage is taken yet; it comes from the pool on the first update or write. Until then
    // buffer is null, which is why the draw paths test it.
    BufferGLES* buffer = NewGLESObject<BufferGLES>();
    buffer->size = uint32_t(desc->size);
    buffer->target = desc->target;
    buffer->usage = desc->usage;
    buffer->stride = desc->stride;
    // An id chosen by the caller is kept, and 0 asks for a new one. Compute buffers are later
    // found by this id, so it is set before they are registered.
    buffer->id = desc->bufferID != 0 ? desc->bufferID : AllocateBufferID();
    if (buffer->target & kComputeTargetBits)
        RegisterComputeBuffer(*buffer);
    return reinterpret_cast<GfxBuffer*>(buffer);
}

void GfxDeviceGLES::ReleaseStorage(BufferGLES& buffer)
{
    if (buffer.buffer != nullptr && m_Pool != nullptr)
    {
        // A compute buffer's storage may still sit at a storage or counter
        // binding; back in the pool it becomes another buffer's, which a
        // kernel would then reach through a binding nobody set for it.
        if (buffer.target & kComputeTargetBits)
            m_Layer.UnbindBufferFromIndexedTargets(buffer.buffer->GetName());
        // The storage goes back to the pool for reuse rather than being deleted, so no one may
        // keep its GL name after this.
        m_Pool->ReleaseDataBuffer(buffer.buffer);
    }
    buffer.buffer = nullptr;
}

// Makes sure the buffer has storage of at least the needed size that is not in use. A replacement
// does not carry over the old contents, and its GL name may differ.
void GfxDeviceGLES::EnsureStorage(BufferGLES& buffer, uint32_t needed)
{
    // Storage the GPU may still read is replaced rather than waited for.
    if (buffer.buffer != nullptr && (buffer.buffer->GetSize() < (int64_t)needed || buffer.buffer->IsInUse()))
        ReleaseStorage(buffer);
    if (buffer.buffer == nullptr)
        buffer.buffer = m_Pool->AcquireDataBuffer(needed, DataBufferKind(buffer), false);
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferGLES& b = *AsBufferGLES(buffer);
    // With new data the whole buffer is written, so losing the old contents in a storage swap does
    // no harm.
    EnsureStorage(b, b.size);
    if (data != nullptr)
    {
        b.buffer->Upload(0, b.size, data);
        MutableFrameStats().uploadedBytes += b.size;
    }
    else
        b.buffer->EnsureSize(b.buffer->GetSize());
}

void GfxDeviceGLES::UpdateBufferReallocate(GfxBuffer* buffer, const void* data, uint32_t newSize)
{
    if (buffer == nullptr)
        return;
    BufferGLES& b = *AsBufferGLES(buffer);
    // The size is set first because EnsureStorage and the upload both work from it. Storage that
    // is already large enough and idle is kept when the buffer shrinks.
    b.size = newSize;
    EnsureStorage(b, b.size);
    b.buffer->Upload(0, b.size, data);
    MutableFrameStats().uploadedBytes += b.size;
}

// Returns memory for the caller to fill, either mapped GL storage or a CPU shadow copy. A
// successful call is paired with EndBufferWrite, which gets the bytes to the GPU.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    if (buffer == nullptr)
        return nullptr;
    BufferGLES& b = *AsBufferGLES(buffer);
    // Comparing with the remaining size avoids a wrapping 32-bit sum. With a size of 100 and
    // offset 60, a request for 50 fails because only 40 remain.
    if (offset > b.size || (size != 0 && size > b.size - offset))
        return nullptr;
    // A size of 0 asks for everything from the offset to the end.
    if (size == 0)
        size = b.size - offset;
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    if (g.hasMapBufferRange && m_Layer.api.glMapBufferRange != nullptr)
    {
        // Unsynchronized mapping means GL does not wait for draws still reading the storage; the
        // usage cases below decide when fresh storage is needed instead. Explicit flushing means
        // that only the range flushed in EndBufferWrite counts as written.
        GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        if (b.usage == 1)
        {
            EnsureStorage(b, offset + size);
            access |= GL_MAP_INVALIDATE_RANGE_BIT;
        }
        else if (b.usage == 2 || b.usage == 4)
        {
            // For usage 2 a write at offset 0 starts over and may swap the storage, while later
            // offsets keep it so earlier writes survive. Usage 4 keeps its storage at any offset.
            // The caller must then avoid ranges the GPU may still read.
            if (b.usage == 2 && offset == 0)
                EnsureStorage(b, b.size);
            else if (b.buffer == nullptr)
                b.buffer = m_Pool->AcquireDataBuffer(b.size, DataBufferKind(b), false);
        }
        else
            return nullptr;
        b.mapped = true;
        b.writeOffset = offset;
        return b.buffer->Map(offset, size, access);
    }
    // The shadow grows when needed and keeps its contents. Growing it can move the memory, so a
    // pointer from an earlier call must not be used afterwards.
    if (b.shadow.size() < b.size)
        b.shadow.resize(b.size);
    b.writeOffset = offset;
    return b.shadow.data() + offset;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferGLES& b = *AsBufferGLES(buffer);
    if (b.mapped)
    {
        // The offset counts from the start of the mapped range, not of the buffer, hence 0 even
        // when the write began further in.
        b.buffer->FlushMapped(0, bytesWritten);
        b.buffer->Unmap();
        b.mapped = false;
    }
    else
    {
        // The sum is taken in 64 bits so a large byte count cannot wrap past the test. A write
        // beyond the shadow is dropped.
        if (b.writeOffset + (uint64_t)bytesWritten > b.shadow.size())
            return;
        EnsureStorage(b, b.writeOffset + bytesWritten);
        b.buffer->Upload(b.writeOffset, bytesWritten, b.shadow.data() + b.writeOffset);
        // Swapping with an empty vector gives the memory back, which clear() would not do. Other
        // usages keep the shadow for the next write.
        if (b.usage == 0)
            std::vector<uint8_t>().swap(b.shadow);
    }
    MutableFrameStats().uploadedBytes += bytesWritten;
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    BufferGLES* b = AsBufferGLES(buffer);
    // The id is withdrawn before the storage and the object go, so FindComputeBuffer cannot return
    // a deleted buffer.
    if (b->target & kComputeTargetBits)
        ForgetComputeBuffer(*b);
    ReleaseStorage(*b);
    DeleteGLESObject(b);
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr || AsBufferGLES(buffer)->buffer == nullptr)
        return nullptr;
    // The pointer is the GL name widened to pointer size, not an address to read from. It can
    // change after an update, because EnsureStorage may swap the storage.
    return reinterpret_cast<void*>((uintptr_t)AsBufferGLES(buffer)->buffer->GetName());
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The label goes on the GL object held now, so a buffer without storage cannot be named yet.
    if (buffer == nullptr || name == nullptr || !m_Layer.Caps().gles.hasDebugLabel || AsBufferGLES(buffer)->buffer == nullptr)
        return;
    m_Layer.SetObjectLabel(0, AsBufferGLES(buffer)->buffer->GetName(), -1, name);
}

VertexDeclaration* GfxDeviceGLES::CreateVertexDeclaration(const VertexChannelsInfo* channels)
{
    if (channels == nullptr)
        return nullptr;
    VertexDeclarationGLES* declaration = NewGLESObject<VertexDeclarationGLES>();
    // The bytes are copied as they are, so VertexChannelsInfo and VertexLayoutGLES must keep the
    // same layout; a change to one needs the same change to the other.
    std::memcpy(&declaration->channels, channels, sizeof(VertexLayoutGLES));
    m_Declarations.push_back(declaration);
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

// Constant buffers.

void GfxDeviceGLES::UpdateConstantBuffer(uint32_t bufferId, const void* data, int32_t size)
{
    // Cast to unsigned, a negative size would become one of several gigabytes.
    if (size < 0)
        return;
    // The key holds the size in the upper 32 bits and the id in the lower. Size 256 with id 7
    // gives 0x0000010000000007, so one id with two sizes names two buffers.
    m_ConstantBuffers->FindOrCreate(((uint64_t)(uint32_t)size << 32) | bufferId, data, (uint32_t)size);
}

void GfxDeviceGLES::RemapConstantBuffers(const uint32_t* oldIds, const uint32_t* newIds, int32_t count, uint32_t value)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Equal ids are skipped because the last step below would unbind the buffer it had just
        // bound.
        if (oldIds[i] == newIds[i])
            continue;
        const int previous = m_ConstantBuffers->IndexOfId(oldIds[i]);
        int next = m_ConstantBuffers->IndexOfId(newIds[i]);
        if (next < 0)
        {
            // The size is taken from the old buffer's key, so the new one is created as large as
            // the one it replaces.
            const uint32_t size = previous >= 0 ? (uint32_t)(m_ConstantBuffers->GetKey(previous) >> 32) : 0;
            next = m_ConstantBuffers->FindOrCreate(((uint64_t)size << 32) | newIds[i], nullptr, size);
        }
        // The new buffer takes over the old one's binding, and the old one is then set to -1, so
        // the two do not share a binding.
        m_ConstantBuffers->SetSlot(next, m_ConstantBuffers->GetSlot(previous));
        m_ConstantBuffers->SetSlot(previous, -1);
    }
    m_RemapValue = value;
}

void GfxDeviceGLES::SetStereoConstantBuffers(uint32_t leftId, uint32_t rightId, uint32_t stereoId, int32_t size)
{
    const uint64_t high = (uint64_t)(uint32_t)size << 32;
    const int stereo = m_ConstantBuffers->IndexOf(high | stereoId);
    if (stereo < 0)
        return;
    // Stores list positions, not ids: the stereo buffer first, then the left and right eye. An eye
    // buffer that is not in the list is recorded as a negative position.
    m_StereoEyes.emplace_back(stereo, std::make_pair(m_ConstantBuffers->IndexOf(high | leftId), m_ConstantBuffers->IndexOf(high | rightId)));
}

// The program's side of the device.

int32_t GfxDeviceGLES::ProgramBridge::FindProgramConstantBuffer(uint64_t key)
{
    // An existing buffer is returned without passing null data to FindOrCreate. A missing one is
    // created with the size from the upper half of the key.
    const int32_t index = m_Device.m_ConstantBuffers->IndexOf(key);
    return index >= 0 ? index : m_Device.m_ConstantBuffers->FindOrCreate(key, nullptr, (uint32_t)(key >> 32));
}

void GfxDeviceGLES::ProgramBridge::BindProgramConstantBuffer(int32_t slot, int32_t bindingIndex)
{
    m_Device.m_ConstantBuffers->SetSlot(slot, bindingIndex);
}

void GfxDeviceGLES::ProgramBridge::WriteProgramConstantBuffer(int32_t slot, uint32_t offset, const void* data, uint32_t size)
{
    m_Device.m_ConstantBuffers->Write(slot, offset, data, size);
}

void GfxDeviceGLES::ProgramBridge::SetProgramTextures(int32_t count, const GfxTextureBinding* bindings)
{
    m_Device.SetTextures(1, count, bindings);
}

// A buffer the program's stages read (a vertex stage's storage block, such
// as the instance records of instanced mesh particles) is bound at the
// program's binding; a device without storage buffers has no such program.
void GfxDeviceGLES::ProgramBridge::BindProgramBuffer(uint32_t handle, int32_t binding, int32_t counterBinding, int32_t counterOffset)
{
    if (!m_Device.m_Layer.Caps().gles.hasCompute || binding < 0)
        return;
    // Packs the counter binding into the low half and its offset into the high half: binding 2 and
    // offset 16 give 0x0000001000000002. The cast through uint32_t stops a binding of -1 from
    // filling the upper half with ones.
    const uint64_t counter = (uint64_t)(uint32_t)counterBinding | ((uint64_t)(uint32_t)counterOffset << 32);
    m_Device.BindComputeBuffer(handle, binding, counter, false);
}
