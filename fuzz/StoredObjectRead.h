#pragma once

// The fuzz targets' read of a stored object: through the binary reader, or
// through the type-tree reader against the class's own tree, in either byte
// order.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

inline void ReadStoredObject(Object& object, bool typeTree, bool swapped,
                             const dynamic_array<uint8_t>& bytes)
{
    if (typeTree)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        ReadObjectFromBufferWithTypeTree(object, tree, bytes, swapped ? kStoredByteOrderSwapped : 0);
    }
    else
        ReadObjectFromBuffer(object, bytes);
}

// The form where the input's first byte picks the reader (bit 0 the type
// tree, bit 1 with it the other byte order) and the rest is the object.
inline void ReadStoredObject(Object& object, const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    ReadStoredObject(object, (data[0] & 1) != 0, (data[0] & 2) != 0, buffer);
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
