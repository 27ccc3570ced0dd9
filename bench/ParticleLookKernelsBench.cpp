// The texture-sheet frame kernel over lifetime (whole sheet, the default
// frames-over-time ramp in its polynomial form, a random start frame between
// two constants) and the colour-by-speed kernel (a blended three-key
// gradient) over 100,000 particles, each against a plain single-thread loop
// of the same formulas through AnimationCurve::Evaluate and the gradient's
// own evaluation (four particles per call, its only form). Prints the time
// per particle and the ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "bench/BenchMain.h"

namespace
{
constexpr std::uint32_t kParticles = 100000;

// Inputs and output buffers shared by the four benchmarks. Each kernel and its scalar loop write
// to the same buffer, so a result lasts only until the next run.
struct Set
{
    ParticleStorage* storage = nullptr;
    UVModule sheet;
    ColorBySpeedModule colorBySpeed;
    std::vector<float> frames;
    std::vector<std::uint32_t> colors;
};

Set& Data()
{
    static Set* s_Set = [] {
        Set* set = new Set();
        ParticleStorage* s = ParticleStorage::Create(kMemParticles);
        s->Reserve(kParticles);
        s->SetSize(kParticles);
        for (std::uint32_t i = 0; i < kParticles; ++i)
        {
            // Ages repeat every 1,000 particles, from 0 to 99.9 percent.
            s->Get(ParticleStorage::kAgePercent)[i] = float(i % 1000) * 0.1f;
            s->Get(ParticleStorage::kInvStartLifetime)[i] = 0.5f;
            // The product wraps modulo 2^32, which is well defined for unsigned values. The
            // multiplier is odd, so no two particles get the same seed.
            s->Get(ParticleStorage::kRandomSeed)[i] = i * 2654435761u;
            s->Get(ParticleStorage::kColor)[i] = 0xFFC08040u;
            // Speeds run from 0 to about 2.06 (x up to 1.8, y up to 1.0), slightly past the
            // module's range of 0 to 2, so the upper clamp is exercised too.
            s->Get(ParticleStorage::kVelocityX)[i] = float(i % 37) * 0.05f;
            s->Get(ParticleStorage::kVelocityY)[i] = float(i % 11) * 0.1f;
            s->Get(ParticleStorage::kVelocityZ)[i] = 0.0f;
            for (int c = 0; c < 3; ++c)
                s->Get(ParticleStorage::FloatChannel(ParticleStorage::kAnimatedVelocityX + c))[i] = 0.0f;
        }
        set->storage = s;
        set->sheet.enabled = true;
        set->sheet.cycles = 2.0f;
        // The frames-over-time curve is not touched here, so both frame benchmarks run on the
        // module's default.
        set->sheet.startFrame.Reset(MinMaxCurveMode::TwoConstants, 0.5f);
        set->colorBySpeed.enabled = true;
        set->colorBySpeed.range = Vector2f(0.0f, 2.0f);
        // Creates the gradient that the scalar loop later fetches with FindMaxGradient and
        // dereferences without a null check.
        Gradient& g = set->colorBySpeed.gradient.GetOrCreateMaxGradient();
        g.m_NumColorKeys = 3;
        g.m_Keys[0] = ColorRGBAf(1, 0, 0, 1);
        g.m_Keys[1] = ColorRGBAf(0, 1, 0, 1);
        g.m_Keys[2] = ColorRGBAf(0, 0, 1, 1);
        g.m_ColorTimes[0] = 0;
        g.m_ColorTimes[1] = 30000;
        g.m_ColorTimes[2] = 65535;
        // Four elements more than there are particles leave room for a group of four that runs
        // past the last one.
        set->frames.resize(kParticles + 4);
        set->colors.resize(kParticles + 4);
        return set;
    }();
    return *s_Set;
}

void CountParticles(benchmark::State& state)
{
    // The rate is particles per second and kInvert turns it into seconds per particle: 100
    // iterations in 0.02 s are 5e8 per second, shown as 2e-9. It has to be called after the timed
    // loop, when iterations() has its final count.
    state.counters["ns/particle"] =
        benchmark::Counter(double(kParticles) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameKernelOverLifetime(benchmark::State& state)
{
    Set& set = Data();
    for (auto _ : state)
    {
        set.sheet.Update(*set.storage, set.frames.data());
        benchmark::DoNotOptimize(set.frames.data());
    }
    CountParticles(state);
}

// The same formula per particle through the keyed curve.
void BM_FrameScalarLoop(benchmark::State& state)
{
    Set& set = Data();
    const ParticleStorage& s = *set.storage;
    const AnimationCurve& curve = const_cast<UVModule&>(set.sheet).frameOverTime.GetMaxCurve();
    // Evaluate gives the bare curve value, so the scalar is fetched once here and multiplied in by
    // hand.
    const float scalar = set.sheet.frameOverTime.GetScalar();
    const float lo = set.sheet.startFrame.GetMinScalar(), hi = set.sheet.startFrame.GetScalar();
    const float* age = s.Get(ParticleStorage::kAgePercent);
    const std::uint32_t* seed = s.Get(ParticleStorage::kRandomSeed);
    for (auto _ : state)
    {
        float* out = set.frames.data();
        for (std::uint32_t i = 0; i < kParticles; ++i)
        {
            // The start depends only on the particle's seed and the salt, so it is the same in
            // every iteration. It lies between the two constants, lo for a random value of 0.
            const float start = lo + ParticleRandom01(seed[i], ParticleSalts::kTextureSheetStartFrame) * (hi - lo);
            const float v = start + set.sheet.cycles * (curve.Evaluate(age[i] * 0.01f) * scalar);
            // Keeps the fractional part, so the frame position wraps at the end of the sheet. A
            // start of 0.3 and a curve product of 0.6 over 2 cycles give 1.5, stored as 0.5; -0.25
            // would become 0.75.
            out[i] = v - std::floor(v);
        }
        benchmark::DoNotOptimize(set.frames.data());
    }
    CountParticles(state);
}

void BM_ColorBySpeedKernel(benchmark::State& state)
{
    Set& set = Data();
    for (auto _ : state)
    {
        // The copy is inside the timed loop here and in the scalar version, so both sides pay for
        // it.
        std::memcpy(set.colors.data(), set.storage->Get(ParticleStorage::kColor), size_t(kParticles) * 4);
        set.colorBySpeed.Update(*set.storage, set.colors.data());
        benchmark::DoNotOptimize(set.colors.data());
    }
    CountParticles(state);
}

// Speed, position, the gradient's own evaluation and a rounded multiply.
void BM_ColorBySpeedScalarLoop(benchmark::State& state)
{
    Set& set = Data();
    const ParticleStorage& s = *set.storage;
    const Gradient& gradient = *set.colorBySpeed.gradient.FindMaxGradient();
    // Rewrites (speed - min) / (max - min) as offset + speed * scale, which saves a subtraction
    // and a division per particle. The two ends of the range must differ. For 0 to 2 the scale is
    // 0.5 and the offset 0, so speed 1.5 lands at 0.75.
    const float scale = 1.0f / (set.colorBySpeed.range.y - set.colorBySpeed.range.x);
    const float offset = -set.colorBySpeed.range.x * scale;
    const float* v[3] = {s.Get(ParticleStorage::kVelocityX), s.Get(ParticleStorage::kVelocityY), s.Get(ParticleStorage::kVelocityZ)};
    const float* a[3] = {s.Get(ParticleStorage::kAnimatedVelocityX), s.Get(ParticleStorage::kAnimatedVelocityY),
                         s.Get(ParticleStorage::kAnimatedVelocityZ)};
    for (auto _ : state)
    {
        // The colours below are multiplied in place; without a fresh copy they would be tinted
        // again in each iteration and fade towards black.
        std::memcpy(set.colors.data(), s.Get(ParticleStorage::kColor), size_t(kParticles) * 4);
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(set.colors.data());
        // Steps by four because Evaluate4 takes four positions. There is no loop for a remainder,
        // so kParticles has to stay a multiple of four or the reads would pass the last particle.
        for (std::uint32_t i = 0; i < kParticles; i += 4)
        {
            float t[4];
            for (int l = 0; l < 4; ++l)
            {
                const float x = v[0][i + l] + a[0][i + l], y = v[1][i + l] + a[1][i + l], z = v[2][i + l] + a[2][i + l];
                // Clamps to the gradient's ends: the top speed of about 2.06 would give 1.03 and
                // becomes 1.
                t[l] = std::fmin(1.0f, std::fmax(0.0f, offset + std::sqrt(x * x + y * y + z * z) * scale));
            }
            const GradientColors4 g = gradient.Evaluate4(t);
            for (int l = 0; l < 4; ++l)
            {
                std::uint8_t* c = out + size_t(i + l) * 4;
                // Evaluate4 returns one array per channel; this gathers the four channels of
                // particle l in the byte order of the stored colour, red first.
                const float channels[4] = {g.r[l], g.g[l], g.b[l], g.a[l]};
                // Adding 0.5 before the truncating cast rounds to nearest: 64 * 0.7 = 44.8 becomes
                // 45. A channel of 1 leaves the byte unchanged, and as long as the gradient stays
                // within 0 to 1 the result fits in a byte.
                for (int k = 0; k < 4; ++k)
                    c[k] = std::uint8_t(float(c[k]) * channels[k] + 0.5f);
            }
        }
        benchmark::DoNotOptimize(set.colors.data());
    }
    CountParticles(state);
}
}

// The macro uses the function name as the benchmark name, and main asks for the ratios by these
// same strings, so a renamed function has to be renamed there too.
BENCHMARK(BM_FrameKernelOverLifetime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameScalarLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorBySpeedKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorBySpeedScalarLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_FrameKernelOverLifetime", "BM_FrameScalarLoop", "(100,000 particles, polynomial frames; goal at most 0.3)");
        r.PrintRatio("BM_ColorBySpeedKernel", "BM_ColorBySpeedScalarLoop", "(100,000 particles, blended gradient; goal at most 0.5)");
    });
}
