/*
 * Allocates, copies and converts skeleton poses, maps nodes between skeletons by ID and keeps a
 * table of bone subtree masses. Whole-skeleton conversions run in index order, while chain
 * conversions touch only the nodes from a given one up to a stop node; both rely on a parent's
 * index being lower than its child's. Chains read the global value just above the stop node as it
 * stands, so the caller must have it current. The mass table is shared state that
 * BuildBoneSubtreeMass has to fill before BoneSubtreeMass is of use.
 */
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

#include <cmath>
#include <new>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Utilities/DynamicArray.h"

using namespace animmath;

namespace
{
// a must be a power of two: 13 with a = 8 gives 20 & ~7 = 16.
uint64_t AlignUp(uint64_t v, uint64_t a) { return (v + a - 1) & ~(a - 1); }

int32_t Parent(const Skeleton& skeleton, int32_t node)
{
    const int32_t parent = skeleton.nodes[node].parentIndex;
    // A parent never follows its child; anything else ends the chain rather
    // than walking in circles.
    return parent >= 0 && parent < node ? parent : -1;
}

float Reciprocal(float s) { return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s; }

// Makes two allocations, the pose and its elements, which the caller hands back through the
// matching free function with the same allocator. A skeleton without nodes gets a pose with an
// empty array.
template<class Pose, class T>
Pose* NewPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator, BlobArray<T> Pose::*array)
{
    Pose* pose = new (allocator.Allocate(sizeof(Pose), 8)) Pose();
    const uint32_t count = skeleton.nodes.size();
    if (count != 0)
    {
        T* elements = static_cast<T*>(allocator.Allocate((uint64_t)count * sizeof(T), 16));
        for (uint32_t i = 0; i < count; ++i)
            new (elements + i) T();
        (pose->*array).Assign(elements, count);
    }
    return pose;
}

template<class Pose, class T>
void FreePose(Pose* pose, RuntimeBaseAllocator& allocator, BlobArray<T> Pose::*array)
{
    if (pose == nullptr)
        return;
    // The elements go first because their address is stored in the pose.
    if (!(pose->*array).m_Data.IsNull())
        allocator.Deallocate((pose->*array).data());
    allocator.Deallocate(pose);
}

// Expects a unit q. The scale multiplies whole columns, so it acts along the node's own axes,
// before the rotation.
AffineMatrix ToMatrix(const xform& x)
{
    const float4& q = x.q;
    AffineMatrix m;
    m.m_Col[0] = float4((1 - 2 * (q.y * q.y + q.z * q.z)) * x.s.x, 2 * (q.x * q.y + q.z * q.w) * x.s.x, 2 * (q.x * q.z - q.y * q.w) * x.s.x, 0);
    m.m_Col[1] = float4(2 * (q.x * q.y - q.z * q.w) * x.s.y, (1 - 2 * (q.x * q.x + q.z * q.z)) * x.s.y, 2 * (q.y * q.z + q.x * q.w) * x.s.y, 0);
    m.m_Col[2] = float4(2 * (q.x * q.z + q.y * q.w) * x.s.z, 2 * (q.y * q.z - q.x * q.w) * x.s.z, (1 - 2 * (q.x * q.x + q.y * q.y)) * x.s.z, 0);
    m.m_Col[3] = float4(x.t.x, x.t.y, x.t.z, x.t.w);
    return m;
}

// Applies only the 3x3 part and ignores v.w, so a caller that moves a point has to add the
// translation itself.
float4 MulAxis(const AffineMatrix& m, const float4& v)
{
    return float4(m.m_Col[0].x * v.x + m.m_Col[1].x * v.y + m.m_Col[2].x * v.z,
                  m.m_Col[0].y * v.x + m.m_Col[1].y * v.y + m.m_Col[2].y * v.z,
                  m.m_Col[0].z * v.x + m.m_Col[1].z * v.y + m.m_Col[2].z * v.z, 0);
}

