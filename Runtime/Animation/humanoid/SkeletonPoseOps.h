#pragma once

// Operations on skeleton poses: one xform per node, local (parent-relative)
// or global (root space). Parents always precede their children, so
// whole-skeleton passes run upward from node 1.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

class RuntimeBaseAllocator;

// The x, y, z axes of the node's rotation scaled by s (w 0), then the translation.
struct alignas(16) AffineMatrix
{
    float4 m_Col[4] = {float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(0, 0, 0, 0)};
};

struct SkeletonMatrixPose
{
    BlobArray<AffineMatrix> matrices;
};

SkeletonPose* NewSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void FreeSkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
// Bytes an in-place pose for skeleton (or an empty one) takes from offset.
uint64_t SkeletonPoseByteSize(const Skeleton* skeleton, uint64_t offset);
SkeletonMatrixPose* NewSkeletonMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void FreeSkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator);

void CopyPoseXforms(const SkeletonPose& src, SkeletonPose& dst);
// dst[map[i]] = src[i] for i < count where map[i] is not -1.
void ScatterPoseXforms(const SkeletonPose& src, SkeletonPose& dst, uint32_t count, const int32_t* map);
void SkeletonPoseToMatrixPose(const SkeletonPose& pose, SkeletonMatrixPose& matrices);

void LocalToGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void LocalToGlobalMatrixPose(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
// The node and its ancestors up to the stop node (the root when the stop
// node is no ancestor); the stop node is recomputed from its parent.
void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode);
void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode);
void LocalToGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode);
void GlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode);
// Root-space rotation of node, mirrored by the signs of negative parent scales.
float4 NodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

int32_t FindNodeByID(const Skeleton& skeleton, uint32_t id);
void BuildNodeIndexMap(int32_t* map, const Skeleton& source, const Skeleton& target);
void InvertNodeIndexMap(int32_t* map, const int32_t* forward, const Skeleton& source, const Skeleton& target);

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

// A copy of a skeleton mask's elements in the caller's allocator.
struct SkeletonMaskCopy
{
    BlobArray<SkeletonMaskElement> m_Data;
};

SkeletonMaskCopy* CopySkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator);
void FreeSkeletonMaskCopy(SkeletonMaskCopy* copy, RuntimeBaseAllocator& allocator);

// Own mass of the bone plus its child bones' subtree masses; fills table.
float AccumulateBoneSubtreeMass(int32_t bone, float* table);
// Filled by the animation module at start: 55 entries, 0..24 per human bone.
const float* BoneSubtreeMass();
void BuildBoneSubtreeMass();
void FreeBoneSubtreeMass();
