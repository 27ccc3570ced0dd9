#pragma once

// GL buffer objects behind the device's buffers: each wrapped in a
// DataBufferGLES that comes from and returns to one pool, which recycles
// buffers by usage kind and size and keeps a buffer out of reuse until the
// frames that used it have completed on the GPU.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

class BufferPoolGLES;

// 0..2 vertex static/dynamic/streamed, 3 vertex re-specified, 4..6 index,
// 7 and 8 uniform, 9 compute, 10 counter scratch.
enum DataBufferUsageGLES
{
    kDataBufferVertexStatic, kDataBufferVertexDynamic, kDataBufferVertexStream, kDataBufferVertexRespecified,
    kDataBufferIndexStatic, kDataBufferIndexDynamic, kDataBufferIndexStream, kDataBufferUniformStatic,
    kDataBufferUniform, kDataBufferCompute, kDataBufferCounterScratch, kDataBufferUsageCount
};

// The call layer's target index for a kind; 0xDEADDEAD for a kind outside the table.
int GetDataBufferTargetIndex(const CallLayerGLES& layer, int kind);

class DataBufferGLES
{
public:
    DataBufferGLES(BufferPoolGLES& pool, int64_t size, int kind, bool clear);
    ~DataBufferGLES();

    void Allocate(int64_t size, const void* data);
    void EnsureSize(int64_t size);
    void Upload(int64_t offset, int64_t size, const void* data);
    void* Map(int64_t offset, int64_t length, GLbitfield access);
    void FlushMapped(int64_t offset, int64_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, int64_t sourceOffset, int64_t destinationOffset, int64_t size);
    void MarkWritten();
    void MarkUsed();
    bool IsInUse() const;

    uint32_t GetName() const { return m_Name; }
    void DropName() { m_Name = 0; }
    int64_t GetSize() const { return m_Size; }
    int GetKind() const { return m_Kind; }
    GLenum GetUsage() const { return m_Usage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetWriteFrame() const { return m_WriteFrame; }
    uint32_t GetUseFrame() const { return m_UseFrame; }

private:
    BufferPoolGLES& m_Pool;
    uint32_t m_Name = 0;
    int64_t m_Size;
    int m_Kind;
    GLenum m_Usage;
    bool m_Allocated = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_WriteFrame = 0;
    uint32_t m_UseFrame = 0;
};

class BufferPoolGLES
{
public:
    BufferPoolGLES() = default;
    ~BufferPoolGLES();
    BufferPoolGLES(const BufferPoolGLES&) = delete;
    BufferPoolGLES& operator=(const BufferPoolGLES&) = delete;

    DataBufferGLES* AcquireDataBuffer(int64_t size, int kind, bool clear);
    void ReleaseDataBuffer(DataBufferGLES* buffer);
    // Once per frame, at the device's end of frame.
    void AdvanceFrame();
    // Frees every pooled wrapper without GL calls (the context is gone).
    void DropAll();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetFreeCount(int kind) const { return kind >= 0 && kind < kDataBufferUsageCount ? m_Free[kind].size() : 0; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    void Destroy(DataBufferGLES* buffer);
    uint32_t m_CurrentFrame = 4;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<int64_t, DataBufferGLES*> m_Free[kDataBufferUsageCount];
    std::vector<std::pair<GLsync, uint32_t>> m_Fences;
    uint32_t m_CompletedFrame = 0;
};

// The process-wide pool, created on first use.
BufferPoolGLES& GetBufferPoolGLES();
void DestroyBufferPoolGLES();

// The device's uniform buffers, each with a CPU shadow copy.
class ConstantBufferListGLES
{
public:
    explicit ConstantBufferListGLES(BufferPoolGLES& pool) : m_Pool(pool) {}
    ~ConstantBufferListGLES();

    // Key: buffer id in the low 32 bits, size in the high 32 bits.
    int FindOrCreate(uint64_t key, const void* data, uint32_t size);
    int IndexOf(uint64_t key) const;
    // The first entry of the buffer id, whatever its size; -1 when none.
    int IndexOfId(uint32_t id) const;
    // -1 unbinds.
    void SetSlot(int index, int slot);
    int GetSlot(int index) const { return index >= 0 && (size_t)index < m_Entries.size() ? m_Entries[(size_t)index].slot : -1; }
    void ClearSlots();
    size_t GetCount() const { return m_Entries.size(); }
    uint64_t GetKey(int index) const { return m_Entries[(size_t)index].key; }
    void Write(int index, uint32_t offset, const void* data, uint32_t size);
    // Uploads the dirty shadows and binds the entries that have a slot.
    void Flush();
    bool IsDirty(int index) const { return m_Entries[(size_t)index].dirty; }
    DataBufferGLES* GetBuffer(int index) const { return m_Entries[(size_t)index].buffer; }

private:
    struct Entry
    {
        uint64_t key;
        std::vector<unsigned char> shadow;
        DataBufferGLES* buffer;
        int16_t slot;
        bool dirty;
    };
    BufferPoolGLES& m_Pool;
    std::vector<Entry> m_Entries;
};
