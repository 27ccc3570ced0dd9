#pragma once

// Geometry written on the CPU for one draw (immediate drawing, GUI, sprites,
// dynamic batches) goes into per-thread device buffers shared by every such
// draw: a chunk is taken, written, released with the counts written, and
// drawn. Each thread reserves in its own buffers, so taking a chunk needs no
// lock.

#include <cstdint>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;

enum GeometryBufferKind : uint32_t
{
    kGeometryBufferVertex = 1,
    kGeometryBufferIndex = 2,
};

// The dynamic-geometry mode, decided when the first buffer is made.
enum DynamicGeometryMode : int32_t
{
    kDynamicGeometryRestart = 1,
    kDynamicGeometryAppend = 2,
    kDynamicGeometryUndecided = 5,
};

struct GeometryBufferRef
{
    GfxBuffer* buffer = nullptr;
    uint8_t isExplicit = 0;
    uint32_t kind = 0;
    GfxScratchBufferHandle* scratch = nullptr;
    void* mapped = nullptr;
};

struct DynamicVBOChunk
{
    uint8_t* vertexPointer = nullptr;
    uint16_t* indexPointer = nullptr;
};

class DynamicVBO
{
public:
    explicit DynamicVBO(GfxDevice& device);
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType, DynamicVBOChunk& out)
    {
        return GetChunkImpl(vertexStride, vertexCount, 2, indexCount, primitiveType, out);
    }
    virtual bool GetChunkImpl(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                              int32_t primitiveType, DynamicVBOChunk& out);
    // The counts really written, at most the requested ones.
    virtual void ReleaseChunk(uint32_t actualVertexCount, uint32_t actualIndexCount);
    // Draws the last released chunk; needsDefaultStream adds the device's
    // default vertex stream for channels the geometry lacks.
    virtual void DrawChunk(VertexDeclaration* declaration, bool needsDefaultStream = false);
    // Deletes the dynamic buffers of every thread.
    virtual void ReleaseThreadBuffers();

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    int32_t GetPrimitiveType() const { return m_PrimitiveType; }

private:
    void ConvertQuadsToTriangles();

    GeometryBufferRef m_VertexRef;
    GeometryBufferRef m_IndexRef;
    uint32_t m_VertexStride = 0;
    uint32_t m_IndexStride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    int32_t m_PrimitiveType = -1;
    bool m_HasIndices = false;
    // The chunk's indices came from the caller (not generated for quads).
    bool m_CallerIndices = false;
    GfxDevice& m_Device;
    dynamic_array<uint16_t> m_QuadIndices;
};

// Where a device keeps the bytes of one dynamic-geometry chunk in its own
// per-frame memory: the buffer (held by the chunk), its storage mode, the CPU
// address of the buffer, the chunk's offset and size, and the frame it was
// taken in.
struct DynamicVBOScratchChunk
{
    void* buffer = nullptr;
    uint64_t storageMode = 0;
    uint8_t* contents = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t frameIndex = 0;
};

// Scratch memory that hands out such chunks; its Prepare puts a fresh chunk
// behind the device's buffer.
class DynamicVBOScratchMemory : public GfxScratchBufferHandle
{
public:
    // Fills the chunk with a range of at least size bytes.
    virtual void Allocate(DynamicVBOScratchChunk& chunk, uint32_t size) = 0;
};

// The calling thread's chunk start of a kind (0 for explicit references).
uint64_t GetGeometryBufferRefOffset(const GeometryBufferRef& ref);
// A non-explicit reference to the calling thread's buffer of its kind.
GeometryBufferRef ResolveGeometryBufferRef(const GeometryBufferRef& ref);
GeometryBufferRef AcquireDynamicGeometryChunk(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t stride);
int32_t GetDynamicGeometryMode();
// A buffer of at least size bytes that lives until the frame ends: size is
// rounded up to 64 KiB for vertices and 2 KiB for indices. On devices with
// scratch memory it comes from a pool of the kind and is mapped (`mapped`);
// elsewhere it is the render-buffer manager's, for the caller to map. An
// empty reference when none can be had.
GeometryBufferRef AllocateTempGeometryBuffer(GfxDevice& device, uint32_t kind, uint64_t size);
// Gives this frame's temporary geometry buffers back (the device's frame end).
void ReleaseFrameTempGeometryBuffers();
// Deletes the dynamic buffers and the pooled temporary ones (device clean-up).
void ReleaseAllDynamicGeometry(GfxDevice& device);
// Forgets, without deleting them, the per-thread buffers a device made: called as
// the device goes, so a later device (possibly at the same address) never
// takes them for its own.
void ForgetDynamicGeometry(const GfxDevice& device);
bool UsesScratchGeometryBuffers(const GfxDevice& device);
