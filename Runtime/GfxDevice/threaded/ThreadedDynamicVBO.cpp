/*
 * Carries dynamic geometry from the main thread to the render thread through the command stream. A
 * chunk goes through GetChunkImpl, which hands out staging memory, then ReleaseChunk, which writes
 * the record and the staging bytes, then DrawChunk. The Execute functions read each command back
 * in the order and sizes it was written and replay it on the real device's DynamicVBO. m_Record
 * and m_Uploaded tie the main-thread steps together, so there is one open chunk at a time.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// The draw command's payload: what DrawChunk was given.
struct ChunkDrawArgument
{
    // Only the pointer crosses to the render thread, so the declaration has to live until the draw
    // command has been executed.
    VertexDeclaration* declaration;
    uint32_t needsDefaultStream;
};
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDevice& client, GfxDevice& realDevice, const bool& serialize, ThreadedStreamBuffer* const& stream)
    : DynamicVBO(client),
      m_Client(client),
      m_RealDevice(realDevice),
      m_Serialize(serialize),
      m_Stream(stream),
      m_VertexStaging(kMemTempAlloc),
      m_IndexStaging(kMemTempAlloc)
{
    ClearChunkState();
}

ThreadedDynamicVBO::~ThreadedDynamicVBO() = default;

void ThreadedDynamicVBO::ClearChunkState()
{
    std::memset(m_Record.state, 0, sizeof(m_Record.state));
    m_Record.vertexCount = 0;
    m_Record.indexCount = 0;
    m_Record.reserved = 0;
}

// When serializing, only the strides and the mode go into the record here. The counts stay 0 until
// ReleaseChunk gives the numbers really used, and with m_Uploaded false a DrawChunk before that
// draws nothing.
bool ThreadedDynamicVBO::GetChunkImpl(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                                      int32_t primitiveType, DynamicVBOChunk& out)
{
    out = DynamicVBOChunk();
    if (!m_Serialize)
        return m_RealDevice.GetDynamicVBO().GetChunkImpl(vertexStride, vertexCount, indexStride, indexCount, primitiveType, out);
    ClearChunkState();
    m_Record.vertexStride = vertexStride;
    m_Record.indexStride = indexStride;
    m_Record.mode = primitiveType;
    m_HandedOutIndices = false;
    m_Uploaded = false;
    bool ok = true;
    if (vertexCount != 0)
    {
        m_VertexStaging.resize_uninitialized(size_t(vertexStride) * vertexCount);
        out.vertexPointer = m_VertexStaging.data();
        ok = out.vertexPointer != nullptr;
    }
    if (ok && indexCount != 0)
    {
        m_IndexStaging.resize_uninitialized(size_t(indexStride) * indexCount);
        out.indexPointer = reinterpret_cast<uint16_t*>(m_IndexStaging.data());
        ok = out.indexPointer != nullptr;
        m_HandedOutIndices = ok;
    }
    if (ok)
        return true;
    // A half-made chunk is not handed out: when index memory fails, the vertex pointer already set
    // is dropped too.
    out = DynamicVBOChunk();
    ClearChunkState();
    m_Record.mode = -1;
    m_HandedOutIndices = false;
    return false;
}

// Vertices are required, and indices too if index memory was handed out. Released with 4 vertices
// and 0 indices, a chunk that asked for indices is not sent, while one that asked for none is.
bool ThreadedDynamicVBO::WasUploaded() const
{
    return m_Record.vertexCount != 0 && (m_Record.indexCount != 0 || !m_HandedOutIndices);
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertexCount, uint32_t actualIndexCount)
{
    if (!m_Serialize)
    {
        m_RealDevice.GetDynamicVBO().ReleaseChunk(actualVertexCount, actualIndexCount);
        return;
    }
    m_Record.vertexCount = actualVertexCount;
    m_Record.indexCount = actualIndexCount;
    m_Uploaded = WasUploaded() && m_Stream != nullptr;
    if (m_Uploaded)
    {
        ThreadedStreamBuffer& stream = *m_Stream;
        stream.WriteValueType<uint32_t>(kGfxCommandDynamicChunkUpload);
        // The record goes first because the reader needs its counts and strides to know how many
        // bytes follow.
        std::memcpy(stream.ReserveWriteData(sizeof(m_Record), 8), &m_Record, sizeof(m_Record));
        // Sizes come from the released counts, not the requested ones: 100 vertices of stride 24
        // requested and 60 released ship 1440 bytes.
        stream.WriteStreamingData(m_VertexStaging.data(), m_Record.vertexCount * m_Record.vertexStride);
        if (m_Record.indexCount != 0)
            stream.WriteStreamingData(m_IndexStaging.data(), m_Record.indexCount * m_Record.indexStride);
        stream.WriteSubmitData();
    }
    // Every chunk allocates afresh from the temporary allocator.
    m_VertexStaging.clear();
    m_VertexStaging.shrink_to_fit();
    m_IndexStaging.clear();
    m_IndexStaging.shrink_to_fit();
}

void ThreadedDynamicVBO::DrawChunk(VertexDeclaration* declaration, bool needsDefaultStream)
{
    if (!m_Serialize)
    {
        m_RealDevice.GetDynamicVBO().DrawChunk(declaration, needsDefaultStream);
        return;
    }
    m_Client.BeforeDrawCall();
    // m_Uploaded stays set until the next GetChunkImpl, so one upload can be drawn repeatedly.
    // BeforeDrawCall has run by now even when no draw is written.
    if (!m_Uploaded || m_Stream == nullptr)
        return;
    ThreadedStreamBuffer& stream = *m_Stream;
    stream.WriteValueType<uint32_t>(kGfxCommandDynamicChunkDraw);
    ChunkDrawArgument argument{declaration, needsDefaultStream ? 1u : 0u};
    // Size and alignment have to match the read in ExecuteChunkDraw, or the commands after it
    // would be read from the wrong place.
    std::memcpy(stream.ReserveWriteData(sizeof(argument), 8), &argument, sizeof(argument));
    stream.WriteSubmitData();
}

void ThreadedDynamicVBO::ReleaseThreadBuffers()
{
    if (!m_Serialize)
    {
        m_RealDevice.GetDynamicVBO().ReleaseThreadBuffers();
        return;
    }
    if (m_Stream == nullptr)
        return;
    m_Stream->WriteValueType<uint32_t>(kGfxCommandDynamicBufferRelease);
    m_Stream->WriteSubmitData();
}

void ThreadedDynamicVBO::ExecuteChunkUpload(GfxDevice& realDevice, ThreadedStreamBuffer& stream)
{
    ThreadedDynamicVBOChunkRecord record;
    std::memcpy(&record, stream.ReserveReadData(sizeof(record), 8), sizeof(record));
    DynamicVBO& vbo = realDevice.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // A device that cannot draw now (in the background) still consumes the
    // bytes, so the stream stays in step.
    const bool taken = realDevice.IsValidState() &&
                       vbo.GetChunkImpl(record.vertexStride, record.vertexCount, record.indexStride, record.indexCount, record.mode, chunk);
    // The real chunk was requested with the released counts, so it is exactly as large as the
    // data. The index block is read under the same condition under which ReleaseChunk wrote it.
    if (record.vertexCount != 0)
        stream.ReadStreamingData(taken ? chunk.vertexPointer : nullptr, record.vertexCount * record.vertexStride);
    if (record.indexCount != 0)
        stream.ReadStreamingData(taken ? chunk.indexPointer : nullptr, record.indexCount * record.indexStride);
    if (taken)
        vbo.ReleaseChunk(record.vertexCount, record.indexCount);
}

void ThreadedDynamicVBO::ExecuteChunkDraw(GfxDevice& realDevice, ThreadedStreamBuffer& stream)
{
    ChunkDrawArgument argument;
    // The argument is read before the state check, so a device that cannot draw still leaves the
    // stream at the next command.
    std::memcpy(&argument, stream.ReserveReadData(sizeof(argument), 8), sizeof(argument));
    if (realDevice.IsValidState())
        realDevice.GetDynamicVBO().DrawChunk(argument.declaration, argument.needsDefaultStream != 0);
}

void ThreadedDynamicVBO::ExecuteBufferRelease(GfxDevice& realDevice)
{
    realDevice.GetDynamicVBO().ReleaseThreadBuffers();
}

void ExecuteThreadedDynamicChunkCommand(uint32_t id, GfxDeviceWorker& worker, ThreadedStreamBuffer& stream)
{
    GfxDevice* real = worker.GetRealDevice();
    if (real == nullptr)
        return;
    switch (id)
    {
        case kGfxCommandDynamicChunkUpload:
            ThreadedDynamicVBO::ExecuteChunkUpload(*real, stream);
            break;
        case kGfxCommandDynamicChunkDraw:
            ThreadedDynamicVBO::ExecuteChunkDraw(*real, stream);
            break;
        case kGfxCommandDynamicBufferRelease:
            ThreadedDynamicVBO::ExecuteBufferRelease(*real);
            break;
        default:
            break;
    }
}
