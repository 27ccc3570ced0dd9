// Rendering one directional light's shadow map of 1,000 casters through the
// shadow-map renderer (chunks of about 128, the 64-bit key sort, the batch
// breaks and the caster pass applied per material) against a plain loop that
// applies the caster pass once and issues the same 1,000 draws in node order.
// Both run on the recording device of the shader tests; a caster's draw is
// its node's draw callback. Prints the time per map and the ratio.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "bench/BenchMain.h"

using namespace ShaderKitFixtures;

namespace
{
    // A shadow-map job is filled by hand with a thousand caster nodes whose draw callbacks merely
    // count, so the timings show the renderer's own overhead rather than drawing. One benchmark
    // passes the job to RenderShadowMap; the other takes a temporary target, sets up the matrices
    // and calls the same callbacks directly. Both share one setup, empty the device's call record
    // each round and give the target back, so rounds start alike.
    constexpr int kCasters = 1000;

    uint64_t s_Draws = 0;
    // The counter serves the check in BM_ShadowMapRender, and passing it to DoNotOptimize keeps
    // the otherwise empty draw from being folded away.
    void CountDraw(const RenderNodeQueue&, uint32_t, int32_t, uint32_t)
    {
        ++s_Draws;
        benchmark::DoNotOptimize(s_Draws);
    }
    // A run counts one draw per record, so a batch of 5 adds 5 and the total is the same whether
    // nodes are drawn singly or in runs.
    void CountRun(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t flags)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            CountDraw(queue, batch.records[i].NodeIndex(), flags, 0);
    }

    // Four materials of one caster shader over 1,000 nodes, one in eight
    // two-sided, in a single-cascade 1024 map.
    struct Setup
    {
        ShaderKitTest test;
        std::vector<Material*> materials;
        std::vector<std::vector<RenderNodeMaterial>> slots;
        ShadowMapJobHeader job;
        GlobalShaderState context;
        Shader* shader = nullptr;

        Setup()
        {
            LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
            // The caster pass stands second, at index 1, which is the index the plain loop hands
            // to SetPass.
            shader = LoadShader(ShaderRecord("Bench/Caster", {SubShader({Pass("", nullptr), Pass("", "ShadowCaster")})}));
            for (int m = 0; m < 4; ++m)
                materials.push_back(Material::CreateMaterial(shader, 0));
            job.width = job.height = job.tileWidth = job.tileHeight = 1024;
            job.lightType = kLightDirectional;
            job.cascadeCount = 1;
            job.cascades[0].valid = true;
            job.cascades[0].projection.SetOrtho(-50, 50, -50, 50, 0.1f, 100);
            job.renderTextureFormat = kShadowMapFormatDepth;
            slots.resize(kCasters);
            for (uint32_t n = 0; n < uint32_t(kCasters); ++n)
            {
                // Each node gets one slot, and the materials rotate, so node 6 uses material 2.
                // The node below keeps a raw pointer into this vector, so nothing may be added to
                // it afterwards.
                slots[n].push_back({materials[n % 4]->AcquireSharedMaterialData(), -1});
                RenderNode& node = job.casterQueue.AddExtraNode();
                // The old casting bits are cleared before the new ones go in, so a node's default
                // cannot mix with them. Nodes 0, 8, 16 and so on get 2, which makes 125 of them.
                node.rendererData.flags = (node.rendererData.flags & ~kRendererShadowCastingMask) |
                                          ((n % 8 == 0 ? 2u : 1u) << kRendererShadowCastingShift);
                // The casters form a grid of 40 columns and 25 rows: node 85 lands at x = 5 - 20 =
                // -15 and z = 85 / 40 = 2, by integer division. Every x stays inside the
                // projection's range of -50 to 50.
                node.rendererData.worldAABB = AABB(Vector3f(float(n % 40) - 20.0f, 0, float(n / 40)), Vector3f(0.5f, 0.5f, 0.5f));
                node.materials = slots[n].data();
                node.materialCount = 1;
                node.meshDrawFlags = 1;
                node.drawCallback = &CountDraw;
                node.drawRunCallback = &CountRun;
            }
            // Subsets are collected in a second pass, once all nodes are in the queue and their
            // array no longer grows.
            for (int32_t n = 0; n < kCasters; ++n)
                CollectShadowCasterSubsets(job.nodeRanges, job.entries, job.casterQueue.GetNodes()[n], n, nullptr, 0);
            // Each caster's mask has bit 0 set, for the single cascade, so no caster is culled.
            job.nodeVisibility.resize_initialized(size_t(kCasters), 1);
        }
    };

    Setup& TheSetup()
    {
        static Setup* s = new Setup();
        return *s;
    }

    void BM_ShadowMapRender(benchmark::State& state)
    {
        Setup& s = TheSetup();
        // One untimed render proves that every caster is drawn exactly once; otherwise the
        // comparison with the plain loop would not hold.
        s_Draws = 0;
        GetRenderBufferManager().textures.ReleaseTempBuffer(RenderShadowMap(s.job, s.context, 0));
        if (s_Draws != uint64_t(kCasters))
            state.SkipWithError("the map did not draw every caster once");
        for (auto _ : state)
        {
            // The device records its calls, so without this the list would grow from round to
            // round and slow the later ones.
            s.test.device.calls.clear();
            RenderTexture* map = RenderShadowMap(s.job, s.context, 0);
            benchmark::DoNotOptimize(map);
            // Giving the target back each round keeps temporary buffers from piling up over the
            // iterations.
            GetRenderBufferManager().textures.ReleaseTempBuffer(map);
        }
    }
    BENCHMARK(BM_ShadowMapRender)->Unit(benchmark::kMicrosecond);

    void BM_ShadowMapRenderPlainLoop(benchmark::State& state)
    {
        Setup& s = TheSetup();
        GfxDevice& device = GetGfxDevice();
        const RenderNode* nodes = s.job.casterQueue.GetNodes();
        for (auto _ : state)
        {
            s.test.device.calls.clear();
            // Size and format are taken from the job, so both benchmarks render into the same kind
            // of target.
            RenderTexture* map = GetRenderBufferManager().textures.GetTempBufferFromParams(
                s.job.width, s.job.height, 1, 1, s.job.renderTextureFormat, 1, 0u, 1, 0);
            RenderTexture::SetActive(map, 0, -1, 0, 0xCu);
            device.Clear(7, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
            device.SetProjectionMatrix(s.job.cascades[0].projection);
            device.SetViewMatrix(s.job.cascades[0].lightView);
            device.UpdateViewProjectionMatrix();
            // The pass is applied once, with the first material, so the loop pays nothing for the
            // changes among the four materials.
            s.materials[0]->SetPass(1, s.context, 0, false);
            // Nodes are drawn in queue order, with no keys, sorting or batching.
            for (int32_t n = 0; n < kCasters; ++n)
                nodes[n].drawCallback(s.job.casterQueue, uint32_t(n), 0, 0);
            benchmark::DoNotOptimize(map);
            GetRenderBufferManager().textures.ReleaseTempBuffer(map);
        }
    }
    BENCHMARK(BM_ShadowMapRenderPlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ShadowMapRender", "BM_ShadowMapRenderPlainLoop", " (1,000 casters, one cascade)");
    });
}
