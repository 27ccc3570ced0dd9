#pragma once

// Avatars built in code for humanoid tests: a T-pose humanoid of 25 body
// bones and 30 finger bones under a root node, with masses and bone axes of
// kinds 0 to 3, optionally without Chest, UpperChest, Neck or shoulders; or
// a generic skeleton without a Human. Everything lives in the allocator.

#include <cstdint>
#include <new>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/HumanData.h"

namespace avatarfixture
{
struct Options
{
    bool noChest = false;
    bool noUpperChest = false;
    bool noNeck = false;
    bool noShoulders = false;
    // Hips as skeleton node 0, without an avatar root above them.
    bool hipsAtRoot = false;
    // One node that no human bone maps, under the head, last.
    bool extraNode = false;
};

template<class T>
T* NewArray(RuntimeBaseAllocator& a, uint32_t n)
{
    T* p = static_cast<T*>(a.Allocate((uint64_t)n * sizeof(T), alignof(T) < 4 ? 4 : alignof(T)));
    for (uint32_t i = 0; i < n; ++i)
        new (p + i) T();
    return p;
}

// A chain of n nodes under node 0, ids 1000 + i, unit offsets along y.
inline Skeleton* BuildGenericSkeleton(RuntimeBaseAllocator& a, uint32_t n)
{
    Skeleton* s = new (a.Allocate(sizeof(Skeleton), 8)) Skeleton();
    SkeletonNode* nodes = NewArray<SkeletonNode>(a, n);
    uint32_t* ids = NewArray<uint32_t>(a, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        nodes[i].parentIndex = (int32_t)i - 1;
        ids[i] = 1000 + i;
    }
    s->nodes.Assign(nodes, n);
    s->nodeIds.Assign(ids, n);
    return s;
}

inline Human* BuildHuman(RuntimeBaseAllocator& a, const Options& options = Options())
{
    using namespace human;
    bool present[kHierarchyBoneCount];
    for (bool& p : present)
        p = true;
    present[kChest] = !options.noChest;
    present[kUpperChest] = !options.noUpperChest;
    present[kNeck] = !options.noNeck;
    present[kLeftShoulder] = present[kRightShoulder] = !options.noShoulders;

    // Node 0 is the avatar root; every present bone gets the next node, its
    // parent the node of its nearest present ancestor bone.
    int32_t boneNode[kHierarchyBoneCount];
    uint32_t count = options.hipsAtRoot ? 0 : 1;
    for (int32_t b = 0; b < kHierarchyBoneCount; ++b)
        boneNode[b] = present[b] ? (int32_t)count++ : -1;
    const int32_t extra = options.extraNode ? (int32_t)count++ : -1;

    Skeleton* skeleton = new (a.Allocate(sizeof(Skeleton), 8)) Skeleton();
    SkeletonNode* nodes = NewArray<SkeletonNode>(a, count);
    uint32_t* ids = NewArray<uint32_t>(a, count);
    SkeletonAxes* axes = NewArray<SkeletonAxes>(a, count);
    SkeletonPose* pose = new (a.Allocate(sizeof(SkeletonPose), 8)) SkeletonPose();
    xform* xforms = NewArray<xform>(a, count);
    if (!options.hipsAtRoot)
        ids[0] = 1;
    for (int32_t b = 0; b < kHierarchyBoneCount; ++b)
    {
        const int32_t n = boneNode[b];
        if (n < 0)
            continue;
        int32_t parent = kBoneParent[b];
        while (parent >= 0 && boneNode[parent] < 0)
            parent = kBoneParent[parent];
        nodes[n].parentIndex = parent >= 0 ? boneNode[parent] : (n == 0 ? -1 : 0);
        nodes[n].axesIndex = n;
        ids[n] = 100 + (uint32_t)b;
        axes[n].kind = b % 4;
        axes[n].length = 0.1f;
        axes[n].limitMin = float4(-1, -1, -1, 0);
        axes[n].limitMax = float4(1, 1, 1, 0);
        // T-pose: legs down, spine up, arms out to the sides.
        const bool left = b == kLeftUpperLeg || b == kLeftUpperArm || b == kLeftShoulder || (b >= kBoneCount && b < kBoneCount + kHandBoneCount);
        const float side = left ? -1.0f : 1.0f;
        float3 t(0, 0.1f, 0, 0);
        if (b == kHips)
            t = float3(0, 1, 0, 0);
        else if (b == kLeftUpperLeg || b == kRightUpperLeg)
            t = float3(side * 0.1f, -0.05f, 0, 0);
        else if (b == kLeftLowerLeg || b == kRightLowerLeg || b == kLeftFoot || b == kRightFoot)
            t = float3(0, -0.45f, 0, 0);
        else if (b == kLeftToes || b == kRightToes)
            t = float3(0, -0.05f, 0.1f, 0);
        else if (b == kLeftShoulder || b == kRightShoulder || b == kLeftUpperArm || b == kRightUpperArm ||
                 b == kLeftLowerArm || b == kRightLowerArm || b == kLeftHand || b == kRightHand || b >= kBoneCount)
            t = float3((b == kRightShoulder || b == kRightUpperArm || b == kRightLowerArm || b == kRightHand ||
                        b >= kBoneCount + kHandBoneCount) ? 0.1f : -0.1f, 0, 0, 0);
        xforms[n].t = t;
    }
    if (extra >= 0)
    {
        nodes[extra].parentIndex = boneNode[kHead];
        ids[extra] = 99;
        xforms[extra].t = float3(0, 0.15f, 0.02f, 0);
    }
    skeleton->nodes.Assign(nodes, count);
    skeleton->nodeIds.Assign(ids, count);
    skeleton->axes.Assign(axes, count);
    pose->xforms.Assign(xforms, count);

    Human* h = new (a.Allocate(sizeof(Human), 16)) Human();
    h->skeleton.Set(skeleton);
    h->referencePose.Set(pose);
    static const float kMass[kBoneCount] = {12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 12, 12, 1, 4, 0.5f,
                                            0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
    for (int32_t b = 0; b < kBoneCount; ++b)
    {
        h->boneNodes[b] = boneNode[b];
        h->boneMass[b] = kMass[b];
    }
    Hand* hands[2];
    for (int32_t side = 0; side < 2; ++side)
    {
        hands[side] = new (a.Allocate(sizeof(Hand), 8)) Hand();
        for (int32_t i = 0; i < kHandBoneCount; ++i)
            hands[side]->boneNodes[i] = boneNode[kBoneCount + side * kHandBoneCount + i];
    }
    h->leftHand.Set(hands[0]);
    h->rightHand.Set(hands[1]);
    h->hasLeftHand = h->hasRightHand = true;
    h->armTwist = h->forearmTwist = h->upperLegTwist = h->legTwist = 0.5f;
    h->armStretch = h->legStretch = 0.05f;
    return h;
}
} // namespace avatarfixture
