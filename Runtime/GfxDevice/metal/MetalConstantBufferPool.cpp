/*
 * Packs the constant buffers of the bound programs into sets inside scratch memory and hands their
 * offsets to a binder. AddBuffer collects records and marks their block for layout, the first
 * WriteData lays the block out, and BindAll or BindPerDrawBlock binds it. Writing to a bound set
 * first moves the block on to a copy, so the block's state decides whether a write may happen in
 * place. StartFrame drops all records, and CloseChunks forces new memory for the next layout.
 */
#include "Runtime/GfxDevice/metal/MetalConstantBufferPool.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
    // Indices into m_Blocks. AddBuffer never picks blocks 2 and 3, so records there come only from
    // RegisterExternalBuffer.
    enum : int32_t
    {
        kBlockOrdinary = 0,
        kBlockFlagged = 1,
        kBlockPerDraw = 4,
    };

    // Rounds up to a multiple, not only of powers of two: 100 to 64 gives 128, while 128 and 0
    // stay as they are. The sum v + to - 1 must fit in 32 bits.
    uint32_t RoundUp(uint32_t v, uint32_t to)
    {
        return (v + to - 1) / to * to;
    }
}

// The size is part of an id, so these buffers are recognised only at exactly these sizes; the same
// name with another size counts as an ordinary buffer.
MetalConstantBufferPool::MetalConstantBufferPool()
    : m_Records(kMemGfxDevice),
      m_DrawCallInfoId(MakeBufferId(GetPropertyNameId("VezozDrawCallInfo"), 16)),
      m_StereoGlobalsId(MakeBufferId(GetPropertyNameId("VezozStereoGlobals"), 0x440)),
      m_StereoEyeIndexId(MakeBufferId(GetPropertyNameId("VezozStereoEyeIndex"), 16))
{
}

MetalConstantBufferPool::~MetalConstantBufferPool()
{
    for (Block& b : m_Blocks)
        ReleaseChunk(b);
}

// The remembered indices must go with the records, or they would point into an empty array. Blocks
// keep their memory and state.
void MetalConstantBufferPool::Reset()
{
    m_Records.clear();
    m_InstancingRecord = m_StereoGlobalsRecord = m_StereoEyeIndexRecord = -1;
}

// Programs that share a buffer share its record, each shader type with its own bind index. For a
// known id only that index changes, so neither layout nor data is disturbed.
void MetalConstantBufferPool::AddBuffer(uint64_t id, uint32_t size, bool flagged, int32_t shaderType, int32_t bindIndex)
{
    const int32_t existing = FindBuffer(id);
    if (existing >= 0)
    {
        m_Records[existing].bindIndex[shaderType] = bindIndex;
        return;
    }
    const int32_t index = (int32_t)m_Records.size();
    Record r;
    r.id = id;
    r.size = size;
    r.bindIndex[shaderType] = bindIndex;
    // The flag wins over the name: a flagged buffer is never remembered as the draw call or stereo
    // record.
    if (flagged)
        r.block = kBlockFlagged;
    else if (id == m_DrawCallInfoId)
    {
        r.block = kBlockPerDraw;
        m_InstancingRecord = index;
    }
    else if (id == m_StereoEyeIndexId)
    {
        r.block = kBlockPerDraw;
        m_StereoEyeIndexRecord = index;
    }
    else
    {
        r.block = kBlockOrdinary;
        if (id == m_StereoGlobalsId)
            m_StereoGlobalsRecord = index;
    }
    m_Records.push_back(r);
    // One more record changes the set, so offsets are computed anew before the next write. The
    // values of the old set are not carried over by that layout.
    m_Blocks[r.block].state = kNeedsLayout;
}

int32_t MetalConstantBufferPool::FindBuffer(uint64_t id) const
{
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (m_Records[i].id == id)
            return (int32_t)i;
    return -1;
}

