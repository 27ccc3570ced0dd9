/*
 * Checks two schedulers that fill flat per-node lists for rendering: one lists the lights that
 * reach each node, the other its reflection probes. Both write an offsets array with one more
 * element than there are nodes, and node i owns the entries from offsets[i] up to offsets[i + 1].
 * The main checks run with 0 and with 4 workers against the same expectations, and the fence has
 * to be synced before the output is read.
 */
#include "Runtime/Camera/RendererLightLists.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/RenderNode.h"

namespace RendererLightListsTestsFile
{
namespace
{
    // The default lightmap index stands for a node without a lightmap: the light test passes 0 for
    // its second node, and that node alone loses the baked directional light.
    RenderNode NodeAt(const Vector3f& position, uint16_t lightmapIndex = 0xFFFF)
    {
        RenderNode node;
        node.rendererData.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.rendererData.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        node.rendererData.localToWorld.SetTranslate(position);
        node.rendererData.transformType = kNoScaleTransform;
        node.rendererData.lightmapIndex = lightmapIndex;
        return node;
    }

    // Lights built by hand, in the list's group order.
    struct Lights
    {
        VisibleLightList list;
        std::vector<LightSharedData*> data;
        ~Lights()
        {
            // The entries point at the records in data, so the list is emptied before those
            // records are released.
            list.Clear();
            for (LightSharedData* d : data)
                ReleaseSharedRecord(d);
        }
        // The record goes into data as well, so the destructor releases it. The bounding sphere
        // equals position and range, and the full culling mask keeps layers out of the outcome.
        VisibleLightEntry Make(int32_t type, int32_t bakeType, int32_t renderMode, const Vector3f& position, float range,
                               float luminance)
        {
            LightSharedData* d = NewSharedRecord<LightSharedData>(kMemTempAlloc);
            d->m_Type = type;
            data.push_back(d);
            VisibleLightEntry e;
            e.lightData = d;
            e.type = type;
            e.effectiveBakeType = bakeType;
            e.renderMode = renderMode;
            e.cullingMask = 0xFFFFFFFFu;
            e.position = e.sphereCenter = position;
            e.range = e.sphereRadius = range;
            e.luminance = luminance;
            return e;
        }
    };

    std::vector<RendererLightEntry> LightsOf(const RendererLightLists& lists, int node)
    {
        // The top bit of an offset is a flag that belongs to the node starting there, so it is
        // stripped from both ends; the end offset carries the next node's flag.
        const int32_t first = lists.offsets[node] & 0x7FFFFFFF;
        const int32_t end = lists.offsets[node + 1] & 0x7FFFFFFF;
        return std::vector<RendererLightEntry>(lists.entries.begin() + first, lists.entries.begin() + end);
    }
}

TEST(RendererLightLists, ImportanceBakingAndOffScreenFlags)
{
    Lights lights;
    lights.list.AppendEntry(lights.Make(kLightDirectional, 2, 0, Vector3f(0, 0, 0), 0, 1.0f));
    lights.list.AppendEntry(lights.Make(kLightPoint, 0, 0, Vector3f(3, 0, 0), 6, 2.0f));
    lights.list.AppendEntry(lights.Make(kLightPoint, 0, 1, Vector3f(0, 3, 0), 6, 2.0f));
    lights.list.AppendEntry(lights.Make(kLightPoint, 0, 0, Vector3f(20, 0, 0), 2, 2.0f));
    // The counts describe the append order: entry 0 is directional, 1 and 2 are visible points, 3
    // is an off-screen point. A count that disagrees would put a light in the wrong group.
    lights.list.directionalCount = 1;
    lights.list.visiblePointCount = 2;
    lights.list.offScreenPointCount = 1;

    const std::vector<RenderNode> nodes = {NodeAt(Vector3f(0, 0, 0)), NodeAt(Vector3f(0, 0, 0), 0),
                                           NodeAt(Vector3f(20, 0, 0))};
    for (int32_t workers : {0, 4})
    {
        RendererLightLists out;
        JobFence fence;
        ScheduleRendererLightLists(1, nodes.data(), int32_t(nodes.size()), lights.list, out, fence, workers);
        SyncFence(fence);
        ASSERT_EQ(out.offsets.size(), 4u);

        // Sorted by importance: the render-mode-1 point light, the
        // directional one (1), then the other point light (2 x 1 / (25 x 9 /
        // 36 + 1)).
        const std::vector<RendererLightEntry> plain = LightsOf(out, 0);
        ASSERT_EQ(plain.size(), 3u);
        EXPECT_EQ(plain[0].lightIndex, 2);
        // Distance 3 and range 6 give 1 / (25 x 9 / 36 + 1) = 1 / 7.25 = 0.137931, and render mode
        // 1 adds 1000. Floats near 1000 lie about 6e-5 apart, hence a wider tolerance than for the
        // plain light below.
        EXPECT_NEAR(plain[0].importance, 1000.0f + 2.0f * 0.137931f, 1e-3f);
        EXPECT_EQ(plain[1].lightIndex, 0);
        EXPECT_EQ(plain[2].lightIndex, 1);
        EXPECT_NEAR(plain[2].importance, 2.0f * 0.137931f, 1e-5f);
        EXPECT_EQ(out.offsets[0] & kLightListOffScreenBit, 0);

        const std::vector<RendererLightEntry> lightmapped = LightsOf(out, 1);
        for (const RendererLightEntry& e : lightmapped)
            EXPECT_NE(e.lightIndex, 0) << "a lightmapped node never lists a baked directional light";
        EXPECT_EQ(lightmapped.size(), 2u);

        // Node 2 sits on light 3, whose range is 2; lights 1 and 2 with range 6 are 17 and about
        // 20 away. So it lists the directional light and the off-screen point.
        const std::vector<RendererLightEntry> far = LightsOf(out, 2);
        ASSERT_EQ(far.size(), 2u);
        EXPECT_NE(out.offsets[2] & kLightListOffScreenBit, 0) << "its extra light is off screen";
        // The closing offset belongs to no node, so it is the bare entry count with no flag bit.
        EXPECT_EQ(out.offsets[3], int32_t(out.entries.size()));
    }
}

namespace
{
    // managerIndex is what a node's anchor is compared with; the lists themselves hold positions
    // in the visible array.
    VisibleReflectionProbe ProbeAt(int64_t managerIndex, const Vector3f& center, float halfSize)
    {
        VisibleReflectionProbe probe;
        probe.index = managerIndex;
        probe.box.center = center;
        probe.box.extents = Vector3f(halfSize, halfSize, halfSize);
        return probe;
    }

