/*
 * Storage is replaced as a whole on each change of size: Resize allocates the new block, copies
 * the old words, frees the old block and then trims the last word.
 */
#include "Runtime/BaseClasses/dynamic_bitset.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

dynamic_bitset::~dynamic_bitset()
{
    if (m_Words != nullptr)
        FreeWithLabel(m_Words, m_Label);
}

void dynamic_bitset::Resize(size_t bitCount, bool fill)
{
    // An equal count returns at once, so fill has no effect then.
    if (bitCount == m_BitCount)
        return;
    if (bitCount == 0)
    {
        if (m_Words != nullptr)
            FreeWithLabel(m_Words, m_Label);
        m_Words = nullptr;
        m_BitCount = 0;
        m_WordCount = 0;
        return;
    }

    // Rounds up to whole words: 40 bits give (40 + 31) / 32 = 2.
    const uint64_t wordCount = (bitCount + 31) / 32;
    uint32_t* words = static_cast<uint32_t*>(AllocateWithLabel(wordCount * 4, m_Label, 4));
    if (bitCount < m_BitCount)
        std::memcpy(words, m_Words, wordCount * 4);
    else
    {
        if (m_WordCount != 0)
            std::memcpy(words, m_Words, m_WordCount * 4);
        for (uint64_t w = m_WordCount; w < wordCount; ++w)
            words[w] = fill ? 0xFFFFFFFFu : 0u;
        // The tail of the old last word belongs to the new bits too.
        const uint32_t usedBits = (uint32_t)(m_BitCount & 31);
        if (m_WordCount != 0 && usedBits != 0)
        {
            // Growing from 5 bits gives the mask 0xFFFFFFE0, which covers bits 5 to 31.
            const uint32_t tailMask = ~((1u << usedBits) - 1u);
            if (fill)
                words[m_WordCount - 1] |= tailMask;
            else
                words[m_WordCount - 1] &= ~tailMask;
        }
    }
    if (m_Words != nullptr)
        FreeWithLabel(m_Words, m_Label);
    m_Words = words;
    m_BitCount = bitCount;
    m_WordCount = wordCount;
    // For 40 bits, lastBits is 8 and the last word keeps only 0xFF.
    const uint32_t lastBits = (uint32_t)(bitCount & 31);
    if (lastBits != 0)
        m_Words[wordCount - 1] &= (1u << lastBits) - 1u;
}