// Gives each record of the block an offset on a 64-byte boundary. Sizes 100 and 16 get offsets 0
// and 128, and the set takes 192 bytes.
void MetalConstantBufferPool::LayOut(int32_t block)
{
    Block& b = m_Blocks[block];
    // Steps over the previous set, which the GPU may still be reading.
    b.writeOffset += b.setSize;
    b.setSize = 0;
    for (Record& r : m_Records)
    {
        if (r.block != block)
            continue;
        r.offset = b.setSize;
        b.setSize = RoundUp(r.offset + r.size, 64);
    }
    EnsureRoom(block);
    b.state = kWriting;
}

void MetalConstantBufferPool::CloseChunk(Block& b)
{
    // Clamped because EnsureRoom closes a chunk just when the new set would reach past its end.
    b.usedAtClose = std::min(b.writeOffset + b.setSize, b.capacity);
}

void MetalConstantBufferPool::ReleaseChunk(Block& b)
{
    metal::Release(b.buffer);
    b.contents = nullptr;
    b.chunkOffset = b.capacity = 0;
}

// Makes sure the set at writeOffset fits, or starts a new chunk at offset 0. Old bytes are not
// copied, so a caller that needs them must keep the old buffer alive. If allocation fails the
// block has no contents, and RecordAddress returns null.
void MetalConstantBufferPool::EnsureRoom(int32_t block)
{
    Block& b = m_Blocks[block];
    if (b.buffer != nullptr && b.capacity >= b.writeOffset + b.setSize)
        return;
    if (b.capacity != 0)
        CloseChunk(b);
    // Chunks come in steps of 256 KB: a set of 192 bytes gets 262144, one of 300000 gets 524288.
    const uint32_t capacity = RoundUp(std::max<uint32_t>(b.setSize, 1), kChunkGranule);
    MetalScratchRef ref;
    if (m_Scratch == nullptr || m_Scratch->Allocate(capacity, &ref, 64) == nullptr)
    {
        ReleaseChunk(b);
        b.writeOffset = b.usedAtClose = 0;
        return;
    }
    metal::Assign(b.buffer, ref.buffer);
    b.contents = ref.contents;
    b.chunkOffset = ref.offset;
    b.capacity = capacity;
    b.writeOffset = 0;
    b.usedAtClose = 0;
}

// The index is not checked here. The address holds only until the block's next layout or copy, so
// it should not be kept across writes.
uint8_t* MetalConstantBufferPool::RecordAddress(int32_t record)
{
    const Record& r = m_Records[record];
    const Block& b = m_Blocks[r.block];
    return b.contents != nullptr ? b.contents + b.chunkOffset + b.writeOffset + r.offset : nullptr;
}

// Returns true only when bytes were written; false means either a rejected write or data equal to
// what is bound.
bool MetalConstantBufferPool::WriteData(int32_t record, uint32_t offset, const void* data, uint32_t size)
{
    if (record < 0 || record >= (int32_t)m_Records.size())
        return false;
    const Record& r = m_Records[record];
    // Offsets and sizes come from program data: nothing is written past the record.
    if (offset > r.size || size > r.size - offset)
        return false;
    Block& b = m_Blocks[r.block];
    if (b.state == kNoBuffers)
        return false;
    if (b.state == kNeedsLayout)
        LayOut(r.block);
    uint8_t* target = RecordAddress(record);
    if (target == nullptr)
        return false;
    if (b.state == kBound || b.state == kBoundEarlier)
    {
        // Small unchanged data keeps the bound set and saves a copy and a new binding; larger data
        // is not compared.
        if (size <= 64 && std::memcmp(target + offset, data, size) == 0)
            return false;
        // The GPU may read the bound set: write into a copy placed after it.
        const uint8_t* oldSet = b.contents + b.chunkOffset + b.writeOffset;
        mtl::Buffer* oldBuffer = b.buffer;
        // EnsureRoom may swap the chunk and drop the block's reference while oldSet still points
        // into it; this extra one keeps the bytes readable for the copy.
        if (oldBuffer != nullptr)
            oldBuffer->retain();
        b.writeOffset += b.setSize;
        EnsureRoom(r.block);
        // The whole set moves, since the other records in it must keep their values.
        if (b.contents != nullptr)
            std::memmove(b.contents + b.chunkOffset + b.writeOffset, oldSet, b.setSize);
        metal::Release(oldBuffer);
        b.state = kWriting;
        target = RecordAddress(record);
        if (target == nullptr)
            return false;
    }
    std::memcpy(target + offset, data, size);
    return true;
}

