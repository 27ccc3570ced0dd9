#pragma once

// Comparisons and small builders shared by the retargeting, twist and IK
// tests: quaternions equal up to sign, vectors within a tolerance, rotations
// from axis and angle, copies of an avatar's reference pose, and a lone limb
// of three bones under a root.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/humanoid/Tests/AvatarFixture.h"

namespace humanoidtest
{
inline ::testing::AssertionResult QuatNear(const float4& a, const float4& b, float tolerance)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = d < 0 ? -1.0f : 1.0f;
    const float e = std::fmax(std::fmax(std::fabs(a.x - s * b.x), std::fabs(a.y - s * b.y)),
                              std::fmax(std::fabs(a.z - s * b.z), std::fabs(a.w - s * b.w)));
    if (e <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << "), off by " << e;
}

inline ::testing::AssertionResult VecNear(const float3& a, const float3& b, float tolerance)
{
    const float e = std::fmax(std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y)), std::fabs(a.z - b.z));
    if (e <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << "), off by " << e;
}

inline bool Finite(const float4& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool PoseFinite(const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.xforms.size(); ++i)
    {
        const xform& x = pose.xforms[i];
        if (!Finite(x.q) || !Finite(float4(x.t.x, x.t.y, x.t.z, x.s.x)) || !Finite(float4(x.s.y, x.s.z, 0, 0)))
            return false;
    }
    return true;
}

inline bool SameXforms(const SkeletonPose& a, const SkeletonPose& b)
{
    if (a.xforms.size() != b.xforms.size())
        return false;
    for (uint32_t i = 0; i < a.xforms.size(); ++i)
        if (std::memcmp(&a.xforms[i], &b.xforms[i], sizeof(xform)) != 0)
            return false;
    return true;
}

// Unit axis and angle in radians, with the library's sine and cosine.
inline float4 AxisAngle(float x, float y, float z, float angle)
{
    const float n = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle * 0.5f) / n;
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

inline SkeletonPose* CopyOfReference(const Human& human, RuntimeBaseAllocator& a)
{
    SkeletonPose* pose = NewSkeletonPose(*human.skeleton, a);
    CopyPoseXforms(*human.referencePose, *pose);
    return pose;
}

inline SkeletonAxes& BoneAxes(Human& human, int32_t bone)
{
    const int32_t node = human.boneNodes[bone];
    return human.skeleton->axes[human.skeleton->nodes[node].axesIndex];
}

// Node 0 the root, 1 the top, 2 the middle (axes 0, bending about z within
// +-2 rad), 3 the end: two unit segments along x, the middle bent by bend.
struct Limb
{
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};

inline Limb BuildLimb(RuntimeBaseAllocator& a, float bend)
{
    Limb limb;
    Skeleton* s = avatarfixture::BuildGenericSkeleton(a, 4);
    SkeletonAxes* axes = avatarfixture::NewArray<SkeletonAxes>(a, 1);
    axes[0].limitMin = float4(-2, -2, -2, 0);
    axes[0].limitMax = float4(2, 2, 2, 0);
    s->axes.Assign(axes, 1);
    s->nodes[2].axesIndex = 0;
    limb.skeleton = s;
    limb.local = NewSkeletonPose(*s, a);
    limb.global = NewSkeletonPose(*s, a);
    limb.local->xforms[2].t = float3(1, 0, 0, 0);
    limb.local->xforms[3].t = float3(1, 0, 0, 0);
    limb.local->xforms[2].q = AxisAngle(0, 0, 1, bend);
    LocalToGlobalPose(*s, *limb.local, *limb.global);
    return limb;
}
} // namespace humanoidtest
