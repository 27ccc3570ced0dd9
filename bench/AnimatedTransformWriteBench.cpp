// Writing an animator's evaluated transform values: 200 transforms below one
// root, each with a position, a rotation and a scale target, of which a
// tenth move from one frame to the next. Against a plain loop that stores
// the same values into an array of local TRS records and compares them. Both
// report the time per value; the ratio is the writer over the plain loop.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Animation/AnimatedValueWriters.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kTransforms = 200;
// 200 transforms with three targets each make 600 values, the divisor behind the time per value in
// both benchmarks.
constexpr int kValues = kTransforms * 3;

// Two frames of values: every tenth transform is somewhere else in the
// second.
struct Frames
{
    std::vector<float3> positions[2];
    std::vector<float4> rotations[2];
    std::vector<float3> scales[2];
    ValueArray arrays[2];
    Frames()
    {
        for (int f = 0; f < 2; ++f)
        {
            for (int i = 0; i < kTransforms; ++i)
            {
                // Only y of the positions of transforms 0, 10, ... 190 differs between the frames:
                // transform 10 goes from (10, 0, 0) to (10, 1, 0). That is 20 changed values out
                // of 600; rotations and scales are equal in both frames.
                const float moved = (f == 1 && i % 10 == 0) ? 1.0f : 0.0f;
                positions[f].push_back(float3((float)i, moved, 0));
                rotations[f].push_back(float4(0, 0, 0, 1));
                scales[f].push_back(float3(1, 1, 1));
            }
            arrays[f].m_PositionValues.Assign(positions[f].data(), kTransforms);
            arrays[f].m_QuaternionValues.Assign(rotations[f].data(), kTransforms);
            arrays[f].m_ScaleValues.Assign(scales[f].data(), kTransforms);
        }
    }
};

void BM_WriteTransformValues(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count;
    // static keeps the input from being rebuilt on each call.
    static Frames frames;
    GameObject* root = CreateGameObject("Root", true, 0, "Transform", nullptr);
    std::vector<BoundCurve> targets;
    for (int i = 0; i < kTransforms; ++i)
    {
        Transform* t = CreateGameObject("Bone", true, 0, "Transform", nullptr)->QueryComponent<Transform>();
        t->SetParent(root->QueryComponent<Transform>());
        // The targets are interleaved by transform, so bone 5 has entries 15, 16 and 17. Within
        // one kind they follow the same transform order as the values in Frames.
        for (int kind : {kBindTransformPosition, kBindTransformRotation, kBindTransformScale})
        {
            BoundCurve target;
            target.targetObject = t;
            target.kind = kind;
            targets.push_back(target);
        }
    }
    AnimatorPropertyBinding binding;
    binding.transformCount = targets.size();
    // Taken only after the last push_back, since a growing vector would move its storage. The
    // vector has to stay unchanged while the loop uses the binding.
    binding.transformTargets = targets.data();
    int frame = 0;
    for (auto _ : state)
    {
        WriteTransformValues(binding, frames.arrays[frame], nullptr, 0);
        // Switching frames makes each pass write values that differ from the last ones in 20
        // places; with a single frame, later passes would have nothing to change.
        frame ^= 1;
    }
    DestroyObjectHighLevel(root, true);
    // The rate counter multiplies 600 by the iterations and divides by the time, and the inversion
    // turns that into time per value: a pass of 6 us gives 10 ns.
    state.counters["per_value"] = benchmark::Counter((double)kValues, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_StoreAndCompareTRS(benchmark::State& state)
{
    static Frames frames;
    // Kept across passes, so that each comparison is against the values of the previous frame.
    std::vector<TransformTRS> locals(kTransforms);
    std::vector<uint64_t> changed(kTransforms);
    int frame = 0;
    for (auto _ : state)
    {
        const ValueArray& values = frames.arrays[frame];
        for (int i = 0; i < kTransforms; ++i)
        {
            TransformTRS& trs = locals[(size_t)i];
            const float3& p = values.m_PositionValues[(uint32_t)i];
            const float4& q = values.m_QuaternionValues[(uint32_t)i];
            const float3& s = values.m_ScaleValues[(uint32_t)i];
            // Bit 1 stands for position, 2 for rotation and 4 for scale. Each comparison must come
            // before the store that overwrites the old value. Once both frames have been through,
            // transform 10 yields 1 on each pass and transform 11 yields 0.
            uint64_t bits = 0;
            if (trs.t.x != p.x || trs.t.y != p.y || trs.t.z != p.z)
                bits |= 1;
            trs.t = Vector4f(p.x, p.y, p.z, 0);
            if (trs.q.x != q.x || trs.q.y != q.y || trs.q.z != q.z || trs.q.w != q.w)
                bits |= 2;
            trs.q = Quaternionf(q.x, q.y, q.z, q.w);
            if (trs.s.x != s.x || trs.s.y != s.y || trs.s.z != s.z)
                bits |= 4;
            trs.s = Vector4f(s.x, s.y, s.z, 0);
            // Bits gather over all passes and are not cleared, which gives the comparisons a
            // result that has to be kept.
            changed[(size_t)i] |= bits;
        }
        // Exposing both arrays and clobbering memory forces the stores to happen in every pass.
        benchmark::DoNotOptimize(locals.data());
        benchmark::DoNotOptimize(changed.data());
        benchmark::ClobberMemory();
        frame ^= 1;
    }
    state.counters["per_value"] = benchmark::Counter((double)kValues, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

BENCHMARK(BM_WriteTransformValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAndCompareTRS)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // The results are looked up by name, so renaming a benchmark function means changing these
        // strings too.
        reporter.PrintRatio("BM_WriteTransformValues", "BM_StoreAndCompareTRS",
                            "(200 transforms' positions, rotations and scales, a tenth changing, against a plain "
                            "store-and-compare loop)");
    });
}
