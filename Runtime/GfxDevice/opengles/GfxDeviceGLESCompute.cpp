// The device's compute half: programs and dispatch, compute buffers known to
// programs by their id, their data, counters and binding for a dispatch.

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLSLParts.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace
{
    // Append, consume and counter buffers keep a counter of their own.
    constexpr uint32_t kCounterTargetBits = 0x40 | 0x80;
    // A buffer with this bit also gets a command barrier queued when it is bound, because its
    // contents may be read as the arguments of an indirect dispatch.
    constexpr uint32_t kIndirectArgumentsTargetBit = 0x100;
    // A binding word naming no storage binding.
    constexpr uint32_t kNotBound = 0x7FFFFFFFu;
}

namespace
{
    // What a compute program handle points at.
    struct ComputeProgramCellGLES
    {
        // Filled in only after a successful link, so a live handle names a linked program.
        uint32_t program = 0;
    };
}

// Compiles and links in one go and returns the record as an opaque handle, which the other methods
// cast back. Null comes back without compute support, without code, or when compiling or linking
// fails, and the methods that take a program accept that null and do nothing.
ComputeProgram* GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, uint32_t size)
{
    if (!m_Layer.Caps().gles.hasCompute || code == nullptr)
        return nullptr;
    // The code comes as a pointer and a byte count, with no promise of a terminating zero. The
    // copy adds the one that c_str() needs.
    const std::string text(reinterpret_cast<const char*>(code), size);
    uint32_t shader = CreateShaderWithSource(m_Layer, 5, text.c_str());
    if (!CheckShaderCompiled(m_Layer, shader))
        return nullptr;
    uint32_t program = CreateComputeProgramFromShader(m_Layer, shader);
    // Linking has to come before the shader object is deleted; once linked, the program keeps its
    // executable code without it.
    LinkProgram(m_Layer, program);
    ::DeleteShader(m_Layer, shader);
    if (!CheckProgramLinked(m_Layer, program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    ComputeProgramCellGLES* cell = NewGfxRecordGLES<ComputeProgramCellGLES>();
    cell->program = program;
    return reinterpret_cast<ComputeProgram*>(cell);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgram*& program)
{
    ComputeProgramCellGLES* cell = reinterpret_cast<ComputeProgramCellGLES*>(program);
    if (cell == nullptr)
        return;
    // GL may hand a deleted name out again. If the layer still remembered this one as current, a
    // new program with the same number could be taken for already in use.
    if (m_Layer.GetProgram() == cell->program)
        m_Layer.ForgetProgram();
    DeleteProgram(m_Layer, cell->program);
    DeleteGfxRecordGLES(cell);
    // The handle is taken by reference so that the caller's copy is cleared too; a second call
    // with it then returns at the null check.
    program = nullptr;
}

// Nothing is bound here: both buffer arrays are ignored, and the call only reads the program's
// layout back into the kernel, constant buffer and uniform lists that the descriptor points to.
void GfxDeviceGLES::BindComputeProgramResources(ComputeProgram* program, const ComputeResourceDesc* resources, GfxBuffer* const*,
                                                ComputeConstantBuffer* const*, uint32_t flags)
{
    if (resources == nullptr || resources->kernel == nullptr || resources->constantBuffers == nullptr || resources->globals == nullptr)
        return;
    ReflectComputeProgram(program, *resources->kernel, *resources->constantBuffers, *resources->globals, flags);
}

namespace
{
    // Sets three fields only; samplerBindPoint keeps the default of its type until a later
    // reflection assigns it.
    ComputeShaderResource ReflectedResource(int32_t name, int32_t bindPoint, uint64_t deviceValue)
    {
        ComputeShaderResource resource;
        resource.name = name;
        resource.bindPoint = bindPoint;
        resource.deviceValue = deviceValue;
        return resource;
    }

    // Returns the first entry with that name, or null. The pointer goes into the vector's storage,
    // so it must not be held while the list grows; the callers below only write through it.
    ComputeShaderResource* FindReflectedResource(std::vector<ComputeShaderResource>& list, int32_t name)
    {
        for (ComputeShaderResource& resource : list)
            if (resource.name == name)
                return &resource;
        return nullptr;
    }

    // Binding in the low half, byte offset in the high half; all bits set
    // for none.
    uint64_t CounterDeviceValue(int32_t binding, int32_t offset)
    {
        // All bits set splits into -1 and -1 in BindComputeBuffer, which then leaves the counter
        // alone.
        if (binding < 0 || offset < 0)
            return ~0ull;
        // Binding 2 with offset 8 gives 0x0000000800000002. The casts through uint32_t keep the
        // sign of a 32-bit value from spreading into the other half.
        return ((uint64_t)(uint32_t)offset << 32) | (uint32_t)binding;
    }
}

// Reads the linked program's layout once and spreads it over the kernel's lists. A first
// reflection builds the texture and buffer lists, while a repeated one only patches or drops
// entries already there. Uniforms are appended to globals on either path, without looking for an
// equal name.
void GfxDeviceGLES::ReflectComputeProgram(ComputeProgram* program, ComputeShaderKernel& kernel, std::vector<ComputeShaderCB>& constantBuffers,
                                          std::vector<ComputeUniformRecord>& globals, uint32_t flags)
{
    const ComputeProgramCellGLES* cell = reinterpret_cast<const ComputeProgramCellGLES*>(program);
    if (cell == nullptr)
        return;
    // A variant read back after its first reflection keeps its entries and
    // takes the program's bindings.
    const bool again = (flags & 1u) != 0;
    if (!again)
    {
        kernel.textures.clear();
        kernel.inBuffers.clear();
        kernel.outBuffers.clear();
    }
    // Rebuilt on both paths, since the block loop below adds an entry for every constant buffer
    // the program reports.
    kernel.cbs.clear();

    m_Layer.UseProgram(cell->program);
    GpuProgramParameters layout;
    ReflectUniforms(m_Layer, cell->program, layout, nullptr, nullptr);
    // A failed query leaves its output untouched, so these zeros are what make the size test below
    // reject it.
    GLint size[3] = {0, 0, 0};
    m_Layer.api.glGetProgramiv(cell->program, GL_COMPUTE_WORK_GROUP_SIZE, size);
    // A context that reports nothing leaves the stored size.
    if (size[0] > 0)
        for (int i = 0; i < 3; ++i)
            kernel.threadGroupSize[i] = (uint32_t)std::max(size[i], 0);

    // The layout's types are 0 float, 1 int, 2 bool (set as int) and 5 uint;
    // its array size 0 is a single value.
    for (const GpuProgramParameters::ValueParameter& v : layout.values)
        globals.push_back(ComputeUniformRecord{
            v.name, {v.type == 5 ? 2 : (v.type == 1 || v.type == 2 ? 1 : 0), v.index, std::max(v.arraySize, 1), v.columns, v.rows}});

    for (const GpuProgramParameters::ConstantBufferParameter& block : layout.constantBuffers)
    {
        // The list may already hold a block of this name. Blocks are matched by name alone, and
        // one already listed keeps its stored size and parameters; the kernel still gets its own
        // binding entry below.
        const bool known = std::any_of(constantBuffers.begin(), constantBuffers.end(),
                                       [&](const ComputeShaderCB& cb) { return cb.name == block.name; });
        if (!known)
        {
            ComputeShaderCB cb;
            cb.name = block.name;
            cb.byteSize = block.size;
            for (const GpuProgramParameters::ValueParameter& v : block.values)
            {
                ComputeShaderParam param;
                param.name = v.name;
                param.type = v.type;
                // For a value inside a block, the index is its place in the block; for a loose
                // uniform above, the same field is used as the location.
                param.offset = v.index;
                param.arraySize = v.arraySize;
                param.rowCount = v.rows;
                param.colCount = v.columns;
                cb.params.push_back(param);
            }
            constantBuffers.push_back(std::move(cb));
        }
        kernel.cbs.push_back(ReflectedResource(block.name, block.bindPoint, ~0ull));
    }

    // The layout fills the bindings below a block's with placeholders
    // (counter binding and offset both -1; a block without a counter has
    // offset 0); lone counters have no binding.
    std::vector<const GpuProgramParameters::BufferParameter*> blocks;
    // With a single block at binding 2, the entries for bindings 0 and 1 are placeholders and are
    // dropped here, leaving one block. Pointers suffice because the layout is not changed again
    // and outlives the list.
    for (const GpuProgramParameters::BufferParameter& buffer : layout.buffers)
        if (buffer.index != -1 && !(buffer.first == -1 && buffer.second == -1))
            blocks.push_back(&buffer);
    if (!again)
    {
        for (const GpuProgramParameters::TextureParameter& texture : layout.textures)
            kernel.textures.push_back(ReflectedResource(texture.name, texture.index, ~0ull));
        // Every storage block is filed under inBuffers at first, as the layout does not say which
        // ones are written. A later reflection therefore looks for a block in both lists.
        for (const GpuProgramParameters::BufferParameter* block : blocks)
            kernel.inBuffers.push_back(
                ReflectedResource(block->name, block->index, CounterDeviceValue(block->first, block->first < 0 ? -1 : block->second)));
        // The index and its companion word are merged into one binding word. BindComputeResources
        // tells an image from a buffer by a bit in such a word.
        for (const GpuProgramParameters::RandomWriteTextureParameter& image : layout.randomWriteTextures)
            kernel.outBuffers.push_back(ReflectedResource(image.name, image.index | image.second, ~0ull));
        return;
    }
    // Textures the program no longer has go; the others take its units, for
    // sampling as well.
    std::vector<ComputeShaderResource> kept;
    for (ComputeShaderResource& texture : kernel.textures)
        for (const GpuProgramParameters::TextureParameter& reported : layout.textures)
            if (reported.name == texture.name)
            {
                // GL samples a texture through the unit it is bound to, so texture and sampler
                // share one number.
                texture.bindPoint = texture.samplerBindPoint = reported.index;
                kept.push_back(texture);
                // Without this, a name reported twice would keep the texture twice. The outer loop
                // runs over the kernel's list, so the surviving textures stay in their old order.
                break;
            }
    kernel.textures = std::move(kept);
    for (const GpuProgramParameters::BufferParameter* block : blocks)
    {
        ComputeShaderResource* entry = FindReflectedResource(kernel.inBuffers, block->name);
        if (entry == nullptr)
            entry = FindReflectedResource(kernel.outBuffers, block->name);
        // A block the kernel has no entry for is skipped, not added. The reverse differs from
        // textures: a buffer entry the program does not report stays, with its old binding.
        if (entry == nullptr)
            continue;
        entry->bindPoint = block->index;
        entry->deviceValue = CounterDeviceValue(block->first, block->first < 0 ? -1 : block->second);
    }
    for (const GpuProgramParameters::RandomWriteTextureParameter& image : layout.randomWriteTextures)
        if (ComputeShaderResource* entry = FindReflectedResource(kernel.outBuffers, image.name))
        {
            // Images are looked up among the outputs only. The counter word is reset to none
            // because an image has no counter.
            entry->bindPoint = image.index | image.second;
            entry->deviceValue = ~0ull;
        }
}

// Repacks the reflected uniform for the shared setter and names the program explicitly. A null
// program or null data leaves the uniform as it was.
void GfxDeviceGLES::ComputeUniformBridge::SetComputeUniform(ComputeProgram* program, const ComputeProgramReflection::Uniform& uniform,
                                                            uint32_t byteSize, const void* data)
{
    const ComputeProgramCellGLES* cell = reinterpret_cast<const ComputeProgramCellGLES*>(program);
    if (cell == nullptr || data == nullptr)
        return;
    const ComputeUniformGLES shape{uniform.type, uniform.location, uniform.arraySize, uniform.columns, uniform.rows};
    SetComputeUniformGLES(m_Device.m_Layer, cell->program, shape, byteSize, data);
}

// Resources must be bound before this call: binding only queues barriers, and they are issued
// here, just ahead of the dispatch that depends on them.
void GfxDeviceGLES::DispatchComputeProgram(ComputeProgram* program, int32_t x, int32_t y, int32_t z)
{
    const ComputeProgramCellGLES* cell = reinterpret_cast<const ComputeProgramCellGLES*>(program);
    if (cell == nullptr)
        return;
    DeviceTexturesGLES& t = GetTextureState();
    m_Layer.UseProgram(cell->program);
    // The set of barriers that matter to a dispatch is chosen before the flush, which works from
    // that choice.
    t.barriers.SetRelevant(kBarrierDispatchSet);
    t.barriers.FlushPendingBarriers(m_Layer);
    DispatchCompute(m_Layer, (uint32_t)x, (uint32_t)y, (uint32_t)z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgram* program, uint32_t argumentBuffer, uint32_t offset)
{
    const ComputeProgramCellGLES* cell = reinterpret_cast<const ComputeProgramCellGLES*>(program);
    // The arguments are named by buffer id, so only a buffer registered as a compute buffer can be
    // found. An unknown id, or a buffer without storage, drops the dispatch.
    BufferGLES* arguments = FindComputeBuffer(argumentBuffer);
    if (cell == nullptr || arguments == nullptr || arguments->buffer == nullptr)
        return;
    DeviceTexturesGLES& t = GetTextureState();
    m_Layer.UseProgram(cell->program);
    t.barriers.SetRelevant(kBarrierDispatchSet);
    t.barriers.FlushPendingBarriers(m_Layer);
    // The GPU reads the arguments when the dispatch runs, so the buffer counts as in use like any
    // bound one.
    arguments->buffer->MarkUsed();
    DispatchComputeIndirect(m_Layer, arguments->buffer->GetName(), offset);
}

// Constant buffers: one uniform buffer each, written from the shader's
// block where its dirty bit is set and bound where the kernel wants it.

namespace
{
    struct ComputeConstantBufferGLES
    {
        uint32_t buffer = 0;
        // The size the buffer was created with, kept as the upper limit for later uploads.
        uint32_t size = 0;
    };
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeConstantBuffer** outBuffers)
{
    if (sizes == nullptr || outBuffers == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // Cleared before the checks, so a skipped entry is null, which the update and destroy
        // methods pass over.
        outBuffers[i] = nullptr;
        if (!m_Layer.Caps().gles.hasCompute || sizes[i] == 0)
            continue;
        ComputeConstantBufferGLES* cell = NewGfxRecordGLES<ComputeConstantBufferGLES>();
        cell->size = sizes[i];
        // Created without data, so the contents are undefined until the first upload.
        cell->buffer = m_Layer.CreateGLBuffer(kGLBufferUniform, sizes[i], nullptr, GL_DYNAMIC_DRAW);
        outBuffers[i] = reinterpret_cast<ComputeConstantBuffer*>(cell);
    }
}

// Null entries are skipped. The array is read-only here and keeps its old pointers, so the caller
// must not pass them in again.
void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers)
{
    if (buffers == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        ComputeConstantBufferGLES* cell = reinterpret_cast<ComputeConstantBufferGLES*>(buffers[i]);
        if (cell == nullptr)
            continue;
        m_Layer.DeleteGLBuffer(cell->buffer);
        DeleteGfxRecordGLES(cell);
    }
}

// Uploading and binding are decided separately for each buffer: the dirty bit governs the upload,
// the bind point governs the binding. A buffer that has not changed is thus still bound for this
// kernel.
void GfxDeviceGLES::UpdateComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers, uint32_t bindFlags, const void* data,
                                                 const ComputeConstantBufferLayout* layout)
{
    if (buffers == nullptr || data == nullptr || layout == nullptr || layout->offsets == nullptr || layout->sizes == nullptr ||
        layout->bindPoints == nullptr)
        return;
    const uint8_t* block = static_cast<const uint8_t*>(data);
    // The dirty mask has 32 bits, and shifting by 32 or more would be undefined, so later entries
    // are not handled.
    for (int32_t i = 0; i < count && i < 32; ++i)
    {
        const ComputeConstantBufferGLES* cell = reinterpret_cast<const ComputeConstantBufferGLES*>(buffers[i]);
        if (cell == nullptr)
            continue;
        // Never more than the buffer was made with, whatever the block says.
        const uint32_t bytes = std::min(layout->sizes[i], cell->size);
        // With flags 0x5, buffers 0 and 2 are uploaded and buffer 1 keeps its contents. Each
        // upload starts at byte 0 of its own buffer, taken from that buffer's offset in the shared
        // block.
        if ((bindFlags & (1u << i)) != 0 && bytes != 0)
            m_Layer.UploadGLBufferSubData(cell->buffer, kGLBufferUniform, 0, bytes, block + layout->offsets[i]);
        const int32_t bindPoint = layout->bindPoints[i];
        // A negative bind point or one past the last slot leaves the buffer unbound, though any
        // upload above has been made.
        if (bindPoint >= 0 && bindPoint < CallLayerGLES::kUniformSlots)
            m_Layer.BindUniformBuffer(bindPoint, cell->buffer);
    }
}

// Compute buffers.

BufferGLES* GfxDeviceGLES::FindComputeBuffer(uint32_t bufferID) const
{
    if (bufferID == 0)
        return nullptr;
    const auto found = m_ComputeBuffers.find(bufferID);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

// The map stores a plain pointer and does not own the buffer, so ForgetComputeBuffer must run
// before the buffer goes away.
void GfxDeviceGLES::RegisterComputeBuffer(BufferGLES& buffer)
{
    m_ComputeBuffers[buffer.id] = &buffer;
    if ((buffer.target & kCounterTargetBits) != 0 && m_Layer.Caps().gles.hasCompute)
    {
        const uint32_t zero = 0;
        // The counter is a single 32-bit value in a buffer of its own, starting at zero, apart
        // from the data it counts.
        buffer.compute.counterBuffer = m_Layer.CreateGLBuffer(kGLBufferCopyWrite, 4, &zero, GL_DYNAMIC_COPY);
    }
}

void GfxDeviceGLES::ForgetComputeBuffer(BufferGLES& buffer)
{
    const auto found = m_ComputeBuffers.find(buffer.id);
    // The id may since have been registered for another buffer; comparing the pointer keeps that
    // buffer's entry in place.
    if (found == m_ComputeBuffers.end() || found->second != &buffer)
        return;
    m_ComputeBuffers.erase(found);
    // The counter slots refer to the record by address, so this reference has to go before the
    // record does.
    GetTextureState().counters.Forget(buffer.compute);
    if (buffer.compute.counterBuffer != 0)
        m_Layer.DeleteGLBuffer(buffer.compute.counterBuffer);
    if (buffer.compute.textureBufferView != 0)
    {
        // The layer tracks what each unit holds. Clearing it there first keeps a later texture
        // with a reused name from looking already bound.
        m_Layer.UnbindTextureEverywhere(buffer.compute.textureBufferView);
        m_Layer.api.glDeleteTextures(1, &buffer.compute.textureBufferView);
        buffer.compute.textureBufferView = 0;
    }
}

// A size of 0 means the whole buffer, and data must then hold that many bytes. A range that does
// not fit is dropped whole, not clipped: on a 64-byte buffer, size 0 with offset 16 asks for 64
// bytes where 48 remain, so nothing is written.
void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || data == nullptr)
        return;
    BufferGLES& b = *AsBufferGLES(buffer);
    const uint32_t bytes = size != 0 ? size : b.size;
    // A write past the end would reach no storage of this buffer.
    if (offset > b.size || bytes > b.size - offset)
        return;
    DeviceTexturesGLES& t = GetTextureState();
    // Waits for shader writes made since the last such barrier, so that they cannot land on top of
    // the new data.
    t.barriers.IssueBarrierIfNeeded(m_Layer, b.compute.writeTime, kBarrierBufferUpdate);
    // Storage the GPU still reads is kept: a partial write must not lose the rest.
    if (b.buffer == nullptr || b.buffer->GetSize() < (int64_t)b.size)
        EnsureStorage(b, b.size);
    b.buffer->Upload(offset, bytes, data);
    // The upload counts as a write in its own right, so the record takes a new time.
    b.compute.writeTime = t.barriers.GetClock();
    t.barriers.UseDeferred(b.compute.writeTime, kBarrierBufferUpdate);
    MutableFrameStats().uploadedBytes += bytes;
}

