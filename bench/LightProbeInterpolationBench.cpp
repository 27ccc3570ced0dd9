// Light-probe interpolation for 10,000 renderers that drift a little each
// frame: the walk started from each renderer's cell of the previous frame
// against a search that weighs the point in every tetrahedron and takes the
// first that holds it. Probes on a 12 x 12 x 12 lattice of cells (10,368
// inner tetrahedra); renderers spread over the lattice and around it.
// Prints the time per frame of all renderers and the ratio.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Tests/LightProbesTestSupport.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kRenderers = 10000;
    constexpr int kCells = 12;

    struct Scene
    {
        LightProbeData data;
        std::vector<Vector3f> positions;
        std::vector<Vector3f> drift;
        std::vector<int32_t> cached;

        Scene()
        {
            LightProbesTest::BuildLattice(data, kCells, 2.0f);
            std::mt19937 random(7);
            std::uniform_real_distribution<float> inside(0.01f, kCells * 2.0f - 0.01f), around(-4.0f, kCells * 2.0f + 4.0f);
            std::uniform_real_distribution<float> step(-0.05f, 0.05f);
            for (int i = 0; i < kRenderers; ++i)
            {
                const bool out = i % 10 == 0;
                positions.push_back(out ? Vector3f(around(random), around(random), around(random))
                                        : Vector3f(inside(random), inside(random), inside(random)));
                drift.push_back(Vector3f(step(random), step(random), step(random)));
            }
            cached.assign(kRenderers, -1);
            float weights[4];
            for (int i = 0; i < kRenderers; ++i)
                data.GetInterpolationWeights(positions[(size_t)i], cached[(size_t)i], weights);
        }
    };

    Scene& GetScene()
    {
        static Scene* s_Scene = new Scene();
        return *s_Scene;
    }

    // Every cell's weights at the point: the first cell that holds it.
    int32_t SearchEveryCell(const LightProbeData& data, const Vector3f& point, float weights[4])
    {
        const int32_t n = data.GetTetrahedronCount();
        for (int32_t c = 0; c < n; ++c)
            if (data.GetCellWeights(c, point, weights) && weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f &&
                weights[3] >= 0.0f)
                return c;
        return -1;
    }

    void BM_LightProbeWalkFromCachedCells(benchmark::State& state)
    {
        Scene& s = GetScene();
        int frame = 0;
        for (auto _ : state)
        {
            const float sign = (frame++ & 1) ? -1.0f : 1.0f;
            float weights[4];
            for (int i = 0; i < kRenderers; ++i)
            {
                const Vector3f point = s.positions[(size_t)i] + s.drift[(size_t)i] * sign;
                s.data.GetInterpolationWeights(point, s.cached[(size_t)i], weights);
                benchmark::DoNotOptimize(weights[0]);
            }
        }
    }
    BENCHMARK(BM_LightProbeWalkFromCachedCells)->Unit(benchmark::kMicrosecond);

    void BM_LightProbeSearchEveryCell(benchmark::State& state)
    {
        Scene& s = GetScene();
        int frame = 0;
        for (auto _ : state)
        {
            const float sign = (frame++ & 1) ? -1.0f : 1.0f;
            float weights[4];
            for (int i = 0; i < kRenderers; ++i)
            {
                const Vector3f point = s.positions[(size_t)i] + s.drift[(size_t)i] * sign;
                benchmark::DoNotOptimize(SearchEveryCell(s.data, point, weights));
            }
        }
    }
    BENCHMARK(BM_LightProbeSearchEveryCell)->Unit(benchmark::kMillisecond)->Iterations(3);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_LightProbeWalkFromCachedCells", "BM_LightProbeSearchEveryCell",
                            " (10,000 renderers, walk from cached cells / every tetrahedron)");
        // The ratio is far below a thousandth: the speed-up says it plainly.
        reporter.PrintSpeedUp("BM_LightProbeSearchEveryCell", "BM_LightProbeWalkFromCachedCells");
    });
}
