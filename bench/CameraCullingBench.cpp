// One camera's culling of 10,000 renderers and 50 lights (renderer jobs,
// light jobs, node preparation; the splits of 4 workers) against a plain
// single-threaded loop applying the same tests, and the shadow-caster culling
// of the same renderers for one directional light against its plain loop.
// Prints the time per cull and the ratios. Run it under taskset -c 0-4 for
// the four workers the splits are made for.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kRenderers = 10000;
    constexpr int kLights = 50;
    constexpr int kWorkers = 4;

    // A renderer with no materials and a constant layer, so that adding a node costs little beyond
    // resetting and filling one slot.
    class BareRenderer : public BaseRenderer
    {
    public:
        BareRenderer() : BaseRenderer(kRendererMesh) {}
        // The queue's buffer is reused from cull to cull: a node starts
        // fresh, or the clean-up reads the previous pass's callbacks.
        uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override
        {
            nodes[args.index] = RenderNode();
            nodes[args.index].renderer = this;
            // The plain loop relies on getting back the index just written: it adds one to find
            // the next free slot.
            return args.index;
        }
        uint32_t GetLayer() const override { return 0; }
        int32_t GetMaterialCount() const override { return 0; }
        InstanceID GetMaterialID(int32_t) const override { return 0; }
    };

    struct Scene
    {
        // Created at full size and not resized afterwards, since the scene nodes keep pointers to
        // the elements.
        std::vector<BareRenderer> renderers = std::vector<BareRenderer>(kRenderers);
        std::vector<RendererSceneNode> nodes;
        // Parallel to nodes: entry i of both describes renderer i.
        std::vector<AABB> boxes;
        Camera* camera = nullptr;

        Scene()
        {
            // The fixed seed makes the scene repeatable from run to run with the same build.
            std::mt19937 random(99);
            std::uniform_real_distribution<float> x(-150.0f, 150.0f), z(-50.0f, 400.0f), e(0.2f, 3.0f);
            std::uniform_int_distribution<int> layer(0, 7), shadow(0, 3);
            for (int i = 0; i < kRenderers; ++i)
            {
                RendererSceneNode node;
                node.renderer = &renderers[size_t(i)];
                node.layer = layer(random);
                // A value from 0 to 3, which the plain loops read back as bits >> 30. The camera
                // loop leaves out 3 and the shadow loop leaves out 0, so each skips about a
                // quarter of the renderers on this test.
                node.bits = uint32_t(shadow(random)) << kSceneNodeShadowCastingShift;
                nodes.push_back(node);
                boxes.push_back(AABB(Vector3f(x(random), x(random) * 0.3f, z(random)), Vector3f(e(random), e(random), e(random))));
            }
            GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
            camera = go->QueryComponent<Camera>();
            camera->SetFar(300.0f);
            for (int i = 0; i < kLights; ++i)
            {
                GameObject* lightObject = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
                Light* light = lightObject->QueryComponent<Light>();
                // Every fifth light is a spot, giving 10 spots and 40 points. The ranges cycle
                // from 5 to 11: light 6 gets 11 and light 7 is back at 5.
                light->SetType(i % 5 == 0 ? kLightSpot : kLightPoint);
                light->SetRange(5.0f + float(i % 7));
                lightObject->QueryTransform()->SetPosition(Vector3f(x(random), 0.0f, z(random)));
            }
        }

        // The order matters: the camera writes the parameters first, then the snapshot and the
        // shadow data are made from them. The list entry holds pointers into this scene's vectors,
        // so the scene must outlive the results.
        void Fill(SceneCullResults& results) const
        {
            results.workerCount = kWorkers;
            camera->FillCullingParameters(results.parameters);
            results.lists[1] = {boxes.data(), nodes.data(), kRenderers};
            results.cullLights = true;
            results.snapshot = CameraCullingSnapshot::FromCamera(*camera, results.parameters);
            SetupShadowCullData(results, false, results.parameters.shadowRange);
        }
    };

    // Created on first use rather than during static initialisation, so no engine object is made
    // before main. It is never freed, which keeps the pointers held by the results valid.
    Scene& GetScene()
    {
        static Scene* s_Scene = new Scene();
        return *s_Scene;
    }

    // A box passes only if it passes each plane, and the first failure ends the test. With a count
    // of 0 every box passes.
    bool PassesPlanes(const Plane* planes, int count, const AABB& box)
    {
        for (int i = 0; i < count; ++i)
            if (!BoxPassesPlane(planes[i], box))
                return false;
        return true;
    }

    void BM_CameraCull(benchmark::State& state)
    {
        Scene& scene = GetScene();
        // The queue keeps its buffer from cull to cull, as a camera's does.
        RenderNodeQueue queue(kMemTempJobAlloc);
        for (auto _ : state)
        {
            // Each cull starts from new results, so filling them is part of the measured time
            // here, while the plain loop fills its results once before timing.
            SceneCullResults results;
            scene.Fill(results);
            CullScene(results);
            PrepareRenderNodesForCullResults(results, 3, queue);
            benchmark::DoNotOptimize(queue.GetNodeCount());
            // The count has to be read before this, as the clean-up ends the use of this pass's
            // nodes.
            queue.Cleanup(true);
        }
    }
    // Wall time, because part of the work runs on job threads that the main thread's processor
    // time does not include.
    BENCHMARK(BM_CameraCull)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_CameraCullPlainLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        SceneCullResults results;
        scene.Fill(results);
        const CameraCullingParameters& p = results.parameters;
        // Room for every renderer, so the write index cannot pass the end even if nothing is
        // culled.
        std::vector<RenderNode> nodes(kRenderers);
        std::vector<float> fades(kLights);
        for (auto _ : state)
        {
            int32_t visible = 0;
            for (int i = 0; i < kRenderers; ++i)
            {
                const RendererSceneNode& n = scene.nodes[size_t(i)];
                // The cheap flag tests come first, so that rejected nodes never reach the plane
                // tests.
                if (!IsNodeCullable(n, p) || (n.bits >> 30) == 3)
                    continue;
                // A single plane whose distance depends on the node's layer, tested before the six
                // planes of the view. Layers run from 0 to 7 in this scene.
                if (!BoxPassesPlane(Plane(p.cameraPlaneNormal, p.layerCullDistances[n.layer]), scene.boxes[size_t(i)]))
                    continue;
                if (!PassesPlanes(p.cullingPlanes, 6, scene.boxes[size_t(i)]))
                    continue;
                RenderNodeArgs args;
                args.index = uint32_t(visible);
                // The node goes into slot visible and the same index comes back, so the first
                // accepted renderer uses slot 0 and leaves visible at 1. A rejected one leaves no
                // gap.
                visible = int32_t(n.renderer->AddAsRenderNode(nodes.data(), args)) + 1;
            }
            int32_t lit = 0;
            GetLightManager()->ForEachLight([&](Light& light) {
                const LightSharedData& d = light.GetLightData();
                const float distance = DistanceBehindNearestPlane(d.m_LocalToWorld.GetPosition(), p.cullingPlanes, 6);
                // The fade is 1 up to one range behind the nearest plane and falls linearly to 0
                // at two ranges. With a range of 5, a distance of 7 gives 1 - 2 / 5 = 0.6, and at
                // 10 the light is dropped. The remainder keeps the index within the array should
                // the manager hold more lights than kLights.
                if (distance < 2.0f * d.m_Range)
                    fades[size_t(lit++ % kLights)] = distance < d.m_Range ? 1.0f : 1.0f - (distance - d.m_Range) / d.m_Range;
            });
            benchmark::DoNotOptimize(visible);
            benchmark::DoNotOptimize(lit);
        }
    }
    BENCHMARK(BM_CameraCullPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

    // The smallest input for shadow culling: the shared scene with one directional light, added by
    // hand to the visible lights instead of being found by a camera cull.
    struct ShadowSetup
    {
        SceneCullResults results;
        LightSharedData* light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
        ShadowSetup()
        {
            GetScene().Fill(results);
            // Added after Fill, which writes the parameters.
            results.parameters.flags |= kCullParamsShadowCasters;
            light->m_Type = kLightDirectional;
            light->m_Shadows.m_Type = 1;
            light->m_LocalToWorld.SetTR(Vector3f(0, 0, 0), EulerToQuaternionForBench());
            VisibleLightEntry entry;
            entry.lightData = light;
            entry.type = kLightDirectional;
            results.visibleLights.AppendEntry(entry);
            results.shadowLights.push_back(new ShadowCasterLight());
            // Refers to the entry appended just above, the first in visibleLights.
            results.shadowLights.back()->lightIndex = 0;
        }
        // The x and w parts are the sine and cosine of half the angle, 25 degrees.
        static Quaternionf EulerToQuaternionForBench()
        {
            // Down and forward, 50 degrees about x.
            return Quaternionf(0.42261827f, 0.0f, 0.0f, 0.90630779f);
        }
    };

    void BM_ShadowCasterCull(benchmark::State& state)
    {
        // Kept across iterations and repeated calls, so only the culling is timed and not the
        // setup.
        static ShadowSetup* s_Setup = new ShadowSetup();
        for (auto _ : state)
        {
            ScheduleShadowCasterCulling(s_Setup->results);
            // The call above only schedules the work. Waiting inside the loop brings the jobs into
            // the measured time, and the caster list may be read only afterwards.
            s_Setup->results.WaitForJobs();
            benchmark::DoNotOptimize(s_Setup->results.shadowLights[0]->casters[1].size());
        }
    }
    BENCHMARK(BM_ShadowCasterCull)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_ShadowCasterCullPlainLoop(benchmark::State& state)
    {
        // A setup of its own, separate from the other benchmark's, but over the same scene and an
        // identically placed light.
        static ShadowSetup* s_Setup = new ShadowSetup();
        Scene& scene = GetScene();
        const ShadowCullData& s = s_Setup->results.shadowCullData;
        const CameraCullingParameters& p = s_Setup->results.parameters;
        std::vector<int32_t> casters;
        // With room for every renderer, push_back never allocates in the timed loop; clear keeps
        // that capacity.
        casters.reserve(kRenderers);
        for (auto _ : state)
        {
            Plane planes[10];
            // The planes are rebuilt in each iteration, so their cost counts. Only the first count
            // entries of the array are tested below.
            const int32_t count = BuildShadowCasterCullingPlanes(s.orthographic, s.cameraPlanes, s.shadowClipToWorld,
                                                                 s.cameraPosition, true,
                                                                 Normalize(s_Setup->light->m_LocalToWorld.GetAxisZ()),
                                                                 planes, 0, 1.0f, s.rangeEnd / s.farPlane);
            casters.clear();
            for (int i = 0; i < kRenderers; ++i)
            {
                const RendererSceneNode& n = scene.nodes[size_t(i)];
                if (!IsNodeCullable(n, p) || (n.bits >> 30) == 0)
                    continue;
                if (PassesPlanes(planes, count, scene.boxes[size_t(i)]))
                    casters.push_back(i);
            }
            benchmark::DoNotOptimize(casters.size());
        }
    }
    BENCHMARK(BM_ShadowCasterCullPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_CameraCull", "BM_CameraCullPlainLoop", " (renderer and light jobs, node preparation)");
        reporter.PrintRatio("BM_ShadowCasterCull", "BM_ShadowCasterCullPlainLoop", " (one directional light)");
    });
}
