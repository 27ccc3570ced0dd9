// The particle system's animated properties against the plain single-thread
// loop a user would write instead: a std::unordered_map<std::string, float*>
// looked up by the same 339 names and stored through.
// - Headline, what a clip playing on a system runs: all 339 names resolved
//   and bound once, then 1,000 frames writing one value to each, against
//   1,000 rounds of the map's look-ups and stores.
// - Every round resolving and binding each name again before its write,
//   against one round of the map.
// Prints the time per property written and both ratios; the goal is at
// most 1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "bench/BenchMain.h"

namespace
{
// Compares writing properties through the binding interface with storing through a string map.
// Setup creates one particle system and takes the names from the property definition table, so
// both sides walk the same names in the same order. The binding side goes from name to
// GenericBinding to BoundCurve and then writes through the BoundCurve; the map side goes from
// string to float pointer. One pair of benchmarks covers kFrames rounds in an iteration and the
// other pair a single round, which is why main divides their times differently.
constexpr int kFrames = 1000;

struct Setup
{
    ParticleSystem* system = nullptr;
    std::vector<const char*> names;
    // The reference: the same names, each to a float of its own.
    std::vector<std::string> keys;
    std::vector<float> fields;
    std::unordered_map<std::string, float*> map;

    Setup()
    {
        GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", nullptr);
        system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
        size_t count = 0;
        const ParticlePropertyDefinition* rows = GetParticlePropertyDefinitions(count);
        // Sized in full before the loop takes addresses: the map keeps pointers into this vector,
        // and growing it later could move the floats and leave those pointers dangling.
        fields.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            names.push_back(rows[i].name);
            keys.emplace_back(rows[i].name);
            map.emplace(keys.back(), &fields[i]);
        }
    }
};

Setup& GetSetup()
{
    static Setup* s_Setup = new Setup();
    return *s_Setup;
}

// SkipWithError only marks the run as failed and does not leave the benchmark function, so callers
// must test for null and return themselves.
const ParticleSystemPropertyBinding* BindingOrSkip(benchmark::State& state)
{
    const ParticleSystemPropertyBinding* binding = GetParticleSystemPropertyBinding();
    if (binding == nullptr)
        state.SkipWithError("no animation module: nothing binds");
    return binding;
}

// Binds only after the name has resolved, since BindValue takes the GenericBinding that
// GenerateBinding fills. A name failing either step is left out, so bound can end up shorter than
// names. clear keeps the vector's capacity, so the caller's reserve still serves on each later
// iteration.
void ResolveAndBind(const ParticleSystemPropertyBinding& binding, Setup& s, std::vector<BoundCurve>& bound)
{
    bound.clear();
    for (const char* name : s.names)
    {
        GenericBinding generic;
        BoundCurve curve;
        if (binding.GenerateBinding(name, false, generic) && binding.BindValue(*s.system, generic, curve) != nullptr)
            bound.push_back(curve);
    }
}

// A value that the clamps of every property leave as it is.
float NextValue(float value)
{
    // Climbs from 0.25 in steps of 0.001 and drops back on reaching 0.5, after about 250 calls, so
    // consecutive rounds write different values.
    return value < 0.5f ? value + 0.001f : 0.25f;
}

void BM_ParticlePropertyBindOnceThen1000Frames(benchmark::State& state)
{
    Setup& s = GetSetup();
    const ParticleSystemPropertyBinding* binding = BindingOrSkip(state);
    if (binding == nullptr)
        return;
    std::vector<BoundCurve> bound;
    bound.reserve(s.names.size());
    float value = 0.25f;
    for (auto _ : state)
    {
        // Resolving is inside the timed loop on purpose: its cost is counted once and spread over
        // the kFrames rounds that follow.
        ResolveAndBind(*binding, s, bound);
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (const BoundCurve& curve : bound)
                binding->SetFloatValue(curve, value);
            value = NextValue(value);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticlePropertyBindOnceThen1000Frames)->Unit(benchmark::kMillisecond);

void BM_ParticlePropertyMap1000Rounds(benchmark::State& state)
{
    Setup& s = GetSetup();
    float value = 0.25f;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (const std::string& key : s.keys)
            {
                // find, unlike operator[], would not insert a missing key, so the map keeps its
                // size while it is timed.
                auto it = s.map.find(key);
                if (it != s.map.end())
                    *it->second = value;
            }
            value = NextValue(value);
            // Makes the compiler treat the stores as observed in each round; otherwise it could
            // drop values that the next round overwrites.
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_ParticlePropertyMap1000Rounds)->Unit(benchmark::kMillisecond);

void BM_ParticlePropertyResolveEachWrite(benchmark::State& state)
{
    Setup& s = GetSetup();
    const ParticleSystemPropertyBinding* binding = BindingOrSkip(state);
    if (binding == nullptr)
        return;
    float value = 0.25f;
    for (auto _ : state)
    {
        for (const char* name : s.names)
        {
            GenericBinding generic;
            BoundCurve bound;
            // Both objects are new for each name, so no earlier look-up is reused.
            if (binding->GenerateBinding(name, false, generic) && binding->BindValue(*s.system, generic, bound) != nullptr)
                binding->SetFloatValue(bound, value);
        }
        value = NextValue(value);
        benchmark::ClobberMemory();
    }
}
// The count is fixed because one iteration is a single round: 1,000 iterations make as many rounds
// as one iteration of the headline benchmark.
BENCHMARK(BM_ParticlePropertyResolveEachWrite)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_ParticlePropertyMapOneRound(benchmark::State& state)
{
    Setup& s = GetSetup();
    float value = 0.25f;
    for (auto _ : state)
    {
        for (const std::string& key : s.keys)
        {
            auto it = s.map.find(key);
            if (it != s.map.end())
                *it->second = value;
        }
        value = NextValue(value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticlePropertyMapOneRound)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double properties = double(kParticleSystemPropertyCount);
        // An iteration here writes each property kFrames times, so both factors divide the time:
        // with 339 properties, 3.39 ms is 10 ns per write. A benchmark with no measured time
        // prints nothing.
        for (const char* name : {"BM_ParticlePropertyBindOnceThen1000Frames", "BM_ParticlePropertyMap1000Rounds"})
            if (reporter.Seconds(name) > 0)
                std::printf("%s: %.1f ns per property written\n", name, reporter.Seconds(name) * 1e9 / (properties * kFrames));
        // One round per iteration, so only the property count divides: 3.39 microseconds is 10 ns
        // per write.
        for (const char* name : {"BM_ParticlePropertyResolveEachWrite", "BM_ParticlePropertyMapOneRound"})
            if (reporter.Seconds(name) > 0)
                std::printf("%s: %.1f ns per property written\n", name, reporter.Seconds(name) * 1e9 / properties);
        reporter.PrintRatio("BM_ParticlePropertyBindOnceThen1000Frames", "BM_ParticlePropertyMap1000Rounds",
                            "(headline: 339 names bound once, 1,000 frames written; goal at most 1)");
        reporter.PrintRatio("BM_ParticlePropertyResolveEachWrite", "BM_ParticlePropertyMapOneRound",
                            "(each name resolved and bound again before its write)");
    });
}
