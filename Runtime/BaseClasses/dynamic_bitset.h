#pragma once

// A resizable vector of bits in 32-bit words under a memory label.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class dynamic_bitset
{
public:
    explicit dynamic_bitset(MemLabelId label = kMemDynamicArray) : m_Label(label), m_Words(nullptr), m_BitCount(0), m_WordCount(0) {}
    ~dynamic_bitset();

    dynamic_bitset(const dynamic_bitset&) = delete;
    dynamic_bitset& operator=(const dynamic_bitset&) = delete;

    // Added bits take the fill value; bits above the count stay clear.
    void Resize(size_t bitCount, bool fill = false);

    bool Test(size_t bit) const { return bit < m_BitCount && ((m_Words[bit >> 5] >> (bit & 31)) & 1u) != 0; }
    void Set(size_t bit, bool value = true)
    {
        if (bit >= m_BitCount)
            return;
        if (value)
            m_Words[bit >> 5] |= 1u << (bit & 31);
        else
            m_Words[bit >> 5] &= ~(1u << (bit & 31));
    }
    size_t size() const { return (size_t)m_BitCount; }
    size_t word_count() const { return (size_t)m_WordCount; }
    const uint32_t* words() const { return m_Words; }

private:
    MemLabelId m_Label;
    uint32_t* m_Words;
    uint64_t m_BitCount;
    uint64_t m_WordCount;
};