// Recurses up to the stop node, or to a node without a parent, and calls step on the way back
// down, so each step finds its parent done. For 5 -> 3 -> 1 -> 0 with stop node 1 the order is 1,
// 3, 5; node 0 is read but not recomputed.
template<class Step>
void ChainUp(const Skeleton& skeleton, int32_t node, int32_t stopNode, Step step)
{
    const int32_t parent = Parent(skeleton, node);
    if (parent >= 0 && node != stopNode)
        ChainUp(skeleton, parent, stopNode, step);
    step(node, parent);
}

// Indexed by human bone. The entries add up to 82.5, which is the subtree mass of bone 0, since
// the child lists reach all the others.
const float kOwnMass[human::kBoneCount] = {12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 12, 12, 1, 4, 0.5f,
                                          0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
// Child bones of bones 0..17, -1 ending each list.
const int8_t kChildBones[18][4] = {
    {1, 2, 7, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {20, -1}, {21, -1}, {8, -1}, {9, -1},
    {10, 12, 13, -1}, {11, -1}, {22, 23, 24, -1}, {14, -1}, {15, -1}, {16, -1}, {17, -1}, {18, -1}, {19, -1},
};

dynamic_array<float>& MassTable()
{
    // Constructed on the first call and empty until BuildBoneSubtreeMass fills it.
    static dynamic_array<float> s_Table(kMemAnimation);
    return s_Table;
}
} // namespace

SkeletonPose* NewSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    return NewPose(skeleton, allocator, &SkeletonPose::xforms);
}

void FreeSkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    FreePose(pose, allocator, &SkeletonPose::xforms);
}

uint64_t SkeletonPoseByteSize(const Skeleton* skeleton, uint64_t offset)
{
    // 16 bytes for the pose and 48 per node, padding included. Offset 4 with two nodes: 8 + 16 =
    // 24, aligned to 32, plus 96 is 128, so 124 bytes are needed.
    uint64_t b = AlignUp(offset, 8) + 16;
    if (skeleton != nullptr && skeleton->nodes.size() != 0)
        b = AlignUp(b, 16) + 48ull * skeleton->nodes.size();
    return b - offset;
}

SkeletonMatrixPose* NewSkeletonMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    return NewPose(skeleton, allocator, &SkeletonMatrixPose::matrices);
}

void FreeSkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator)
{
    FreePose(pose, allocator, &SkeletonMatrixPose::matrices);
}

void CopyPoseXforms(const SkeletonPose& src, SkeletonPose& dst)
{
    // Poses of unequal size share only their common part; further entries of dst stay as they
    // were.
    const uint32_t count = src.xforms.size() < dst.xforms.size() ? src.xforms.size() : dst.xforms.size();
    for (uint32_t i = 0; i < count; ++i)
        dst.xforms[i] = src.xforms[i];
}

void ScatterPoseXforms(const SkeletonPose& src, SkeletonPose& dst, uint32_t count, const int32_t* map)
{
    // Targets outside dst are skipped, and when two sources map to one target the later one wins.
    for (uint32_t i = 0; i < count && i < src.xforms.size(); ++i)
        if (map[i] >= 0 && (uint32_t)map[i] < dst.xforms.size())
            dst.xforms[map[i]] = src.xforms[i];
}

void SkeletonPoseToMatrixPose(const SkeletonPose& pose, SkeletonMatrixPose& matrices)
{
    const uint32_t count = pose.xforms.size() < matrices.matrices.size() ? pose.xforms.size() : matrices.matrices.size();
    for (uint32_t i = 0; i < count; ++i)
        matrices.matrices[i] = ToMatrix(pose.xforms[i]);
}

void LocalToGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.nodes.size() == 0)
        return;
    global.xforms[0] = local.xforms[0];
    // Index order means the parent's global value is final when a child reads it. A further node
    // without a parent is treated as another root.
    for (uint32_t i = 1; i < skeleton.nodes.size(); ++i)
    {
        const int32_t parent = Parent(skeleton, (int32_t)i);
        global.xforms[i] = parent >= 0 ? XformMul(global.xforms[parent], local.xforms[i]) : local.xforms[i];
    }
}

