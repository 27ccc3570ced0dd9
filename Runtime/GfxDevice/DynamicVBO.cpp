/*
 * Hands out memory for short-lived geometry from one vertex and one index buffer per thread, and
 * draws it. GetChunkImpl reserves and opens the writes, ReleaseChunk closes them with the counts
 * really used, and DrawChunk reads the chunk's position from the calling thread's slots. The three
 * therefore run in that order on one thread, with no other reservation of the same kind before the
 * draw. Temporary buffers are separate: a mutex guards their lists, and they stay handed out until
 * ReleaseFrameTempGeometryBuffers. Buffers are tagged with the device that made them, because
 * several devices may share these records.
 */
#include "Runtime/GfxDevice/DynamicVBO.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
// A multiple of 4, so no quad spans two pieces, and small enough that the highest generated index,
// 16383, fits in 16 bits.
const uint32_t kMaxQuadPieceVertices = 16384;
const uint64_t kMinVertexBufferBytes = 1024 * 1024;
const uint64_t kMinIndexBufferBytes = 128 * 1024;

struct GeometrySlot
{
    GfxBuffer* buffer = nullptr;
    uint8_t flags = 0;
    uint32_t kind = 0;
    GfxScratchBufferHandle* scratch = nullptr;
    // The device that made the buffer.
    GfxDevice* owner = nullptr;
    // What the buffer was made with.
    uint64_t size = 0;
    // The byte range of the latest reservation. The next one in append mode continues from
    // chunkEnd, and draws take their first vertex or index from chunkStart.
    uint64_t chunkStart = 0;
    uint64_t chunkEnd = 0;
};

// One per thread that has used dynamic geometry; kept for the process's life.
struct ThreadGeometryBuffers
{
    ThreadGeometryBuffers* next = nullptr;
    GeometrySlot slots[2];

    GeometrySlot& Slot(uint32_t kind) { return slots[kind == kGeometryBufferVertex ? 0 : 1]; }
};

// Head of a linked list that lets one thread reach the buffers of all threads when a device
// releases or forgets them. Records are not deleted, so the pointer in t_ThreadBuffers stays valid
// while the list is detached.
std::atomic<ThreadGeometryBuffers*> s_AllThreadBuffers{nullptr};
// One value for the whole process, settled by the first reservation that has to create a buffer.
std::atomic<int32_t> s_Mode{kDynamicGeometryUndecided};
thread_local ThreadGeometryBuffers* t_ThreadBuffers = nullptr;

// Pushes the chain first .. last onto the list of all records.
void PushRecords(ThreadGeometryBuffers* first, ThreadGeometryBuffers* last)
{
    // A failed exchange loads the current head again, so last->next is rewritten on each round.
    // The release order publishes the records' contents to a thread that loads the head with
    // acquire.
    ThreadGeometryBuffers* head = s_AllThreadBuffers.load(std::memory_order_relaxed);
    do
        last->next = head;
    while (!s_AllThreadBuffers.compare_exchange_weak(head, first, std::memory_order_release, std::memory_order_relaxed));
}

ThreadGeometryBuffers& GetThreadGeometryBuffers()
{
    if (t_ThreadBuffers == nullptr)
    {
        ThreadGeometryBuffers* record = new ThreadGeometryBuffers();
        PushRecords(record, record);
        t_ThreadBuffers = record;
    }
    return *t_ThreadBuffers;
}