void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || destination == nullptr)
        return;
    BufferGLES& b = *AsBufferGLES(buffer);
    // Rejecting an offset at or past the end first keeps the subtraction below from wrapping
    // around.
    if (b.buffer == nullptr || offset >= b.size || size == 0)
        return;
    // Reads are clipped, unlike writes: asking for 100 bytes at offset 48 of a 64-byte buffer
    // copies 16 and leaves the rest of the destination as it was.
    const uint32_t bytes = std::min(size, b.size - offset);
    GetTextureState().barriers.IssueBarrierIfNeeded(m_Layer, b.compute.writeTime, kBarrierBufferUpdate);
    const void* mapped = b.buffer->Map(offset, bytes, GL_MAP_READ_BIT);
    // When mapping fails, the destination stays unchanged and the caller is not told.
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, bytes);
    b.buffer->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    // Only buffers registered with a counter target bit, on a device with compute, have a counter
    // buffer; others are ignored.
    if (buffer == nullptr || AsBufferGLES(buffer)->compute.counterBuffer == 0)
        return;
    GetTextureState().counters.SetCounterValue(m_Layer, AsBufferGLES(buffer)->compute, value);
}

// While a counter holds a slot, its current value lives in the shared staging buffer; otherwise it
// is in the counter's own buffer. The copy picks the right one and writes four bytes to the
// destination.
void GfxDeviceGLES::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr)
        return;
    BufferGLES& s = *AsBufferGLES(source);
    BufferGLES& d = *AsBufferGLES(destination);
    DeviceTexturesGLES& t = GetTextureState();
    const uint32_t staging = t.counters.GetStagingBuffer();
    // A counter never bound has never counted; the four bytes must land inside the destination.
    if (s.compute.counterBinding < 0 || staging == 0 || s.compute.counterBuffer == 0 || d.buffer == nullptr ||
        destinationOffset > d.size || d.size - destinationOffset < 4)
        return;
    // The source waits on two kinds of write, buffer updates and atomic counter operations; the
    // destination only needs earlier writes to its data finished.
    t.barriers.IssueBarrierIfNeeded(m_Layer, s.compute.writeTime, kBarrierBufferUpdate);
    t.barriers.IssueBarrierIfNeeded(m_Layer, s.compute.writeTime, kBarrierAtomicCounter);
    t.barriers.IssueBarrierIfNeeded(m_Layer, d.compute.writeTime, kBarrierBufferUpdate);
    if (!d.buffer->IsAllocated())
        d.buffer->EnsureSize(d.size);
    const int slot = s.compute.counterSlot;
    // A slot number alone is not enough, as another buffer may have taken the slot since. When the
    // slot is still ours, its value sits at four bytes per slot, so slot 3 is read from byte 12.
    if (slot >= 0 && t.counters.GetSlot(slot) == &s.compute)
        m_Layer.CopyGLBufferSubData(staging, d.buffer->GetName(), (int64_t)slot * 4, destinationOffset, 4);
    else
        m_Layer.CopyGLBufferSubData(s.compute.counterBuffer, d.buffer->GetName(), 0, destinationOffset, 4);
}

