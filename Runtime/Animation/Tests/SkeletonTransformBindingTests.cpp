/*
 * Checks how transforms are matched to avatar nodes by the hash of their path below the root, and
 * how the resulting bindings react when transforms are destroyed. A test grows a small hierarchy,
 * describes an avatar with TestAvatar, creates a binding and compares its slots with the
 * transforms it made. A human avatar gets node slots and a pose, while the optimized form has no
 * nodes and lists exposed transforms instead. A binding has to be destroyed with the allocator
 * that created it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/SkeletonTransformBinding.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/Tests/TransformHierarchyTestSupport.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

// Named, not anonymous: the test program may be built as one unit.
namespace skeleton_transform_binding_tests
{
// Hashes a whole path in one run, without its terminating null, so the hashes in a table are
// checked against the joined text.
uint32_t Crc(const char* text) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))); }

using transform_hierarchy_test_support::Hierarchy;

// An avatar of (parent, path) nodes; human lists the avatar nodes of the
// human's bones, hips first (empty for a generic avatar).
struct TestAvatar
{
    std::vector<SkeletonNode> nodes;
    std::vector<uint32_t> ids;
    std::vector<int32_t> human;
    Skeleton skeleton;
    AvatarConstant avatar;
    // A layout entry names its parent by index in the same list, with -1 for the root, so {1,
    // "Hips/Spine"} hangs below entry 1. Paths leave out the root's own name.
    TestAvatar(std::vector<std::pair<int, const char*>> layout, std::vector<int32_t> humanNodes)
        : human(std::move(humanNodes))
    {
        for (auto [parent, path] : layout)
        {
            SkeletonNode node;
            node.parentIndex = parent;
            nodes.push_back(node);
            ids.push_back(PathHashOf(path));
        }
        // Assigned after the loop, because a push_back may move the elements and leave an earlier
        // data pointer dangling.
        skeleton.nodes.Assign(nodes.data(), (uint32_t)nodes.size());
        skeleton.nodeIds.Assign(ids.data(), (uint32_t)ids.size());
        avatar.m_AvatarSkeleton.Set(&skeleton);
        // Without human nodes the index array stays as constructed, and that is what makes the
        // avatar generic in these tests.
        if (!human.empty())
            avatar.m_HumanSkeletonIndexArray.Assign(human.data(), (uint32_t)human.size());
    }
};

TEST(TransformPathTable, PathsHashFromTheRootInPreOrder)
{
    Hierarchy h;
    Transform* root = h.Add("Root", nullptr);
    TransformPathTable alone(kMemTempAlloc);
    // The empty match looks up no avatar node, so entries keep a skeletonNode of -1.
    BuildTransformPathTable(*root, kPathHashStart, true, alone, SkeletonNodeMatch());
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].pathHash, 0u) << "the root's empty path";

    Transform* hips = h.Add("Hips", root);
    Transform* spine = h.Add("Spine", hips);
    Transform* unnamed = h.Add("", root);
    Transform* leg = h.Add("Leg", unnamed);
    Transform* twin = h.Add("Hips", root);
    TransformPathTable table(kMemTempAlloc);
    BuildTransformPathTable(*root, kPathHashStart, true, table, SkeletonNodeMatch());
    // Depth first, siblings in the order they were added: Spine comes before the second child of
    // the root.
    const struct
    {
        Transform* transform;
        uint32_t hash;
    } expected[] = {
        {root, 0},
        {hips, Crc("Hips")},
        {spine, Crc("Hips/Spine")},
        {unnamed, Crc("")},
        // Below a root child without a name the path goes on after a "/".
        {leg, Crc("/Leg")},
        {twin, Crc("Hips")},
    };
    // Asserted because the loop below indexes expected by the table's size.
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].transform, expected[i].transform) << i;
        EXPECT_EQ(table[i].pathHash, expected[i].hash) << i;
        EXPECT_EQ(table[i].skeletonNode, -1) << "no avatar";
    }
}

// Members are initialized in declaration order, so the hierarchy must stand before root, and each
// parent before its children. Adding hips before twin makes hips the first match for the path
// "Hips".
struct SkeletonBindingTest : ::testing::Test
{
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    Hierarchy h;
    Transform* root = h.Add("Root", nullptr);
    Transform* hips = h.Add("Hips", root);
    Transform* spine = h.Add("Spine", hips);
    Transform* twin = h.Add("Hips", root);
    Transform* tail = h.Add("Tail", root);
    void SetUp() override
    {
        // Distinct positions show which transform a pose entry was read from: y is 1 for spine, 5
        // for twin and 0 for an unbound node.
        spine->SetLocalPosition(Vector3f(0, 1, 0));
        twin->SetLocalPosition(Vector3f(5, 5, 5));
    }
};

TEST_F(SkeletonBindingTest, HumanNodesBindTheFirstTransformOfTheirPath)
{
    // Node 3 ("Tail") belongs to no bone and stays unbound.
    TestAvatar human({{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}, {0, "Tail"}}, {1, 2});
    // Only nodes 1 and 2 are human bones. Node 0 is bound as well because it is an ancestor of the
    // hips, while node 3 is not, although a transform named "Tail" exists.
    SkeletonTransformBinding* binding = CreateSkeletonTransformBinding(*root, human.avatar, allocator);
    ASSERT_EQ(binding->nodeCount, 4u);
    EXPECT_EQ(binding->rootObjectID, root->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(binding->transforms[0], root) << "the chain from the hips up to the root";
    EXPECT_EQ(binding->transforms[1], hips) << "the first of two transforms with one path";
    EXPECT_EQ(binding->transforms[2], spine);
    EXPECT_EQ(binding->transforms[3], nullptr);
    ASSERT_NE(binding->pose, nullptr);
    EXPECT_EQ(binding->pose->xforms[2].t.y, 1.0f) << "read from the transform";
    EXPECT_EQ(binding->pose->xforms[3].t.y, 0.0f);
    EXPECT_EQ(binding->exposedCount, 0u);

    // A destroyed transform leaves its slot; destroying the binding later
    // leaves the object alone.
    GameObject* spineObject = spine->GetGameObjectPtr();
    // Taken out of the list first, so that h holds no pointer to the object destroyed on the next
    // line.
    h.objects.erase(std::find(h.objects.begin(), h.objects.end(), spineObject));
    DestroyObjectHighLevel(spineObject, true);
    EXPECT_EQ(binding->transforms[2], nullptr);
    EXPECT_EQ(binding->transforms[1], hips);
    DestroySkeletonTransformBinding(binding, allocator);
    // A null binding is accepted and does nothing.
    DestroySkeletonTransformBinding(nullptr, allocator);
}

TEST_F(SkeletonBindingTest, AGenericAvatarBindsNoNode)
{
    // The paths match existing transforms, so the slots stay null for want of human bones and not
    // for want of a match.
    TestAvatar generic({{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}}, {});
    SkeletonTransformBinding* binding = CreateSkeletonTransformBinding(*root, generic.avatar, allocator);
    ASSERT_EQ(binding->nodeCount, 3u);
    for (uint64_t i = 0; i < binding->nodeCount; ++i)
    {
        EXPECT_EQ(binding->transforms[i], nullptr) << i;
        // Spine stands at y = 1 in the scene, so a 0 for node 2 shows that its entry was not read
        // from the transform.
        EXPECT_EQ(binding->pose->xforms[(uint32_t)i].t.y, 0.0f) << "identity entries";
        EXPECT_EQ(binding->pose->xforms[(uint32_t)i].q.w, 1.0f);
    }
    DestroySkeletonTransformBinding(binding, allocator);

    // An avatar with no skeleton set still gives a binding object, which has to be destroyed like
    // the others.
    AvatarConstant empty;
    SkeletonTransformBinding* none = CreateSkeletonTransformBinding(*root, empty, allocator);
    EXPECT_EQ(none->nodeCount, 0u);
    EXPECT_EQ(none->pose, nullptr);
    DestroySkeletonTransformBinding(none, allocator);
}

// The skinned mesh on "Tail" names the hips as its root bone.
uint32_t TailRootBone(Transform& transform)
{
    // Every transform but "Tail" yields 0, so the query can add just one entry, taking the exposed
    // count from 2 to 3.
    return std::strcmp(transform.GetName(), "Tail") == 0 ? PathHashOf("Hips") : 0;
}

TEST_F(SkeletonBindingTest, OptimizedBindingsExposeRootChildrenWithANode)
{
    // A grandchild of the root without a node name, so it must not raise the exposed count.
    h.Add("Arm", twin);
    TestAvatar human({{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}}, {1, 2});
    // Names of the flattened nodes; "Hips/Spine" is a grandchild here and
    // never exposed.
    const uint32_t names[] = {0, Crc("Hips"), Crc("Hips/Spine")};
    SkeletonTransformBinding* plain = CreateSkeletonTransformBindingOptimized(*root, human.avatar, names, 3, allocator);
    EXPECT_EQ(plain->nodeCount, 0u);
    EXPECT_EQ(plain->pose, nullptr);
    ASSERT_EQ(plain->exposedCount, 2u) << "both transforms named Hips";
    EXPECT_EQ(plain->exposed[0].transform, hips);
    // The index into names, where "Hips" is entry 1.
    EXPECT_EQ(plain->exposed[0].skeletonNode, 1);
    // Here both transforms of one path are listed, unlike the node slots, where the first one
    // wins.
    EXPECT_EQ(plain->exposed[1].transform, twin);
    DestroySkeletonTransformBinding(plain, allocator);

    const SkinnedRootBoneHashQuery installed = GetSkinnedRootBoneHashQuery();
    SetSkinnedRootBoneHashQuery(&TailRootBone);
    SkeletonTransformBinding* skinned = CreateSkeletonTransformBindingOptimized(*root, human.avatar, names, 3, allocator);
    // The query is shared global state. It is put back before the assertions, since a failing
    // ASSERT leaves the test early and would keep it installed for later tests.
    SetSkinnedRootBoneHashQuery(installed);
    ASSERT_EQ(skinned->exposedCount, 3u);
    EXPECT_EQ(skinned->exposed[2].transform, tail);
    // "Tail" is not in names, so it has no node of its own. Its bindNode is the entry of names
    // whose hash the query returned.
    EXPECT_EQ(skinned->exposed[2].skeletonNode, -1);
    EXPECT_EQ(skinned->exposed[2].bindNode, 1) << "follows its mesh's root bone";

    GameObject* tailObject = tail->GetGameObjectPtr();
    h.objects.erase(std::find(h.objects.begin(), h.objects.end(), tailObject));
    DestroyObjectHighLevel(tailObject, true);
    // Exposed entries also lose their pointer when the object goes, and keep their place in the
    // list.
    EXPECT_EQ(skinned->exposed[2].transform, nullptr);
    DestroySkeletonTransformBinding(skinned, allocator);
}
} // namespace skeleton_transform_binding_tests
