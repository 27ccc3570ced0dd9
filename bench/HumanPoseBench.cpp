// Humanoid pose blending and channel lookup against plain references in the
// same run: HumanPoseBlendMasked of 10,000 pose pairs under the full mask
// against a loop of float lerps over the same 328 floats per pose, and
// FindHumanCurveIndex of the 200 channel hashes against a
// std::unordered_map<uint32_t, int>.

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/HumanCurveNames.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Utilities/CRC32.h"
#include "bench/BenchMain.h"

namespace
{
// Poses handled per iteration; also the item count, so both blend benchmarks report a rate in
// poses.
constexpr int kPoses = 10000;
// The blended floats of one pose in the reference loop.
constexpr size_t kFloatsPerPose = 328;

// Holds the inputs of both blend benchmarks: whole poses for the engine's blend, and flat float
// arrays for the reference loop.
struct Poses
{
    std::vector<HumanPose> dst, src;
    std::vector<float> plainDst, plainSrc;
};

Poses& Setup()
{
    // Built once, on the first call, and kept until the process ends. The setup runs before the
    // timing loops, so it is not measured.
    static Poses* s_Poses = [] {
        Poses* p = new Poses();
        p->dst.resize(kPoses);
        p->src.resize(kPoses);
        // Gives each source pose different muscle values: pose 2, muscle 3 gets 0.001 * (2 + 3) =
        // 0.005. The other fields, and all of dst, keep what HumanPose starts with.
        for (int i = 0; i < kPoses; ++i)
            for (int m = 0; m < human::kMuscleCount; ++m)
                p->src[i].m_DoFArray[m] = 0.001f * (float)(i + m);
        // Each flat array holds 10,000 * 328 = 3,280,000 floats, about 13 MB.
        p->plainDst.assign((size_t)kPoses * kFloatsPerPose, 0.0f);
        p->plainSrc.assign((size_t)kPoses * kFloatsPerPose, 0.5f);
        return p;
    }();
    return *s_Poses;
}

void BM_HumanPoseBlendMasked(benchmark::State& state)
{
    Poses& p = Setup();
    const HumanPoseMask full = GetFullHumanPoseMask();
    for (auto _ : state)
    {
        // The weight 0.3 matches the factor in the reference loop. dst is not reset between
        // iterations, so each pass blends onto the result of the one before.
        for (int i = 0; i < kPoses; ++i)
            HumanPoseBlendMasked(p.dst[i], p.src[i], full, 0.3f);
        benchmark::DoNotOptimize(p.dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoses);
}

void BM_PlainFloatLerp(benchmark::State& state)
{
    Poses& p = Setup();
    for (auto _ : state)
    {
        float* d = p.plainDst.data();
        const float* s = p.plainSrc.data();
        // Works in place, so values creep towards the source's 0.5 over the iterations: 0, then
        // 0.15, then 0.255. The cost per float does not depend on how far they have come.
        for (size_t i = 0; i < p.plainDst.size(); ++i)
            d[i] = 0.7f * d[i] + 0.3f * s[i];
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * kPoses);
}

// The same hashes drive both lookups; the map serves the reference one and gives each hash its
// position in the name list.
struct Hashes
{
    std::vector<uint32_t> hashes;
    std::unordered_map<uint32_t, int> map;
};

const Hashes& HashSetup()
{
    static Hashes* s_Hashes = [] {
        Hashes* h = new Hashes();
        const dynamic_array<core::string>& names = GetHumanCurveNames();
        for (size_t i = 0; i < names.size(); ++i)
        {
            // Hashes the characters of the name without the terminating zero, as size() does not
            // count it.
            const uint32_t hash = Crc32End(Crc32UpdateBytes(Crc32Begin(), names[i].c_str(), names[i].size()));
            h->hashes.push_back(hash);
            // emplace keeps the first index if two names share a hash, while the vector would hold
            // that hash twice.
            h->map.emplace(hash, (int)i);
        }
        return h;
    }();
    return *s_Hashes;
}

void BM_FindHumanCurveIndex(benchmark::State& state)
{
    const Hashes& h = HashSetup();
    for (auto _ : state)
    {
        // Summing the results gives the lookups a visible use, so the compiler cannot drop them.
        int64_t total = 0;
        for (uint32_t hash : h.hashes)
            total += FindHumanCurveIndex(hash);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)h.hashes.size());
}

void BM_UnorderedMapCurveIndex(benchmark::State& state)
{
    const Hashes& h = HashSetup();
    for (auto _ : state)
    {
        int64_t total = 0;
        // The iterator is dereferenced without a test against end(), which holds because each hash
        // in the vector was also put in the map.
        for (uint32_t hash : h.hashes)
            total += h.map.find(hash)->second;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)h.hashes.size());
}

BENCHMARK(BM_HumanPoseBlendMasked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFloatLerp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindHumanCurveIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapCurveIndex)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_HumanPoseBlendMasked", "BM_PlainFloatLerp", "(10,000 full-mask pose blends, per pose)");
        reporter.PrintRatio("BM_FindHumanCurveIndex", "BM_UnorderedMapCurveIndex", "(200 channel lookups)");
    });
}
