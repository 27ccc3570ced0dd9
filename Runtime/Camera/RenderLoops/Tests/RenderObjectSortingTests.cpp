/*
 * Checks the comparisons that order objects for deferred drawing and the keys that tell whether
 * two draws share state. Objects name their node by index and the comparisons read batching and
 * lightmap data from that node, so the tests build nodes and objects side by side. One test runs
 * the sort job over a whole list in place, and the last compares state keys that differ in chosen
 * fields.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/RenderNode.h"

namespace RenderObjectSortingTestsFile
{
namespace
{
    struct NodeSetup
    {
        uint16_t batchCount = 0;
        uint32_t batchingID = 0;
        uint16_t firstSubMesh = 0;
        uint16_t lightmap = 0xFFFF;
    };

    // Distances are negative, so the larger value is the nearer one: -1 is nearer than -1000.
    RenderObjectData MakeObject(uint32_t node, uint32_t sortKey, float distance, uint32_t sortingKey = 0, int16_t queue = 2000,
                                uint32_t meshKey = 0)
    {
        RenderObjectData o{};
        o.nodeIndex = node;
        o.sortKey = sortKey;
        o.sortDistance = distance;
        o.sortingKey = sortingKey;
        o.queue = queue;
        o.meshKey = meshKey;
        o.subshader = -1;
        return o;
    }

    std::vector<RenderNode> MakeNodes(std::initializer_list<NodeSetup> setups)
    {
        std::vector<RenderNode> nodes(setups.size());
        size_t i = 0;
        for (const NodeSetup& s : setups)
        {
            nodes[i].rendererData.subMeshCount = s.batchCount;
            nodes[i].rendererData.firstSubMesh = s.firstSubMesh;
            nodes[i].rendererData.lightmapIndex = s.lightmap;
            // The dynamic index is equal for all nodes, so a lightmap difference comes from the
            // static index alone.
            nodes[i].rendererData.dynamicLightmapIndex = 0xFFFF;
            nodes[i].meshBatchingID = s.batchingID;
            ++i;
        }
        return nodes;
    }
}

TEST(RenderObjectSorting, DeferredOrderTakesTheFirstDifferenceInItsFixedSequence)
{
    // Node 0 and 1 unbatched (lightmaps 3 and 5), 2 and 3 of one static batch
    // (sub-meshes 7 and 2), 4 of a batch with a negative batching id.
    const std::vector<RenderNode> nodes =
        MakeNodes({{0, 0, 0, 3}, {0, 0, 0, 5}, {2, 9, 7}, {2, 9, 2}, {1, 0x80000000u, 9}});
    // An earlier criterion outranks all later ones: object 2 precedes object 0 because it is
    // batched, although its sort key 9 and distance -100 both speak against it. Batching id
    // 0x80000000 is negative when signed and so precedes 9. Front to back, -1 and -1000 differ in
    // the high byte of their float bits, 0xBF and 0xC4, while -2 and -2.5 share 0xC0 and are
    // parted only by the final distance.
    struct Case
    {
        const char* what;
        RenderObjectData a, b;
        bool frontToBack;
    };
    // In every case a comes strictly before b.
    const Case cases[] = {
        {"sorting key before queue", MakeObject(0, 0, 0, 1, 3000), MakeObject(0, 0, 0, 2, 1000), false},
        {"queue is signed", MakeObject(0, 0, 0, 0, -5), MakeObject(0, 0, 0, 0, 10), false},
        {"a batched object before an unbatched one", MakeObject(2, 9, -100), MakeObject(0, 0, -1), true},
        {"one batch with equal sort keys: sub-mesh order, not distance", MakeObject(3, 4, -100), MakeObject(2, 4, -1), true},
        {"batches with equal sort keys: signed batching id", MakeObject(4, 4, 0), MakeObject(2, 4, 0), false},
        {"batched objects with different sort keys: sort key", MakeObject(2, 1, 0), MakeObject(3, 2, 0), false},
        {"front to back: the distance's high byte before lightmaps", MakeObject(1, 0, -1), MakeObject(0, 0, -1000), true},
        {"without front to back: lightmaps before distance", MakeObject(0, 0, -1000), MakeObject(1, 0, -1), false},
        {"equal lightmaps: sort key before distance", MakeObject(0, 1, -1000), MakeObject(0, 2, -1), false},
        {"equal sort keys: mesh key descending", MakeObject(0, 1, -1000, 0, 2000, 8), MakeObject(0, 1, -1, 0, 2000, 4), false},
        {"equal keys: nearer first", MakeObject(0, 1, -1), MakeObject(0, 1, -1000), false},
        {"front to back keeps the fine distance last", MakeObject(0, 1, -2.0f), MakeObject(0, 1, -2.5f), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(CompareDeferredOrder(c.frontToBack, nodes.data(), c.a, c.b)) << c.what;
        // The swapped call must be false as well: a comparison that is true both ways is no strict
        // order, and sorting with it is undefined.
        EXPECT_FALSE(CompareDeferredOrder(c.frontToBack, nodes.data(), c.b, c.a)) << c.what;
        EXPECT_EQ(ComparePrePassOrder(c.frontToBack, nodes.data(), c.a, c.b), true) << c.what;
    }
    // Records equal in everything compared order neither way.
    const RenderObjectData same = MakeObject(2, 4, -3);
    EXPECT_FALSE(CompareDeferredOrder(true, nodes.data(), same, same));
}

TEST(RenderObjectSorting, TheSortJobKeepsOneStaticBatchInSubMeshOrderAndFreesItsBlock)
{
    // Six parts of one static batch, far ones first, among unbatched objects.
    std::vector<RenderNode> nodes(10);
    // Sub-meshes run from 5 down to 0 over nodes 0 to 5, so the job has to reverse them.
    for (int i = 0; i < 6; ++i)
    {
        nodes[size_t(i)].rendererData.subMeshCount = 6;
        nodes[size_t(i)].rendererData.firstSubMesh = uint16_t(5 - i);
        nodes[size_t(i)].meshBatchingID = 42;
    }
    // With equal sort keys, distances run from -100 for object 0 to -10 for object 9. The
    // unbatched objects 6 to 9 are nearer than the batch, yet must come after it.
    std::vector<RenderObjectData> objects;
    for (uint32_t i = 0; i < 10; ++i)
        objects.push_back(MakeObject(i, 7, -float(100 - 10 * i)));

    // The job frees this block itself, so it comes from the job allocator, not the stack, and must
    // not be read after the call.
    SortRenderObjectsJobData* data = static_cast<SortRenderObjectsJobData*>(
        AllocateWithLabel(sizeof(SortRenderObjectsJobData), kMemTempJobAlloc));
    *data = SortRenderObjectsJobData{objects.data(), objects.data() + objects.size(), int32_t(objects.size()), true, nodes.data()};
    SortRenderObjectsJob(data);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(nodes[objects[size_t(i)].nodeIndex].rendererData.firstSubMesh, i) << i;
    }
    // The unbatched rest nearest first.
    for (size_t i = 7; i < objects.size(); ++i)
        EXPECT_GE(objects[i - 1].sortDistance, objects[i].sortDistance) << i;
}

TEST(RenderObjectSorting, StateKeysNameTheReasonOfAChange)
{
    // Made-up addresses are enough, since the keys are compared by pointer value.
    SharedMaterialData* m1 = reinterpret_cast<SharedMaterialData*>(uintptr_t(0x1000));
    SharedMaterialData* m2 = reinterpret_cast<SharedMaterialData*>(uintptr_t(0x2000));
    ShaderKitPass* p1 = reinterpret_cast<ShaderKitPass*>(uintptr_t(0x3000));
    ShaderKitPass* p2 = reinterpret_cast<ShaderKitPass*>(uintptr_t(0x4000));
    StateKey last;
    last.material = m1;
    last.pass = p1;
    last.flags = 3;
    last.lightmap = 0xFFFFFFFFu;
    last.stencilRef = 0x80 | 0x08;
    // Copies the base key and alters the copy, so a case differs from it in just what its lambda
    // sets.
    auto with = [&last](auto change) {
        StateKey key = last;
        change(key);
        return key;
    };
    struct Case
    {
        const char* what;
        StateKey key;
        int32_t plain, stencil;
    };
    // The more specific reason wins: a new material with a null pass gives 3, not 4, and a changed
    // scale sign or bit 17 gives 5 or 6 although LOD fade alone would give 1.
    const Case cases[] = {
        {"same", last, 0, 0},
        {"shader only (never compared)", with([](StateKey& k) { k.shader = reinterpret_cast<Shader*>(uintptr_t(8)); }), 0, 0},
        {"material", with([m2](StateKey& k) { k.material = m2; k.pass = nullptr; }), 3, 3},
        {"pass", with([p2](StateKey& k) { k.pass = p2; }), 4, 4},
        {"lightmap", with([](StateKey& k) { k.lightmap = 2; }), 14, 14},
        {"scale sign", with([](StateKey& k) { k.flags |= kStateKeyOddNegativeScale | kStateKeyLODFade; }), 5, 5},
        {"bit 17", with([](StateKey& k) { k.flags |= (1u << 17) | kStateKeyLODFade; }), 6, 6},
        {"LOD fade", with([](StateKey& k) { k.flags |= kStateKeyLODFade; }), 1, 1},
        {"subshader", with([](StateKey& k) { k.flags = 4; }), 1, 1},
        {"stencil layer bits only", with([](StateKey& k) { k.stencilRef = 0x80 | 0x04; }), 0, 8},
        {"stencil layer and lightmap bits", with([](StateKey& k) { k.stencilRef = 0xC0 | 0x04; }), 0, 8},
        {"stencil lightmap bit only", with([](StateKey& k) { k.stencilRef = 0xC8; }), 0, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareStateKey(c.key, last), c.plain) << c.what;
        // The base stencil is 0x88. 0x84 differs in the layer bits and gives 8; 0xC4 also differs
        // in 0x40 and still gives 8; 0xC8 differs in 0x40 alone and gives 1. The plain comparison
        // ignores the stencil.
        EXPECT_EQ(CompareStateKeyWithStencil(c.key, last), c.stencil) << c.what;
    }
}
} // namespace RenderObjectSortingTestsFile
