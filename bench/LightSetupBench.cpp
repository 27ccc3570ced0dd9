// The per-frame light work of the forward loop against the same arithmetic
// done plainly: the shader record and falloff of 1,000 lights of every type,
// against a loop that writes the same values into a flat array; and the
// light manager's transform refresh after 100 of 1,000 lights moved, against
// a loop over the moved ones that recomputes their cached matrices.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kLights = 1000;
    constexpr int kMoved = 100;

    // The inverted rate is the time of one iteration divided by lights * 1e-9. An iteration of 50
    // microseconds over 1,000 lights gives 5e-5 / 1e-6 = 50 ns per light. The count passed in must
    // be the number of lights the result is to be spread over.
    void PerLight(benchmark::State& state, int lights)
    {
        // Seconds per light scaled to nanoseconds.
        state.counters["ns/light"] = benchmark::Counter(
            lights * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // Made once and kept for the life of the process, so both record benchmarks read the same
    // inputs and the allocation stays outside their loops.
    std::vector<LightSharedData*>& Records()
    {
        static std::vector<LightSharedData*>* s_Records = [] {
            auto* records = new std::vector<LightSharedData*>();
            for (int i = 0; i < kLights; ++i)
            {
                LightSharedData* d = NewSharedRecord<LightSharedData>(kMemDefault);
                // Cycles through types 0 to 4, 200 lights of each, so the branches on type below
                // are all taken.
                d->m_Type = i % 5;
                // Starts at 1 and never reaches 0, because the attenuation divides by the square
                // of the range.
                d->m_Range = 1.0f + (float)(i % 13);
                d->m_SpotAngle = 10.0f + (float)(i % 90);
                d->m_FinalColor = ColorRGBAf(0.1f * (float)(i % 10), 0.5f, 1.5f, 1.0f);
                d->m_LocalToWorld.SetTranslate(Vector3f((float)i, (float)(i % 7), 2.0f));
                records->push_back(d);
            }
            return records;
        }();
        return *s_Records;
    }

    void BM_LightShaderRecords(benchmark::State& state)
    {
        std::vector<LightSharedData*>& records = Records();
        std::vector<LightShaderRecord> out(records.size());
        for (auto _ : state)
        {
            float total = 0.0f;
            for (size_t i = 0; i < records.size(); ++i)
            {
                ComputeLightShaderRecord(*records[i], out[i]);
                // The samples run from 0 to 0.99 and cover both the plain curve and its fade to
                // zero. Their sum is kept so the calls cannot be dropped.
                total += LightFalloff((float)(i % 100) * 0.01f);
            }
            benchmark::DoNotOptimize(total);
            benchmark::DoNotOptimize(out.data());
        }
        PerLight(state, kLights);
    }

    // The same values by hand: position, direction, colour, range and the
    // type's attenuation and cone, then the falloff sample.
    void BM_PlainLightRecords(benchmark::State& state)
    {
        std::vector<LightSharedData*>& records = Records();
        std::vector<float> flat(records.size() * 16);
        for (auto _ : state)
        {
            float total = 0.0f;
            for (size_t i = 0; i < records.size(); ++i)
            {
                const LightSharedData& d = *records[i];
                float* o = &flat[i * 16];
                const Matrix4x4f& m = d.m_LocalToWorld;
                // Types 3 and 4 take their range from the area field; types 0 to 2 use m_Range.
                const bool area = d.m_Type > 2;
                const float range = area ? d.m_AreaLightRange : d.m_Range;
                // Type 1 stores the matrix's third axis, elements 8 to 10, with w = 0. The other
                // types store the translation, elements 12 to 14, with w = 1, so one four-float
                // slot serves for both a direction and a position.
                o[0] = d.m_Type == 1 ? m[8] : m[12];
                o[1] = d.m_Type == 1 ? m[9] : m[13];
                o[2] = d.m_Type == 1 ? m[10] : m[14];
                o[3] = d.m_Type == 1 ? 0.0f : 1.0f;
                // Only type 0 needs an axis for its cone; the others get the fixed vector (1, 0,
                // 0).
                o[4] = d.m_Type == 0 ? m[8] : 1.0f;
                o[5] = d.m_Type == 0 ? m[9] : 0.0f;
                o[6] = d.m_Type == 0 ? m[10] : 0.0f;
                o[7] = 0.0f;
                o[8] = d.m_FinalColor.r;
                o[9] = d.m_FinalColor.g;
                o[10] = d.m_FinalColor.b;
                o[11] = d.m_FinalColor.a;
                o[12] = range;
                // A range of 5 gives 25 / 25 = 1. Type 1 gets 0 and so does not weaken with
                // distance.
                o[13] = d.m_Type == 1 ? 0.0f : 25.0f / (range * range);
                // No real cone angle is negative, so -1 marks a light without a cone.
                o[14] = d.m_Type == 0 ? d.m_SpotAngle : -1.0f;
                o[15] = (float)d.m_Type;
                const float x = (float)(i % 100) * 0.01f;
                float f = 1.0f / (1.0f + 25.0f * x);
                // From 0.64 on, the curve is scaled by a factor that falls from 1 to 0 at x = 1,
                // which avoids a step at the edge of the range. At x = 0.8 the base 1 / 21 =
                // 0.0476 is multiplied by about 0.556 and gives 0.0265.
                if (x >= 0.64000005f)
                    f = x > 1.0f ? 0.0f : f * (1.0f + (x - 0.64000005f) / -0.35999995f);
                total += f;
            }
            benchmark::DoNotOptimize(total);
            benchmark::DoNotOptimize(flat.data());
        }
        PerLight(state, kLights);
    }

    struct LitScene
    {
        std::vector<Light*> lights;
        std::vector<Transform*> transforms;
    };
    // One scene serves both refresh benchmarks, which move the same lights in it.
    LitScene& Scene()
    {
        static LitScene* s_Scene = [] {
            auto* scene = new LitScene();
            for (int i = 0; i < kLights; ++i)
            {
                // The component names are a variable argument list, which the nullptr ends.
                GameObject* object = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
                scene->lights.push_back(object->QueryComponent<Light>());
                scene->transforms.push_back(object->QueryTransform());
            }
            // Takes in the changes that creation itself caused, so the first timed refresh does
            // not have to handle all 1,000 lights.
            GetLightManager()->UpdateChangedTransforms();
            return scene;
        }();
        return *s_Scene;
    }

    void BM_LightManagerRefresh(benchmark::State& state)
    {
        LitScene& scene = Scene();
        float step = 0.0f;
        for (auto _ : state)
        {
            // Gives the moved lights a new x each iteration, so that every SetPosition is a real
            // change.
            step += 1.0f;
            // Moves every tenth light, indices 0, 10, up to 990, so the changed ones are scattered
            // through the scene. kLights must stay a multiple of kMoved for this even spread.
            for (int i = 0; i < kMoved; ++i)
                scene.transforms[(size_t)i * (kLights / kMoved)]->SetPosition(Vector3f(step, (float)i, 0.0f));
            GetLightManager()->UpdateChangedTransforms();
            float total = 0.0f;
            GetLightManager()->ForEachLight([&total](Light& light) { total += light.GetLightData().m_ShaderRecord.range; });
            benchmark::DoNotOptimize(total);
        }
        // The time is divided by the 100 moved lights, though it also contains the walk over the
        // manager's lights.
        PerLight(state, kMoved);
    }

    // The moved transforms by hand: set, read the matrices back, redo the
    // shader record.
    void BM_PlainMovedLights(benchmark::State& state)
    {
        LitScene& scene = Scene();
        // Two matrices per moved light, local-to-world at the even index and its counterpart at
        // the odd one.
        std::vector<Matrix4x4f> matrices(kMoved * 2);
        std::vector<LightShaderRecord> records(kMoved);
        float step = 0.0f;
        for (auto _ : state)
        {
            step += 1.0f;
            for (int i = 0; i < kMoved; ++i)
            {
                const size_t index = (size_t)i * (kLights / kMoved);
                Transform* transform = scene.transforms[index];
                transform->SetPosition(Vector3f(step, (float)i, 0.0f));
                matrices[(size_t)i * 2] = transform->GetLocalToWorldMatrixNoScale();
                matrices[(size_t)i * 2 + 1] = transform->GetWorldToLocalMatrixNoScale();
                ComputeLightShaderRecord(scene.lights[index]->GetLightData(), records[(size_t)i]);
            }
            benchmark::DoNotOptimize(matrices.data());
            benchmark::DoNotOptimize(records.data());
        }
        PerLight(state, kMoved);
    }

    BENCHMARK(BM_LightShaderRecords)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainLightRecords)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_LightManagerRefresh)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainMovedLights)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_LightShaderRecords", "BM_PlainLightRecords", "(1,000 lights of every type: record and falloff)");
        reporter.PrintRatio("BM_LightManagerRefresh", "BM_PlainMovedLights",
                            "(100 of 1,000 lights moved: refresh and walk)");
    });
}
