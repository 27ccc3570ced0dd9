#include "Runtime/Camera/RenderNodeQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ProjectorDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

namespace RenderNodeQueueTestsFile
{
namespace
{
    // Node preparation reads the renderer's type; the node it adds names it.
    class NodeRenderer : public BaseRenderer
    {
    public:
        explicit NodeRenderer(uint32_t type = kRendererMesh) : BaseRenderer(type) {}
        // Writes only the renderer pointer, at the slot it was given, so a test can trace a node
        // back to its source.
        uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override
        {
            nodes[args.index].renderer = this;
            return args.index;
        }
        uint32_t GetLayer() const override { return 0; }
        int32_t GetMaterialCount() const override { return 0; }
        InstanceID GetMaterialID(int32_t) const override { return 0; }
    };

    // A type that fills three of every four nodes in its job and leaves the
    // rest to the main thread.
    constexpr uint32_t kSplitType = kRendererVFX;
    // Counts calls, which equal deferred nodes because the main thread callback is expected once
    // for each. Only the main thread callback increments it, so a plain int is enough, and it is
    // reset before each case.
    int s_MainThreadCalls = 0;
    // The input position advances for every node, while this function advances the output index
    // only for nodes it writes. Of indices 0 to 7, nodes 0 and 4 are deferred and six are written
    // back to back, so a job's output range can end with unused slots.
    void SplitInJob(RenderNodePrepareRun& run)
    {
        for (; run.position < run.end; ++run.position)
        {
            // The split depends on the scene index and not on the position within the run, so the
            // same nodes are deferred however the work is divided into jobs.
            const int32_t index = run.visible[run.position];
            if (index % 4 == 0)
                DeferRenderNodeToMainThread(run);
            else
                run.nodes[run.outputIndex++].renderer = run.list->nodes[index].renderer;
        }
    }
    void SplitOnMainThread(RenderNodePrepareRun& run)
    {
        ++s_MainThreadCalls;
        DefaultPrepareRenderNodesOnMainThread(run);
    }