uint64_t RoundUp(uint64_t value, uint64_t multiple)
{
    // The multiple need not be a power of two, as vertex strides often are not: 100 rounded to 12
    // gives 108. A multiple of 0, from a zero stride, leaves the value alone.
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

uint32_t TargetOfKind(uint32_t kind)
{
    return kind == kGeometryBufferVertex ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
}

// A temporary geometry buffer, the device that made it, and whether it is
// one of the pools' (made with scratch memory) or the render-buffer manager's.
struct TempGeometryRecord
{
    GeometryBufferRef ref;
    GfxDevice* owner = nullptr;
    bool pooled = false;
};

// The temporary buffers handed out this frame, and the free ones with scratch
// memory by kind (vertices, everything else). Any thread may take one.
struct TempGeometryBuffers
{
    // Guards the two kinds of list below and also the calls into the render-buffer manager's
    // temporary pool.
    std::mutex mutex;
    std::vector<TempGeometryRecord> thisFrame;
    std::vector<TempGeometryRecord> pools[2];
};

TempGeometryBuffers& GetTempGeometryBuffers()
{
    // Allocated once and not destroyed, so it can still be used while other static objects are
    // being torn down.
    static TempGeometryBuffers* buffers = new TempGeometryBuffers();
    return *buffers;
}

void DecideMode(GfxDevice& device)
{
    // Only the caller that moves the mode away from undecided goes on to look at the renderer;
    // later calls, also for other devices, return here and keep the first choice.
    int32_t expected = kDynamicGeometryUndecided;
    if (!s_Mode.compare_exchange_strong(expected, kDynamicGeometryAppend))
        return;
    const int32_t renderer = device.GetRenderer();
    const bool gles = renderer == 8 || renderer == 11 || renderer == 17;
    if ((gles && !GetGraphicsCaps().hasGLESBufferAppend) || UsesScratchGeometryBuffers(device))
        s_Mode.store(kDynamicGeometryRestart);
}

void CreateDynamicGeometryBuffer(GfxDevice& device, GeometrySlot& slot, uint32_t kind, uint64_t bytes)
{
    const bool vertex = kind == kGeometryBufferVertex;
    // Small requests share a buffer of at least 1 MiB for vertices or 128 KiB for indices. Larger
    // ones round up to 64 KiB or 2 KiB steps, so 1,100,000 vertex bytes make a buffer of
    // 1,114,112.
    uint64_t size = std::max(bytes, vertex ? kMinVertexBufferBytes : kMinIndexBufferBytes);
    // Callers keep bytes within 32 bits; the rounding may not leave them.
    size = std::min(RoundUp(size, vertex ? 64 * 1024 : 2 * 1024), uint64_t(UINT32_MAX));
    GfxScratchBufferHandle* scratch = nullptr;
    slot.buffer = device.CreateScratchBuffer(&scratch, uint32_t(size), int32_t(TargetOfKind(kind)), uint32_t(s_Mode.load()));
    slot.scratch = scratch;
    slot.size = size;
    slot.kind = kind;
    slot.owner = &device;
    // A buffer without scratch memory gets its storage now.
    if (slot.buffer != nullptr && scratch == nullptr)
        device.UpdateBuffer(slot.buffer, nullptr, 0);
}

void DeleteGeometryBuffer(GfxDevice& device, GfxBuffer* buffer, GfxScratchBufferHandle*& scratch)
{
    DeleteGfxDeviceObject(scratch);
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
}

void ReleaseSlot(GfxDevice& device, GeometrySlot& slot)
{
    // Only the device that made a buffer may delete it.
    if (slot.owner == &device)
        DeleteGeometryBuffer(device, slot.buffer, slot.scratch);
    slot = GeometrySlot();
}
}

// Finds room for count elements in the calling thread's buffer of this kind and records the range
// in the slot. The returned buffer holds until the next reservation of the kind on this thread,
// which may replace it with a larger one. If creation fails the slot's buffer is null, so the next
// call tries again.
void* GfxDevice::ReserveDynamicGeometry(int32_t kind, uint32_t count, uint32_t stride)
{
    const uint64_t bytes = uint64_t(count) * stride;
    // Buffers and their preparations are 32-bit sized.
    if (bytes > UINT32_MAX)
    {
        ErrorString("Dynamic geometry of more than 4 GiB was asked for");
        return nullptr;
    }
    GeometrySlot& slot = GetThreadGeometryBuffers().Slot(uint32_t(kind));
    // A buffer left by a device that is gone is forgotten, never touched.
    if (slot.buffer != nullptr && slot.owner != this)
        slot = GeometrySlot();
    uint64_t previousEnd = 0;
    if (slot.buffer == nullptr)
    {
        DecideMode(*this);
        CreateDynamicGeometryBuffer(*this, slot, uint32_t(kind) == kGeometryBufferVertex ? kGeometryBufferVertex : kGeometryBufferIndex,
                                    bytes);
    }
    else
        previousEnd = slot.chunkEnd;
    // A chunk begins on a whole vertex or index.
    uint64_t start = RoundUp(previousEnd, stride);
    // There are three outcomes. Scratch memory starts at 0 after a fresh preparation; append mode
    // goes on behind the last chunk while it fits; otherwise the chunk goes back to 0. With a
    // stride of 12 and an earlier end at 100, a chunk of 240 bytes covers 108 to 348.
    if (slot.scratch != nullptr)
    {
        // Every chunk gets fresh memory of its own.
        PrepareScratchBuffer(slot.scratch, slot.buffer, uint32_t(bytes));
        start = 0;
    }
    else if (!(s_Mode.load() == kDynamicGeometryAppend && start + bytes <= slot.size))
    {
        // Going back to the start keeps the same buffer; it is replaced only when the request is
        // larger than all of it.
        if (bytes > slot.size)
        {
            ReleaseSlot(*this, slot);
            CreateDynamicGeometryBuffer(*this, slot, uint32_t(kind) == kGeometryBufferVertex ? kGeometryBufferVertex : kGeometryBufferIndex,
                                        bytes);
        }
        start = 0;
    }
    slot.chunkStart = start;
    slot.chunkEnd = start + bytes;
    return slot.buffer;
}