    RenderNode ProbeNode(const Vector3f& position, uint32_t reflectionUsage, int16_t anchorProbe)
    {
        RenderNode node = NodeAt(position);
        node.rendererData.flags = (node.rendererData.flags & ~kRendererReflectionProbeMask) |
                                  (reflectionUsage << kRendererReflectionProbeShift);
        node.probeLookupBounds = node.rendererData.worldAABB;
        node.anchorIndex0 = anchorProbe;
        return node;
    }
}

TEST(RendererProbeLists, AnchorsOverlapsAndProbeBits)
{
    // Visible probes 0..2 are the manager's probes 7, 3 and 9; 0 and 1
    // overlap at the origin, 2 lies far away.
    const std::vector<VisibleReflectionProbe> probes = {ProbeAt(7, Vector3f(0, 0, 0), 2.0f), ProbeAt(3, Vector3f(1, 0, 0), 2.0f),
                                                        ProbeAt(9, Vector3f(50, 0, 0), 1.0f)};
    struct Case
    {
        const char* what;
        RenderNode node;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"overlapping probes in visible order", ProbeNode(Vector3f(0, 0, 0), 1, -1), {0, 1}},
        {"the anchor's probe alone, though others overlap", ProbeNode(Vector3f(0, 0, 0), 1, 3), {1}},
        {"an anchor to a far visible probe still takes only it", ProbeNode(Vector3f(0, 0, 0), 2, 9), {2}},
        {"an anchor no visible probe matches falls back to overlaps", ProbeNode(Vector3f(0, 0, 0), 1, 5), {0, 1}},
        {"probe bits clear: nothing", ProbeNode(Vector3f(0, 0, 0), 0, 3), {}},
        {"touching no box: nothing", ProbeNode(Vector3f(20, 0, 0), 1, -1), {}},
    };
    std::vector<RenderNode> nodes;
    for (const Case& c : cases)
        nodes.push_back(c.node);
    for (int32_t workers : {0, 4})
    {
        RendererProbeLists out;
        JobFence fence;
        ScheduleRendererProbeLists(nodes.data(), int32_t(nodes.size()), probes.data(), int32_t(probes.size()), out, fence,
                                   workers);
        SyncFence(fence);
        // The six cases list 2, 1, 1, 2, 0 and 0 probes, so the offsets read 0, 2, 3, 4, 6, 6, 6.
        // Nodes without probes repeat an offset, and no flag bit is stripped here.
        ASSERT_EQ(out.offsets.size(), nodes.size() + 1);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const std::vector<int32_t> got(out.entries.begin() + out.offsets[i], out.entries.begin() + out.offsets[i + 1]);
            EXPECT_EQ(got, cases[i].expected) << cases[i].what;
        }
        EXPECT_EQ(out.offsets.back(), int32_t(out.entries.size()));
    }

    // No probes or no nodes: nothing is written.
    RendererProbeLists none;
    JobFence fence;
    ScheduleRendererProbeLists(nodes.data(), int32_t(nodes.size()), probes.data(), 0, none, fence, 4);
    ScheduleRendererProbeLists(nodes.data(), 0, probes.data(), int32_t(probes.size()), none, fence, 4);
    SyncFence(fence);
    EXPECT_TRUE(none.offsets.empty());
}
}
