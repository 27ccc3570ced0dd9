/*
 * Exercises a dispatcher that queues changed hierarchies until a system collects them, and another
 * that calls registered functions during structural changes. The tests of the first register a
 * system, mark transforms as interesting, drain what setup caused, change something, then collect
 * and often check the remaining queue. Those of the second register Record, which appends to
 * s_Calls, and compare the names it saw. Queue compaction is also run directly on hand-built
 * ranges. Both fixtures unregister their handles before the scene is torn down, because the
 * dispatchers come from global getters and do not belong to a fixture.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <algorithm>

namespace
{
    class ChangeDispatchTest : public SceneTest
    {
    protected:
        TransformChangeDispatch& D() { return *GetTransformChangeDispatch(); }
        void TearDown() override
        {
            for (TransformChangeSystemHandle& h : handles)
                D().UnregisterSystem(h);
            SceneTest::TearDown();
        }
        TransformChangeSystemHandle Register(const char* name, uint32_t kinds)
        {
            // The result is stored even when registration fails with -1. TearDown then hands that
            // -1 to UnregisterSystem, which has to accept it.
            handles.push_back(D().RegisterSystem(name, kinds));
            return handles.back();
        }
        void Interest(GameObject* go, TransformChangeSystemHandle system)
        {
            // Interest is addressed by hierarchy and index, not by Transform, so the access is
            // fetched at the moment of the call.
            TransformAccess a = TransformOf(go).GetTransformAccess();
            D().SetSystemInterested(*a.hierarchy, a.index, system, true);
        }
        std::vector<Transform*> Collect(TransformChangeSystemHandle system)
        {
            // Collecting consumes the system's changes: a second call without a change in between
            // returns nothing. Accesses are resolved to Transform pointers at once, and callers
            // that compare contents sort first or search, so no order is promised.
            dynamic_array<TransformAccess> out(kMemTempAlloc);
            D().GetAndClearChangedTransforms(system, out);
            std::vector<Transform*> result;
            for (const TransformAccess& a : out)
                result.push_back(a.hierarchy->transforms[a.index]);
            return result;
        }
        std::vector<TransformChangeSystemHandle> handles;
    };
}

TEST_F(ChangeDispatchTest, SixtyFourSystemsAtMostAndFreedBitsAreReused)
{
    // Engine types already hold some bits; fill the rest.
    LogCapture log;
    std::vector<TransformChangeSystemHandle> got;
    // One attempt more than there are bits, so a -1 must turn up even if no bit was taken
    // beforehand. With 5 bits already held, 59 registrations succeed and the 60th ends the loop.
    for (int i = 0; i < 65; ++i)
    {
        const TransformChangeSystemHandle h = Register("s", kTransformChangePosition);
        if (h == -1)
            break;
        got.push_back(h);
    }
    ASSERT_FALSE(got.empty());
    std::vector<TransformChangeSystemHandle> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    // On a sorted range std::unique returns the end only when there are no duplicates, so this
    // proves that the handles are distinct.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // A handle is also a bit number in a 64-bit mask, as in 1ull << a, which makes 63 the highest
    // usable value.
    EXPECT_LE(sorted.back(), 63);
    EXPECT_EQ(log.Count("Only up to 64 systems are supported in TransformChangeDispatch"), 1);
    EXPECT_EQ(Register("still full", kTransformChangePosition), -1);

    const TransformChangeSystemHandle freed = sorted[sorted.size() / 2];
    // UnregisterSystem overwrites its argument with -1, so a copy is passed and freed keeps the
    // number. All the other bits are still taken, hence the next registration has to return
    // exactly this one.
    TransformChangeSystemHandle handle = freed;
    D().UnregisterSystem(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(Register("again", kTransformChangePosition), freed);
    TransformChangeSystemHandle none = -1;
    D().UnregisterSystem(none);
}

TEST_F(ChangeDispatchTest, EachChangedTransformIsReportedOncePerSystem)
{
    const TransformChangeSystemHandle a = Register("A", kTransformChangePosition);
    const TransformChangeSystemHandle b = Register("B", kTransformChangePosition | kTransformChangeRotation);
    GameObject* root = Root("R");
    GameObject* child = MakeObject("C", root);
    GameObject* other = Root("O");
    for (GameObject* go : {root, child, other})
    {
        Interest(go, a);
        Interest(go, b);
    }
    DrainChanges();

    // Two moves of the same root must merge into one report. The child is never touched itself,
    // but it is reported too because its parent moved.
    TransformOf(root).SetLocalPositionNotify(Vector3f(1, 0, 0));
    TransformOf(root).SetLocalPositionNotify(Vector3f(2, 0, 0));
    TransformOf(other).SetLocalRotationNotify(Quaternionf(0, 1, 0, 1));
    std::vector<Transform*> forA = Collect(a);
    std::sort(forA.begin(), forA.end());
    std::vector<Transform*> expected{&TransformOf(root), &TransformOf(child)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forA, expected); // a rotation is not a position kind for A's own element
    EXPECT_TRUE(Collect(a).empty());
    // B still has its changes, including the rotated root's.
    EXPECT_EQ(Collect(b).size(), 3u);
    EXPECT_TRUE(Collect(b).empty());
}

TEST_F(ChangeDispatchTest, PollOnlyChangesNeverQueueAHierarchy)
{
    GameObject* go = Root("R");
    DrainChanges();
    // Reset first, so that the true read at the end can only come from the move. No interest is
    // set in this test, and a queue index of -1 means that the hierarchy is not queued.
    TransformOf(go).SetHasChanged(false);
    TransformOf(go).SetLocalPositionNotify(Vector3f(0, 1, 0));
    EXPECT_EQ(TransformOf(go).GetTransformAccess().hierarchy->changedListIndex, -1);
    EXPECT_TRUE(TransformOf(go).GetHasChanged());
}

TEST_F(ChangeDispatchTest, AnyChangedConsumesAndEmptyCollectionsReturnZero)
{
    const TransformChangeSystemHandle a = Register("A", kTransformChangeScale);
    GameObject* go = Root("R");
    Interest(go, a);
    DrainChanges();
    EXPECT_TRUE(Collect(a).empty());
    TransformOf(go).SetLocalScaleNotify(Vector3f(2, 2, 2));
    // The argument is a mask of handle bits: handle 5 would be passed as 32. The second call
    // returns false although nothing was collected in between, because the first one consumed the
    // change.
    EXPECT_TRUE(D().AnyChanged(1ull << a));
    EXPECT_FALSE(D().AnyChanged(1ull << a));
}

TEST_F(ChangeDispatchTest, TypeBoundInterestEndsWithTheComponent)
{
    handles.push_back(D().RegisterSystemForType("typed", TestOtherComponent::GetTypeStatic(), kTransformChangePosition));
    const TransformChangeSystemHandle typed = handles.back();
    GameObject* go = Root("R");
    // No Interest call is needed: adding a component of the registered type is what makes the
    // transform interesting to this system.
    TestOtherComponent* c = AddTestComponent<TestOtherComponent>(go);
    DrainChanges();
    TransformOf(go).SetLocalPositionNotify(Vector3f(1, 0, 0));
    EXPECT_EQ(Collect(typed).size(), 1u);

    go->RemoveComponentAtIndex((size_t)go->GetComponentIndex(c));
    DestroySingleObject(c);
    TransformOf(go).SetLocalPositionNotify(Vector3f(2, 0, 0));
    EXPECT_TRUE(Collect(typed).empty());
}

TEST_F(ChangeDispatchTest, ManyHierarchiesAreGatheredByJobs)
{
    const TransformChangeSystemHandle a = Register("A", kTransformChangePosition);
    std::vector<GameObject*> all;
    for (int i = 0; i < 200; ++i)
    {
        all.push_back(Root("R"));
        MakeObject("C", all.back());
        // Only the root gets interest, so its child adds nothing to the result. Of the 200
        // hierarchies the even-numbered ones move, which gives 100 reports.
        Interest(all.back(), a);
    }
    DrainChanges();
    for (size_t i = 0; i < all.size(); i += 2)
        TransformOf(all[i]).SetLocalPositionNotify(Vector3f(1, 0, 0));
    EXPECT_EQ(Collect(a).size(), 100u);
    EXPECT_EQ(D().GetQueuedHierarchyCount(), 0u);
}

// A few changed hierarchies among many that stay queued for another system,
// and one large changed hierarchy, are gathered on the calling thread: the
// results are those of the job-parallel sweep.
TEST_F(ChangeDispatchTest, AFewChangedHierarchiesAmongManyKeptOnesGiveTheSameResults)
{
    const TransformChangeSystemHandle a = Register("A", kTransformChangePosition);
    const TransformChangeSystemHandle b = Register("B", kTransformChangePosition);
    std::vector<GameObject*> all;
    for (int i = 0; i < 300; ++i)
    {
        all.push_back(Root("R"));
        Interest(all.back(), a);
        // True for 7, 107 and 207, so B wants 3 of the 300 roots while A wants all of them.
        if (i % 100 == 7)
            Interest(all.back(), b);
    }
    GameObject* big = Root("Big");
    // Interest goes to the 600 children but not to their parent, so moving the parent later yields
    // 600 reports and not 601.
    for (int i = 0; i < 600; ++i)
        Interest(MakeObject("C", big), b);
    DrainChanges();
    for (GameObject* go : all)
        TransformOf(go).SetLocalPositionNotify(Vector3f(1, 0, 0));
    const std::vector<Transform*> few = Collect(b);
    ASSERT_EQ(few.size(), 3u);
    for (Transform* t : few)
        EXPECT_NE(std::find(all.begin(), all.end(), t->GetGameObjectPtr()), all.end());
    ASSERT_EQ(D().GetQueuedHierarchyCount(), all.size()) << "every root keeps its change for A";
    std::vector<int32_t> positions;
    for (GameObject* go : all)
        positions.push_back(TransformOf(go).GetTransformAccess().hierarchy->changedListIndex);
    // Sorted positions must read 0, 1, 2 and so on. A gap or a repeated value would mean that a
    // hierarchy's stored index no longer matches its place in the queue.
    std::sort(positions.begin(), positions.end());
    for (size_t k = 0; k < positions.size(); ++k)
        EXPECT_EQ(positions[k], (int32_t)k);

    TransformOf(big).SetLocalPositionNotify(Vector3f(0, 2, 0));
    EXPECT_EQ(Collect(b).size(), 600u) << "the children of the one changed hierarchy";
    EXPECT_EQ(Collect(a).size(), all.size());
    EXPECT_EQ(D().GetQueuedHierarchyCount(), 0u);
}

// Ranges of 3 slots; each keeps its first k entries. Afterwards the kept
// entries, and only those, fill the front of the queue.
TEST(ChangeQueueCompactionTest, KeptEntriesOfEveryRangeEndAtTheFront)
{
    // Each number is how many of a range's 3 slots are kept. For {1, 3, 0} the kept slots are 0,
    // 3, 4 and 5, so the length is 4 and the first four slots must hold those entries.
    const std::vector<std::vector<int32_t> > cases = {
        {3, 3, 3}, {0, 0, 0}, {1, 3, 0}, {0, 1, 2}, {2, 0, 3}, {0, 0, 3}, {3, 0, 1}, {1, 1, 1, 1}, {0, 2},
    };
    for (const std::vector<int32_t>& kept : cases)
    {
        const int rangeCount = (int)kept.size();
        // Sized once and never grown, since the queue holds pointers into it. The test compares
        // only the addresses of these elements.
        std::vector<TransformHierarchy> storage((size_t)rangeCount * 3);
        std::vector<TransformHierarchy*> queue;
        std::vector<TransformHierarchy*> expected;
        std::vector<BlockRange> ranges;
        for (int r = 0; r < rangeCount; ++r)
        {
            ranges.push_back(BlockRange{r * 3, 3, rangeCount});
            for (int i = 0; i < 3; ++i)
            {
                queue.push_back(&storage[(size_t)(r * 3 + i)]);
                if (i < kept[(size_t)r])
                    expected.push_back(queue.back());
            }
        }
        std::vector<BatchedRangeBuilder::JobRecord> scratch((size_t)rangeCount);
        const int64_t length =
            CompactKeptHierarchies(queue.data(), ranges.data(), kept.data(), rangeCount, scratch.data());
        ASSERT_EQ(length, (int64_t)expected.size());
        std::vector<TransformHierarchy*> front(queue.begin(), queue.begin() + length);
        // Both sides are sorted because compaction may reorder the entries; only the set at the
        // front matters.
        std::sort(front.begin(), front.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(front, expected);
    }
}

// Hierarchies that keep changes of another system stay queued, packed at the
// front of the queue, each knowing its position.
TEST_F(ChangeDispatchTest, KeptHierarchiesArePackedAfterACollection)
{
    const TransformChangeSystemHandle a = Register("A", kTransformChangePosition);
    const TransformChangeSystemHandle b = Register("B", kTransformChangePosition);
    std::vector<GameObject*> all;
    for (int i = 0; i < 300; ++i)
    {
        all.push_back(Root("R"));
        Interest(all.back(), a);
        // Picks 100 multiples of 3 and the 49 indices above 250, of which 16 are counted twice, so
        // B keeps 133. The same condition is repeated in the two loops below and must be changed
        // in all three places together.
        if (i % 3 == 0 || i > 250)
            Interest(all.back(), b);
    }
    DrainChanges();
    size_t keptExpected = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        TransformOf(all[i]).SetLocalPositionNotify(Vector3f(1, 0, 0));
        keptExpected += (i % 3 == 0 || i > 250) ? 1 : 0;
    }
    EXPECT_EQ(Collect(a).size(), all.size());
    ASSERT_EQ(D().GetQueuedHierarchyCount(), keptExpected);
    std::vector<int32_t> positions;
    for (size_t i = 0; i < all.size(); ++i)
    {
        // Collecting for A removes a hierarchy from the queue unless B still has a change in it.
        // Removed ones must read -1, and kept ones must hold their new position.
        const int32_t at = TransformOf(all[i]).GetTransformAccess().hierarchy->changedListIndex;
        if (i % 3 == 0 || i > 250)
            positions.push_back(at);
        else
            EXPECT_EQ(at, -1);
    }
    std::sort(positions.begin(), positions.end());
    for (size_t k = 0; k < positions.size(); ++k)
        EXPECT_EQ(positions[k], (int32_t)k);
    EXPECT_EQ(Collect(b).size(), keptExpected);
    EXPECT_EQ(D().GetQueuedHierarchyCount(), 0u);
}

namespace
{
    struct Call
    {
        std::vector<std::string> names;
    };
    // Record's signature has no context parameter, so the calls are gathered at namespace level.
    // The contents survive from one step to the next, which is why tests clear them just before
    // the change they examine.
    std::vector<Call> s_Calls;
    void Record(const TransformAccess* accesses, uint32_t count)
    {
        Call call;
        // Names are copied during the call, so the tests can still compare them after the
        // hierarchies were rearranged or dissolved.
        for (uint32_t i = 0; i < count; ++i)
            call.names.push_back(accesses[i].hierarchy->transforms[accesses[i].index]->GetName());
        s_Calls.push_back(call);
    }

    class HierarchyDispatchTest : public SceneTest
    {
    protected:
        TransformHierarchyChangeDispatch& D() { return *GetTransformHierarchyChangeDispatch(); }
        void TearDown() override
        {
            // Unregistering comes first, so that tearing down the scene cannot reach Record
            // through these systems and refill s_Calls.
            for (TransformHierarchyChangeSystemHandle& h : handles)
                D().UnregisterSystem(h);
            s_Calls.clear();
            SceneTest::TearDown();
        }
        void Interest(GameObject* go, TransformHierarchyChangeSystemHandle system)
        {
            TransformAccess a = TransformOf(go).GetTransformAccess();
            D().SetSystemInterested(*a.hierarchy, a.index, system, true);
        }
        std::vector<TransformHierarchyChangeSystemHandle> handles;
    };
}

TEST_F(HierarchyDispatchTest, ThirtyOneSystemsAtMost)
{
    // Engine types may hold slots already; the free ones are taken in slot order.
    LogCapture log;
    // One attempt beyond the limit of 31. A failed handle is not stored, so the last element is
    // the highest slot granted, which must be 30.
    for (int i = 0; i < 32; ++i)
    {
        const TransformHierarchyChangeSystemHandle h = D().RegisterSystem("s", kHierarchyChildrenChanged, Record);
        if (h == -1)
            break;
        if (!handles.empty())
        {
            EXPECT_GT(h, handles.back());
        }
        handles.push_back(h);
    }
    ASSERT_FALSE(handles.empty());
    EXPECT_EQ(handles.back(), 30);
    EXPECT_EQ(log.Count("TransformHierarchyChangeDispatch only supports up to 31 systems"), 1);
    const size_t middle = handles.size() / 2;
    const TransformHierarchyChangeSystemHandle freed = handles[middle];
    // The element itself is passed, becomes -1 and is then replaced in place, so the list holds
    // every live registration once for TearDown.
    D().UnregisterSystem(handles[middle]);
    EXPECT_EQ(handles[middle], -1);
    handles[middle] = D().RegisterSystem("again", kHierarchyChildrenChanged, Record);
    EXPECT_EQ(handles[middle], freed);
}

TEST_F(HierarchyDispatchTest, ReparentingTellsTheOldThenTheNewParentChain)
{
    handles.push_back(D().RegisterSystem("children", kHierarchyChildrenChanged, Record));
    GameObject* r = Root("R");
    GameObject* a = MakeObject("A", r);
    GameObject* b = MakeObject("B", r);
    GameObject* leaf = MakeObject("Leaf", a);
    for (GameObject* go : {r, a, b})
        Interest(go, handles[0]);
    s_Calls.clear();
    ASSERT_TRUE(TransformOf(leaf).SetParent(&TransformOf(b)));
    // The moved leaf has no interest itself; its ancestors are told. The old chain comes first and
    // each chain runs from the parent upwards, so R is named in both calls.
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].names, (std::vector<std::string>{"A", "R"}));
    EXPECT_EQ(s_Calls[1].names, (std::vector<std::string>{"B", "R"}));
}

TEST_F(HierarchyDispatchTest, TypeFilteredParentSystemHearsTheMovedSubtree)
{
    handles.push_back(D().RegisterSystemForType("typed", TestOtherComponent::GetTypeStatic(), kHierarchyParentChanged,
                                                Record));
    GameObject* r = Root("R");
    GameObject* p = MakeObject("P", r);
    GameObject* m = MakeObject("M", r);
    GameObject* mc = MakeObject("MC", m);
    MakeObject("Plain", m);
    AddTestComponent<TestOtherComponent>(m);
    AddTestComponent<TestOtherComponent>(mc);
    s_Calls.clear();
    ASSERT_TRUE(TransformOf(m).SetParent(&TransformOf(p)));
    // One call covers the whole moved subtree, parent before child. Plain is left out because it
    // lacks the registered component type.
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].names, (std::vector<std::string>{"M", "MC"}));

    // The first move stayed within one hierarchy; this one crosses into another and must be
    // reported in the same way.
    GameObject* other = Root("Other");
    s_Calls.clear();
    ASSERT_TRUE(TransformOf(m).SetParent(&TransformOf(other)));
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].names, (std::vector<std::string>{"M", "MC"}));
}

TEST_F(HierarchyDispatchTest, DissolvingALargeHierarchyIsOneCall)
{
    handles.push_back(D().RegisterSystem("cleared", kHierarchyCleared, Record));
    GameObject* r = Root("R");
    for (int i = 0; i < 199; ++i)
        MakeObject("N", r);
    TransformAccess root = TransformOf(r).GetTransformAccess();
    // The root and its 199 children occupy indices 0 to 199, so interest can be set by index
    // without looking up each transform.
    for (uint32_t i = 0; i < 200; ++i)
        D().SetSystemInterested(*root.hierarchy, i, handles[0], true);
    Transform::ReleaseTransformHierarchy(TransformOf(r));
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].names.size(), 200u);
    EXPECT_FALSE(TransformOf(r).HasHierarchy());
    Transform::RebuildTransformHierarchy(TransformOf(r));
    // The count includes the transform itself: 199 children plus the root give 200.
    EXPECT_EQ(TransformOf(r).GetTransformAccess().hierarchy->deepChildCounts[0], 200u);
}