// Copies whole buffers of equal size; a size mismatch or a missing buffer object makes the call do
// nothing.
void GfxDeviceGLES::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    BufferGLES& s = *AsBufferGLES(source);
    BufferGLES& d = *AsBufferGLES(destination);
    if (s.buffer == nullptr || d.buffer == nullptr || s.size != d.size)
        return;
    DeviceTexturesGLES& t = GetTextureState();
    // Write times are kept for registered compute buffers. The pointer comparison also rules out a
    // different buffer registered under the same id.
    if (FindComputeBuffer(s.id) == &s)
        t.barriers.IssueBarrierIfNeeded(m_Layer, s.compute.writeTime, kBarrierBufferUpdate);
    if (FindComputeBuffer(d.id) == &d)
        t.barriers.IssueBarrierIfNeeded(m_Layer, d.compute.writeTime, kBarrierBufferUpdate);
    // Storage can be put off until first use, and a GL copy needs both ends to exist at full size.
    if (!s.buffer->IsAllocated())
        s.buffer->EnsureSize(s.size);
    if (!d.buffer->IsAllocated())
        d.buffer->EnsureSize(d.size);
    m_Layer.CopyGLBufferSubData(s.buffer->GetName(), d.buffer->GetName(), 0, 0, s.size);
    if (m_Layer.Caps().gles.barrierAfterBufferCopy)
        m_Layer.api.glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT);
}

