#pragma once

// The stored-object fuzzers' reading: the first byte picks the reader (bit 0
// the class's own type tree, bit 1 with it the other byte order, else the
// binary reader), the rest is the stored object.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

template<class T>
void ReadStoredObject(T& object, const char* className, const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    if (data[0] & 1)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        ReadValueWithTypeTree(object, className, tree, buffer, (data[0] & 2) ? kStoredByteOrderSwapped : 0);
    }
    else
        ReadObjectFromBuffer(object, buffer);
}

// Lets the renderer fill one render node in scratch pages of its own and
// releases it again.
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Graphics/RenderNode.h"

inline void FillAndReleaseRenderNode(BaseRenderer& renderer)
{
    static PageAllocator s_Pool("FuzzRenderNodes", kMemTempJobAlloc);
    LinearPageAllocator linear(s_Pool);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    RenderNodeArgs args;
    args.scratch = &scratch;
    RenderNode node;
    if (renderer.AddAsRenderNode(&node, args) != 0xFFFFFFFFu)
        ReleaseRenderNode(node);
    s_Pool.ReleasePages();
}
