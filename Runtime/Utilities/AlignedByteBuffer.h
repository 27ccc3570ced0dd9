#pragma once

// A copyable byte buffer whose data is 64-byte aligned (the render command
// buffer keeps its command stream in one).

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class AlignedByteBuffer
{
public:
    static constexpr size_t kAlignment = 64;

    explicit AlignedByteBuffer(MemLabelId label = kMemDefault);
    // Takes the source's label, capacity, size and user word; copies the used bytes.
    AlignedByteBuffer(const AlignedByteBuffer& other);
    AlignedByteBuffer& operator=(const AlignedByteBuffer& other);
    ~AlignedByteBuffer() { Release(); }

    // Grows the data to at least the capacity, keeping the used bytes.
    void Reserve(size_t capacity);
    // Sets the used size, growing as needed.
    void Resize(size_t size);
    void Release();

    uint8_t* data() { return m_Data; }
    const uint8_t* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    uint64_t GetUserWord() const { return m_UserWord; }
    void SetUserWord(uint64_t word) { m_UserWord = word; }

private:
    void CopyFrom(const AlignedByteBuffer& other);

    MemLabelId m_Label;
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    uint64_t m_UserWord;
};