    // Boxes and nodes are parallel arrays, and the nodes hold raw pointers to the renderers owned
    // here. Fill passes on the arrays' addresses, so a Scene has to outlive the results it filled.
    struct Scene
    {
        std::vector<std::unique_ptr<NodeRenderer>> renderers;
        std::vector<RendererSceneNode> nodes;
        std::vector<AABB> boxes;
        // A pendingEvery of 0 marks no node for removal. With 500 renderers and a value of 7,
        // indices 0, 7, up to 497 are marked: 72 nodes, which leaves 428 to prepare.
        Scene(int count, uint32_t type, int pendingEvery = 0)
        {
            for (int i = 0; i < count; ++i)
            {
                // Each renderer is its own heap allocation, so the raw pointers in the nodes stay
                // valid when the vector grows.
                renderers.push_back(std::make_unique<NodeRenderer>(type));
                RendererSceneNode node;
                node.renderer = renderers.back().get();
                if (pendingEvery != 0 && i % pendingEvery == 0)
                    node.bits |= kSceneNodeRemovalPending;
                nodes.push_back(node);
                boxes.push_back(AABB::zero());
            }
        }
        // Every renderer visible, in list 1.
        void Fill(SceneCullResults& results) const
        {
            results.lists[1] = {boxes.data(), nodes.data(), int32_t(nodes.size())};
            // The resize leaves the entries undefined, so the loop has to write every one before
            // the results are used.
            results.visible[1].resize_uninitialized(nodes.size());
            for (size_t i = 0; i < nodes.size(); ++i)
                results.visible[1][i] = int32_t(i);
            results.visibleCounts[1] = int32_t(nodes.size());
        }
    };
}

TEST(RenderNodeQueue, JobCountsAndGapFilling)
{
    // Each row holds the node count, the worker count and the expected number of jobs. Zero nodes
    // need no job, while zero workers still give one job to do the work. The count does not simply
    // scale with the nodes: 300 give 3 jobs, yet 5000 give 10.
    const int32_t counts[][3] = {{300, 4, 3}, {100, 4, 1}, {5000, 4, 10}, {5000, 0, 1}, {0, 4, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(CalculateRenderNodeJobCount(c[0], c[1]), c[2]) << c[0] << " " << c[1];

    // Three ranges of 128; the first wrote 90, the last 100.
    std::vector<RenderNode> nodes(384);
    // Each range is filled from its front, so slots 90 to 127 and 356 to 383 are left unwritten.
    const int32_t starts[3] = {0, 128, 256};
    const int32_t sizes[3] = {128, 128, 128};
    int32_t written[3] = {90, 128, 100};
    std::set<uint32_t> ids;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < written[r]; ++i)
        {
            // Ids start at 1, so an id of 0 among the dense nodes would not match the expected
            // set.
            nodes[size_t(starts[r] + i)].instanceID = 1 + starts[r] + i;
            ids.insert(uint32_t(1 + starts[r] + i));
        }
    // 90 + 128 + 100 nodes make 318. The 38 written nodes in slots 318 to 355 lie beyond that
    // total, exactly enough to fill the hole of 38 at slots 90 to 127.
    const int32_t total = FillRenderNodeGaps(nodes.data(), starts, sizes, written, 3);
    EXPECT_EQ(total, 318);
    // Order is left open, since filling a gap moves nodes. A duplicate would still be caught: it
    // would leave fewer than 318 distinct ids.
    std::set<uint32_t> dense;
    for (int32_t i = 0; i < total; ++i)
        dense.insert(uint32_t(nodes[size_t(i)].instanceID));
    EXPECT_EQ(dense, ids) << "every written node once, no gap";
}

TEST(RenderNodeQueue, PreparationFillsEveryVisibleNodeDensely)
{
    RegisterRenderNodeCallbacks(kSplitType, &SplitOnMainThread, &SplitInJob, nullptr, nullptr);
    struct Case
    {
        uint32_t type;
        int count;
        int pendingEvery;
        int32_t workers;
    };
    // Covers the split type with and without workers, removal-pending nodes that have to be
    // skipped, and an empty scene.
    const Case cases[] = {
        {kSplitType, 300, 0, 4}, {kSplitType, 300, 0, 0}, {kRendererMesh, 500, 7, 4}, {kRendererMesh, 0, 0, 4},
    };
    for (const Case& c : cases)
    {
        const Scene scene(c.count, c.type, c.pendingEvery);
        SceneCullResults results;
        results.workerCount = c.workers;
        scene.Fill(results);
        RenderNodeQueue queue(kMemTempJobAlloc);
        s_MainThreadCalls = 0;
        PrepareRenderNodesForCullResults(results, 3, queue);
        // Multisets ignore the order, which jobs and gap filling may change, but still show a node
        // that was added twice.
        std::multiset<const BaseRenderer*> expected, seen;
        for (int i = 0; i < c.count; ++i)
            if (c.pendingEvery == 0 || i % c.pendingEvery != 0)
                expected.insert(scene.renderers[size_t(i)].get());
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
            seen.insert(queue.GetNodes()[i].renderer);
        EXPECT_EQ(seen, expected) << c.count << " " << c.workers;
        // The array has been cut to the nodes in use, with no reserved tail left over.
        EXPECT_EQ(queue.GetNodeArraySize(), size_t(queue.GetNodeCount()));
        if (c.type == kSplitType)
        {
            // For 300 nodes these are indices 0, 4, up to 296, so 75 calls.
            EXPECT_EQ(s_MainThreadCalls, c.count / 4) << "only the deferred quarter";
        }
        // Cleanup drops the nodes but keeps the allocation for reuse. The capacity is checked only
        // for scenes with nodes, as an empty one need not have allocated a buffer.
        queue.Cleanup(true);
        EXPECT_EQ(queue.GetNodeCount(), 0);
        EXPECT_EQ(queue.GetNodeArraySize(), 0u);
        if (c.count > 0)
        {
            EXPECT_GT(queue.GetNodeCapacity(), 0u) << "the buffer is kept";
        }
    }
    ClearRenderNodeCallbacks(kSplitType);
}

// Registered projectors add their nodes after the renderers' when the
// preparation asks for the projector pass (flags bit 0), and only then.
TEST(RenderNodeQueue, RegisteredProjectorsAddTheirNodesWithTheProjectorPass)
{
    RenderManager* manager = GetRenderManagerPtr();
    ASSERT_NE(manager, nullptr);
    GameObject* go = CreateGameObjectWithComponents("Projector", "Transform", nullptr);
    go->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    go->SetLayer(5);
    Material* material = Material::CreateMaterial(Shader::GetErrorShader(), 61);
    // Both descriptions share the game object, but the bare one has no material. It registers like
    // the other and yet adds no node, which is why the cases expect one extra node and not two.
    ProjectorDescription projector, bare;
    projector.gameObject = bare.gameObject = go;
    projector.material = material->GetInstanceID();
    manager->AddProjector(projector);
    manager->AddProjector(projector);
    manager->AddProjector(bare);
    EXPECT_EQ(manager->GetProjectors().size(), 2u) << "a projector registers once";

    const Scene scene(3, kRendererMesh);
    // The unregistered case has to stay last, because the removal is not undone for later cases.
    const struct
    {
        uint32_t flags;
        bool registered;
        int32_t extra;
    } cases[] = {{3, true, 1}, {1, true, 1}, {2, true, 0}, {3, false, 0}};
    for (const auto& c : cases)
    {
        if (!c.registered)
            manager->RemoveProjector(projector);
        SceneCullResults results;
        scene.Fill(results);
        RenderNodeQueue queue(kMemTempJobAlloc);
        PrepareRenderNodesForCullResults(results, c.flags, queue);
        // Projector nodes are counted apart from the renderers' nodes; only the array size covers
        // both.
        EXPECT_EQ(queue.GetNodeCount(), 3) << c.flags;
        ASSERT_EQ(queue.GetExtraNodeCount(), c.extra) << c.flags << " " << c.registered;
        EXPECT_EQ(queue.GetNodeArraySize(), size_t(3 + c.extra));
        if (c.extra == 1)
        {
            // The renderers take slots 0 to 2, so the projector's node is the fourth.
            RenderNode& node = queue.GetNodes()[3];
            EXPECT_EQ(node.drawCallback, &DrawProjectorNode);
            EXPECT_EQ(node.layer, 5u) << "the projector's layer";
            ASSERT_NE(node.perTypeData, nullptr);
            EXPECT_EQ(static_cast<const ProjectorRenderData*>(node.perTypeData)->affectedCount, 3u);
            // The test runs the node's cleanup itself, after its last look at the per-type data.
            node.cleanupCallback(node);
        }
    }
    // Both projectors leave the manager before the material and game object they refer to are
    // destroyed.
    manager->RemoveProjector(bare);
    EXPECT_TRUE(manager->GetProjectors().empty());
    DestroySingleObject(material);
    DestroyObjectHighLevel(go, true);
}

namespace
{
    // A provider that adds its announced nodes, or tries one more than it
    // announced; each release is counted.
    struct CountingProvider
    {
        int32_t announced = 0;
        // Only the returned index is one too high; no additional node is written.
        bool overrun = false;
        InstanceID id = 0;
        int released = 0;
        const RenderNodeProbeContext* probesSeen = nullptr;
    };
    // Takes the first free index and answers the next one. After three renderers the first
    // provider gets 3 and answers 5. The second gets 5 and answers 7 for its single node, yet the
    // queue must end at 6.
    int32_t AddProviderNodes(RenderNodeQueue& queue, int32_t index, const SceneCullResults*,
                             const RenderNodeProbeContext* probes, void* userData)
    {
        CountingProvider& provider = *static_cast<CountingProvider*>(userData);
        provider.probesSeen = probes;
        for (int32_t i = 0; i < provider.announced; ++i)
            queue.GetNodes()[index + i].instanceID = provider.id;
        return index + provider.announced + (provider.overrun ? 1 : 0);
    }
    void ReleaseProvider(void* userData) { ++static_cast<CountingProvider*>(userData)->released; }
}

// Providers add their nodes after the renderers', in order, with or without
// visible renderers; the index they answer never runs past what they
// announced; the results release them once.
TEST(RenderNodeQueue, ProvidersAppendTheirNodesInOrderAndAreReleasedWithTheResults)
{
    RenderNodeProbeContext probes;
    for (int visible : {0, 3})
    {
        // Declared outside the inner block, because the results call back into the providers while
        // they are being destroyed.
        CountingProvider first{2, false, 101}, second{1, true, 202};
        {
            const Scene scene(visible, kRendererMesh);
            SceneCullResults results;
            scene.Fill(results);
            for (CountingProvider* provider : {&first, &second})
                results.renderNodeProviders.Add({provider->announced, &AddProviderNodes, &ReleaseProvider, provider});
            EXPECT_EQ(results.renderNodeProviders.GetNodeCount(), 3);
            RenderNodeQueue queue(kMemTempJobAlloc);
            EXPECT_FALSE(PrepareRenderNodesForCullResults(results, 2, queue, &probes)) << "the reserved count holds";
            // Provider nodes are part of the main node count, unlike projector nodes, which count
            // as extra.
            ASSERT_EQ(queue.GetNodeCount(), visible + 3);
            EXPECT_EQ(queue.GetNodeArraySize(), size_t(visible + 3));
            std::vector<InstanceID> added;
            for (int32_t i = visible; i < queue.GetNodeCount(); ++i)
                added.push_back(queue.GetNodes()[i].instanceID);
            EXPECT_EQ(added, (std::vector<InstanceID>{101, 101, 202}));
            EXPECT_EQ(first.probesSeen, &probes) << "bit 1 hands the probes on";
            EXPECT_EQ(first.released, 0);
        }
        // Leaving the block destroyed the results, and that is what released the providers.
        EXPECT_EQ(first.released, 1);
        EXPECT_EQ(second.released, 1);
    }

    // Nothing visible and no provider: nothing is prepared.
    SceneCullResults empty;
    RenderNodeQueue queue(kMemTempJobAlloc);
    EXPECT_FALSE(PrepareRenderNodesForCullResults(empty, 3, queue));
    // The return value is false for a filled queue as well, so the array size is what shows that
    // nothing was prepared.
    EXPECT_EQ(queue.GetNodeArraySize(), 0u);
}
}