int32_t GetDynamicGeometryMode()
{
    return s_Mode.load();
}

bool UsesScratchGeometryBuffers(const GfxDevice& device)
{
    // The answer steers two choices: DecideMode picks restart mode for these renderers, and
    // AllocateTempGeometryBuffer serves them from its own pools instead of the render-buffer
    // manager, unless the device feeds a render thread.
    switch (int32_t(device.GetRenderer()))
    {
        case 13: case 16: case 18: case 21: case 22: case 23: return true;
        default: return false;
    }
}

uint64_t GetGeometryBufferRefOffset(const GeometryBufferRef& ref)
{
    // Explicit refs own their whole buffer and start at 0. For the rest the offset lives in the
    // calling thread's slot, so it has to be asked for on the thread that reserved the chunk and
    // before its next reservation of that kind.
    if (ref.buffer == nullptr || ref.isExplicit != 0 || ref.kind == 0)
        return 0;
    return GetThreadGeometryBuffers().Slot(ref.kind).chunkStart;
}

GeometryBufferRef ResolveGeometryBufferRef(const GeometryBufferRef& ref)
{
    if (ref.buffer == nullptr || ref.isExplicit != 0 || ref.kind == 0)
        return ref;
    GeometryBufferRef resolved = ref;
    // The slot's buffer may have been replaced by a larger one since the ref was made, so both
    // pointers are read again.
    const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(ref.kind);
    resolved.buffer = slot.buffer;
    resolved.scratch = slot.scratch;
    return resolved;
}

GeometryBufferRef AcquireDynamicGeometryChunk(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t stride)
{
    device.ReserveDynamicGeometry(int32_t(kind), count, stride);
    const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(kind);
    GeometryBufferRef ref;
    ref.buffer = slot.buffer;
    ref.kind = kind == kGeometryBufferVertex ? kGeometryBufferVertex : kGeometryBufferIndex;
    ref.scratch = slot.scratch;
    return ref;
}

