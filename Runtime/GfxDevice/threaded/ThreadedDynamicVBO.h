#pragma once

// The dynamic geometry of the threaded client. The main thread cannot write
// into the real device's buffers, which belong to the render thread: a chunk
// is handed out as main-thread staging memory, shipped whole in the command
// stream when it is released, and copied into a chunk of the real device's
// DynamicVBO by the render thread, which draws it there. While the client
// does not serialize, every operation goes to the real device's DynamicVBO.

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Utilities/DynamicArray.h"

class ThreadedStreamBuffer;
class GfxDeviceWorker;

enum ThreadedDynamicVBOCommand : uint32_t
{
    kGfxCommandDynamicChunkUpload = 10133,
    kGfxCommandDynamicChunkDraw = 10134,
    kGfxCommandDynamicBufferRelease = 10135,
};

// The chunk record the render thread receives whole with the upload.
struct ThreadedDynamicVBOChunkRecord
{
    // Main-thread chunk state; the render thread does not read it.
    uint8_t state[64];
    uint32_t vertexStride;
    uint32_t indexStride;
    uint32_t vertexCount;
    uint32_t indexCount;
    // The primitive type; -1 after a failed request.
    int32_t mode;
    uint32_t reserved;
};
static_assert(sizeof(ThreadedDynamicVBOChunkRecord) == 88, "the upload's chunk record is 88 bytes");

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    // The client's serialize flag and its current command stream are read
    // through the references at every call (a display list swaps the stream).
    ThreadedDynamicVBO(GfxDevice& client, GfxDevice& realDevice, const bool& serialize, ThreadedStreamBuffer* const& stream);
    ~ThreadedDynamicVBO() override;

    bool GetChunkImpl(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount, int32_t primitiveType,
                      DynamicVBOChunk& out) override;
    void ReleaseChunk(uint32_t actualVertexCount, uint32_t actualIndexCount) override;
    void DrawChunk(VertexDeclaration* declaration, bool needsDefaultStream = false) override;
    // The real device's dynamic buffers belong to the render thread, which
    // deletes them in the stream's order.
    void ReleaseThreadBuffers() override;

    // The render thread's side, each called after the command's id was read.
    static void ExecuteChunkUpload(GfxDevice& realDevice, ThreadedStreamBuffer& stream);
    static void ExecuteChunkDraw(GfxDevice& realDevice, ThreadedStreamBuffer& stream);
    static void ExecuteBufferRelease(GfxDevice& realDevice);

    const ThreadedDynamicVBOChunkRecord& GetChunkRecord() const { return m_Record; }

private:
    // The last released chunk went to the render thread.
    bool WasUploaded() const;
    void ClearChunkState();

    GfxDevice& m_Client;
    GfxDevice& m_RealDevice;
    const bool& m_Serialize;
    ThreadedStreamBuffer* const& m_Stream;
    dynamic_array<uint8_t> m_VertexStaging;
    dynamic_array<uint8_t> m_IndexStaging;
    ThreadedDynamicVBOChunkRecord m_Record;
    bool m_HandedOutIndices = false;
    bool m_Uploaded = false;
};

// The render thread's case of commands 10133 to 10135 (installed by the
// device client with SetGfxDynamicChunkExecutor).
void ExecuteThreadedDynamicChunkCommand(uint32_t id, GfxDeviceWorker& worker, ThreadedStreamBuffer& stream);