// Points a block straight at memory filled elsewhere, replacing its chunk. A record already at
// this bind index is reused if it is in the same block; otherwise it loses the index, so that two
// records do not claim one slot.
void MetalConstantBufferPool::RegisterExternalBuffer(int32_t shaderType, int32_t bindIndex, uint32_t size, int32_t block,
                                                     const MetalScratchRef& allocation, uint32_t offset)
{
    int32_t index = -1;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i].bindIndex[shaderType] != bindIndex)
            continue;
        if (m_Records[i].block == block)
            index = (int32_t)i;
        else
            m_Records[i].bindIndex[shaderType] = -1;
        break;
    }
    if (index < 0)
    {
        Record r;
        r.id = (uint64_t)size << 32;
        r.block = block;
        r.size = size;
        index = (int32_t)m_Records.size();
        m_Records.push_back(r);
    }
    Record& r = m_Records[index];
    Block& b = m_Blocks[block];
    metal::Assign(b.buffer, allocation.buffer);
    b.contents = allocation.contents;
    b.chunkOffset = allocation.offset;
    b.capacity = allocation.size;
    b.writeOffset = 0;
    b.usedAtClose = 0;
    // Counts as laid out, so the next write does not replace the given offset.
    b.state = kWriting;
    r.bindIndex[shaderType] = bindIndex;
    r.offset = offset;
}

// Unknown ids are ignored. The new size also enters the id: name 7 with 64 bytes is 0x4000000007
// and becomes 0x8000000007 at 128, so later lookups must use the new id.
void MetalConstantBufferPool::UpdateSizes(const uint64_t* ids, const uint32_t* sizes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = FindBuffer(ids[i]);
        if (index < 0)
            continue;
        Record& r = m_Records[index];
        r.size = sizes[i];
        r.id = (r.id & 0xFFFFFFFFu) | (uint64_t)sizes[i] << 32;
        m_Blocks[r.block].state = kNeedsLayout;
    }
}

void MetalConstantBufferPool::BindRecord(MetalBufferBinder& binder, const Record& r, int32_t shaderType, int32_t stage)
{
    const Block& b = m_Blocks[r.block];
    if (r.bindIndex[shaderType] != -1)
        binder.SetBuffer(stage, r.bindIndex[shaderType], b.buffer, b.chunkOffset + b.writeOffset + r.offset);
}

void MetalConstantBufferPool::BindAll(MetalBufferBinder& binder)
{
    // Blocks still in kBound are skipped because their bindings stand; fresh sets and those marked
    // by MarkRebind are bound.
    for (const Record& r : m_Records)
    {
        const int32_t state = m_Blocks[r.block].state;
        if (state != kWriting && state != kBoundEarlier)
            continue;
        for (int32_t type : {kMetalShaderVertex, kMetalShaderFragment, kMetalShaderCompute})
            BindRecord(binder, r, type, type);
    }
    // Stops before the per-draw block, whose state is left for BindPerDrawBlock to settle.
    for (int32_t block = 0; block < kBlockPerDraw; ++block)
        if (m_Blocks[block].state != kNoBuffers)
            m_Blocks[block].state = kBound;
}