// Gives out a whole buffer that stays with the caller until ReleaseFrameTempGeometryBuffers.
// Failures log an error and return an empty ref. The size is rounded up first: 100,000 vertex
// bytes become 131,072 and 5,000 index bytes become 6,144.
GeometryBufferRef AllocateTempGeometryBuffer(GfxDevice& device, uint32_t kind, uint64_t size)
{
    const bool vertex = kind == kGeometryBufferVertex;
    TempGeometryRecord record;
    record.ref.isExplicit = 1;
    record.ref.kind = vertex ? kGeometryBufferVertex : kGeometryBufferIndex;
    record.owner = &device;
    // Checked before the rounding too, which would wrap a huge size to 0.
    if (size > UINT32_MAX || (size = RoundUp(size, vertex ? 64 * 1024 : 2 * 1024)) > UINT32_MAX)
    {
        ErrorString("A temporary geometry buffer of more than 4 GiB was asked for");
        return GeometryBufferRef();
    }
    TempGeometryBuffers& temps = GetTempGeometryBuffers();
    // Scratch memory is prepared and mapped on the real device at once: a
    // client feeding a render thread would change a buffer that thread may
    // still draw from, so its buffers are the render-buffer manager's, whose
    // writes go through the client in order.
    if (UsesScratchGeometryBuffers(device) && !FeedsRenderThread(device))
    {
        record.pooled = true;
        {
            std::lock_guard<std::mutex> lock(temps.mutex);
            std::vector<TempGeometryRecord>& pool = temps.pools[vertex ? 0 : 1];
            // Only this device's buffers serve it.
            for (size_t i = pool.size(); i-- > 0;)
                if (pool[i].owner == &device)
                {
                    // The size is not compared, because the preparation below is given the wanted
                    // size anew. The record's mapped pointer is from its earlier use and is
                    // replaced there too.
                    record = pool[i];
                    pool.erase(pool.begin() + ptrdiff_t(i));
                    break;
                }
        }
        if (record.ref.buffer == nullptr)
            record.ref.buffer = device.CreateScratchBuffer(&record.ref.scratch, uint32_t(size), int32_t(TargetOfKind(record.ref.kind)),
                                                           kDynamicGeometryRestart);
        if (record.ref.buffer == nullptr)
        {
            // No record will hold the scratch handle if the buffer is missing, so it is deleted
            // here.
            DeleteGfxDeviceObject(record.ref.scratch);
            ErrorString("A temporary geometry buffer could not be made");
            return GeometryBufferRef();
        }
        device.PrepareScratchBuffer(record.ref.scratch, record.ref.buffer, uint32_t(size));
        record.ref.mapped = device.MapScratchBuffer(record.ref.buffer);
    }
    else
    {
        // The manager makes and fills its buffers through the current device;
        // only the main thread writes a client's stream.
        const GfxDevice* current = GetGfxDevicePtr();
        if (current != nullptr && FeedsRenderThread(*current) && !CurrentThread::IsMainThread())
        {
            ErrorString("A temporary geometry buffer of a threaded device was asked for off the main thread");
            return GeometryBufferRef();
        }
        GfxBuffer* (*getTempBuffer)(uint64_t, uint32_t, uint32_t) = GetGfxDeviceModuleSlots().getTempBuffer;
        {
            // The same mutex is held when ReleaseFrameTempGeometryBuffers gives buffers back, so
            // the two manager calls cannot overlap. It is let go before the list is locked again
            // below, as a std::mutex cannot be taken twice by one thread.
            std::lock_guard<std::mutex> lock(temps.mutex);
            record.ref.buffer = getTempBuffer != nullptr ? getTempBuffer(size, TargetOfKind(record.ref.kind), 0) : nullptr;
        }
        if (record.ref.buffer == nullptr)
        {
            ErrorString(getTempBuffer != nullptr ? "A temporary geometry buffer could not be made"
                                                 : "Temporary geometry buffers need the render-buffer manager, which is not installed");
            return GeometryBufferRef();
        }
    }
    std::lock_guard<std::mutex> lock(temps.mutex);
    temps.thisFrame.push_back(record);
    return record.ref;
}

// Ends the life of the temporary refs handed out so far, whichever device made them. Scratch
// buffers return to the pool of their kind for reuse, and the others go back to the manager.
void ReleaseFrameTempGeometryBuffers()
{
    TempGeometryBuffers& temps = GetTempGeometryBuffers();
    std::vector<TempGeometryRecord> frame;
    {
        std::lock_guard<std::mutex> lock(temps.mutex);
        // Swapping empties the shared list in one step, so a buffer allocated from another thread
        // after this lock belongs to the next round.
        frame.swap(temps.thisFrame);
        for (const TempGeometryRecord& record : frame)
            if (record.pooled)
                temps.pools[record.ref.kind == kGeometryBufferVertex ? 0 : 1].push_back(record);
    }
    void (*releaseTempBuffer)(GfxBuffer*) = GetGfxDeviceModuleSlots().releaseTempBuffer;
    if (releaseTempBuffer == nullptr)
        return;
    // The manager's pool has no lock of its own.
    std::lock_guard<std::mutex> lock(temps.mutex);
    for (const TempGeometryRecord& record : frame)
        if (!record.pooled)
            releaseTempBuffer(record.ref.buffer);
}

void ReleaseAllDynamicGeometry(GfxDevice& device)
{
    // Has to come first: it moves this frame's scratch buffers into the pools, where the loop
    // below finds them.
    ReleaseFrameTempGeometryBuffers();
    std::vector<TempGeometryRecord> pooled;
    {
        TempGeometryBuffers& temps = GetTempGeometryBuffers();
        std::lock_guard<std::mutex> lock(temps.mutex);
        for (std::vector<TempGeometryRecord>& pool : temps.pools)
        {
            // Another device's buffers stay for it.
            auto kept = std::stable_partition(pool.begin(), pool.end(), [&](const TempGeometryRecord& r) { return r.owner != &device; });
            // kept points just past the buffers that stay, so the range from there to the end is
            // this device's. It is only collected here and deleted after the lock is released.
            pooled.insert(pooled.end(), kept, pool.end());
            pool.erase(kept, pool.end());
            if (pool.empty())
                std::vector<TempGeometryRecord>().swap(pool);
        }
    }
    for (TempGeometryRecord& record : pooled)
        DeleteGeometryBuffer(device, record.ref.buffer, record.ref.scratch);
    device.GetDynamicVBO().ReleaseThreadBuffers();
}