// Bit 31 of the binding word samples the buffer as a texture buffer on the
// unit in its low 16 bits; bit 30 alone binds it as an image there. Without
// texture buffers nothing is bound.
void GfxDeviceGLES::BindTextureBufferView(BufferGLES& b, uint32_t word)
{
    if (!m_Layer.Caps().gles.hasTextureBuffer)
        return;
    ComputeBufferRecordGLES& record = b.compute;
    // The view is made on first use and then reused until ForgetComputeBuffer deletes it.
    if (record.textureBufferView == 0)
    {
        // Made on the active unit, whose texture-buffer binding is put back.
        const int active = std::max(m_Layer.GetActiveTextureUnit(), 0);
        const uint32_t previous = m_Layer.GetBoundTextureTarget(active) == GL_TEXTURE_BUFFER ? m_Layer.GetBoundTexture(active) : 0;
        GLuint name = 0;
        m_Layer.api.glGenTextures(1, &name);
        // These calls go straight to GL, past the layer's record of bound textures, so the old
        // binding must be restored for that record to stay true.
        m_Layer.api.glBindTexture(GL_TEXTURE_BUFFER, name);
        // Each texel is one 32-bit float, the same format the image binding below uses.
        m_Layer.api.glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, b.buffer->GetName());
        m_Layer.api.glBindTexture(GL_TEXTURE_BUFFER, previous);
        record.textureBufferView = name;
    }
    DeviceTexturesGLES& t = GetTextureState();
    if (word & 0x80000000u)
    {
        t.barriers.UseDeferred(record.writeTime, kBarrierTextureFetch);
        // A word of 0x80000003 samples the view on unit 3.
        BindTextureForDraw(m_Layer, t.units, record.textureBufferView, GL_TEXTURE_BUFFER, (int)(word & 0xFFFFu), kInvalidGLName);
        return;
    }
    t.barriers.UseDeferred(record.writeTime, kBarrierImageAccess);
    // Clearing the top two bits leaves the image unit: 0x40000002 binds to unit 2. The access is
    // read and write, so the kernel may store through it.
    m_Layer.api.glBindImageTexture((GLuint)(word & ~0xC0000000u), record.textureBufferView, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32F);
}

