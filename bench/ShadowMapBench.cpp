// The shadow-map job of one directional light with four cascades over 10,000
// casters (bounds, stable cascade fit, per-cascade caster culling; the job
// runs on a worker) against a single-threaded loop of the same tests, and the
// per-chunk sort of 1,000 casters' keys (chunks of 128, key building, the
// introsort) against building the same keys and sorting them with std::sort.
// Prints the time per job and the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "bench/BenchMain.h"

namespace
{
    // Two pairs of benchmarks run on fixed random scenes. The first pair prepares a shadow-map
    // job, waits on its fence and releases it, against a loop that repeats the bounds and sphere
    // tests with the cascade spheres of a job fitted beforehand. The second pair builds sort keys
    // chunk by chunk into one record array and sorts each chunk, differing in the sort and in how
    // chunk sizes are found. Scenes are created on first use and kept until the process ends.
    constexpr int kCasters = 10000;
    constexpr int kSortedCasters = 1000;

    struct Setup
    {
        ShadowJobSettings settings;
        ShadowCameraView camera;
        LightSharedData* light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
        std::vector<AABB> boxes;
        // The receivers form a flat slab 400 wide, 4 high and 300 deep, ending at z = 0.
        MinMaxAABB receivers = MinMaxAABB(Vector3f(-200, -2, -300), Vector3f(200, 2, 0));