// Drops what belongs to a device without calling it, for a device that can no longer be used.
// Without this, a new device at the same address would pass the owner tests and be handed the old
// buffers. Slots are plain fields, so no thread may be reserving meanwhile.
void ForgetDynamicGeometry(const GfxDevice& device)
{
    for (ThreadGeometryBuffers* record = s_AllThreadBuffers.load(std::memory_order_acquire); record != nullptr; record = record->next)
        for (GeometrySlot& slot : record->slots)
            if (slot.owner == &device)
                slot = GeometrySlot();
    TempGeometryBuffers& temps = GetTempGeometryBuffers();
    std::lock_guard<std::mutex> lock(temps.mutex);
    auto gone = [&](const TempGeometryRecord& r) { return r.owner == &device; };
    for (std::vector<TempGeometryRecord>* list : {&temps.thisFrame, &temps.pools[0], &temps.pools[1]})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
}

DynamicVBO::DynamicVBO(GfxDevice& device) : m_Device(device), m_QuadIndices(kMemTempAlloc)
{
}

DynamicVBO::~DynamicVBO() = default;

// Opens a chunk for up to the given counts; ReleaseChunk may lower them afterwards. A side with
// zero bytes is not reserved, and its pointer stays null even on success.
bool DynamicVBO::GetChunkImpl(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                              int32_t primitiveType, DynamicVBOChunk& out)
{
    out = DynamicVBOChunk();
    m_VertexRef = GeometryBufferRef();
    m_IndexRef = GeometryBufferRef();
    m_VertexStride = vertexStride;
    m_IndexStride = indexStride;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    m_PrimitiveType = primitiveType;
    m_HasIndices = indexCount != 0;
    m_CallerIndices = indexCount != 0;
    m_QuadIndices.clear();
    const uint64_t vertexBytes = uint64_t(vertexCount) * vertexStride;
    const uint64_t indexBytes = uint64_t(indexCount) * indexStride;

    bool ok = true;
    // Without native quads the caller's indices go to ordinary memory first, because ReleaseChunk
    // has to read them back to build triangles. The stride of 2 is required even when indexCount
    // is 0.
    const bool emulatedQuads = primitiveType == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads;
    if (emulatedQuads)
    {
        // Only 16-bit quad indices can be turned into triangles.
        if (indexStride != 2)
            ok = false;
        else if (indexCount > 0)
        {
            m_QuadIndices.resize_uninitialized(indexCount);
            out.indexPointer = m_QuadIndices.data();
        }
    }
    if (ok && vertexBytes > 0)
    {
        // The return value decides, not the slot: a refused size returns null but leaves the
        // slot's earlier buffer in place.
        const bool reserved = m_Device.ReserveDynamicGeometry(kGeometryBufferVertex, vertexCount, vertexStride) != nullptr;
        const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(kGeometryBufferVertex);
        m_VertexRef.buffer = reserved ? slot.buffer : nullptr;
        m_VertexRef.kind = kGeometryBufferVertex;
        out.vertexPointer = m_VertexRef.buffer != nullptr
                                ? static_cast<uint8_t*>(m_Device.BeginBufferWrite(slot.buffer, uint32_t(slot.chunkStart), uint32_t(vertexBytes)))
                                : nullptr;
        ok = out.vertexPointer != nullptr;
    }
    if (ok && indexBytes > 0 && !emulatedQuads)
    {
        const bool reserved = m_Device.ReserveDynamicGeometry(kGeometryBufferIndex, indexCount, indexStride) != nullptr;
        const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(kGeometryBufferIndex);
        m_IndexRef.buffer = reserved ? slot.buffer : nullptr;
        m_IndexRef.kind = kGeometryBufferIndex;
        out.indexPointer = m_IndexRef.buffer != nullptr
                               ? static_cast<uint16_t*>(m_Device.BeginBufferWrite(slot.buffer, uint32_t(slot.chunkStart), uint32_t(indexBytes)))
                               : nullptr;
        ok = out.indexPointer != nullptr;
    }
    if (ok)
        return true;
    // The vertex write may already be open when the index side fails, and this ends it with 0
    // bytes. The zero vertex count also keeps ReleaseChunk from converting quads.
    ReleaseChunk(0, 0);
    m_VertexRef = GeometryBufferRef();
    m_IndexRef = GeometryBufferRef();
    m_VertexCount = m_IndexCount = 0;
    m_PrimitiveType = -1;
    m_HasIndices = false;
    out = DynamicVBOChunk();
    return false;
}

