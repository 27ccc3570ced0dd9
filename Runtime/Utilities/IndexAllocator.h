#pragma once

// Hands out small integer indices and keeps per-index channels in step with
// them: bit channels (one bit per index, set or cleared on allocation) and data
// channels (one element per index, written on allocation and on release). The
// channels' storage belongs to the allocator but is reached through pointers
// that live in the owning objects, so owners index it directly.
// Not synchronised.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class IndexAllocator
{
public:
    IndexAllocator();
    ~IndexAllocator();

    IndexAllocator(const IndexAllocator&) = delete;
    IndexAllocator& operator=(const IndexAllocator&) = delete;

    int32_t Allocate();
    void Free(int32_t index);
    // Forgets every index; capacity and channel storage stay.
    void Reset();

    // The owner's pointer is set now and follows every growth. Both values are
    // element-size bytes copied by the caller's pointers on each allocation and
    // release; they must outlive the channel.
    void AddDataChannel(uint32_t elementSize, void** storage, const void* valueOnAllocate, const void* valueOnRelease);
    void RemoveDataChannel(void** storage);
    // A null counter counts in the allocator's shared set-bit counter.
    void AddBitChannel(uint32_t** bits, int32_t* setBitCounter, bool defaultValue);
    void RemoveBitChannel(uint32_t** bits);

    // Freed indices that stay queued before one is reused; 0 reuses the most
    // recently freed index at once.
    void SetReuseThreshold(int32_t threshold) { m_ReuseThreshold = threshold; }
    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetCount() const { return m_Count; }
    int32_t GetSharedSetBitCount() const { return m_SharedSetBitCount; }
    int32_t* GetSharedSetBitCounter() { return &m_SharedSetBitCount; }

private:
    struct BitChannel
    {
        uint32_t** bits;
        int32_t* setBitCounter;
        bool defaultValue;
    };
    struct DataChannel
    {
        uint32_t elementSize;
        void** storage;
        const void* valueOnAllocate;
        const void* valueOnRelease;
    };

    void Grow();

    int32_t m_Capacity;
    int32_t m_Count;
    int32_t m_SharedSetBitCount;
    int32_t m_ReuseThreshold;
    uint32_t m_ReadPosition;
    dynamic_array<int32_t> m_FreeQueue;
    dynamic_array<BitChannel> m_BitChannels;
    dynamic_array<DataChannel> m_DataChannels;
};

// A bit channel owned by an object; registers on construction and frees its
// storage on destruction. This form counts in the allocator's shared counter.
class IndexAllocatorBits
{
public:
    IndexAllocatorBits(IndexAllocator& allocator, bool defaultValue);
    ~IndexAllocatorBits();

    IndexAllocatorBits(const IndexAllocatorBits&) = delete;
    IndexAllocatorBits& operator=(const IndexAllocatorBits&) = delete;

    bool Get(int32_t index) const { return (m_Bits[index >> 5] >> (index & 31)) & 1u; }
    // Keeps the set-bit counter in step.
    void Set(int32_t index, bool value);
    int32_t GetSetBitCount() const { return *m_Counter; }
    const uint32_t* GetWords() const { return m_Bits; }

protected:
    IndexAllocatorBits(IndexAllocator& allocator, bool defaultValue, int32_t* counter);

    IndexAllocator* m_Allocator;
    uint32_t* m_Bits;
    int32_t* m_Counter;
};

// A bit channel with a set-bit counter of its own.
class IndexAllocatorCountedBits : public IndexAllocatorBits
{
public:
    IndexAllocatorCountedBits(IndexAllocator& allocator, bool defaultValue);

private:
    int32_t m_OwnCount;
};
