/*
 * Checks the array storage behind a tree of transforms, where an element is addressed by a
 * hierarchy and an index. Most tests build a small tree, change it through SetParent or a setter,
 * and then compare parentIndices, deepChildCounts, the next links and the free list with values
 * worked out by hand. Several call RebuildTransformHierarchy first, because it gives known indices
 * and a storage without spare slots. The remaining tests cover the classes assigned to scales and
 * the split of hierarchy pointers into ranges.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <algorithm>
#include <vector>

namespace
{
    // Follows next from element 0 until -1, so the result is the order of traversal and not of the
    // indices. With D moved from B to C in the tree below it reads 0, 1, 3, 2.
    std::vector<int32_t> Chain(const TransformHierarchy& h)
    {
        std::vector<int32_t> chain;
        for (int32_t i = 0; i != -1; i = h.next[i])
            chain.push_back(i);
        return chain;
    }

    // Free slots are linked through the same next array as the elements in use, but start at
    // firstFree. An empty result means that firstFree is -1 and the storage is full.
    std::vector<int32_t> FreeChain(const TransformHierarchy& h)
    {
        std::vector<int32_t> chain;
        for (int32_t i = h.firstFree; i != -1; i = h.next[i])
            chain.push_back(i);
        return chain;
    }

    uint32_t IndexOf(GameObject* go) { return TransformOf(go).GetTransformAccess().index; }

    // The change callback is a plain function without a user pointer, so its results go into this
    // variable, which outlives a test. A test that reads it has to clear it first.
    std::vector<TransformAccess> s_Reported;
    void RecordAccessChange(const TransformAccess* accesses, uint32_t count)
    {
        s_Reported.insert(s_Reported.end(), accesses, accesses + count);
    }

    class HierarchyTest : public SceneTest
    {
    protected:
        // A (root) with children B and C; B has child D.
        void BuildABCD()
        {
            // A alone is entered in roots. Teardown destroys whole trees, so B, C and D go with it
            // unless a test detaches them.
            a = Root("A");
            b = MakeObject("B", a);
            c = MakeObject("C", a);
            d = MakeObject("D", b);
        }
        // Needs BuildABCD first, since a is null until then. The storage is looked up through A on
        // each call, whereas a reference kept by a test stays with the storage it was taken from.
        TransformHierarchy& H() { return *TransformOf(a).GetTransformAccess().hierarchy; }
        GameObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    };
}

TEST_F(HierarchyTest, SingleRootIsElementZeroOfAFullHierarchy)
{
    GameObject* root = Root("Alone");
    // The rebuild gives storage of exactly the needed size: one element, capacity 1 and no free
    // slot. The deep count includes the element itself, hence 1 and not 0.
    Transform::RebuildTransformHierarchy(TransformOf(root));
    const TransformAccess access = TransformOf(root).GetTransformAccess();
    ASSERT_NE(access.hierarchy, nullptr);
    EXPECT_EQ(access.index, 0u);
    EXPECT_EQ(access.hierarchy->parentIndices[0], -1);
    EXPECT_EQ(access.hierarchy->deepChildCounts[0], 1u);
    EXPECT_EQ(access.hierarchy->capacity, 1u);
    EXPECT_EQ(access.hierarchy->firstFree, -1);
    EXPECT_EQ(access.hierarchy->transforms[0], &TransformOf(root));
}

TEST_F(HierarchyTest, RebuildGivesDepthFirstIndicesAndDeepCounts)
{
    BuildABCD();
    // Depth first means A, B, D, C: the subtree of B is finished before C gets its index. That
    // gives B the deep count 2 (itself and D) and A the count 4.
    Transform::RebuildTransformHierarchy(TransformOf(a));
    TransformHierarchy& h = H();
    EXPECT_EQ(IndexOf(a), 0u);
    EXPECT_EQ(IndexOf(b), 1u);
    EXPECT_EQ(IndexOf(d), 2u);
    EXPECT_EQ(IndexOf(c), 3u);
    EXPECT_EQ(h.deepChildCounts[0], 4u);
    EXPECT_EQ(h.deepChildCounts[1], 2u);
    EXPECT_EQ(h.deepChildCounts[2], 1u);
    EXPECT_EQ(h.deepChildCounts[3], 1u);
    EXPECT_EQ(Chain(h), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(h.capacity, 4u);
    EXPECT_EQ(h.firstFree, -1);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(h.transforms[i]->GetTransformAccessNoSync().index, (uint32_t)i);
        const Transform* parent = h.transforms[i]->GetParent();
        EXPECT_EQ(h.parentIndices[i], parent ? (int32_t)parent->GetTransformAccessNoSync().index : -1);
    }
}

TEST_F(HierarchyTest, MovingInsideOneHierarchyRelinksTheChain)
{
    BuildABCD();
    Transform::RebuildTransformHierarchy(TransformOf(a));
    TransformHierarchy& h = H();
    const uint32_t capacity = h.capacity;
    const int32_t firstFree = h.firstFree;

    // D keeps slot 2 and just the links around it change. The count of B falls from 2 to 1, that
    // of C rises from 1 to 2, and A stays at 4 because D remains below it. Neither capacity nor
    // the free list may change, as no slot is taken or released.
    ASSERT_TRUE(TransformOf(d).SetParent(&TransformOf(c), Transform::kLocalPositionStays));
    EXPECT_EQ(TransformOf(d).GetTransformAccess().hierarchy, &h);
    EXPECT_EQ(Chain(h), (std::vector<int32_t>{0, 1, 3, 2}));
    EXPECT_EQ(h.deepChildCounts[0], 4u);
    EXPECT_EQ(h.deepChildCounts[1], 1u);
    EXPECT_EQ(h.deepChildCounts[3], 2u);
    EXPECT_EQ(h.parentIndices[2], 3);
    EXPECT_EQ(h.capacity, capacity);
    EXPECT_EQ(h.firstFree, firstFree);
}

TEST_F(HierarchyTest, AttachingToAFullHierarchyDoublesItsCapacity)
{
    GameObject* parent = Root("Parent");
    GameObject* mover = Root("Mover");
    MakeObject("MoverChild", mover);
    Transform::RebuildTransformHierarchy(TransformOf(parent));
    ASSERT_EQ(TransformOf(parent).GetTransformAccess().hierarchy->capacity, 1u);

    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchyChangeSystemHandle system =
        dispatch.RegisterSystem("access", kHierarchyAccessChanged, RecordAccessChange);
    // Interest is set for each element in both trees before the move, so that the arrivals as well
    // as the parent can be reported. Indices are counted up from 0 here instead of following next.
    for (GameObject* go : {parent, mover})
    {
        TransformAccess access = TransformOf(go).GetTransformAccess();
        for (uint32_t i = 0; i < access.hierarchy->deepChildCounts[0]; ++i)
            dispatch.SetSystemInterested(*access.hierarchy, i, system, true);
    }
    // Drops whatever was recorded during the setup, so that the searches below see just the
    // reports caused by SetParent.
    s_Reported.clear();

    ASSERT_TRUE(TransformOf(mover).SetParent(&TransformOf(parent), Transform::kLocalPositionStays));
    TransformHierarchy& h = *TransformOf(parent).GetTransformAccess().hierarchy;
    EXPECT_EQ(h.capacity, 6u); // twice the needed 1 + 2
    EXPECT_EQ(h.deepChildCounts[0], 3u);
    EXPECT_EQ(TransformOf(mover).GetTransformAccess().hierarchy, &h);
    // The growth reports the parent; the move reports the two arrivals.
    std::vector<Transform*> reported;
    // Reports hold a hierarchy and an index. They are turned into transforms here because an
    // element that changes storage can get another index, while its Transform pointer stays the
    // same.
    for (const TransformAccess& access : s_Reported)
        reported.push_back(access.hierarchy->transforms[access.index]);
    EXPECT_NE(std::find(reported.begin(), reported.end(), &TransformOf(parent)), reported.end());
    EXPECT_NE(std::find(reported.begin(), reported.end(), &TransformOf(mover)), reported.end());
    // The dispatch is shared by the whole program, so a system left registered would go on
    // recording during later tests.
    dispatch.UnregisterSystem(system);
}

TEST_F(HierarchyTest, DetachingMakesAnExactHierarchyAndFreesTheSlots)
{
    BuildABCD();
    Transform::RebuildTransformHierarchy(TransformOf(a));
    TransformHierarchy& old = H();
    ASSERT_TRUE(TransformOf(b).SetParent(nullptr, Transform::kLocalPositionStays));
    // B is no longer below A, so teardown would not reach it through A and it has to be listed as
    // a root itself.
    roots.push_back(b);
    TransformHierarchy& detached = *TransformOf(b).GetTransformAccess().hierarchy;
    EXPECT_NE(&detached, &old);
    EXPECT_EQ(detached.capacity, 2u);
    EXPECT_EQ(detached.firstFree, -1);
    EXPECT_EQ(Chain(detached), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(IndexOf(d), 1u);
    // B and D leave slots 1 and 2, which become the free list in that order. C is not moved down
    // to fill the gap: it keeps index 3, and the chain steps from 0 straight to 3.
    EXPECT_EQ(FreeChain(old), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(old.deepChildCounts[0], 2u);
    EXPECT_EQ(Chain(old), (std::vector<int32_t>{0, 3}));
}

TEST_F(HierarchyTest, SettingAnEqualValueMarksAndQueuesNothing)
{
    GameObject* go = Root("Still");
    TransformOf(go).SetLocalPositionNotify(Vector3f(1, 2, 3));
    // The first setter call queues a change. Draining takes the object off the list, so a
    // changedListIndex of -1 after the second call shows that the equal value did not queue it
    // again.
    DrainChanges();
    TransformAccess access = TransformOf(go).GetTransformAccess();
    const uint64_t before = access.hierarchy->changedSystems[0];
    TransformOf(go).SetLocalPositionNotify(Vector3f(1, 2, 3));
    EXPECT_EQ(access.hierarchy->changedSystems[0], before);
    EXPECT_EQ(access.hierarchy->changedListIndex, -1);
}

TEST(TransformTypeTest, ScalesClassify)
{
    // The cases give 0 for unit scale, 1 for uniform, 2 for non-uniform and 6 for an odd number of
    // negative axes. Two negative axes cancel, so (-1, -1, 1) is 2. The sign bit counts even on
    // zero, which makes (-0, 1, 1) a 6. A difference of 0.00005 still passes as equal.
    struct Case
    {
        Vector3f scale;
        int32_t type;
    } cases[] = {
        {{1, 1, 1}, 0},        {{2, 2, 2}, 1},          {{0, 0, 0}, 1},       {{1, 2, 3}, 2},
        {{-1, -1, -1}, 6},     {{-1, -1, 1}, 2},        {{2, 2, 2.00005f}, 1}, {{1, 1, 1.00005f}, 0},
        {{-2, 1, 1}, 6},       {{-0.0f, 1, 1}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTransformTypeOfScale(c.scale), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST_F(HierarchyTest, WorldTypesCombineUpTheChain)
{
    // Mirroring cancels in pairs while non-uniformity stays: 6 below 6 gives 2, the part worth 4
    // having dropped out. Otherwise the stronger class wins, so 1 with 2 gives 2 and 1 with 0
    // gives 1.
    struct Case
    {
        Vector3f parentScale, childScale;
        int32_t world;
    } cases[] = {
        {{-1, -1, -1}, {-1, -1, -1}, 2},
        {{2, 2, 2}, {1, 2, 3}, 2},
        {{2, 2, 2}, {1, 1, 1}, 1},
        {{1, 1, 1}, {1, 1, 1}, 0},
        {{-1, 1, 1}, {1, 1, 1}, 6},
    };
    for (const Case& c : cases)
    {
        GameObject* parent = Root("P");
        GameObject* child = MakeObject("C", parent);
        TransformOf(parent).SetLocalScaleNotify(c.parentScale);
        TransformOf(child).SetLocalScaleNotify(c.childScale);
        EXPECT_EQ(TransformOf(child).GetWorldTransformType(), c.world);
    }
}

TEST(PartitionTest, RunsOfOneHierarchyAreNeverSplit)
{
    TransformHierarchy* p[8];
    // Made-up addresses serve as identities to be compared. Nothing may read through them, as no
    // hierarchy exists there.
    TransformHierarchy* x = reinterpret_cast<TransformHierarchy*>(0x10);
    TransformHierarchy* y = reinterpret_cast<TransformHierarchy*>(0x20);
    TransformHierarchy* z = reinterpret_cast<TransformHierarchy*>(0x30);
    TransformHierarchy* values[8] = {nullptr, x, x, x, y, z, z, z};
    std::copy(values, values + 8, p);
    HierarchyRange ranges[8];
    // The null at index 0 is skipped, so the first range starts at 1. Two entries would end it at
    // index 2, but index 3 is still x and is taken in. The second range starts at 4 with y and z
    // and runs on to the last z at 7.
    const int n = PartitionByHierarchy(p, 8, 4, ranges);
    // Two per batch, each end extended over its run: (x x x) and (y z z z).
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ranges[0].start, 1);
    EXPECT_EQ(ranges[0].length, 3);
    EXPECT_EQ(ranges[1].start, 4);
    EXPECT_EQ(ranges[1].length, 4);
    // Every range carries the number of ranges really made, 2, and not the 4 that were asked for.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ranges[i].rangeCount, n);
    TransformHierarchy* none[2] = {nullptr, nullptr};
    EXPECT_EQ(PartitionByHierarchy(none, 2, 2, ranges), 0);
}
