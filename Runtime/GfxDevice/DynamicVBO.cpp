#include "Runtime/GfxDevice/DynamicVBO.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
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

std::atomic<ThreadGeometryBuffers*> s_AllThreadBuffers{nullptr};
std::atomic<int32_t> s_Mode{kDynamicGeometryUndecided};
thread_local ThreadGeometryBuffers* t_ThreadBuffers = nullptr;

// Pushes the chain first .. last onto the list of all records.
void PushRecords(ThreadGeometryBuffers* first, ThreadGeometryBuffers* last)
{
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
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

void DecideMode(GfxDevice& device)
{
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
    uint64_t size = std::max(bytes, vertex ? kMinVertexBufferBytes : kMinIndexBufferBytes);
    size = RoundUp(size, vertex ? 64 * 1024 : 2 * 1024);
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = vertex ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageDynamic;
    slot.buffer = device.CreateBuffer(&desc);
    slot.size = size;
    slot.kind = kind;
    slot.owner = &device;
    // Give the buffer its storage.
    if (slot.buffer != nullptr)
        device.UpdateBuffer(slot.buffer, nullptr, 0);
}

void ReleaseSlot(GfxDevice& device, GeometrySlot& slot)
{
    if (slot.buffer != nullptr && slot.owner == &device)
        device.DeleteBuffer(slot.buffer);
    slot = GeometrySlot();
}
}

void* GfxDevice::ReserveDynamicGeometry(int32_t kind, uint32_t count, uint32_t stride)
{
    const uint64_t bytes = uint64_t(count) * stride;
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
    if (!(s_Mode.load() == kDynamicGeometryAppend && start + bytes <= slot.size))
    {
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
    switch (int32_t(device.GetRenderer()))
    {
        case 13: case 16: case 18: case 21: case 22: case 23: return true;
        default: return false;
    }
}

uint64_t GetGeometryBufferRefOffset(const GeometryBufferRef& ref)
{
    if (ref.buffer == nullptr || ref.isExplicit != 0 || ref.kind == 0)
        return 0;
    return GetThreadGeometryBuffers().Slot(ref.kind).chunkStart;
}

GeometryBufferRef ResolveGeometryBufferRef(const GeometryBufferRef& ref)
{
    if (ref.buffer == nullptr || ref.isExplicit != 0 || ref.kind == 0)
        return ref;
    GeometryBufferRef resolved = ref;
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

void ReleaseAllDynamicGeometry(GfxDevice& device)
{
    device.GetDynamicVBO().ReleaseThreadBuffers();
}

void ForgetDynamicGeometry(const GfxDevice& device)
{
    for (ThreadGeometryBuffers* record = s_AllThreadBuffers.load(std::memory_order_acquire); record != nullptr; record = record->next)
        for (GeometrySlot& slot : record->slots)
            if (slot.owner == &device)
                slot = GeometrySlot();
}

DynamicVBO::DynamicVBO(GfxDevice& device) : m_Device(device), m_QuadIndices(kMemTempAlloc)
{
}

DynamicVBO::~DynamicVBO() = default;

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
        m_Device.ReserveDynamicGeometry(kGeometryBufferVertex, vertexCount, vertexStride);
        const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(kGeometryBufferVertex);
        m_VertexRef.buffer = slot.buffer;
        m_VertexRef.kind = kGeometryBufferVertex;
        out.vertexPointer = slot.buffer != nullptr
                                ? static_cast<uint8_t*>(m_Device.BeginBufferWrite(slot.buffer, uint32_t(slot.chunkStart), uint32_t(vertexBytes)))
                                : nullptr;
        ok = out.vertexPointer != nullptr;
    }
    if (ok && indexBytes > 0 && !emulatedQuads)
    {
        m_Device.ReserveDynamicGeometry(kGeometryBufferIndex, indexCount, indexStride);
        const GeometrySlot& slot = GetThreadGeometryBuffers().Slot(kGeometryBufferIndex);
        m_IndexRef.buffer = slot.buffer;
        m_IndexRef.kind = kGeometryBufferIndex;
        out.indexPointer = slot.buffer != nullptr
                               ? static_cast<uint16_t*>(m_Device.BeginBufferWrite(slot.buffer, uint32_t(slot.chunkStart), uint32_t(indexBytes)))
                               : nullptr;
        ok = out.indexPointer != nullptr;
    }
    if (ok)
        return true;
    ReleaseChunk(0, 0);
    m_VertexRef = GeometryBufferRef();
    m_IndexRef = GeometryBufferRef();
    m_VertexCount = m_IndexCount = 0;
    m_PrimitiveType = -1;
    m_HasIndices = false;
    out = DynamicVBOChunk();
    return false;
}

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
                t[0] = a; t[1] = b; t[2] = c;
                t[3] = a; t[4] = c; t[5] = d;
            }
        }
        else
            m_IndexRef = GeometryBufferRef();
    }
    m_IndexCount = quads * 6;
    m_IndexStride = 2;
    m_PrimitiveType = kPrimitiveTriangles;
    m_QuadIndices.clear();
    m_QuadIndices.shrink_to_fit();
}

void DynamicVBO::ReleaseChunk(uint32_t vertices, uint32_t indices)
{
    m_VertexCount = std::min(vertices, m_VertexCount);
    m_IndexCount = std::min(indices, m_IndexCount);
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
    const uint32_t startVertex = uint32_t((vertexStart + stride - 1) / stride);
    GfxDrawRange range;
    range.topology = m_PrimitiveType;
    range.vertexCount = m_VertexCount;
    if (m_IndexRef.buffer != nullptr)
    {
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
    ThreadGeometryBuffers* list = s_AllThreadBuffers.exchange(nullptr);
    for (ThreadGeometryBuffers* record = list; record != nullptr; record = record->next)
        for (GeometrySlot& slot : record->slots)
            ReleaseSlot(m_Device, slot);
    // Put the records back, ahead of any made meanwhile.
    if (list != nullptr)
    {
        ThreadGeometryBuffers* tail = list;
        while (tail->next != nullptr)
            tail = tail->next;
        PushRecords(list, tail);
    }
}

void GfxDevice::InstallDynamicVBO(DynamicVBO* vbo)
{
    delete m_DynamicVBO.exchange(vbo, std::memory_order_acq_rel);
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        DynamicVBO* fresh = new DynamicVBO(*this);
        if (m_DynamicVBO.compare_exchange_strong(vbo, fresh, std::memory_order_acq_rel))
            vbo = fresh;
        else
            delete fresh;
    }
    return *vbo;
}
