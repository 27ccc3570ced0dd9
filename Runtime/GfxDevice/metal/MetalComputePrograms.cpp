/*
 * Builds compute programs from Metal source, sets up their pipelines, constants, textures and
 * buffers on the current compute encoder, and dispatches them. Creation goes through the pipeline
 * cache, and program and cache entry each hold a reference to the pipeline. SetComputeProgram
 * opens a fresh encoder and makes a program current; UpdateComputeConstantBuffers and
 * UpdateComputeResources then bind its inputs, and a dispatch closes the encoder. Random write
 * targets are only recorded here, in eight slots that hold either a texture or a buffer id.
 */
#include "Runtime/GfxDevice/metal/MetalComputePrograms.h"

#include <cstring>
#include <string>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalComputePipelines.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The compute stage of the texture state.
    constexpr int32_t kComputeStage = 0;

    // Null stays null through the cast, so callers can test the result instead of the handle.
    ComputeProgramMetal* AsMetalProgram(ComputeProgram* program)
    {
        return reinterpret_cast<ComputeProgramMetal*>(program);
    }

    mtl::Size SizeOf(const uint32_t (&size)[3])
    {
        return mtl::Size{size[0], size[1], size[2]};
    }
}

// Returns null on failure, with all references taken here given back. The kernel must be named
// computeMain. On success the cache holds the function, while the program holds only the pipeline
// and its threadgroup size.
ComputeProgram* GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name)
{
    if (!GetGraphicsCaps().hasComputeShader)
        return nullptr;
    // Shorter code has no threadgroup size to read, nor a source before it.
    mtl::Library* library = nullptr;
    // The last 12 bytes are cut off before compiling: code of 512 bytes gives 500 bytes of source
    // and then three 32-bit sizes.
    if (code != nullptr && size >= kComputeThreadgroupSizeBytes)
        library = CompileMetalLibrary(std::string(reinterpret_cast<const char*>(code), size - kComputeThreadgroupSizeBytes), kMetalNoRemap);
    if (library == nullptr)
    {
        PrintConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    mtl::Function* function = library->newFunctionWithName("computeMain");
    library->release();
    if (function == nullptr)
    {
        PrintConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    if (name != nullptr && GetGraphicsCaps().metal.hasPipelineLabels)
        function->setLabel(name);

    metal::ComputePipeKey key;
    key.function = function;
    // The entry count before and after the lookup tells whether this function became a new key,
    // which decides who must release it.
    const size_t cached = m_ComputePipelines != nullptr ? m_ComputePipelines->pipelines.size() : 0;
    mtl::ComputePipelineState* pipeline = GetComputePipeline(key);
    // A new function is a new key: the cache entry now holds the function.
    const bool added = m_ComputePipelines->pipelines.size() != cached;
    // With no new entry nobody else keeps this function, so the reference from newFunctionWithName
    // is dropped here.
    if (!added)
        function->release();
    if (pipeline == nullptr)
    {
        // No program will ever ask for this function again: its failed entry
        // would only hold the function until the device goes.
        if (added)
        {
            auto found = m_ComputePipelines->pipelines.find(key);
            if (found != m_ComputePipelines->pipelines.end() && found->second == nullptr)
            {
                // The entry goes before the function is released, so the map never holds a key
                // with a dead function.
                m_ComputePipelines->pipelines.erase(found);
                function->release();
            }
        }
        return nullptr;
    }

    ComputeProgramMetal* program = NewGfxDeviceObject<ComputeProgramMetal>();
    // The program's own reference, apart from the cache's; DestroyComputeProgram gives both back.
    pipeline->retain();
    program->pipeline = pipeline;
    // Copied bytewise because the tail follows source text of any length and need not be aligned
    // for uint32_t.
    std::memcpy(program->threadgroupSize, code + size - kComputeThreadgroupSizeBytes, kComputeThreadgroupSizeBytes);
    // Sizes of 8, 8 and 1 make 64 threads. Going over the pipeline's limit is only logged; the
    // program is still created.
    const uint32_t threads = program->threadgroupSize[0] * program->threadgroupSize[1] * program->threadgroupSize[2];
    const uint32_t most = pipeline->maxTotalThreadsPerThreadgroup();
    if (threads > most)
        PrintConsole("%s", FormatString("Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max of %d in this device\n",
                                        name != nullptr ? name : "", (int)threads, (int)most)
                               .c_str());
    return reinterpret_cast<ComputeProgram*>(program);
}

// Removes every cache entry that shares the program's pipeline, then the program itself. The
// handle is cleared for the caller; a null handle is left alone.
void GfxDeviceMetal::DestroyComputeProgram(ComputeProgram*& handle)
{
    ComputeProgramMetal* program = AsMetalProgram(handle);
    if (program == nullptr)
        return;
    if (m_ComputePipelines != nullptr)
    {
        auto& pipelines = m_ComputePipelines->pipelines;
        for (auto it = pipelines.begin(); it != pipelines.end();)
        {
            // Entries are matched by pipeline, since the program does not remember its function.
            if (it->second != program->pipeline)
            {
                ++it;
                continue;
            }
            // Only plain compute keys own their function, through CreateComputeProgram; the
            // function of a stage-in key is not released here.
            if (it->first.stageInSource == nullptr && it->first.function != nullptr)
                it->first.function->release();
            // This is the cache's reference. The program's own one keeps the pipeline alive, so
            // the comparison stays valid for the remaining entries.
            metal::Release(it->second);
            it = pipelines.erase(it);
        }
    }
    if (m_ComputeProgram == program)
        m_ComputeProgram = nullptr;
    // A stale pointer here could equal the address of a later pipeline, and EnsureComputePipeline
    // would then skip setting it.
    if (m_LastComputePipeline == program->pipeline)
        m_LastComputePipeline = nullptr;
    metal::Release(program->pipeline);
    DeleteGfxDeviceObject(program);
    handle = nullptr;
}

// A null program changes nothing: the current one stays and no encoder is ended.
void GfxDeviceMetalBase::SetComputeProgram(ComputeProgram* program)
{
    if (program == nullptr)
        return;
    // Metal allows one open encoder per command buffer, so the render pass and any earlier compute
    // encoder must end before a new one starts.
    EndCurrentRenderPass(true);
    m_Command.EndComputeEncoder();
    m_Command.EnsureCommandBuffer();
    m_Command.EnsureComputeEncoder();
    InvalidateState();
    m_ComputeProgram = AsMetalProgram(program);
    // A new encoder has no pipeline state; forgetting the last one makes EnsureComputePipeline set
    // it even if the same program is chosen again.
    m_LastComputePipeline = nullptr;
}

// Sends the current program's pipeline to the encoder when it differs from the last one sent.
// Returns false only when no program is set.
bool GfxDeviceMetal::EnsureComputePipeline()
{
    if (m_ComputeProgram == nullptr)
        return false;
    if (m_Command.commandBuffer == nullptr)
        m_Command.EnsureCommandBuffer();
    if (m_ComputeProgram->pipeline != m_LastComputePipeline)
    {
        m_LastComputePipeline = m_ComputeProgram->pipeline;
        if (mtl::ComputeCommandEncoder* encoder = m_Command.GetComputeEncoder())
            encoder->setComputePipelineState(m_LastComputePipeline);
    }
    return true;
}

// Refills the constant pool with this kernel's buffers. The loop index stands in for the property
// name in the ids, so both loops must build them from the same index and size. Buffers with a
// negative bind point are skipped.
void GfxDeviceMetal::UpdateComputeConstantBuffers(int32_t count, const uint8_t* shadow, const uint32_t* sizes, const uint32_t* offsets,
                                                      const int32_t* bindPoints)
{
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    bool added = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        // The pool is emptied only once a bound buffer turns up; a kernel without any leaves it
        // untouched. Closing the chunks first makes the coming layout take new memory instead of
        // writing near data already handed to the GPU.
        if (!added)
        {
            pool.CloseChunks();
            pool.Reset();
            added = true;
        }
        // All buffers are added before the first write, because that write fixes the layout of the
        // whole set.
        pool.AddBuffer(MetalConstantBufferPool::MakeBufferId(i, sizes[i]), sizes[i], false, kMetalShaderCompute, bindPoints[i]);
    }
    if (!added)
        return;
    // Every bound buffer is written in full, whatever changed.
    for (int32_t i = 0; i < count; ++i)
        if (bindPoints[i] >= 0)
            pool.WriteData(pool.FindBuffer(MetalConstantBufferPool::MakeBufferId(i, sizes[i])), 0, shadow + offsets[i], sizes[i]);
    pool.BindAll(*this);
    pool.CloseChunks();
}

void GfxDeviceMetal::BindComputeTextures(const ComputeResourceBindings& b)
{
    TextureStateMetal* state = GetMetalTextureState();
    if (state == nullptr)
        return;
    mtl::ComputeCommandEncoder* encoder = m_Command.GetComputeEncoder();
    for (int32_t i = 0; i < b.textureCount; ++i)
        if (b.textureIds[i] != 0)
            state->SetTexture(kComputeStage, b.textureBindPoints[i], b.textureSamplerBindPoints[i], -1, TextureID((uint32_t)b.textureIds[i]));
    // The sign of a UAV's bind point tells its kind: negative ones are textures, bound here with
    // the flag bit cleared and a mip level, the others are buffers, left to
    // UpdateComputeResources.
    for (int32_t i = 0; i < b.uavCount; ++i)
        if (b.uavBindPoints[i] < 0)
            state->SetTexture(kComputeStage, (int32_t)((uint32_t)b.uavBindPoints[i] & ~kComputeUavTextureBit), -1, b.uavMipLevels[i],
                              TextureID((uint32_t)b.uavTextureIds[i]));
    state->ApplyStage(kComputeStage, kComputeStage, encoder, TextureStateMetal::kSinceApply);
}

void GfxDeviceMetal::BindDispatchBufferById(uint32_t bufferId, int32_t bindPoint, bool writable)
{
    MetalBufferRecord* record = FindComputeBuffer(bufferId);
    if (record == nullptr)
        return;
    BindComputeBufferById(bufferId, bindPoint, 0, writable);
    // A counter is written by any dispatch that binds it.
    if (record->hasCounter)
    {
        record->written = true;
        record->counterWriter = m_Command.commandBuffer;
    }
}

// Clears the compute stage first, so textures of an earlier kernel do not linger, then binds
// textures, read-only buffers and writable buffers. The buffer bindings reach the encoder with the
// flush at the end.
void GfxDeviceMetal::UpdateComputeResources(const ComputeResourceBindings* bindings)
{
    if (bindings == nullptr || !EnsureComputePipeline())
        return;
    if (TextureStateMetal* state = GetMetalTextureState())
        state->ClearStages(kComputeStage, kComputeStage);
    BindComputeTextures(*bindings);
    for (int32_t i = 0; i < bindings->bufferCount; ++i)
        BindDispatchBufferById(bindings->bufferHandles[i], bindings->bufferBindPoints[i], false);
    for (int32_t i = 0; i < bindings->uavCount; ++i)
        if (bindings->uavBindPoints[i] >= 0)
            BindDispatchBufferById(bindings->uavBufferHandles[i], bindings->uavBindPoints[i], true);
    FlushBufferBindings(0, 0);
}

// Here x, y and z count threadgroups, not threads: 4, 4, 1 with a threadgroup of 8, 8, 1 runs 32
// by 32 threads.
void GfxDeviceMetal::DispatchComputeProgram(ComputeProgram* handle, int32_t x, int32_t y, int32_t z)
{
    ComputeProgramMetal* program = AsMetalProgram(handle);
    if (program == nullptr)
        return;
    if (mtl::ComputeCommandEncoder* encoder = m_Command.GetComputeEncoder())
        encoder->dispatchThreadgroups(mtl::Size{(uint32_t)x, (uint32_t)y, (uint32_t)z}, SizeOf(program->threadgroupSize));
    // Each dispatch has an encoder of its own.
    m_Command.EndComputeEncoder();
}

// Takes the threadgroup counts from a buffer, read by the GPU where indirect arguments are
// supported and by the CPU otherwise. If the buffer is not found nothing is dispatched, but the
// encoder still ends.
void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgram* handle, uint32_t argumentBuffer, uint32_t offset)
{
    ComputeProgramMetal* program = AsMetalProgram(handle);
    if (program == nullptr)
        return;
    MetalBufferRecord* arguments = FindComputeBuffer(argumentBuffer);
    if (arguments != nullptr && arguments->buffer != nullptr)
    {
        arguments->lastUseFrame = metal::CurrentFrame();
        if (GetGraphicsCaps().metal.hasIndirectDraws)
        {
            // The caller's offset is relative to the buffer's data, which starts at DataStart
            // within the Metal buffer.
            if (mtl::ComputeCommandEncoder* encoder = m_Command.GetComputeEncoder())
                encoder->dispatchThreadgroupsWithIndirectBuffer(arguments->buffer, arguments->DataStart() + offset, SizeOf(program->threadgroupSize));
        }
        else
        {
            // The counts as the CPU sees them now; a dispatch of none is not encoded.
            uint32_t counts[3] = {};
            if (ReadMetalBufferWords(*arguments, offset, counts, 3) && (counts[0] != 0 || counts[1] != 0 || counts[2] != 0))
                if (mtl::ComputeCommandEncoder* encoder = m_Command.GetComputeEncoder())
                    encoder->dispatchThreadgroups(SizeOf(counts), SizeOf(program->threadgroupSize));
        }
    }
    m_Command.EndComputeEncoder();
}