// Writes six 16-bit indices for each whole quad and turns the chunk into a triangle list. Leftover
// vertices are dropped: 10 give 2 quads and 12 indices. For 40,000 vertices without caller
// indices, the list covers one piece of 16384, which is 4096 quads or 24,576 indices.
void DynamicVBO::ConvertQuadsToTriangles()
{
    const bool fromCaller = !m_QuadIndices.empty();
    // Caller indices are all converted; generated ones cover one piece and
    // serve every piece of the draw.
    const uint32_t count = fromCaller ? m_IndexCount : std::min(m_VertexCount, kMaxQuadPieceVertices);
    const uint32_t quads = count / 4;
    m_CallerIndices = fromCaller;
    if (quads > 0)
    {
        m_Device.ReserveDynamicGeometry(kGeometryBufferIndex, quads * 6, 2);
        const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(kGeometryBufferIndex);
        m_IndexRef.buffer = slot.buffer;
        m_IndexRef.kind = kGeometryBufferIndex;
        uint16_t* out = slot.buffer != nullptr
                            ? static_cast<uint16_t*>(m_Device.BeginBufferWrite(slot.buffer, uint32_t(slot.chunkStart), quads * 12))
                            : nullptr;
        if (out != nullptr)
        {
            for (uint32_t q = 0; q < quads; ++q)
            {
                uint16_t a, b, c, d;
                if (fromCaller)
                {
                    a = m_QuadIndices[4 * q];
                    b = m_QuadIndices[4 * q + 1];
                    c = m_QuadIndices[4 * q + 2];
                    d = m_QuadIndices[4 * q + 3];
                }
                else
                {
                    a = uint16_t(4 * q);
                    b = uint16_t(a + 1);
                    c = uint16_t(a + 2);
                    d = uint16_t(a + 3);
                }
                uint16_t* t = out + 6 * q;
                // The quad is split along its a-c diagonal and keeps its winding. The second
                // generated quad, 4 to 7, becomes 4, 5, 6 and 4, 6, 7.
                t[0] = a; t[1] = b; t[2] = c;
                t[3] = a; t[4] = c; t[5] = d;
            }
        }
        else
            m_IndexRef = GeometryBufferRef();
    }
    m_IndexCount = quads * 6;
    m_IndexStride = 2;
    // From here on the chunk counts as triangles, so a further ReleaseChunk does not convert it
    // again.
    m_PrimitiveType = kPrimitiveTriangles;
    m_QuadIndices.clear();
    m_QuadIndices.shrink_to_fit();
}

void DynamicVBO::ReleaseChunk(uint32_t vertices, uint32_t indices)
{
    // The counts can only shrink, as no more than the requested bytes were reserved.
    m_VertexCount = std::min(vertices, m_VertexCount);
    m_IndexCount = std::min(indices, m_IndexCount);
    // Conversion has to precede the two calls below: it opens the index write and sets the index
    // count and stride that the second call uses to close it.
    if (m_PrimitiveType == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads && m_VertexCount > 0)
        ConvertQuadsToTriangles();
    else
        m_QuadIndices.clear();
    if (m_VertexRef.buffer != nullptr)
        m_Device.EndBufferWrite(m_VertexRef.buffer, m_VertexCount * m_VertexStride);
    if (m_IndexRef.buffer != nullptr)
        m_Device.EndBufferWrite(m_IndexRef.buffer, m_IndexCount * m_IndexStride);
}

