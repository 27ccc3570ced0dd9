#pragma once
// Bit sets held in arrays of 32-bit words.
#include <cstddef>
#include <cstdint>

// Bit sets are arrays of 32-bit words, bit i in word i >> 5 at position i & 31.
inline size_t BitsToWordCount(size_t bitCount) { return (bitCount + 31) >> 5; }

inline bool IsBitSet(const uint32_t* words, size_t bit) { return (words[bit >> 5] >> (bit & 31)) & 1u; }
inline void SetBit(uint32_t* words, size_t bit) { words[bit >> 5] |= 1u << (bit & 31); }
inline void ClearBit(uint32_t* words, size_t bit) { words[bit >> 5] &= ~(1u << (bit & 31)); }

// Clears all words that hold the first bitCount bits.
void ClearBits(uint32_t* words, size_t bitCount);
// Copies the words that hold the first bitCount bits.
void CopyBits(const uint32_t* source, size_t bitCount, uint32_t* destination);
// Clears in `words` every bit that is set in `mask`.
void AndNotBits(const uint32_t* mask, size_t bitCount, uint32_t* words);
