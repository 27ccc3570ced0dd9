#pragma once

// Shader constants on Metal: one record per constant buffer of the programs
// bound now, laid out back to back in a set per group (block), written into
// chunks of the frame scratch buffer. A set the GPU may already read is
// copied forward before it is written, so nothing is freed per draw.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

namespace mtl
{
    class Buffer;
}
class MetalScratchBuffer;
struct MetalScratchRef;

// Shader types of the records' bind indices; 0 to 2 are also the binding
// stages (compute, vertex, fragment).
enum MetalShaderType : int32_t
{
    kMetalShaderCompute = 0,
    kMetalShaderVertex = 1,
    kMetalShaderFragment = 2,
    kMetalShaderHull = 3,
    kMetalShaderDomain = 4,
    kMetalShaderGeometry = 5,
    kMetalShaderTypeCount = 6,
};

// Where the pool's bound sets go (the device's buffer bindings).
class MetalBufferBinder
{
public:
    virtual void SetBuffer(int32_t stage, int32_t index, mtl::Buffer* buffer, uint32_t offset) = 0;

protected:
    ~MetalBufferBinder() = default;
};

class MetalConstantBufferPool
{
public:
    enum BlockState : int32_t
    {
        kNoBuffers = 0,
        kNeedsLayout = 1,
        kWriting = 2,
        kBound = 3,
        kBoundEarlier = 4,
    };
    static constexpr int32_t kBlockCount = 5;
    static constexpr uint32_t kChunkGranule = 256 * 1024;

    struct Block
    {
        mtl::Buffer* buffer = nullptr; // strong
        uint8_t* contents = nullptr;
        uint32_t chunkOffset = 0;
        uint32_t capacity = 0; // 0: closed
        uint32_t writeOffset = 0;
        uint32_t setSize = 0;
        uint32_t usedAtClose = 0;
        int32_t state = kNoBuffers;
    };
    struct Record
    {
        uint64_t id = 0; // property-name index low, size high
        int32_t block = 0;
        uint32_t size = 0;
        uint32_t offset = 0;
        int32_t bindIndex[kMetalShaderTypeCount] = {-1, -1, -1, -1, -1, -1};
    };
    struct SavedSet
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
    };

    MetalConstantBufferPool();
    ~MetalConstantBufferPool();
    MetalConstantBufferPool(const MetalConstantBufferPool&) = delete;
    MetalConstantBufferPool& operator=(const MetalConstantBufferPool&) = delete;

    static uint64_t MakeBufferId(int32_t nameIndex, uint32_t size) { return (uint64_t)size << 32 | (uint32_t)nameIndex; }

    void SetScratchBuffer(MetalScratchBuffer* scratch) { m_Scratch = scratch; }
    void Reset();
    void AddBuffer(uint64_t id, uint32_t size, bool flagged, int32_t shaderType, int32_t bindIndex);
    int32_t FindBuffer(uint64_t id) const;
    bool WriteData(int32_t record, uint32_t offset, const void* data, uint32_t size);
    void RegisterExternalBuffer(int32_t shaderType, int32_t bindIndex, uint32_t size, int32_t block,
                                const MetalScratchRef& allocation, uint32_t offset);
    void UpdateSizes(const uint64_t* ids, const uint32_t* sizes, int32_t count);
    void BindAll(MetalBufferBinder& binder);
    void BindPerDrawBlock(MetalBufferBinder& binder);
    void BindStageToCompute(MetalBufferBinder& binder, int32_t shaderType);
    void SaveSets(SavedSet (&sets)[kBlockCount]) const;
    void RestoreSets(const SavedSet (&sets)[kBlockCount]);
    void StartFrame();
    void CloseChunks();
    void MarkRebind();

    const Block& GetBlock(int32_t block) const { return m_Blocks[block]; }
    const Record& GetRecord(int32_t record) const { return m_Records[record]; }
    int32_t GetRecordCount() const { return (int32_t)m_Records.size(); }
    // The "VezozDrawCallInfo" record of the bound programs, or -1.
    int32_t GetInstancingRecord() const { return m_InstancingRecord; }
    // The "VezozStereoGlobals" and "VezozStereoEyeIndex" records, or -1.
    int32_t GetStereoGlobalsRecord() const { return m_StereoGlobalsRecord; }
    int32_t GetStereoEyeIndexRecord() const { return m_StereoEyeIndexRecord; }
    // The address of a record's bytes in the current set.
    uint8_t* RecordAddress(int32_t record);

private:
    void LayOut(int32_t block);
    void EnsureRoom(int32_t block);
    void CloseChunk(Block& b);
    void ReleaseChunk(Block& b);
    void BindRecord(MetalBufferBinder& binder, const Record& r, int32_t shaderType, int32_t stage);

    Block m_Blocks[kBlockCount];
    dynamic_array<Record> m_Records;
    int32_t m_InstancingRecord = -1;
    int32_t m_StereoGlobalsRecord = -1;
    int32_t m_StereoEyeIndexRecord = -1;
    uint64_t m_DrawCallInfoId;
    uint64_t m_StereoGlobalsId;
    uint64_t m_StereoEyeIndexId;
    MetalScratchBuffer* m_Scratch = nullptr;
};
