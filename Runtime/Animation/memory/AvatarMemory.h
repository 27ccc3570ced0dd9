#pragma once

// The run-time avatar constant an animator evaluates with: its skeleton and
// poses (owned by the caller), the human, and the maps between the human's
// skeleton, the root-motion skeleton and the avatar skeleton, matched by
// node id. An animator without an avatar that keeps its transform hierarchy
// makes one of these without skeleton or human.

#include <cstdint>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_Reserved[2] = {0, 0};
    OffsetPtr<Human> m_Human;
    // Per node of the human's skeleton, the matching avatar skeleton node.
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
    // Per avatar skeleton node, the human skeleton node mapped to it.
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    // Per root-motion skeleton node the avatar node; only without a human
    // and with a root-motion bone.
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;
    // Per avatar skeleton node, the hash of the node's own name; what a
    // flattened hierarchy's exposed transforms are matched against.
    BlobArray<uint32_t> m_SkeletonNameIDArray;

    static const char* GetTypeString() { return "AvatarConstant"; }
    // Stored pointers always hold a record (an absent one is written with
    // its creation values); a read leaves an empty skeleton or a human
    // without skeleton null again (NormalizeAvatarConstant).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_AvatarSkeleton);
        TRANSFER(m_AvatarSkeletonPose);
        TRANSFER(m_DefaultPose);
        TRANSFER(m_SkeletonNameIDArray);
        TRANSFER(m_Human);
        TRANSFER(m_HumanSkeletonIndexArray);
        TRANSFER(m_HumanSkeletonReverseIndexArray);
        TRANSFER(m_RootMotionBoneIndex);
        TRANSFER(m_RootMotionBoneX);
        TRANSFER(m_RootMotionSkeleton);
        TRANSFER(m_RootMotionSkeletonIndexArray);
    }
};

// Null pointers stay none. Null when the allocator gives nothing (what was
// made is given back).
AvatarConstant* CreateAvatarConstant(const Skeleton* skeleton, const SkeletonPose* skeletonPose,
                                     const SkeletonPose* defaultPose, const Human* human,
                                     const Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, RuntimeBaseAllocator& allocator);
// After a read: a skeleton without nodes, a pose without transforms and a
// human whose skeleton has no node stand for none, as in a constant made in
// code.
void NormalizeAvatarConstant(AvatarConstant& avatar);
// Every index of a constant read from outside data names an entry of its
// array: parents before their children, axes, poses and name hashes one per
// node, the human's bones and hands inside its skeleton, the maps between
// the human and avatar skeletons and the root-motion bone inside theirs.
bool ValidateAvatarConstant(const AvatarConstant& avatar);
// Whether the constant's human has a skeleton with at least one node.
bool IsHumanAvatarConstant(const AvatarConstant* avatar);

// Frees the three index arrays and the record; the skeletons and poses are
// the caller's.
void DestroyAvatarConstant(AvatarConstant* avatar, RuntimeBaseAllocator& allocator);
