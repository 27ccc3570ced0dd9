/*
 * Checks that array entries keep matching a transform's current TransformAccess while hierarchies
 * are joined, reallocated, dissolved and destroyed. The tests add transforms, clear the dirty
 * flag, change the structure, then compare entries, dirty flags and the number of entries
 * registered under the transform's instance ID.
 */
#include "Runtime/Transform/TransformAccessArray.h"

#include "Runtime/Transform/Tests/TransformTestSupport.h"

class TransformAccessArrayTest : public SceneTest
{
};

TEST_F(TransformAccessArrayTest, EntriesFollowMovesAndEmptyOnDestruction)
{
    GameObject* a = Root("A");
    GameObject* b = Root("B");
    GameObject* child = MakeObject("C", a);
    Transform& c = TransformOf(child);
    TransformAccessArray first, second;
    first.Add(c);
    second.Add(TransformOf(b));
    const int32_t again = second.Add(c);
    // Cleared after the adds so that the IsDirty checks below can only be met by the reparenting.
    first.ClearDirty();
    second.ClearDirty();

    // Into another hierarchy: every array holding the transform follows.
    ASSERT_TRUE(c.SetParent(&TransformOf(b), Transform::kLocalPositionStays));
    EXPECT_EQ(first.Get(0), c.GetTransformAccess());
    EXPECT_EQ(second.Get(again), c.GetTransformAccess());
    EXPECT_EQ(second.Get(0), TransformOf(b).GetTransformAccess());
    EXPECT_TRUE(first.IsDirty());
    EXPECT_TRUE(second.IsDirty());

    // Growing a hierarchy reallocates it: the entries follow too.
    Transform::SetHierarchyCapacity(TransformOf(b), 16);
    EXPECT_EQ(first.Get(0), c.GetTransformAccess());
    EXPECT_EQ(second.Get(0), TransformOf(b).GetTransformAccess());

    // Read while the component still exists, because the count is queried again after DestroyTree.
    // It is 2 here: one entry in each array.
    const InstanceID id = c.GetInstanceID();
    EXPECT_EQ(CountTransformAccessArrayEntries(id), 2u);
    DestroyTree(child);
    EXPECT_EQ(first.Get(0).hierarchy, nullptr);
    EXPECT_EQ(second.Get(again).hierarchy, nullptr);
    EXPECT_EQ(CountTransformAccessArrayEntries(id), 0u);
    EXPECT_NE(second.Get(0).hierarchy, nullptr);
}

TEST_F(TransformAccessArrayTest, DissolvedHierarchiesKeepTheirEntries)
{
    GameObject* root = Root("R");
    Transform& t = TransformOf(root);
    {
        TransformAccessArray array;
        array.Add(t);
        array.ClearDirty();
        Transform::ReleaseTransformHierarchy(t);
        EXPECT_EQ(array.Get(0).hierarchy, nullptr);
        EXPECT_TRUE(array.IsDirty());
        // Dissolving nulls the entry's hierarchy but keeps it registered, unlike destruction,
        // which drops the count to 0.
        EXPECT_EQ(CountTransformAccessArrayEntries(t.GetInstanceID()), 1u);
    }
    // A destroyed array leaves the multimap.
    EXPECT_EQ(CountTransformAccessArrayEntries(t.GetInstanceID()), 0u);
    Transform::RebuildTransformHierarchy(t);
}
