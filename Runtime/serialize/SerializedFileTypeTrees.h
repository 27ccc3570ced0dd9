#pragma once

// Reading the type trees that serialized files store for their classes, in
// the blob layout (format versions 10 and 12 on) or the legacy recursive
// layout (earlier versions and 11). Readers never look past end.

#include <cstdint>

#include "Runtime/serialize/TypeTree.h"

// Advances cursor past the tree; false when the bytes are damaged (the tree
// is then partly filled and must be discarded).
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swapBytes);
bool ReadTypeTreeBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swapBytes);
bool ReadTypeTreeLegacy(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swapBytes);

// The legacy guards: more children than this, or nodes this deep, fail.
inline constexpr uint32_t kLegacyTypeTreeMaxChildren = 5000;
inline constexpr int kLegacyTypeTreeMaxDepth = 50;
