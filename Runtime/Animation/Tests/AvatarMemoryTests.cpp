/*
 * Builds avatar constants from small hand-made skeletons and checks the index maps that
 * CreateAvatarConstant derives between them. A map holds, for each node of one skeleton, the index
 * of the node with the same id in the other, or -1 where there is none. Both tests release what
 * they create through the allocator that made it, whose live count must then be back at 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/memory/AvatarMemory.h"

// Named, not anonymous: the test program may be built as one unit.
namespace avatar_memory_tests
{
using animation_test_support::CountingAllocator;

// A skeleton of the given node ids (parents do not matter to the maps).
struct IdSkeleton
{
    // Must stay declared before ids: members are initialised in declaration order, and
    // nodeIds.size() has to be read before nodeIds is moved from.
    std::vector<SkeletonNode> nodes;
    std::vector<uint32_t> ids;
    Skeleton skeleton;

    explicit IdSkeleton(std::vector<uint32_t> nodeIds) : nodes(nodeIds.size()), ids(std::move(nodeIds))
    {
        skeleton.nodes.Assign(nodes.data(), (uint32_t)nodes.size());
        skeleton.nodeIds.Assign(ids.data(), (uint32_t)ids.size());
    }
};

std::vector<int32_t> Values(const BlobArray<int32_t>& a) { return std::vector<int32_t>(a.begin(), a.end()); }

TEST(AvatarMemory, MapsBetweenTheHumanAndTheAvatarSkeleton)
{
    CountingAllocator allocator;
    IdSkeleton avatarSkeleton({30, 5, 10, 20});
    IdSkeleton humanSkeleton({10, 20, 30, 77});
    Human human;
    human.skeleton.Set(&humanSkeleton.skeleton);
    SkeletonPose pose;
    xform rootX;
    rootX.t = float3(1, 2, 3);
    AvatarConstant* avatar = CreateAvatarConstant(&avatarSkeleton.skeleton, &pose, &pose, &human,
                                                  &avatarSkeleton.skeleton, 1, rootX, allocator);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(avatar) % 16, 0u);
    // Human ids 10, 20 and 30 sit at 2, 3 and 0 in the avatar's {30, 5, 10, 20}; 77 has no match.
    EXPECT_EQ(Values(avatar->m_HumanSkeletonIndexArray), (std::vector<int32_t>{2, 3, 0, -1}));
    // The other direction, indexed by avatar node: 30 is human node 2, 5 is missing, 10 is node 0
    // and 20 is node 1.
    EXPECT_EQ(Values(avatar->m_HumanSkeletonReverseIndexArray), (std::vector<int32_t>{2, -1, 0, 1}));
    EXPECT_TRUE(avatar->m_RootMotionSkeletonIndexArray.empty()) << "a human moves its root itself";
    EXPECT_EQ(avatar->m_Human.Get(), &human);
    EXPECT_EQ(avatar->m_RootMotionBoneX.t.z, 3.0f);
    DestroyAvatarConstant(avatar, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST(AvatarMemory, RootMotionMapOnlyWithoutAHumanAndWithABone)
{
    CountingAllocator allocator;
    IdSkeleton avatarSkeleton({30, 5, 10});
    IdSkeleton rootSkeleton({5, 99});
    // With bone 1 the root skeleton's ids {5, 99} map to avatar node 1 and to nothing; with bone
    // -1 the map stays empty although the same root skeleton is passed.
    const struct
    {
        int32_t bone;
        std::vector<int32_t> map;
    } cases[] = {{1, {1, -1}}, {-1, {}}};
    for (const auto& c : cases)
    {
        AvatarConstant* avatar = CreateAvatarConstant(&avatarSkeleton.skeleton, nullptr, nullptr, nullptr,
                                                      &rootSkeleton.skeleton, c.bone, xform(), allocator);
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(Values(avatar->m_RootMotionSkeletonIndexArray), c.map) << c.bone;
        EXPECT_TRUE(avatar->m_HumanSkeletonIndexArray.empty());
        DestroyAvatarConstant(avatar, allocator);
    }
    // An animator without avatar: nothing but the identity root transform.
    AvatarConstant* bare = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    EXPECT_TRUE(bare->m_AvatarSkeleton.IsNull() && bare->m_Human.IsNull() && bare->m_DefaultPose.IsNull());
    EXPECT_EQ(bare->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(bare->m_RootMotionBoneX.q.w, 1.0f);
    DestroyAvatarConstant(bare, allocator);
    EXPECT_EQ(allocator.live, 0);
}
} // namespace avatar_memory_tests
