/*
 * Feeds the load queue with small groups of transforms whose stored father and child links
 * contradict each other, and checks what remains after the awake. Each case describes its links by
 * index; the test turns them into pointers, registers and awakens the transforms, then compares
 * links, hierarchy and depth. At the end the transforms are destroyed in index order.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <vector>

#include "Runtime/serialize/AwakeFromLoadQueue.h"

// Transforms as a damaged file leaves them: the stored father and children
// disagree. Loading must settle the links before the hierarchies are built,
// so that the root climb ends and destroying them in any order never touches
// a destroyed father.
namespace
{
    // Both markers are negative, so they cannot be mistaken for an index into a case's transforms.
    constexpr int kNone = -1;
    constexpr int kNull = -2;

    // Entry i of each vector belongs to transform i, so the four vectors of a case must have the
    // same length.
    struct LinkCase
    {
        const char* name;
        std::vector<int> fathers;
        std::vector<std::vector<int>> children;
        std::vector<int> expectedFathers;
        std::vector<std::vector<int>> expectedChildren;
    };

    // A link survives when the child names the father and the father lists the child. In the
    // second case 0 and 1 both list 2, but 2 names 1, so only 1 keeps it. In the third case the
    // list null, 0, 1, 1 shrinks to a single 1.
    const LinkCase kCases[] = {
        {"a father that does not list its child", {kNone, 0}, {{}, {}}, {kNone, kNone}, {{}, {}}},
        {"an entry whose transform names another father",
         {kNone, kNone, 1},
         {{2}, {2}, {}},
         {kNone, kNone, 1},
         {{}, {2}, {}}},
        {"null, self and repeated entries", {kNone, 0}, {{kNull, 0, 1, 1}, {}}, {kNone, 0}, {{1}, {}}},
        // Awakened from the lowest id: 0 climbs to 1 and back, so 1 closes the cycle.
        {"two fathers in a cycle", {1, 0}, {{1}, {0}}, {1, kNone}, {{}, {0}}},
        {"a transform that is its own father", {0}, {{0}}, {kNone}, {{}}},
    };

    // A pointer that is null or not in the case gives kNull. No expected list contains that, so
    // such an entry fails the comparison.
    std::vector<int> IndicesOf(const dynamic_array<Transform*>& children, const std::vector<Transform*>& ts)
    {
        std::vector<int> out;
        for (Transform* child : children)
        {
            int index = kNull;
            for (size_t i = 0; i < ts.size(); ++i)
                if (ts[i] == child)
                    index = (int)i;
            out.push_back(index);
        }
        return out;
    }
}

TEST(LoadedTransformLinksTest, StoredLinksAreSettledBeforeTheHierarchiesAreBuilt)
{
    // Ids rise with the index, so awakening by id visits a case in index order; the cycle case
    // depends on that.
    InstanceID nextID = -92000;
    for (const LinkCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const size_t n = c.fathers.size();
        std::vector<Transform*> ts;
        std::vector<InstanceID> ids;
        // Produced unregistered and linked as the read leaves them.
        for (size_t i = 0; i < n; ++i)
        {
            ids.push_back(nextID);
            nextID += 2;
            ts.push_back(static_cast<Transform*>(ProduceObjectOfType(Transform::GetTypeStatic(), Transform::GetTypeStatic(),
                                                                     ids.back(), kMemBaseObject,
                                                                     kCreateObjectFromNonMainThread)));
            ts.back()->Reset();
        }
        for (size_t i = 0; i < n; ++i)
        {
            // Father and children are written separately, which is what lets the two sides
            // disagree.
            ts[i]->SetParentInternal(c.fathers[i] == kNone ? nullptr : ts[c.fathers[i]]);
            for (int child : c.children[i])
                ts[i]->GetChildrenInternal().push_back(child == kNull ? nullptr : ts[child]);
        }

        LoadedObjectAwakeQueue queue(kMemTempAlloc);
        for (Transform* t : ts)
            queue.Add(*t);
        // The transforms were produced unregistered, so they enter the registry before the awake,
        // and the lookups by id at the end can find them.
        queue.RegisterAllInObjectRegistry();
        queue.AwakeAllSorted(3);

        for (size_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            Transform* expectedFather = c.expectedFathers[i] == kNone ? nullptr : ts[c.expectedFathers[i]];
            EXPECT_EQ(ts[i]->GetParent(), expectedFather);
            EXPECT_EQ(IndicesOf(ts[i]->GetChildren(), ts), c.expectedChildren[i]);
            // Fatal on failure, because the checks below read the hierarchy.
            ASSERT_TRUE(ts[i]->HasHierarchy());
            // A child must share its father's hierarchy instead of getting one of its own.
            if (expectedFather)
                EXPECT_EQ(ts[i]->GetTransformAccessNoSync().hierarchy, expectedFather->GetTransformAccessNoSync().hierarchy);
            else
                EXPECT_EQ(ts[i]->GetTransformAccessNoSync().index, 0u) << "a root is element 0 of its own hierarchy";
            // No expected result is more than one level deep, so the depth is either 0 or 1.
            EXPECT_EQ(ts[i]->GetDepth(), expectedFather ? 1 : 0) << "the climb ends";
        }

        // Fathers first, as a file's table may list them.
        for (InstanceID id : ids)
            DestroySingleObject(FindObjectInRegistry(id));
        for (InstanceID id : ids)
            EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    }
}
