// The view-aligned billboard kernel over 100,000 particles (default layout,
// 36-byte vertices), on one thread and as four geometry jobs of 25,000
// particles on the job queue, against a plain single-thread loop that writes
// the same four corner positions per particle from the same positions and
// sizes. Prints the time per particle and the ratios.
//
// Beside them the kernel's floor: the whole 36-byte vertex the kernel
// writes (position, normal, colour, texture coordinate) for the four
// corners, along the camera's right and up axes, from the particle's
// position, size and colour, written as plainly as it can be on one thread
// and split in four jobs. Its ratios to the plain loop and the kernel's to
// it are printed too.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "bench/BenchMain.h"

namespace
{
constexpr std::uint32_t kParticles = 100000;
constexpr int kWorkers = 4;

struct Set
{
    ParticleStorage* storage[kWorkers + 1];
    std::vector<std::uint8_t> out;
};

ParticleStorage* MakeStorage(std::uint32_t n, std::uint32_t first)
{
    ParticleStorage* s = ParticleStorage::Create(kMemParticles);
    s->SetSize(n);
    for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
        if (s->IsPresent(ParticleStorage::FloatChannel(c)))
            std::memset(s->Get(ParticleStorage::FloatChannel(c)), 0, size_t(n) * 4);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const std::uint32_t k = first + i;
        s->Get(ParticleStorage::kPositionX)[i] = float(k % 100) * 0.1f;
        s->Get(ParticleStorage::kPositionY)[i] = float(k / 100 % 100) * 0.1f;
        s->Get(ParticleStorage::kPositionZ)[i] = -5.0f - float(k % 7);
        s->Get(ParticleStorage::kStartSizeX)[i] = 0.2f + float(k % 5) * 0.05f;
        s->Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
        s->Get(ParticleStorage::kRandomSeed)[i] = k;
    }
    return s;
}

Set& Data()
{
    static Set* s_Set = [] {
        Set* set = new Set();
        set->storage[0] = MakeStorage(kParticles, 0);
        for (int w = 0; w < kWorkers; ++w)
            set->storage[w + 1] = MakeStorage(kParticles / kWorkers, std::uint32_t(w) * (kParticles / kWorkers));
        set->out.resize(size_t(kParticles) * 4 * 36 + 64);
        return set;
    }();
    return *s_Set;
}

void SetUpJob(ParticleGeometryJob& job, const ParticleStorage& storage)
{
    job.params.worldToCamera = job.params.cameraToWorld = job.params.particleToWorld = Matrix4x4f::identity;
    job.params.systemScale = Vector3f(1, 1, 1);
    job.params.depthPlane = Vector4f(0, 0, 1, 0);
    job.params.maxSizeConstant = 1000.0f;
    job.params.flags = 1u | (1u << 10) | (1u << 19);
    const std::uint8_t list[5] = {0, 1, 3, 4, 45};
    std::memcpy(job.streams, list, 5);
    job.stride = 36;
    job.packedBytes = 8;
    job.particles = CreateParticleGeometrySnapshot(storage);
    job.particles->pendingUsers = 1;
}

