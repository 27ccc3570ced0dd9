// The deferred loop's preparation of 10,000 opaque objects: the record, the
// sort job and the classification job after it (forward fallback, receiver
// bounds, layer stencil map), against std::sort with the same comparator and
// the classification as a plain loop on the calling thread. Prints the time
// per preparation and the ratio. Run it under taskset -c 0-4 for four
// workers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/RenderNode.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kObjects = 10000;

    // The input both benchmarks share. The context keeps a pointer to the queue member, so a Scene
    // must stay where it was built; a copy would still point at the first one's queue.
    struct Scene
    {
        RenderNodeQueue queue{kMemTempJobAlloc};
        RenderLoopContext context{kMemTempJobAlloc};
        dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
        VisibleLightList lights;

        Scene()
        {
            context.nodeQueue = &queue;
            std::mt19937 random(7);
            std::uniform_real_distribution<float> distance(-40000.0f, -1.0f), position(-100.0f, 100.0f);
            std::uniform_int_distribution<int> small(0, 15), key(0, 255);
            // The nodes are appended in one call before the loop, and object i refers to node
            // first + i.
            const int32_t first = queue.AppendExtraNodes(kObjects);
            for (int i = 0; i < kObjects; ++i)
            {
                RenderNode& node = queue.GetNodes()[first + i];
                node.layer = uint32_t(small(random));
                node.rendererData.worldAABB = AABB(Vector3f(position(random), position(random), position(random)), Vector3f(1, 1, 1));
                // Four of the sixteen draws pass, so about a quarter of the objects get a lightmap
                // index from 0 to 15 and the rest get 0xFFFF.
                node.rendererData.lightmapIndex = small(random) < 4 ? uint16_t(small(random)) : 0xFFFF;
                // One in eight objects is part of one of 16 static batches.
                if (small(random) < 2)
                {
                    node.rendererData.subMeshCount = 4;
                    node.rendererData.firstSubMesh = uint16_t(small(random));
                    node.meshBatchingID = uint32_t(small(random));
                }
                RenderObjectData object{};
                object.nodeIndex = uint32_t(first + i);
                // Only 256 different keys for 10,000 objects, about 39 objects to a key, so many
                // pairs tie on it.
                object.sortKey = uint32_t(key(random)) << 20;
                object.queue = 2000;
                object.sortDistance = distance(random);
                // Depth is the negated distance scaled down: a sort distance of -2500 gives a
                // depth of 25.
                object.viewDepth = -object.sortDistance * 0.01f;
                // One draw in sixteen gives -1, about 625 of the objects.
                object.subshader = small(random) == 0 ? -1 : 0;
                objects.push_back(object);
            }
            VisibleLightEntry light;
            // Every layer but 3. The nodes use layers 0 to 15, so about one object in sixteen is
            // on the excluded layer.
            light.cullingMask = ~(1u << 3);
            lights.entries.push_back(light);
        }
    };

    Scene& GetScene()
    {
        static Scene* s_Scene = new Scene();
        return *s_Scene;
    }

    void BM_DeferredPreparationJobs(benchmark::State& state)
    {
        Scene& scene = GetScene();
        dynamic_array<RenderObjectData> forward(kMemTempJobAlloc);
        for (auto _ : state)
        {
            // Both benchmarks empty the forward list first, so it holds one pass's objects and
            // does not grow with the iteration count.
            forward.clear();
            // Passed in as null and set by BeginDeferredRenderLoop; the cleanup below goes through
            // it.
            DeferredRenderLoopScratch* first = nullptr;
            JobFence prepared;
            DeferredRenderLoop* loop = BeginDeferredRenderLoop(scene.context, scene.objects, forward, scene.lights, first, prepared);
            // The jobs write into the loop, so the fence has to be waited for before the stencil
            // map is read and before the scratch and the loop are given up.
            SyncFence(prepared);
            benchmark::DoNotOptimize(loop->layerStencilMap.entries[33]);
            // Scratch and loop are made anew on each pass, so their cleanup is part of the
            // measured time.
            first->ThreadedCleanup();
            loop->Release();
        }
    }
    BENCHMARK(BM_DeferredPreparationJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_DeferredPreparationPlainLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        const RenderNode* nodes = scene.queue.GetNodes();
        dynamic_array<RenderObjectData> forward(kMemTempJobAlloc);
        for (auto _ : state)
        {
            forward.clear();
            DeferredRenderLoop loop(kMemTempJobAlloc);
            DeferredRenderLoopScratch first(kMemTempJobAlloc, scene.context);
            loop.context = &scene.context;
            loop.forwardObjects = &forward;
            // Sorting reorders the objects in place, so it works on a copy. Sorting the scene's
            // own array would hand the next pass sorted input and change what is measured.
            loop.objects.assign(scene.objects.begin(), scene.objects.end());
            // The objects themselves get sorted, so the order list is simply 0 to 9,999.
            for (int i = 0; i < kObjects; ++i)
                loop.order.push_back(i);
            std::sort(loop.objects.begin(), loop.objects.end(), [nodes](const RenderObjectData& a, const RenderObjectData& b) {
                return CompareDeferredOrder(true, nodes, a, b);
            });
            // Runs after the sort, as the job does. The count 1 matches the single light entry the
            // scene adds.
            PrepareDeferredObjects(first, loop, CombinedExcludedLayers(scene.lights.entries.data(), 1));
            benchmark::DoNotOptimize(loop.layerStencilMap.entries[33]);
            // The scratch lives on the stack: only its context reference goes.
            ReleaseRenderLoopContext(first.context);
        }
    }
    BENCHMARK(BM_DeferredPreparationPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // These strings repeat the benchmark function names, so renaming a function means changing
        // its string too.
        reporter.PrintRatio("BM_DeferredPreparationJobs", "BM_DeferredPreparationPlainLoop",
                            " (sort and classification jobs of 10,000 objects)");
    });
}
