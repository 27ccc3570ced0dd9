#pragma once

// Text builder made of fixed-size blocks. Blocks never move, so appending
// never copies what is already there.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

struct BlockBuffer
{
    struct Block
    {
        char* data;
        size_t used;
        size_t size;
    };

    uint64_t committedLength;  // bytes in all blocks but the last
    uint64_t blockSize;
    dynamic_array<Block> blocks;

    BlockBuffer(size_t blockSizeBytes, MemLabelId label)
        : committedLength(0), blockSize(blockSizeBytes), blocks(label)
    {
    }
    ~BlockBuffer() { Destroy(*this); }
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;

    MemLabelId GetLabel() const { return blocks.get_memory_label(); }
    // Total bytes written and committed.
    size_t Size() const { return static_cast<size_t>(committedLength) + (blocks.empty() ? 0 : blocks.back().used); }

    // A non-null `position` commits what the caller wrote up to it. Returns
    // the start of the next write range and stores its end in `position`;
    // with needRoom a full last block is followed by a new one.
    static char* NextWriteRange(BlockBuffer& buffer, char*& position, bool needRoom);
    static void Append(BlockBuffer& buffer, const void* bytes, size_t length);
    static void AppendCString(BlockBuffer& buffer, const char* text);
    static core::string ToString(const BlockBuffer& buffer, MemLabelId label = kMemString);
    static void Destroy(BlockBuffer& buffer);
};