void DynamicVBO::DrawChunk(VertexDeclaration* declaration, bool needsDefaultStream)
{
    if ((m_IndexRef.buffer != nullptr && m_IndexCount == 0) || m_VertexCount == 0 || m_VertexRef.buffer == nullptr)
        return;
    const uint64_t vertexStart = GetThreadGeometryBuffers().Slot(kGeometryBufferVertex).chunkStart;
    const uint64_t stride = m_VertexStride != 0 ? m_VertexStride : 1;
    // Reservations start on a whole multiple of the stride, so this division is exact: a chunk at
    // byte 108 with a stride of 12 begins at vertex 9.
    const uint32_t startVertex = uint32_t((vertexStart + stride - 1) / stride);
    GfxDrawRange range;
    range.topology = m_PrimitiveType;
    range.vertexCount = m_VertexCount;
    if (m_IndexRef.buffer != nullptr)
    {
        // Indices count from the chunk's own first vertex, so the chunk's position goes into
        // baseVertex; a draw without indices puts it into firstVertex instead.
        range.firstIndexByte = uint32_t(GetThreadGeometryBuffers().Slot(kGeometryBufferIndex).chunkStart);
        range.indexCount = m_IndexCount;
        range.baseVertex = startVertex;
    }
    else
        range.firstVertex = startVertex;

    GfxVertexStream streams[2];
    streams[0].buffer = m_VertexRef.buffer;
    streams[0].stride = m_VertexStride;
    int32_t streamCount = 1;
    if (needsDefaultStream)
    {
        uint32_t defaultStride = 0;
        // The default stream is read with the same vertex numbers, so it must reach the end of the
        // range: 20 vertices from vertex 9 need 29.
        streams[1].buffer = m_Device.GetDefaultVertexBuffer(0, range.baseVertex + range.firstVertex + range.vertexCount, &defaultStride);
        streams[1].stride = defaultStride;
        streamCount = 2;
    }

    if (m_CallerIndices || m_IndexRef.buffer == nullptr)
    {
        m_Device.DrawBuffers(m_IndexRef.buffer, int32_t(m_IndexStride), streams, streamCount, &range, 1, declaration);
        return;
    }
    // Quads drawn through generated indices: pieces of at most 16384 vertices
    // share the one index list.
    uint32_t remaining = m_VertexCount;
    // Moving baseVertex lets index 0 mean the first vertex of each piece. 40,000 vertices are
    // drawn as 16384, 16384 and 7232, the last with 10,848 indices; a tail of fewer than 4
    // vertices draws nothing.
    while (remaining > 0)
    {
        const uint32_t n = std::min(remaining, kMaxQuadPieceVertices);
        GfxDrawRange piece = range;
        piece.vertexCount = n;
        piece.indexCount = (n / 4) * 6;
        if (piece.indexCount > 0)
            m_Device.DrawBuffers(m_IndexRef.buffer, int32_t(m_IndexStride), streams, streamCount, &piece, 1, declaration);
        range.baseVertex += n;
        remaining -= n;
    }
}

void DynamicVBO::ReleaseThreadBuffers()
{
    // Taking the whole list leaves it empty for threads adding their first record meanwhile. The
    // slots themselves are not locked, so other threads must not be using their buffers during
    // this.
    ThreadGeometryBuffers* list = s_AllThreadBuffers.exchange(nullptr);
    for (ThreadGeometryBuffers* record = list; record != nullptr; record = record->next)
        for (GeometrySlot& slot : record->slots)
            ReleaseSlot(m_Device, slot);
    // Put the records back, ahead of any made meanwhile.
    if (list != nullptr)
    {
        ThreadGeometryBuffers* tail = list;
        // The last record is needed because PushRecords overwrites its next pointer with the
        // current head.
        while (tail->next != nullptr)
            tail = tail->next;
        PushRecords(list, tail);
    }
}

void GfxDevice::InstallDynamicVBO(DynamicVBO* vbo)
{
    // The device takes ownership and deletes the previous object, so references from an earlier
    // GetDynamicVBO end here. After installing null, the next GetDynamicVBO makes a default one.
    delete m_DynamicVBO.exchange(vbo, std::memory_order_acq_rel);
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        DynamicVBO* fresh = new DynamicVBO(*this);
        // Two threads may both find null and build an object. The loser's exchange puts the
        // winner's pointer into vbo, and its own object is deleted, so both return the same one.
        if (m_DynamicVBO.compare_exchange_strong(vbo, fresh, std::memory_order_acq_rel))
            vbo = fresh;
        else
            delete fresh;
    }
    return *vbo;
}
