#pragma once

// Lays out a record and the arrays its fields point to in one allocation, so
// that the whole compound object is one block, freed with one call.
//
// The first request usually places the record itself (owner -1: the location
// is the caller's pointer variable); later requests name pointer fields inside
// an earlier request's memory (owner = that request's index, location = the
// field's offset). After Allocate every location points at its part of the block.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class BlockAllocationBuilder
{
public:
    static constexpr int kMaxRequests = 32;

    struct Request
    {
        uintptr_t location; // a pointer's address (owner -1) or an offset in the owner
        int32_t ownerIndex;
        size_t offset;      // of the request in the block
        size_t copyBytes;   // copied from the location's old pointer; 0 as Add leaves it
    };

    BlockAllocationBuilder() : m_TotalSize(0), m_RequestCount(0), m_Alignment(4) {}

    // Returns the request's index, or -1 when the builder is full.
    int Add(uintptr_t locationOrOffset, int32_t ownerIndex, size_t elementSize, size_t elementCount, size_t alignment);
    template<typename T>
    int AddRoot(T** location, size_t count = 1, size_t alignment = alignof(T))
    {
        return Add(reinterpret_cast<uintptr_t>(location), -1, sizeof(T), count, alignment);
    }
    template<typename T>
    int AddField(int32_t ownerIndex, size_t fieldOffset, size_t count, size_t alignment = alignof(T))
    {
        return Add(fieldOffset, ownerIndex, sizeof(T), count, alignment);
    }

    // Copies bytes into a request's memory from the pointer its location held.
    void SetCopyBytes(int requestIndex, size_t bytes) { m_Requests[requestIndex].copyBytes = bytes; }

    // Pads the total to a multiple of 64 and aligns the block to at least 64.
    void AlignTo64();

    // One block for every request; null (locations untouched) when it could not be had.
    void* Allocate(MemLabelId label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetAlignment() const { return m_Alignment; }
    size_t GetRequestCount() const { return m_RequestCount; }
    const Request& GetRequest(int index) const { return m_Requests[index]; }

private:
    size_t m_TotalSize;
    size_t m_RequestCount;
    size_t m_Alignment;
    Request m_Requests[kMaxRequests];
};
