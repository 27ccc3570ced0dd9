#pragma once

// A scratch buffer as large as an outside text: on the stack up to 1999
// bytes, else a temporary allocation.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class TlsScratch
{
public:
    static constexpr size_t kStackBytes = 1999;
    explicit TlsScratch(size_t size)
        : m_Heap(size > kStackBytes ? static_cast<uint8_t*>(AllocateWithLabel(size, kMemTempAlloc, 16)) : nullptr),
          m_Size(size) {}
    ~TlsScratch()
    {
        if (m_Heap != nullptr)
            FreeWithLabel(m_Heap, kMemTempAlloc);
    }
    TlsScratch(const TlsScratch&) = delete;
    TlsScratch& operator=(const TlsScratch&) = delete;

    uint8_t* data() { return m_Heap != nullptr ? m_Heap : m_Stack; }
    size_t size() const { return m_Size; }

private:
    uint8_t m_Stack[kStackBytes];
    uint8_t* m_Heap;
    size_t m_Size;
};