        Setup()
        {
            settings.shadowCascades = 4;
            settings.shadowProjection = 1;
            ShadowCullData& c = camera.cullData;
            camera.viewWidth = 1920;
            camera.viewHeight = 1080;
            c.projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 300.0f);
            c.nearPlane = 0.3f;
            c.farPlane = 300.0f;
            c.fieldOfView = 60.0f;
            c.rangeStart = 0.3f;
            c.rangeEnd = 150.0f;
            // The culling planes come from the full camera projection, which reaches to 300.
            ExtractProjectionPlanes(c.projection * c.worldToCamera, c.cameraPlanes);
            Matrix4x4f range;
            // Shadows end at 150, half the camera's far distance, so a second projection with the
            // shorter range is inverted. It maps clip space back to the part of the view that the
            // cascades have to cover.
            range.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 150.0f);
            InvertMatrix4x4Full(range, c.shadowClipToWorld);
            light->m_Type = kLightDirectional;
            light->m_Shadows.m_Type = 1;
            // Down and forward, 50 degrees about x.
            light->m_LocalToWorld.SetTR(Vector3f(0, 0, 0), Quaternionf(0.42261827f, 0.0f, 0.0f, 0.90630779f));
            // The inverse has to be taken after the light's matrix is set, and again whenever that
            // matrix changes.
            InvertMatrix4x4Full(light->m_LocalToWorld, light->m_WorldToLocal);
            // The fixed seed gives the same casters in every run, so timings of different runs can
            // be compared.
            std::mt19937 random(7);
            // Casters reach to z = 20, beyond the receivers' end at 0, and the view ends well
            // inside their sideways spread, so the tests meet both hits and misses.
            std::uniform_real_distribution<float> x(-150.0f, 150.0f), z(-300.0f, 20.0f), e(0.2f, 3.0f);
            for (int i = 0; i < kCasters; ++i)
                boxes.push_back(AABB(Vector3f(x(random), e(random), z(random)), Vector3f(e(random), e(random), e(random))));
        }
    };

    Setup& GetSetup()
    {
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_ShadowMapCullAndFit(benchmark::State& state)
    {
        Setup& s = GetSetup();
        for (auto _ : state)
        {
            ShadowMapJobHeader* job = PrepareShadowMapJob(s.settings, s.camera, *s.light, Vector2f(1, 1), s.receivers,
                                                          s.boxes.data(), kCasters, nullptr, 0);
            // The job fills its results on a worker, so they may be read, and the job released,
            // only after the fence is passed.
            SyncFence(job->fence);
            benchmark::DoNotOptimize(job->nodeVisibility.data());
            job->Release();
        }
    }
    // Wall-clock time is used because the CPU time of the calling thread would leave out the work
    // done on the worker.
    BENCHMARK(BM_ShadowMapCullAndFit)->Unit(benchmark::kMicrosecond)->UseRealTime();

    // The same tests in one loop: the caster bounds from the casters that
    // reach the view, then each caster's sphere against the four cascade
    // spheres of a fitted job.
    void BM_ShadowMapCullAndFitPlainLoop(benchmark::State& state)
    {
        Setup& s = GetSetup();
        // The fit runs once, ahead of the timed loop, just to supply the cascade spheres. The
        // loop's time therefore covers the tests but not the fitting.
        ShadowMapJobHeader* fitted = PrepareShadowMapJob(s.settings, s.camera, *s.light, Vector2f(1, 1), s.receivers,
                                                         s.boxes.data(), kCasters, nullptr, 0);
        SyncFence(fitted->fence);
        std::vector<uint8_t> bits(kCasters);
        for (auto _ : state)
        {
            // The bounds start afresh each round and grow only by boxes that reach the view.
            MinMaxAABB bounds;
            for (const AABB& box : s.boxes)
                if (IntersectAABBPlanes(box, s.camera.cullData.cameraPlanes, 6))
                {
                    bounds.Encapsulate(box.GetMin());
                    bounds.Encapsulate(box.GetMax());
                }
            for (int i = 0; i < kCasters; ++i)
            {
                const AABB& box = s.boxes[size_t(i)];
                // The length of the half extents is the radius of the sphere around the box:
                // extents of 1, 2 and 2 give 3.
                const float r = Magnitude(box.m_Extent);
                uint8_t b = 0;
                for (int k = 0; k < 4; ++k)
                {
                    const Vector4f& sphere = fitted->splitSpheres[k];
                    // The sphere's w holds the squared radius. Clamping at zero keeps a negative
                    // value from turning into NaN in the root.
                    const float R = std::sqrt(std::max(sphere.w, 0.0f));
                    // Comparing squares saves a root per test. With r = 3 and R = 10, a caster
                    // counts while its centre is at most 13 away, a squared distance of 169. A
                    // caster touching cascades 0 and 2 ends up with the bits 1 + 4 = 5.
                    if (SqrMagnitude(box.m_Center - Vector3f(sphere.x, sphere.y, sphere.z)) <= (r + R) * (r + R))
                        b |= uint8_t(1u << k);
                }
                bits[size_t(i)] = b;
            }
            benchmark::DoNotOptimize(bounds);
            benchmark::DoNotOptimize(bits.data());
        }
        // The loop reads the spheres out of this job, so it can be released only now.
        fitted->Release();
    }
    BENCHMARK(BM_ShadowMapCullAndFitPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

    struct SortSetup
    {
        std::vector<RenderNode> nodes = std::vector<RenderNode>(kSortedCasters);
        std::vector<ShadowCasterEntry> entries;
        std::vector<ShadowCasterNodeRange> ranges;
        std::vector<SharedMaterialData*> materials;
        SortSetup()
        {
            std::mt19937 random(3);
            std::uniform_real_distribution<float> z(-0.9f, 0.9f);
            for (int m = 0; m < 16; ++m)
            {
                materials.push_back(new SharedMaterialData());
                materials.back()->owner = 100 + m;
            }
            for (int i = 0; i < kSortedCasters; ++i)
            {
                nodes[size_t(i)].rendererData.worldAABB = AABB(Vector3f(0, 0, z(random)), Vector3f(1, 1, 1));
                // Every seventh caster, from 0 to 994, gets the value 2 and the others 1, which
                // makes 143 against 857. The bits are only or-ed in, so this counts on the field
                // being zero beforehand.
                nodes[size_t(i)].rendererData.flags |= (i % 7 == 0 ? 2u : 1u) << kRendererShadowCastingShift;
                // Each range ties node i to the single entry i, its end being exclusive, so
                // ranges, entries and nodes have to stay equal in number and order.
                ranges.push_back({i, i, i + 1});
                // Sixteen materials are dealt out in turn, so neighbouring casters never share one
                // and the sort has real work to do.
                entries.push_back({0, 0, nullptr, materials[size_t(i) % materials.size()]});
            }
        }
    };

    void BM_ShadowCasterChunkSort(benchmark::State& state)
    {
        static SortSetup* s = new SortSetup();
        // There is room for all casters, though each chunk starts again at record 0 and overwrites
        // the one before.
        std::vector<ShadowCasterSortRecord> records(kSortedCasters);
        const Matrix4x4f identity;
        for (auto _ : state)
        {
            int32_t counts[16];
            // The planner writes the chunk sizes into counts, which has 16 places, and returns how
            // many it used.
            const int32_t chunks = PlanShadowCasterChunks(kSortedCasters, 16, counts, 16);
            int32_t first = 0;
            for (int32_t c = 0; c < chunks; ++c)
            {
                int32_t n = 0;
                // The builder takes the current record count and returns the new one, so n carries
                // the write position from range to range.
                for (int32_t r = first; r < first + counts[c]; ++r)
                    n = BuildShadowCasterSortKeys(s->ranges[size_t(r)], s->nodes.data(), s->entries.data(), identity,
                                                  records.data(), n);
                SortShadowCasters(records.data(), n);
                benchmark::DoNotOptimize(records.data());
                // The sizes are added up to find where the next chunk begins.
                first += counts[c];
            }
        }
    }
    BENCHMARK(BM_ShadowCasterChunkSort)->Unit(benchmark::kMicrosecond);

    void BM_ShadowCasterChunkSortPlainLoop(benchmark::State& state)
    {
        // This setup is a separate object from the other benchmark's, but the same seed and steps
        // give it equal contents.
        static SortSetup* s = new SortSetup();
        std::vector<ShadowCasterSortRecord> records(kSortedCasters);
        const Matrix4x4f identity;
        for (auto _ : state)
        {
            // The fixed step of 125 cuts 1,000 casters into exactly 8 chunks. The caster count has
            // to stay a multiple of 125, or the last chunk would index past the ranges.
            for (int32_t first = 0; first < kSortedCasters; first += 125)
            {
                int32_t n = 0;
                for (int32_t r = first; r < first + 125; ++r)
                    n = BuildShadowCasterSortKeys(s->ranges[size_t(r)], s->nodes.data(), s->entries.data(), identity,
                                                  records.data(), n);
                // Only the first n records belong to this chunk. std::sort gives no fixed order to
                // records with equal keys.
                std::sort(records.begin(), records.begin() + n, [](const auto& a, const auto& b) { return a.key < b.key; });
                benchmark::DoNotOptimize(records.data());
            }
        }
    }
    BENCHMARK(BM_ShadowCasterChunkSortPlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ShadowMapCullAndFit", "BM_ShadowMapCullAndFitPlainLoop", " (four cascades, 10,000 casters)");
        reporter.PrintRatio("BM_ShadowCasterChunkSort", "BM_ShadowCasterChunkSortPlainLoop", " (1,000 casters in chunks)");
    });
}