// The snapshot is taken outside the timed part, as the preparation takes it
// before the jobs run.
void BM_QuadKernelSingle(benchmark::State& state)
{
    Set& set = Data();
    ParticleGeometryJob job;
    SetUpJob(job, *set.storage[0]);
    for (auto _ : state)
    {
        GenerateParticleGeometry(job, set.out.data());
        benchmark::DoNotOptimize(set.out.data());
    }
    ReleaseGeometryJobInputs(job);
    state.counters["ns/particle"] =
        benchmark::Counter(double(kParticles) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Quarter
{
    ParticleGeometryJob job;
    std::uint8_t* out;
};

void RunQuarter(void* userData, unsigned index)
{
    Quarter& q = static_cast<Quarter*>(userData)[index];
    GenerateParticleGeometry(q.job, q.out);
}

void BM_QuadKernelFourWorkers(benchmark::State& state)
{
    Set& set = Data();
    Quarter quarters[kWorkers];
    for (int w = 0; w < kWorkers; ++w)
    {
        SetUpJob(quarters[w].job, *set.storage[w + 1]);
        quarters[w].out = set.out.data() + size_t(w) * (kParticles / kWorkers) * 4 * 36;
    }
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &RunQuarter, quarters, kWorkers);
        SyncFence(fence);
        benchmark::DoNotOptimize(set.out.data());
    }
    for (Quarter& q : quarters)
        ReleaseGeometryJobInputs(q.job);
    state.counters["ns/particle"] =
        benchmark::Counter(double(kParticles) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Four corners from the centre, half the size along x and y.
void BM_PlainCornerLoop(benchmark::State& state)
{
    Set& set = Data();
    const ParticleStorage& s = *set.storage[0];
    const float* x = s.Get(ParticleStorage::kPositionX);
    const float* y = s.Get(ParticleStorage::kPositionY);
    const float* z = s.Get(ParticleStorage::kPositionZ);
    const float* size = s.Get(ParticleStorage::kStartSizeX);
    for (auto _ : state)
    {
        float* out = reinterpret_cast<float*>(set.out.data());
        for (std::uint32_t i = 0; i < kParticles; ++i)
        {
            const float h = 0.5f * size[i];
            const float corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            for (int k = 0; k < 4; ++k)
            {
                out[0] = x[i] + corners[k][0];
                out[1] = y[i] + corners[k][1];
                out[2] = z[i];
                out += 9;
            }
        }
        benchmark::DoNotOptimize(set.out.data());
    }
    state.counters["ns/particle"] =
        benchmark::Counter(double(kParticles) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: every byte of the four vertices, nothing else. What is the
// same for every particle (the normal facing the camera, the corners'
// texture coordinates) is copied from a template in whole vector stores;
// the positions along the camera's right and up axes and the colour are
// written over it.
void FloorQuads(const ParticleStorage& s, std::uint32_t first, std::uint32_t count, std::uint8_t* bytes)
{
    const float* x = s.Get(ParticleStorage::kPositionX);
    const float* y = s.Get(ParticleStorage::kPositionY);
    const float* z = s.Get(ParticleStorage::kPositionZ);
    const float* size = s.Get(ParticleStorage::kStartSizeX);
    const std::uint32_t* color = s.Get(ParticleStorage::kColor);
    // The identity camera of the kernel's jobs: right x, up y, the normal z.
    const float right[3] = {1.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    const float corner[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    alignas(16) float pattern[36] = {};
    for (int k = 0; k < 4; ++k)
    {
        pattern[9 * k + 5] = 1.0f;
        pattern[9 * k + 7] = uv[k][0];
        pattern[9 * k + 8] = uv[k][1];
    }
    __m128 fixed[9];
    for (int q = 0; q < 9; ++q)
        fixed[q] = _mm_load_ps(pattern + 4 * q);
    float* out = reinterpret_cast<float*>(bytes);
    for (std::uint32_t i = first; i < first + count; ++i, out += 36)
    {
        for (int q = 0; q < 9; ++q)
            _mm_storeu_ps(out + 4 * q, fixed[q]);
        const float h = 0.5f * size[i];
        float c;
        std::memcpy(&c, &color[i], 4);
        for (int k = 0; k < 4; ++k)
        {
            const float a = corner[k][0] * h, b = corner[k][1] * h;
            out[9 * k + 0] = x[i] + right[0] * a + up[0] * b;
            out[9 * k + 1] = y[i] + right[1] * a + up[1] * b;
            out[9 * k + 2] = z[i] + right[2] * a + up[2] * b;
            out[9 * k + 6] = c;
        }
    }
}

void BM_QuadFloorSingle(benchmark::State& state)
{
    Set& set = Data();
    for (auto _ : state)
    {
        FloorQuads(*set.storage[0], 0, kParticles, set.out.data());
        benchmark::DoNotOptimize(set.out.data());
    }
}

struct FloorQuarter
{
    const ParticleStorage* storage;
    std::uint8_t* out;
};

void RunFloorQuarter(void* userData, unsigned index)
{
    FloorQuarter& q = static_cast<FloorQuarter*>(userData)[index];
    FloorQuads(*q.storage, 0, kParticles / kWorkers, q.out);
}

void BM_QuadFloorFourWorkers(benchmark::State& state)
{
    Set& set = Data();
    FloorQuarter quarters[kWorkers];
    for (int w = 0; w < kWorkers; ++w)
        quarters[w] = FloorQuarter{set.storage[w + 1], set.out.data() + size_t(w) * (kParticles / kWorkers) * 4 * 36};
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &RunFloorQuarter, quarters, kWorkers);
        SyncFence(fence);
        benchmark::DoNotOptimize(set.out.data());
    }
}
}

BENCHMARK(BM_QuadKernelSingle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadFloorSingle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadFloorFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QuadKernelFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainCornerLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Four jobs on a queue of four workers, as the goal names.
    LimitProcessorsForJobWorkers(kWorkers);
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_QuadKernelSingle", "BM_PlainCornerLoop", "(100,000 particles, one thread; goal at most 0.5)");
        r.PrintRatio("BM_QuadKernelFourWorkers", "BM_PlainCornerLoop", "(100,000 particles, four jobs; goal at most 0.2)");
        const double reference = r.Seconds("BM_PlainCornerLoop");
        const struct
        {
            const char *kernel, *floor, *what;
        } pairs[] = {{"BM_QuadKernelSingle", "BM_QuadFloorSingle", "one thread"}, {"BM_QuadKernelFourWorkers", "BM_QuadFloorFourWorkers", "four jobs"}};
        for (const auto& p : pairs)
        {
            const double kernel = r.Seconds(p.kernel), floor = r.Seconds(p.floor);
            if (kernel > 0 && floor > 0 && reference > 0)
                std::printf("floor (the whole vertex written plainly, %s) / plain loop time ratio: %.3f; the kernel is %.2fx its floor (goal: "
                            "within 1.25x)\n",
                            p.what, floor / reference, kernel / floor);
        }
    });
}