// Makes sure the buffer has storage, binds it as the word asks, queues the barriers for earlier
// writes, records the coming write and finally attaches the counter. An unknown id is ignored.
void GfxDeviceGLES::BindComputeBuffer(uint32_t bufferID, int32_t binding, uint64_t counterBinding, bool written, bool markUsed)
{
    BufferGLES* b = FindComputeBuffer(bufferID);
    if (b == nullptr)
        return;
    if (b->buffer == nullptr)
        EnsureStorage(*b, b->size);
    if (!b->buffer->IsAllocated())
        b->buffer->EnsureSize(b->size);
    DeviceTexturesGLES& t = GetTextureState();
    const uint32_t word = (uint32_t)binding;
    // The unbound word 0x7FFFFFFF has bit 30 set, so it must be ruled out first or it would be
    // taken for an image binding.
    if (word != kNotBound && (word & 0xC0000000u) != 0)
        BindTextureBufferView(*b, word);
    else if (word != kNotBound)
        m_Layer.BindStorageBuffer(binding, b->buffer->GetName());
    if (markUsed)
        b->buffer->MarkUsed();
    // The barriers are queued against the previous write time, so they must come before the time
    // is replaced below.
    t.barriers.UseDeferred(b->compute.writeTime, kBarrierShaderStorage);
    if (b->target & kIndirectArgumentsTargetBit)
        t.barriers.UseDeferred(b->compute.writeTime, kBarrierCommand);
    // The write belongs to the dispatch still to come, so it is stamped one step past the current
    // clock.
    if (written)
        b->compute.writeTime = t.barriers.GetClock() + 1;
    // Undoes the packing of CounterDeviceValue: 0x0000000800000002 becomes slot 2 and offset 8,
    // and all bits set becomes -1 for both, meaning no counter.
    const int32_t counterSlot = (int32_t)(uint32_t)(counterBinding & 0xFFFFFFFFu);
    const int32_t counterOffset = (int32_t)(uint32_t)(counterBinding >> 32);
    if (counterSlot < 0 || counterOffset < 0 || b->compute.counterBuffer == 0)
        return;
    t.counters.Bind(m_Layer, t.barriers, b->compute, counterSlot, counterOffset);
}