void GfxDeviceMetalBase::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // The unsigned cast catches negative indices too: -1 becomes 4294967295, which is above 7.
    if ((uint32_t)index > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // Despite its name this holds the highest index set so far, with -1 for none; it does not
    // shrink when a slot is set to nothing.
    m_RandomWriteCount = std::max(m_RandomWriteCount, index);
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceMetalBase::SetRandomWriteTargetBufferId(int32_t index, uint32_t bufferId)
{
    if ((uint32_t)index > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteCount = std::max(m_RandomWriteCount, index);
    m_RandomWriteBuffers[index] = (int32_t)bufferId;
    // A slot holds one kind of target, so setting a buffer drops the texture, and the texture
    // setter does the reverse.
    m_RandomWriteTextures[index] = TextureID();
}

void GfxDeviceMetalBase::SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer)
{
    // A null buffer becomes id 0, the value that marks a slot without a buffer.
    SetRandomWriteTargetBufferId(index, buffer != nullptr ? AsBufferMetal(buffer)->desc.bufferID : 0);
}

void GfxDeviceMetalBase::ClearRandomWriteTargets()
{
    for (int32_t i = 0; i < 8; ++i)
    {
        m_RandomWriteTextures[i] = TextureID();
        m_RandomWriteBuffers[i] = 0;
    }
    m_RandomWriteCount = -1;
}