void LocalToGlobalMatrixPose(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    if (skeleton.nodes.size() == 0)
        return;
    global.matrices[0] = local.matrices[0];
    for (uint32_t i = 1; i < skeleton.nodes.size(); ++i)
    {
        const int32_t parent = Parent(skeleton, (int32_t)i);
        if (parent < 0)
        {
            global.matrices[i] = local.matrices[i];
            continue;
        }
        const AffineMatrix& p = global.matrices[parent];
        const AffineMatrix& l = local.matrices[i];
        AffineMatrix g;
        // A matrix product keeps the skew that a rotated child gets under a non-uniform scale,
        // which separate translation, rotation and scale cannot hold.
        for (int c = 0; c < 3; ++c)
            g.m_Col[c] = MulAxis(p, l.m_Col[c]);
        const float4 t = MulAxis(p, l.m_Col[3]);
        // MulAxis left the parent's translation out, so it is added here; w is handed down from
        // the parent.
        g.m_Col[3] = float4(t.x + p.m_Col[3].x, t.y + p.m_Col[3].y, t.z + p.m_Col[3].z, p.m_Col[3].w);
        global.matrices[i] = g;
    }
}

void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode)
{
    ChainUp(skeleton, node, stopNode, [&](int32_t n, int32_t parent) {
        global.xforms[n] = parent < 0 ? local.xforms[n] : XformMul(global.xforms[parent], local.xforms[n]);
    });
}

void LocalToGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode)
{
    // Only q is written, so translations and scales in global may be stale afterwards. Normalizing
    // at each step keeps rounding errors from growing along the chain.
    ChainUp(skeleton, node, stopNode, [&](int32_t n, int32_t parent) {
        global.xforms[n].q = parent < 0 ? local.xforms[n].q : Normalize(QuatMul(global.xforms[parent].q, local.xforms[n].q));
    });
}

void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode)
{
    for (int32_t n = node;;)
    {
        const int32_t parent = Parent(skeleton, n);
        if (parent < 0)
        {
            local.xforms[n] = global.xforms[n];
            return;
        }
        // Taken as copies, so writing the local does not disturb them even if both poses are the
        // same object. Going upward, the parent is then still global when its child reads it.
        const xform p = global.xforms[parent];
        const xform g = global.xforms[n];
        const float4 inv = Conj(p.q);
        // A vanished parent scale gives 0 in that component, not infinity.
        const float3 r(Reciprocal(p.s.x), Reciprocal(p.s.y), Reciprocal(p.s.z), Reciprocal(p.s.w));
        xform& l = local.xforms[n];
        // Undoes the parent in reverse order: translation, rotation, then scale. With an unrotated
        // parent at x = 1 and scale 2, a child at global x = 5 gets (5 - 1) * 0.5 = 2.
        l.t = Mul(Rotate(inv, Sub(g.t, p.t)), r);
        l.q = QuatMul(inv, g.q);
        l.s = Mul(g.s, r);
        if (n == stopNode)
            return;
        n = parent;
    }
}

void GlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode)
{
    for (int32_t n = node;;)
    {
        const int32_t parent = Parent(skeleton, n);
        if (parent < 0)
        {
            local.xforms[n].q = global.xforms[n].q;
            return;
        }
        // Parent scale plays no part here, so a mirrored parent is not accounted for as it is in
        // NodeGlobalRotation.
        local.xforms[n].q = Normalize(QuatMul(Conj(global.xforms[parent].q), global.xforms[n].q));
        if (n == stopNode)
            return;
        n = parent;
    }
}

float4 NodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 r = local.xforms[node].q;
    // Works from local values alone, so no global pose has to be current.
    for (int32_t p = Parent(skeleton, node); p >= 0; p = Parent(skeleton, p))
    {
        const float3& s = local.xforms[p].s;
        const float sx = s.x < 0 ? -1.0f : 1.0f, sy = s.y < 0 ? -1.0f : 1.0f, sz = s.z < 0 ? -1.0f : 1.0f;
        // A mirror flips the rotation components of the other two axes: a negative x scale alone
        // negates y and z and keeps x. With all three scales negative the signs cancel and r is
        // unchanged.
        r = float4(r.x * sy * sz, r.y * sx * sz, r.z * sx * sy, r.w);
        r = QuatMul(local.xforms[p].q, r);
    }
    return r;
}