void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings* bindings)
{
    if (bindings != nullptr)
        BindComputeResources(*bindings);
}

// Binds textures, then buffers, then writable resources for the next dispatch; the barriers queued
// on the way are issued by the dispatch itself.
void GfxDeviceGLES::BindComputeResources(const ComputeResourceBindings& r)
{
    if (!m_Layer.Caps().gles.hasCompute)
        return;
    for (int32_t i = 0; i < r.textureCount; ++i)
        if (r.textureIds[i] != 0)
        {
            // Textures go through the ordinary texture path one at a time, since their units need
            // not be adjacent. An id of 0 is skipped and leaves its unit as it was.
            const GfxTextureBinding texture{r.textureBindPoints[i], TextureID((uint32_t)r.textureIds[i])};
            SetTextures(0, 1, &texture);
        }
    // Storage blocks are writable and the program does not tell which ones a
    // kernel writes: each one bound counts as written, so that later reads
    // of it wait for the dispatch. Buffers read as textures are not written.
    for (int32_t i = 0; i < r.bufferCount; ++i)
    {
        const uint32_t binding = (uint32_t)r.bufferBindPoints[i];
        const bool storage = (binding & 0xC0000000u) == 0 && binding != 0x7FFFFFFFu;
        BindComputeBuffer(r.bufferHandles[i], r.bufferBindPoints[i], r.bufferDeviceValues[i], storage);
    }
    DeviceTexturesGLES& t = GetTextureState();
    for (int32_t i = 0; i < r.uavCount; ++i)
    {
        const uint32_t bindPoint = (uint32_t)r.uavBindPoints[i];
        // One list carries both images and buffers, and this bit tells them apart; it is stripped
        // to get the image unit. Without a mip array, level 0 is bound.
        if (bindPoint & kComputeUavTextureBit)
            BindTextureImage(m_Layer, t.barriers, (uint32_t)r.uavTextureIds[i], (int)(bindPoint & ~kComputeUavTextureBit),
                             r.uavMipLevels != nullptr ? r.uavMipLevels[i] : 0);
        else
            BindComputeBuffer(r.uavBufferHandles[i], r.uavBindPoints[i], r.uavDeviceValues[i], true);
    }
}
