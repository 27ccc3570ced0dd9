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
            list.Clear();
            for (LightSharedData* d : data)
                ReleaseSharedRecord(d);
        }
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
        EXPECT_NEAR(plain[0].importance, 1000.0f + 2.0f * 0.137931f, 1e-3f);
        EXPECT_EQ(plain[1].lightIndex, 0);
        EXPECT_EQ(plain[2].lightIndex, 1);
        EXPECT_NEAR(plain[2].importance, 2.0f * 0.137931f, 1e-5f);
        EXPECT_EQ(out.offsets[0] & kLightListOffScreenBit, 0);

        const std::vector<RendererLightEntry> lightmapped = LightsOf(out, 1);
        for (const RendererLightEntry& e : lightmapped)
            EXPECT_NE(e.lightIndex, 0) << "a lightmapped node never lists a baked directional light";
        EXPECT_EQ(lightmapped.size(), 2u);

        const std::vector<RendererLightEntry> far = LightsOf(out, 2);
        ASSERT_EQ(far.size(), 2u);
        EXPECT_NE(out.offsets[2] & kLightListOffScreenBit, 0) << "its extra light is off screen";
        EXPECT_EQ(out.offsets[3], int32_t(out.entries.size()));
    }
}
}
