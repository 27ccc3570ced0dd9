// The culling-group states of 10,000 spheres with 4 distance bands for one
// camera's six planes (the jobs, split by at least 256 spheres, and the
// reports' bookkeeping) against a plain single-threaded loop of the same
// tests. Prints the time per pass and the ratio. Run it under taskset -c 0-4
// for four workers.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kSpheres = 10000;
    constexpr int32_t kCamera = 4711;

    struct Setup
    {
        // Four floats to a sphere, x, y, z and radius, so sphere i starts at index 4 * i.
        std::vector<float> spheres;
        float bands[4] = {20.0f, 60.0f, 150.0f, 300.0f};
        RendererCullingParameters parameters;
        CullingGroup* group = CreateCullingGroup();

        Setup()
        {
            std::mt19937 random(7);
            std::uniform_real_distribution<float> x(-300.0f, 300.0f), r(0.1f, 4.0f);
            // Braced values are evaluated left to right, so the draws keep the order x, y, z,
            // radius. The factor 0.2 holds y within -60 to 60, so the two y planes at 200 reject
            // no sphere.
            for (int i = 0; i < kSpheres; ++i)
                spheres.insert(spheres.end(), {x(random), x(random) * 0.2f, x(random), r(random)});
            // A box of six planes, |x|, |y|, |z| <= 200.
            const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (int i = 0; i < 6; ++i)
                parameters.cullingPlanes[i] = Plane(normals[i], 200.0f);
            parameters.cullingPlaneCount = 6;
            // Both arrays are members of this object, so the pointers passed here stay valid as
            // long as it lives.
            group->SetBoundingSpheres(spheres.data(), kSpheres);
            group->SetBoundingDistances(bands, 4);
            group->SetTargetCamera(kCamera);
            group->SetActive(true);
        }
    };

    Setup& GetSetup()
    {
        // Built on the first call and shared by both benchmarks, which fetch it before their timed
        // loops, so the setup cost is not measured.
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_CullingGroupStates(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        for (auto _ : state)
        {
            CullCullingGroups(GetCullingGroupList(), setup.parameters, kCamera);
            benchmark::DoNotOptimize(setup.group->GetState(kSpheres - 1));
        }
    }
    // Wall time is needed because the jobs may run on other threads, whose work the calling
    // thread's CPU time would miss.
    BENCHMARK(BM_CullingGroupStates)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_CullingGroupStatesPlainLoop(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        // Starts at zero, so the first pass reports the spheres with a nonzero state. The spheres
        // stand still, so later passes find no change.
        std::vector<uint8_t> states(kSpheres), previous(kSpheres);
        const Plane* planes = setup.parameters.cullingPlanes;
        for (auto _ : state)
        {
            for (int i = 0; i < kSpheres; ++i)
            {
                const float* s = &setup.spheres[size_t(i) * 4];
                const float distanceSq = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
                // Counts the limits that the whole sphere lies beyond, comparing squares to avoid
                // a root. A centre 100 away with radius 2 passes 22 and 62 but not 152, so its
                // band is 2.
                uint8_t band = 0;
                for (float b : setup.bands)
                    band += distanceSq > (s[3] + b) * (s[3] + b) ? 1 : 0;
                bool visible = true;
                for (int p = 0; p < 6 && visible; ++p)
                    visible = planes[p].GetDistanceToPoint(Vector3f(s[0], s[1], s[2])) >= -s[3];
                // The band, 0 to 4, sits in the low bits and 0x80 marks a visible sphere. Band 2
                // in view gives 0x82; band 4 stays 0x04 even inside the planes.
                const uint8_t value = uint8_t(band | (visible && band < 4 ? 0x80 : 0));
                states[size_t(i)] = value;
            }
            // The reports' comparison with what was last told.
            int changed = 0;
            for (int i = 0; i < kSpheres; ++i)
                if (states[size_t(i)] != previous[size_t(i)])
                {
                    previous[size_t(i)] = states[size_t(i)];
                    ++changed;
                }
            benchmark::DoNotOptimize(changed);
        }
    }
    BENCHMARK(BM_CullingGroupStatesPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_CullingGroupStates", "BM_CullingGroupStatesPlainLoop", " (10,000 spheres, 4 bands)");
    });
}
