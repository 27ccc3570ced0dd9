/*
 * Add fixes each request's offset as it comes, and Allocate makes the block and then fills in the
 * pointers in the same order. An owner must therefore be added before the requests that live in
 * its fields.
 */
#include "Runtime/Allocator/BlockAllocationBuilder.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace
{
    inline size_t RoundUp(size_t value, size_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }
}

int BlockAllocationBuilder::Add(uintptr_t locationOrOffset, int32_t ownerIndex, size_t elementSize, size_t elementCount,
                                size_t alignment)
{
    if (m_RequestCount >= kMaxRequests)
    {
        ErrorString("BlockAllocationBuilder: too many requests");
        return -1;
    }
    if (alignment == 0)
        alignment = 1;
    Request& request = m_Requests[m_RequestCount];
    request.location = locationOrOffset;
    request.ownerIndex = ownerIndex;
    // With 13 bytes laid out, an alignment of 8 puts the request at 16.
    request.offset = RoundUp(m_TotalSize, alignment);
    request.copyBytes = 0;
    m_TotalSize = request.offset + elementSize * elementCount;
    // For powers of two this yields the larger one: 4 and 16 give (3 | 15) + 1 = 16.
    m_Alignment = ((m_Alignment - 1) | (alignment - 1)) + 1;
    return static_cast<int>(m_RequestCount++);
}

void BlockAllocationBuilder::AlignTo64()
{
    m_TotalSize = RoundUp(m_TotalSize, 64);
    if (m_Alignment < 64)
        m_Alignment = 64;
}

void* BlockAllocationBuilder::Allocate(MemLabelId label)
{
    uint8_t* block = static_cast<uint8_t*>(AllocateWithOptions(m_TotalSize, m_Alignment, label, 0));
    if (block == nullptr)
        return nullptr;
    for (size_t i = 0; i < m_RequestCount; ++i)
    {
        const Request& request = m_Requests[i];
        void** location = request.ownerIndex == -1
            ? reinterpret_cast<void**>(request.location)
            : reinterpret_cast<void**>(block + m_Requests[request.ownerIndex].offset + request.location);
        uint8_t* destination = block + request.offset;
        // The old pointer must be read before it is overwritten. When the owner's bytes were
        // copied first, its field still holds the old array's address here, which is what this
        // copy reads from.
        if (request.copyBytes != 0)
            std::memcpy(destination, *location, request.copyBytes);
        *location = destination;
    }
    return block;
}