int32_t FindNodeByID(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t count = skeleton.nodes.size() < skeleton.nodeIds.size() ? skeleton.nodes.size() : skeleton.nodeIds.size();
    // A linear search in which the first match wins if an ID occurs twice.
    for (uint32_t i = 0; i < count; ++i)
        if (skeleton.nodeIds[i] == id)
            return (int32_t)i;
    return -1;
}

void BuildNodeIndexMap(int32_t* map, const Skeleton& source, const Skeleton& target)
{
    // map needs room for one entry per source node. Nodes without an ID, or whose ID the target
    // lacks, get -1.
    for (uint32_t i = 0; i < source.nodes.size(); ++i)
        map[i] = i < source.nodeIds.size() ? FindNodeByID(target, source.nodeIds[i]) : -1;
}

void InvertNodeIndexMap(int32_t* map, const int32_t* forward, const Skeleton& source, const Skeleton& target)
{
    // map needs one entry per target node and is cleared first, because not every target has a
    // source. With three targets, forward {2, 0, -1} becomes {1, -1, 0}; of duplicates the last
    // source wins.
    for (uint32_t i = 0; i < target.nodes.size(); ++i)
        map[i] = -1;
    for (uint32_t i = 0; i < source.nodes.size(); ++i)
        if (forward[i] >= 0 && (uint32_t)forward[i] < target.nodes.size())
            map[forward[i]] = (int32_t)i;
}

SkeletonMaskCopy* CopySkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator)
{
    SkeletonMaskCopy* copy = new (allocator.Allocate(sizeof(SkeletonMaskCopy), 8)) SkeletonMaskCopy();
    // A zero count or null elements still gives a valid copy object, only with an empty array, and
    // it has to be freed all the same.
    if (count != 0 && elements != nullptr)
    {
        SkeletonMaskElement* data = static_cast<SkeletonMaskElement*>(allocator.Allocate((uint64_t)count * sizeof(SkeletonMaskElement), 4));
        for (uint32_t i = 0; i < count; ++i)
            data[i] = elements[i];
        copy->m_Data.Assign(data, count);
    }
    return copy;
}

void FreeSkeletonMaskCopy(SkeletonMaskCopy* copy, RuntimeBaseAllocator& allocator)
{
    FreePose(copy, allocator, &SkeletonMaskCopy::m_Data);
}

float AccumulateBoneSubtreeMass(int32_t bone, float* table)
{
    table[bone] = kOwnMass[bone];
    // Bones above 17 have no row in kChildBones and count as leaves. Bone 14 gets its own 2 plus 2
    // from bone 16, which is 1.5 + 0.5 with bone 18.
    if (bone <= 17)
        for (int8_t child : kChildBones[bone])
        {
            // Unused slots after the -1 are zero-filled and would read as bone 0, sending the
            // recursion back to the top, so the loop must end here.
            if (child < 0)
                break;
            table[bone] += AccumulateBoneSubtreeMass(child, table);
        }
    return table[bone];
}

const float* BoneSubtreeMass()
{
    // The pointer goes stale once the table is rebuilt or freed, so fetch it again afterwards.
    return MassTable().data();
}

void BuildBoneSubtreeMass()
{
    dynamic_array<float>& table = MassTable();
    table.reserve(2 * human::kHierarchyBoneCount);
    table.resize_initialized(human::kHierarchyBoneCount, 0.0f);
    // Entries that the walk from the hips does not reach keep the value they had after the resize.
    AccumulateBoneSubtreeMass(human::kHips, table.data());
}

void FreeBoneSubtreeMass()
{
    // Swapping hands the storage to the local array, whose destructor releases it on return, so
    // the memory does not wait for the static's own destruction.
    dynamic_array<float> empty(kMemAnimation);
    MassTable().swap(empty);
}
