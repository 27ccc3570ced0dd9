/*
 * Checks a blend tree's indices and array lengths, and moves thresholds of older nodes into the
 * one-dimensional record. ValidateBlendTree walks the flat node array once, testing links and clip
 * positions itself and leaving an inner node's per-child arrays to NodeDataHolds. It stops at the
 * first mismatch and changes nothing, while the threshold move writes to a node during a version 1
 * read.
 */
#include "Runtime/Animation/constants/BlendTreeConstant.h"

#include "Runtime/serialize/ConstantStorage.h"

void MoveNodeThresholdsToBlend1dData(BlendTreeNodeConstant& node, BlobArray<float>& thresholds,
                                     RuntimeBaseAllocator* allocator)
{
    // An existing record is kept and only its thresholds are set; the second test skips that if
    // the pointer is still null.
    if (node.m_Blend1dData.IsNull())
        node.m_Blend1dData.Set(constant_storage::NewRecords<Blend1dDataConstant>(
            allocator, 1, constant_storage::kTargetAlignment<Blend1dDataConstant>));
    if (Blend1dDataConstant* data = node.m_Blend1dData.Get())
        data->m_ChildThresholdArray.Assign(thresholds.data(), thresholds.size());
}

namespace blend_tree_constant
{
// A missing record counts as 0 entries, so a node with children fails the size test.
template<class T>
uint32_t CountOf(const OffsetPtr<T>& pointer, BlobArray<float> T::*array)
{
    return pointer.IsNull() ? 0 : (pointer.Get()->*array).size();
}

bool NodeDataHolds(const BlendTreeNodeConstant& node)
{
    // 64 bits keep the n x n products below from wrapping: 65536 squared is 2^32, which 32 bits
    // would turn into 0.
    const uint64_t children = node.m_ChildIndices.size();
    if (children == 0)
        return true;
    switch (node.m_BlendType)
    {
        case kBlendTreeSimple1D:
            return CountOf(node.m_Blend1dData, &Blend1dDataConstant::m_ChildThresholdArray) >= children;
        case kBlendTreeSimpleDirectional2D:
        case kBlendTreeFreeformDirectional2D:
        case kBlendTreeFreeformCartesian2D:
        {
            const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            if (data == nullptr || data->m_ChildPositionArray.size() < children)
                return false;
            // Comes before the simple kind returns, so its neighbour lists, though optional, must
            // still name existing children.
            for (const MotionNeighborList& list : data->m_ChildNeighborListArray)
                for (uint32_t neighbor : list.m_NeighborArray)
                    if (neighbor >= children)
                        return false;
            if (node.m_BlendType == kBlendTreeSimpleDirectional2D)
                return true;
            // The freeform kinds compare every ordered pair of children.
            return data->m_ChildMagnitudeArray.size() >= children &&
                   data->m_ChildPairVectorArray.size() >= children * children &&
                   data->m_ChildPairAvgMagInvArray.size() >= children * children &&
                   data->m_ChildNeighborListArray.size() >= children;
        }
        case kBlendTreeDirect:
        {
            const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
            return data != nullptr && data->m_ChildBlendEventIDArray.size() >= children;
        }
        default:
            return true;
    }
}
} // namespace blend_tree_constant

bool ValidateBlendTree(const BlendTreeConstant& tree, uint32_t clipCount)
{
    const uint32_t nodeCount = tree.m_NodeArray.size();
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
        if (node == nullptr)
            return false;
        if (node->IsLeaf())
        {
            if (node->m_ClipID >= clipCount)
                return false;
            continue;
        }
        // Later-only children rule out cycles and self-references: among 5 nodes, node 2 may name
        // only 3 or 4.
        for (uint32_t child : node->m_ChildIndices)
            if (child <= n || child >= nodeCount)
                return false;
        if (!blend_tree_constant::NodeDataHolds(*node))
            return false;
    }
    return true;
}
