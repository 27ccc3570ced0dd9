#include "Runtime/Utilities/BitUtility.h"

#include <cstring>

void ClearBits(uint32_t* words, size_t bitCount)
{
    std::memset(words, 0, BitsToWordCount(bitCount) * sizeof(uint32_t));
}

void CopyBits(const uint32_t* source, size_t bitCount, uint32_t* destination)
{
    std::memcpy(destination, source, BitsToWordCount(bitCount) * sizeof(uint32_t));
}

void AndNotBits(const uint32_t* mask, size_t bitCount, uint32_t* words)
{
    const size_t count = BitsToWordCount(bitCount);
    for (size_t i = 0; i < count; ++i)
        words[i] &= ~mask[i];
}
