/*
 * Puts GL buffer objects behind a pool that recycles them by kind and size. A wrapper gets its GL
 * storage late, at the first allocation, upload, map or copy into it, and notes the frames in
 * which it was written and used. Released wrappers wait in a pending list while the GPU may still
 * read them; the frame step polls fences, moves them to the free lists and trims old ones. The
 * constant buffer list sits on top: it edits CPU shadows, and its flush uploads and binds them. GL
 * work goes through the current call layer, which must be set first.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // These kinds (dynamic vertex, dynamic index and compute) get a buffer of exactly the
    // requested size: no rounding up to the minimum and no larger recycled one.
    bool IsExactKind(int kind) { return kind == 1 || kind == 5 || kind == 9; }

    CallLayerGLES& CurrentLayer() { return *GetCurrentCallLayer(); }

    BufferPoolGLES* s_Pool = nullptr;
}

int GetDataBufferTargetIndex(const CallLayerGLES& layer, int kind)
{
    const GraphicsCapsGLES& g = layer.Caps().gles;
    // Copy-write serves as the neutral target because binding to it disturbs no vertex or index
    // binding; without copy buffers the array target takes that part.
    const int generic = g.hasCopyBuffer ? kGLBufferCopyWrite : kGLBufferArray;
    switch (kind)
    {
        case 3: case 7: case 8: case 9: case 10:
            return generic;
        case 0: case 1: case 2:
            return g.bindBuffersToOwnTargets ? kGLBufferArray : generic;
        case 4: case 5: case 6:
            return g.bindBuffersToOwnTargets ? kGLBufferElementArray : (g.hasCopyBuffer ? kGLBufferCopyWrite : kGLBufferElementArray);
        default:
            return (int)0xDEADDEAD;
    }
}

// Without clear no GL object exists yet; m_Size only records what the first Upload, Map or
// CopyFrom has to allocate. An invalid kind is logged and falls back to dynamic usage.
DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, int64_t size, int kind, bool clear)
    : m_Pool(pool), m_Size(size), m_Kind(kind)
{
    if (kind < 0 || kind >= kDataBufferUsageCount)
    {
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", kind);
        m_Usage = GL_DYNAMIC_DRAW;
    }
    else
        m_Usage = TranslateBufferUsage(kind);
    if (clear)
    {
        Allocate(size, nullptr);
        CurrentLayer().ClearGLBufferByMapping(m_Name, GetDataBufferTargetIndex(CurrentLayer(), m_Kind), 0, size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    // DropName leaves 0 here, which is how a buffer is destroyed without a GL call once its
    // context is gone.
    if (m_Name != 0)
        CurrentLayer().DeleteGLBuffer(m_Name);
}

void DataBufferGLES::Allocate(int64_t size, const void* data)
{
    CallLayerGLES& layer = CurrentLayer();
    const int target = GetDataBufferTargetIndex(layer, m_Kind);
    if (m_Name != 0 && m_Name != kInvalidGLName)
        layer.UploadGLBufferData(m_Name, target, size, data, m_Usage);
    else
        m_Name = layer.CreateGLBuffer(target, size, data, m_Usage);
    m_Size = size;
    m_AllocationFrame = m_Pool.GetCurrentFrame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(int64_t size)
{
    if (m_Allocated && m_Size >= size)
        return;
    Allocate(size, nullptr);
}

void DataBufferGLES::Upload(int64_t offset, int64_t size, const void* data)
{
    if (!m_Allocated)
    {
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
        CurrentLayer().UploadGLBufferSubData(m_Name, GetDataBufferTargetIndex(CurrentLayer(), m_Kind), offset, size, data);
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void* DataBufferGLES::Map(int64_t offset, int64_t length, GLbitfield access)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    // Remembered for Unmap, which leaves the write frame alone after a mapping that could only
    // read.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return CurrentLayer().MapGLBufferRange(m_Name, GetDataBufferTargetIndex(CurrentLayer(), m_Kind), offset, length, access);
}

void DataBufferGLES::FlushMapped(int64_t offset, int64_t length)
{
    if (CurrentLayer().Caps().gles.hasFlushMappedRange)
        CurrentLayer().FlushGLBufferRange(m_Name, GetDataBufferTargetIndex(CurrentLayer(), m_Kind), offset, length);
}

void DataBufferGLES::Unmap()
{
    CurrentLayer().UnmapGLBuffer(m_Name, GetDataBufferTargetIndex(CurrentLayer(), m_Kind));
    if (!m_ReadOnlyMapping)
        m_WriteFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, int64_t sourceOffset, int64_t destinationOffset, int64_t size)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    CurrentLayer().CopyGLBufferSubData(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::MarkWritten() { m_WriteFrame = m_Pool.GetCurrentFrame(); }
void DataBufferGLES::MarkUsed() { m_UseFrame = m_Pool.GetCurrentFrame(); }

bool DataBufferGLES::IsInUse() const
{
    // Used in frame 7 with frame 5 completed means in use; once frame 7 completes it is free. A
    // buffer never marked used has use frame 0 and so is not in use.
    return m_Pool.GetCurrentFrame() >= m_UseFrame && m_Pool.GetCompletedFrame() < m_UseFrame;
}

BufferPoolGLES::~BufferPoolGLES()
{
    for (DataBufferGLES* buffer : m_Pending)
        Destroy(buffer);
    for (auto& list : m_Free)
        for (auto& entry : list)
            Destroy(entry.second);
    CallLayerGLES* layer = GetCurrentCallLayer();
    for (auto& fence : m_Fences)
        if (layer != nullptr && layer->api.glDeleteSync != nullptr)
            layer->api.glDeleteSync(fence.first);
}

void BufferPoolGLES::Destroy(DataBufferGLES* buffer)
{
    buffer->~DataBufferGLES();
    FreeWithLabel(buffer, kMemGfxDevice);
}

DataBufferGLES* BufferPoolGLES::AcquireDataBuffer(int64_t size, int kind, bool clear)
{
    const int64_t minimum = CurrentLayer().Caps().gles.minBufferSize;
    const bool exact = IsExactKind(kind);
    const int64_t wanted = exact ? size : std::max(size, minimum);
    if (kind >= 0 && kind < kDataBufferUsageCount)
    {
        std::multimap<int64_t, DataBufferGLES*>& list = m_Free[kind];
        auto it = list.lower_bound(wanted);
        // A recycled buffer may be up to half as large again as the request. With a minimum of
        // 256, a request for 1000 accepts 1000 to 1500 bytes, while one for 100 looks for exactly
        // 256, since 150 is below the minimum.
        const int64_t limit = exact ? size : std::max(size * 3 / 2, minimum);
        if (it != list.end() && it->first <= limit)
        {
            DataBufferGLES* buffer = it->second;
            list.erase(it);
            if (clear)
                CurrentLayer().ClearGLBufferByMapping(buffer->GetName(), GetDataBufferTargetIndex(CurrentLayer(), kind), 0, size);
            return buffer;
        }
    }
    void* memory = AllocateWithLabel(sizeof(DataBufferGLES), kMemGfxDevice, alignof(DataBufferGLES), __FILE__, __LINE__);
    return new (memory) DataBufferGLES(*this, wanted, kind, clear);
}

void BufferPoolGLES::ReleaseDataBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    // A buffer with an invalid kind has no free list and stays pending until the pool is destroyed
    // or dropped.
    if (!buffer->IsInUse() && buffer->GetKind() >= 0 && buffer->GetKind() < kDataBufferUsageCount)
        m_Free[buffer->GetKind()].emplace(buffer->GetSize(), buffer);
    else
        m_Pending.push_back(buffer);
}

void BufferPoolGLES::AdvanceFrame()
{
    CallLayerGLES& layer = CurrentLayer();
    if (layer.Caps().gles.hasFenceSync)
    {
        // Fences are queued oldest first, so the first one not yet signalled ends the search. The
        // zero timeout polls without blocking.
        while (!m_Fences.empty())
        {
            const GLenum result = layer.api.glClientWaitSync(m_Fences.front().first, 0, 0);
            if (result != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = m_Fences.front().second;
            layer.api.glDeleteSync(m_Fences.front().first);
            m_Fences.erase(m_Fences.begin());
        }
        // Inserted after the frame's commands, so its signal means that this frame number and the
        // ones before it are done.
        m_Fences.emplace_back(layer.api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame);
    }
    else
        m_CompletedFrame += 1;
    // Without fences the completed frame also moves by one per call and stays four behind, as the
    // counters start at 4 and 0: a buffer used in frame 4 becomes free when frame 8 begins.
    m_CurrentFrame += 1;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInUse() || buffer->GetKind() < 0 || buffer->GetKind() >= kDataBufferUsageCount)
        {
            ++i;
            continue;
        }
        m_Free[buffer->GetKind()].emplace(buffer->GetSize(), buffer);
        // The last entry fills the gap and i stays put, so the moved entry is examined too.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }

    if (m_CurrentFrame % 10 != 0)
        return;
    for (auto& list : m_Free)
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            const uint32_t used = buffer->GetUseFrame();
            // Larger buffers expire sooner: each 6000 bytes count as one frame of age, up to 50. A
            // buffer of 60000 bytes goes after about 49 idle frames and one of 600000 after 9, at
            // the next tenth-frame pass.
            const float sizeTerm = std::min((float)buffer->GetSize() * 0.00016666666f, 50.0f);
            const float age = (float)(m_CurrentFrame - used);
            const bool free = m_CurrentFrame < used || m_CompletedFrame >= used;
            if (age + sizeTerm >= 59.0f && free)
            {
                Destroy(buffer);
                it = list.erase(it);
            }
            else
                ++it;
        }
}

void BufferPoolGLES::DropAll()
{
    // Names are zeroed first so that the destructor makes no GL call. Buffers still held by
    // callers are not touched.
    auto drop = [this](DataBufferGLES* buffer) {
        buffer->DropName();
        Destroy(buffer);
    };
    for (DataBufferGLES* buffer : m_Pending)
        drop(buffer);
    m_Pending.clear();
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
            drop(entry.second);
        list.clear();
    }
    m_Fences.clear();
}

BufferPoolGLES& GetBufferPoolGLES()
{
    if (s_Pool == nullptr)
        s_Pool = new (AllocateWithLabel(sizeof(BufferPoolGLES), kMemGfxDevice, alignof(BufferPoolGLES), __FILE__, __LINE__)) BufferPoolGLES();
    return *s_Pool;
}

void DestroyBufferPoolGLES()
{
    if (s_Pool == nullptr)
        return;
    s_Pool->~BufferPoolGLES();
    FreeWithLabel(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}

ConstantBufferListGLES::~ConstantBufferListGLES()
{
    for (Entry& e : m_Entries)
        m_Pool.ReleaseDataBuffer(e.buffer);
}

int ConstantBufferListGLES::IndexOf(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return (int)i;
    return -1;
}

int ConstantBufferListGLES::FindOrCreate(uint64_t key, const void* data, uint32_t size)
{
    const int index = IndexOf(key);
    if (index >= 0)
    {
        // The shadow keeps its first size: a longer input is cut, a shorter one leaves the tail.
        // The entry turns dirty even without data.
        Entry& e = m_Entries[(size_t)index];
        if (data != nullptr)
            std::memcpy(e.shadow.data(), data, std::min<size_t>(size, e.shadow.size()));
        e.dirty = true;
        return index;
    }
    Entry e;
    e.key = key;
    e.shadow.assign(size, 0);
    if (data != nullptr)
        std::memcpy(e.shadow.data(), data, size);
    e.buffer = m_Pool.AcquireDataBuffer(size, kDataBufferUniform, false);
    e.slot = -1;
    e.dirty = true;
    // Entries are only ever appended, so an index handed out stays valid for the list's life.
    m_Entries.push_back(std::move(e));
    return (int)m_Entries.size() - 1;
}

void ConstantBufferListGLES::SetSlot(int index, int slot)
{
    if (index >= 0 && slot >= -1 && (size_t)index < m_Entries.size())
        m_Entries[(size_t)index].slot = (int16_t)slot;
}

int ConstantBufferListGLES::IndexOfId(uint32_t id) const
{
    // The cast drops the size half: key 0x0000004000000007 matches id 7.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if ((uint32_t)m_Entries[i].key == id)
            return (int)i;
    return -1;
}

void ConstantBufferListGLES::ClearSlots()
{
    for (Entry& e : m_Entries)
        e.slot = -1;
}

void ConstantBufferListGLES::Write(int index, uint32_t offset, const void* data, uint32_t size)
{
    if (index < 0 || (size_t)index >= m_Entries.size())
        return;
    Entry& e = m_Entries[(size_t)index];
    // A write that would run past the end is dropped whole, not cut.
    if ((size_t)offset + size > e.shadow.size())
        return;
    unsigned char* target = e.shadow.data() + offset;
    if (std::memcmp(target, data, size) == 0)
        return;
    std::memcpy(target, data, size);
    e.dirty = true;
}

void ConstantBufferListGLES::Flush()
{
    for (Entry& e : m_Entries)
    {
        if (e.dirty)
        {
            // The GPU may still read the old contents, so another pooled buffer takes over; the
            // shadow holds the full contents, so the new one can be filled from scratch.
            if (e.buffer->IsInUse())
            {
                m_Pool.ReleaseDataBuffer(e.buffer);
                e.buffer = m_Pool.AcquireDataBuffer((int64_t)e.shadow.size(), kDataBufferUniform, false);
            }
            e.buffer->Upload(0, (int64_t)e.shadow.size(), e.shadow.data());
            e.dirty = false;
        }
        // Done for clean entries too; BindUniformBuffer skips a slot that already holds the name.
        if (e.slot >= 0)
            CurrentLayer().BindUniformBuffer(e.slot, e.buffer->GetName());
    }
}
