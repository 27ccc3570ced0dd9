/*
 * Checks the operations on whole poses: allocation and sizing, conversion between local and global
 * transforms, node lookup by id, remapping between skeletons, and matrix poses. SkeletonFixture
 * and PoseFixture lay the library's arrays over vectors they own, so hierarchies can be written
 * out as short parent lists. Expected values come from converting there and back or from small
 * sums, and entries that must not be written are given marker values or left at their defaults.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

using namespace animmath;

namespace
{
// A skeleton over caller storage: parents and ids given per node.
struct SkeletonFixture
{
    // The skeleton's arrays refer to these two vectors, which must therefore outlive it and keep
    // their size once assigned.
    std::vector<SkeletonNode> nodes;
    std::vector<uint32_t> ids;
    Skeleton skeleton;
    SkeletonFixture(std::vector<int32_t> parents, std::vector<uint32_t> nodeIds) : ids(std::move(nodeIds))
    {
        for (int32_t p : parents)
            nodes.push_back(SkeletonNode{p, -1});
        // Assigned only after the loop, because push_back may move the elements and leave an
        // earlier pointer dangling.
        skeleton.nodes.Assign(nodes.data(), (uint32_t)nodes.size());
        skeleton.nodeIds.Assign(ids.data(), (uint32_t)ids.size());
    }
};

struct PoseFixture
{
    std::vector<xform> xforms;
    SkeletonPose pose;
    explicit PoseFixture(size_t n) : xforms(n) { pose.xforms.Assign(xforms.data(), (uint32_t)n); }
};

// The scale is uniform on purpose: uneven scales under rotated parents produce shear, which a
// translation, rotation and scale cannot hold, and the round trips would not come out.
xform Make(float tx, float angleZ, float scale)
{
    xform x;
    x.t = float3(tx, 1, 0, 0);
    x.q = float4(0, 0, std::sin(angleZ / 2), std::cos(angleZ / 2));
    x.s = float3(scale, scale, scale, 1);
    return x;
}
} // namespace

TEST(SkeletonPoseOps, NewPoseIsIdentityAndSized)
{
    SkeletonFixture f({-1, 0, 1}, {1, 2, 3});
    // A plain heap, so what is created here is also given back by the matching free functions.
    rivorid::memory::HeapAllocator heap(kMemAnimation);
    SkeletonPose* pose = NewSkeletonPose(f.skeleton, heap);
    ASSERT_EQ(pose->xforms.size(), 3u);
    EXPECT_EQ(pose->xforms[2].q.w, 1.0f);
    EXPECT_EQ(pose->xforms[2].s.w, 1.0f);
    FreeSkeletonPose(pose, heap);
    // Freeing null is accepted and does nothing.
    FreeSkeletonPose(nullptr, heap);
    SkeletonMatrixPose* matrices = NewSkeletonMatrixPose(f.skeleton, heap);
    EXPECT_EQ(matrices->matrices[1].m_Col[1].y, 1.0f);
    FreeSkeletonMatrixPose(matrices, heap);

    // The second argument is the offset at which the layout starts. From 4, the 16-byte header is
    // aligned up to 8 and ends at 24, the elements are aligned to 32, and three of 48 bytes end at
    // 176; less the start, that is 172.
    EXPECT_EQ(SkeletonPoseByteSize(nullptr, 0), 16u);
    // Header at 8, elements at 32.
    EXPECT_EQ(SkeletonPoseByteSize(&f.skeleton, 4), 32u + 48 * 3 - 4);
}

TEST(SkeletonPoseOps, SkeletonMaskCopyInAChain)
{
    const SkeletonMaskElement elements[] = {{11, 1.0f}, {22, 0.5f}};
    rivorid::memory::ChainedAllocator chain(256, kMemAnimation);
    SkeletonMaskCopy* copy = CopySkeletonMask(2, elements, chain);
    ASSERT_EQ(copy->m_Data.size(), 2u);
    EXPECT_EQ(copy->m_Data[1].m_PathHash, 22u);
    EXPECT_EQ(copy->m_Data[1].m_Weight, 0.5f);
    FreeSkeletonMaskCopy(copy, chain);
    SkeletonMaskCopy* empty = CopySkeletonMask(0, nullptr, chain);
    // An empty mask still yields an object, but with a null element pointer.
    EXPECT_TRUE(empty->m_Data.m_Data.IsNull());
}

TEST(SkeletonPoseOps, LocalToGlobalAndBack)
{
    SkeletonFixture single({-1}, {7});
    // The global pose has one entry more than the skeleton has nodes, and the value in that entry
    // must survive.
    PoseFixture local1(1), global1(2);
    local1.xforms[0] = Make(3, 0.5f, 2);
    global1.xforms[1] = Make(9, 0, 1);
    LocalToGlobalPose(single.skeleton, local1.pose, global1.pose);
    EXPECT_EQ(global1.xforms[0].t.x, 3.0f);
    EXPECT_EQ(global1.xforms[1].t.x, 9.0f) << "one node: nothing else is written";

    SkeletonFixture f({-1, 0, 1, 1}, {1, 2, 3, 4});
    PoseFixture local(4), global(4), back(4), chain(4);
    for (int i = 0; i < 4; ++i)
        local.xforms[i] = Make(1.0f + i, 0.3f * i, 1.0f + 0.5f * i);
    LocalToGlobalPose(f.skeleton, local.pose, global.pose);
    // Walks from node 3 through its parents 1 and 0; -1 means no stop before the root. Node 2 is a
    // sibling off that path, which is why the loop leaves it out.
    GlobalToLocalChain(f.skeleton, global.pose, back.pose, 3, -1);
    for (int i : {0, 1, 3})
    {
        EXPECT_NEAR(back.xforms[i].t.x, local.xforms[i].t.x, 1e-4f) << i;
        EXPECT_NEAR(back.xforms[i].s.y, local.xforms[i].s.y, 1e-5f) << i;
        EXPECT_NEAR(back.xforms[i].q.z, local.xforms[i].q.z, 1e-5f) << i;
    }
    LocalToGlobalChain(f.skeleton, local.pose, chain.pose, 2, -1);
    EXPECT_NEAR(chain.xforms[2].t.y, global.xforms[2].t.y, 1e-5f);
    EXPECT_EQ(chain.xforms[3].t.x, 0.0f) << "nodes off the chain stay";

    // At the stop node only that node is recomputed from its parent's current global.
    PoseFixture stop(4);
    // The parent's global is set to a value that its local pose would not give, so a recomputed
    // parent would show up.
    stop.xforms[1] = Make(100, 0, 1);
    LocalToGlobalChain(f.skeleton, local.pose, stop.pose, 2, 2);
    EXPECT_EQ(stop.xforms[0].t.x, 0.0f);
    EXPECT_EQ(stop.xforms[1].t.x, 100.0f);
    // 100 + 3 = 103, since the parent has neither rotation nor scaling.
    EXPECT_NEAR(stop.xforms[2].t.x, 100.0f + local.xforms[2].t.x, 1e-4f);

    PoseFixture rot(4);
    // Rotations alone are combined here, so the translations keep their initial zero.
    LocalToGlobalRotationChain(f.skeleton, local.pose, rot.pose, 3, -1);
    EXPECT_NEAR(rot.xforms[3].q.z, global.xforms[3].q.z, 1e-5f);
    EXPECT_EQ(rot.xforms[3].t.x, 0.0f);
    PoseFixture rotBack(4);
    // The stop node itself is converted as well: nodes 3 and 1 are written and node 0 keeps the
    // identity.
    GlobalToLocalRotationChain(f.skeleton, rot.pose, rotBack.pose, 3, 1);
    EXPECT_NEAR(rotBack.xforms[3].q.z, local.xforms[3].q.z, 1e-5f);
    EXPECT_EQ(rotBack.xforms[0].q.w, 1.0f) << "above the stop node nothing changes";
}

TEST(SkeletonPoseOps, GlobalToLocalUnderVanishedParentScale)
{
    SkeletonFixture f({-1, 0}, {1, 2});
    // Dividing by these scales would give infinity or huge values such as 2 / 1e-10. Both count as
    // vanished, and the child's x translation and scale become 0 while y, whose parent scale is 1,
    // keeps its 3.
    for (float tiny : {0.0f, 1e-10f})
    {
        PoseFixture global(2), local(2);
        global.xforms[0].s = float3(tiny, 1, 1, 1);
        global.xforms[1].t = float3(2, 3, 4, 0);
        global.xforms[1].s = float3(5, 5, 5, 1);
        GlobalToLocalChain(f.skeleton, global.pose, local.pose, 1, -1);
        EXPECT_EQ(local.xforms[1].t.x, 0.0f) << tiny;
        EXPECT_EQ(local.xforms[1].s.x, 0.0f) << tiny;
        EXPECT_EQ(local.xforms[1].t.y, 3.0f);
    }
}

TEST(SkeletonPoseOps, NodeGlobalRotationMirrorsUnderNegativeScale)
{
    SkeletonFixture f({-1, 0}, {1, 2});
    PoseFixture local(2);
    // Mirroring x turns a rotation (x, y, z, w) into (x, -y, -z, w). The comparisons are exact
    // because only signs change.
    local.xforms[0].s = float3(-1, 1, 1, 1);
    local.xforms[1].q = Normalize(float4(0.1f, 0.2f, 0.3f, 0.9f));
    const float4 r = NodeGlobalRotation(f.skeleton, local.pose, 1);
    const float4& q = local.xforms[1].q;
    EXPECT_EQ(r.x, q.x);
    EXPECT_EQ(r.y, -q.y);
    EXPECT_EQ(r.z, -q.z);
    EXPECT_EQ(r.w, q.w);
}

TEST(SkeletonPoseOps, NodeLookupsAndMaps)
{
    SkeletonFixture source({-1, 0, 0, 0}, {10, 20, 30, 20});
    SkeletonFixture target({-1, 0, 1}, {30, 10, 99});
    EXPECT_EQ(FindNodeByID(source.skeleton, 20), 1) << "the lower index of a repeated id";
    EXPECT_EQ(FindNodeByID(source.skeleton, 55), -1);

    int32_t forward[4], inverse[3];
    // For each source node, the target index with the same id: 10 is at 1, 30 is at 0, and 20 is
    // absent, so -1.
    BuildNodeIndexMap(forward, source.skeleton, target.skeleton);
    EXPECT_EQ(forward[0], 1);
    EXPECT_EQ(forward[1], -1);
    EXPECT_EQ(forward[2], 0);
    // Turns the map round: target 0 comes from source 2, target 1 from source 0, and target 2,
    // with id 99, from none.
    InvertNodeIndexMap(inverse, forward, source.skeleton, target.skeleton);
    EXPECT_EQ(inverse[0], 2);
    EXPECT_EQ(inverse[1], 0);
    EXPECT_EQ(inverse[2], -1);

    PoseFixture src(4), dst(3);
    for (int i = 0; i < 4; ++i)
        src.xforms[i].t.x = 1.0f + i;
    dst.xforms[2].t.x = -5;
    // Source i goes to forward[i] and entries of -1 are skipped, so target 0 receives 3 from
    // source 2 and target 1 receives 1 from source 0.
    ScatterPoseXforms(src.pose, dst.pose, 4, forward);
    EXPECT_EQ(dst.xforms[0].t.x, 3.0f);
    EXPECT_EQ(dst.xforms[1].t.x, 1.0f);
    EXPECT_EQ(dst.xforms[2].t.x, -5.0f) << "unmapped destinations stay";

    PoseFixture small(2);
    CopyPoseXforms(src.pose, small.pose);
    EXPECT_EQ(small.xforms[1].t.x, 2.0f);
    CopyPoseXforms(small.pose, src.pose);
    EXPECT_EQ(src.xforms[2].t.x, 3.0f) << "only the common prefix";
}

TEST(SkeletonPoseOps, MatrixPoseMatchesXformComposition)
{
    SkeletonFixture f({-1, 0}, {1, 2});
    PoseFixture local(2), global(2);
    local.xforms[0] = Make(1, 0.7f, 2);
    local.xforms[1] = Make(3, -0.4f, 1);
    LocalToGlobalPose(f.skeleton, local.pose, global.pose);
    // Sized up front, so the pointers assigned below stay valid.
    std::vector<AffineMatrix> lm(2), gm(2), expect(2);
    SkeletonMatrixPose localM, globalM, expectM;
    localM.matrices.Assign(lm.data(), 2);
    globalM.matrices.Assign(gm.data(), 2);
    expectM.matrices.Assign(expect.data(), 2);
    SkeletonPoseToMatrixPose(local.pose, localM);
    LocalToGlobalMatrixPose(f.skeleton, localM, globalM);
    // The reference result: transforms composed first and turned into matrices afterwards, against
    // matrices multiplied directly. Uniform scales make the two routes agree.
    SkeletonPoseToMatrixPose(global.pose, expectM);
    for (int c = 0; c < 4; ++c)
    {
        // Both rotations are about z and the offsets lie in the xy plane, so x and y hold
        // everything the composition changes apart from the z scale.
        EXPECT_NEAR(gm[1].m_Col[c].x, expect[1].m_Col[c].x, 1e-5f) << c;
        EXPECT_NEAR(gm[1].m_Col[c].y, expect[1].m_Col[c].y, 1e-5f) << c;
    }
}
