// The device's matrix sets of a draw against the same work done plainly: per
// draw a view and a world matrix go in and the world-view comes out, with the
// built-in upkeep (the inverse view, view-projection and the stereo block-0
// copies); the reference does the same products, inverse and copies into an
// array in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "bench/BenchMain.h"

namespace
{
    // Times a thousand view and world changes on a null device against the same matrix work
    // written out by hand. Both benchmarks walk one shared, read-only Scene, set the projection
    // once before timing, and add up one element of each world-view matrix so that the results are
    // used.
    constexpr int kDraws = 1000;

    struct Scene
    {
        Matrix4x4f projection;
        Matrix4x4f view;
        std::vector<Matrix4x4f> worlds;
    };

    const Scene& GetScene()
    {
        static Scene* s_Scene = [] {
            Scene* scene = new Scene();
            // A perspective projection: w becomes -z and depth becomes -z - 0.2. At z = -0.1 these
            // are -0.1 and 0.1, a ratio of -1, so the near plane is 0.1 away.
            scene->projection.Get(0, 0) = 1.5f;
            scene->projection.Get(1, 1) = 2.0f;
            scene->projection.Get(2, 2) = -1.0f;
            scene->projection.Get(2, 3) = -0.2f;
            scene->projection.Get(3, 2) = -1.0f;
            scene->projection.Get(3, 3) = 0.0f;
            scene->view.Get(0, 3) = 1.0f;
            scene->view.Get(2, 3) = -5.0f;
            for (int i = 0; i < kDraws; ++i)
            {
                Matrix4x4f world;
                world.Get(0, 3) = (float)(i % 17);
                world.Get(1, 3) = (float)(i % 5);
                world.Get(2, 3) = (float)(i % 3);
                scene->worlds.push_back(world);
            }
            return scene;
        }();
        return *s_Scene;
    }

    void BM_DeviceMatrixSets(benchmark::State& state)
    {
        const Scene& scene = GetScene();
        NullGfxDevice device;
        device.SetProjectionMatrix(scene.projection);
        for (auto _ : state)
        {
            float total = 0.0f;
            for (const Matrix4x4f& world : scene.worlds)
            {
                // The view never changes, yet it is set again for each world because its upkeep is
                // part of the measured work.
                device.SetViewMatrix(scene.view);
                device.SetWorldMatrix(world);
                // Element 12 is the x translation in column-major order. Draw 20 has world x 20 %
                // 17 = 3 and the view adds 1, giving 4.
                total += device.GetWorldViewMatrix()[12];
            }
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    void BM_PlainMatrixProducts(benchmark::State& state)
    {
        const Scene& scene = GetScene();
        // In order: projection, view, inverse view, view-projection. The block below holds all
        // four at 16 floats each, hence 64.
        Matrix4x4f builtins[4];
        alignas(16) float block[64];
        Matrix4x4f world;
        Matrix4x4f worldView;
        builtins[0] = scene.projection;
        for (auto _ : state)
        {
            float total = 0.0f;
            for (const Matrix4x4f& w : scene.worlds)
            {
                builtins[1] = scene.view;
                // The affine inverse suits the view because it is a pure translation; the
                // projection, with its perspective row, could not go through it.
                InvertMatrix4x4Affine(scene.view, builtins[2]);
                // Counted as part of the view's work, so the draw's own world has to be assigned
                // after it.
                world = Matrix4x4f();
                MultiplyMatrices4x4(builtins[0], builtins[1], builtins[3]);
                for (int i = 0; i < 4; ++i)
                    std::memcpy(block + 16 * i, builtins[i].GetPtr(), sizeof(float) * 16);
                world = w;
                MultiplyMatrices4x4(builtins[1], world, worldView);
                total += worldView[12];
            }
            benchmark::DoNotOptimize(total);
            // Nothing else reads the block, so without this the compiler could drop the copies.
            benchmark::DoNotOptimize(block);
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    BENCHMARK(BM_DeviceMatrixSets)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainMatrixProducts)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Runs before the benchmarks, which create the device and the scene.
    InitializeMemory();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_DeviceMatrixSets", "BM_PlainMatrixProducts", "(1,000 draws: view and world set, world-view read)");
    });
}
