/*
 * Checks path hashing by CRC and the search for the transform that best matches a skeleton.
 * TestSkeleton turns a list of parents and paths into a Skeleton, Hierarchy builds the transforms
 * to search, and the tests compare the winning root and its score. The hierarchy's first object
 * has to be the root, since the destructor destroys that one alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/Tests/TransformHierarchyTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

// Named, not anonymous: the test program may be built as one unit.
namespace transform_path_hash_tests
{
using transform_hierarchy_test_support::Hierarchy;

// A skeleton of (parent, path) nodes; node 0 is the root (path "").
struct TestSkeleton
{
    std::vector<SkeletonNode> nodes;
    std::vector<uint32_t> ids;
    Skeleton skeleton;
    // A parent index is a position in the layout. Scoring looks for a node's children only after
    // the node itself, so parents are listed first.
    TestSkeleton(std::vector<std::pair<int, const char*>> layout)
    {
        for (auto [parent, path] : layout)
        {
            SkeletonNode node;
            node.parentIndex = parent;
            nodes.push_back(node);
            ids.push_back(PathHashOf(path));
        }
        skeleton.nodes.Assign(nodes.data(), (uint32_t)nodes.size());
        skeleton.nodeIds.Assign(ids.data(), (uint32_t)ids.size());
    }
};

TEST(TransformPathHash, APathHashIsTheComplementOfItsCrc)
{
    const uint32_t crc = Crc32End(Crc32UpdateBytes(Crc32Begin(), "A/B", 3));
    EXPECT_EQ(PathHashOf("A/B"), crc);
    // The running value is carried from level to level; only the last one goes through
    // PathHashIdentifier.
    const uint32_t a = AppendPathHash(kPathHashStart, "A", true);
    EXPECT_EQ(PathHashIdentifier(AppendPathHash(a, "B", false)), crc);
    // A root child without a name still starts the path: no "/" before the
    // next name, whatever the running value.
    const uint32_t unnamed = AppendPathHash(kPathHashStart, "", true);
    EXPECT_EQ(PathHashIdentifier(AppendPathHash(unnamed, "B", false)), PathHashOf("/B"));
    EXPECT_EQ(PathHashIdentifier(AppendPathHash(kPathHashStart, "B", true)), PathHashOf("B"));
    EXPECT_EQ(PathHashOf(""), 0u) << "the root itself";
}

TEST(TransformPathHash, TheRootThatHoldsTheSkeletonIsFound)
{
    // Skeleton: Hips, Hips/Spine, Hips/Leg.
    TestSkeleton skeleton({{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}, {1, "Hips/Leg"}});
    const struct
    {
        const char* what;
        bool container;
    } cases[] = {{"the root itself", false}, {"one level below, under a container", true}};
    for (const auto& c : cases)
    {
        Hierarchy h;
        Transform* root = h.Add("Character", nullptr);
        Transform* top = c.container ? h.Add("Rig", root) : root;
        Transform* hips = h.Add("Hips", top);
        // Leg comes before Spine here but after it in the skeleton, so the match can't depend on
        // sibling order.
        h.Add("Leg", hips);
        h.Add("Spine", hips);
        EXPECT_EQ(FindBestMatchingRoot(skeleton.skeleton, skeleton.ids.data(), *root, true), top) << c.what;
        // Hips, Spine and Leg give 3; node 0 stands for the transform itself and scores nothing.
        EXPECT_EQ(ComputeSkeletonMatchScore(*top, skeleton.skeleton, 0, kPathHashStart, true), 3u) << c.what;
    }
}

TEST(TransformPathHash, EqualScoresGoToTheEarlierAndNoMatchToNull)
{
    TestSkeleton skeleton({{-1, ""}, {0, "Hips"}});
    Hierarchy h;
    Transform* root = h.Add("Character", nullptr);
    Transform* first = h.Add("A", root);
    h.Add("Hips", first);
    Transform* second = h.Add("B", root);
    h.Add("Hips", second);
    h.Add("Spare", root);
    // A and B both score 1, and a later candidate has to beat the best score, not equal it.
    EXPECT_EQ(FindBestMatchingRoot(skeleton.skeleton, skeleton.ids.data(), *root, true), first);

    // By child names: the ids of the nodes' own names.
    const uint32_t names[] = {PathHashOf("Hips"), PathHashOf("Spare")};
    EXPECT_EQ(CountMatchingChildNames(*root, 2, names), 1u);
    // The search reads one identifier per skeleton node, here two. Root scores 1 through Spare and
    // A scores 1 through Hips, so root, being earlier, wins.
    EXPECT_EQ(FindBestMatchingRoot(skeleton.skeleton, names, *root, false), root);

    TestSkeleton other({{-1, ""}, {0, "Pelvis"}});
    EXPECT_EQ(FindBestMatchingRoot(other.skeleton, other.ids.data(), *root, true), nullptr);
}
} // namespace transform_path_hash_tests