void MetalConstantBufferPool::BindPerDrawBlock(MetalBufferBinder& binder)
{
    Block& b = m_Blocks[kBlockPerDraw];
    if (b.state == kNoBuffers || b.state == kBound)
        return;
    if (b.state == kNeedsLayout)
        LayOut(kBlockPerDraw);
    for (int32_t index : {m_InstancingRecord, m_StereoEyeIndexRecord})
        if (index >= 0)
            for (int32_t type : {kMetalShaderVertex, kMetalShaderFragment, kMetalShaderCompute})
                BindRecord(binder, m_Records[index], type, type);
    b.state = kBound;
}

// Puts the constants of another shader type on the compute stage, for kernels that stand in for
// that stage. Block states stay unchanged, so the normal binding still happens later.
void MetalConstantBufferPool::BindStageToCompute(MetalBufferBinder& binder, int32_t shaderType)
{
    for (const Record& r : m_Records)
        if (m_Blocks[r.block].state != kNeedsLayout)
            BindRecord(binder, r, shaderType, kMetalShaderCompute);
}

// Saves plain pointers without a reference, so the chunks must stay alive until RestoreSets has
// copied from them.
void MetalConstantBufferPool::SaveSets(SavedSet (&sets)[kBlockCount]) const
{
    for (int32_t i = 0; i < kBlockCount; ++i)
    {
        const Block& b = m_Blocks[i];
        sets[i] = SavedSet();
        if ((b.state == kWriting || b.state == kBound || b.state == kBoundEarlier) && b.contents != nullptr)
        {
            sets[i].data = b.contents + b.chunkOffset + b.writeOffset;
            sets[i].size = b.setSize;
        }
    }
}

void MetalConstantBufferPool::RestoreSets(const SavedSet (&sets)[kBlockCount])
{
    for (int32_t i = 0; i < kBlockCount; ++i)
    {
        Block& b = m_Blocks[i];
        if (b.state != kNeedsLayout)
            continue;
        LayOut(i);
        // A different total size means a different layout, where the old bytes would land in the
        // wrong records.
        if (sets[i].data != nullptr && sets[i].size == b.setSize && b.contents != nullptr)
            std::memmove(b.contents + b.chunkOffset + b.writeOffset, sets[i].data, b.setSize);
    }
}

void MetalConstantBufferPool::StartFrame()
{
    Block& ordinary = m_Blocks[kBlockOrdinary];
    ReleaseChunk(ordinary);
    ordinary.writeOffset = 0;
    // A pretend size that makes EnsureRoom fetch the first chunk now; it returns to 0 so that the
    // first layout starts at the chunk's beginning.
    ordinary.setSize = 512;
    EnsureRoom(kBlockOrdinary);
    ordinary.setSize = 0;
    for (int32_t block : {kBlockFlagged, kBlockPerDraw})
    {
        // These two blocks keep their chunk over the frame change and move past the last set,
        // which earlier frames may still use.
        m_Blocks[block].writeOffset += m_Blocks[block].setSize;
        m_Blocks[block].setSize = 0;
    }
    ReleaseChunk(m_Blocks[2]);
    ReleaseChunk(m_Blocks[3]);
    Reset();
    for (Block& b : m_Blocks)
        b.state = kNoBuffers;
}

void MetalConstantBufferPool::CloseChunks()
{
    for (Block& b : m_Blocks)
        if (b.buffer != nullptr)
            CloseChunk(b);
    // Zero capacity makes the next EnsureRoom allocate, while buffer and contents stay usable for
    // the current set. It must follow the first loop, which clamps to the capacity.
    for (Block& b : m_Blocks)
        b.capacity = 0;
}

// For when the binder's bindings are lost: BindAll binds these sets again, yet a write still
// treats them as in use by the GPU and copies first.
void MetalConstantBufferPool::MarkRebind()
{
    for (Block& b : m_Blocks)
        if (b.state == kWriting || b.state == kBound)
            b.state = kBoundEarlier;
}
