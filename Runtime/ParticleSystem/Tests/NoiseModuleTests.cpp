/*
 * Tests the particle noise from the bottom up: the gradient noise kernels, the cutting of a
 * particle range into jobs, the module's update over a particle cloud, and whole systems stepped
 * frame by frame. Kernel tests rebuild expected derivatives by hand from the permutation table or
 * compare the four-lane form with the one-point form. Module tests fill a NoiseCloud, run an
 * update on it and read the channels back, often next to a second cloud run with default settings.
 * Many comparisons are exact, so a change in rounding or in the order of operations can fail them.
 */
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Runtime/ParticleSystem/NoiseKernels.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/Tests/MotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace NoiseModuleTestsFile
{
using namespace MotionTestSupport;

// Puts one point in all four lanes, so a test may read whichever lane it likes and expect the same
// result.
NoisePoint Broadcast(float c1, float c2, float c3)
{
    NoisePoint p;
    for (int l = 0; l < 4; ++l)
    {
        p.c1[l] = c1;
        p.c2[l] = c2;
        p.c3[l] = c3;
    }
    return p;
}

// At frequency 1 the coordinates are lattice coordinates as they stand, and the chain-rule factor
// drops out of the derivatives.
const float kF1[4] = {1.0f, 1.0f, 1.0f, 1.0f};

TEST(NoiseSampling, LatticePointsAndCells)
{
    // The 256 entries are stored twice in a row. Nested lookups such as P[P[3] + 5] can therefore
    // run past 255 without a mask: an entry of 255 plus an index of 255 is 510, still inside the
    // 512.
    const std::int32_t* P = GetNoisePermutation();
    EXPECT_EQ(151, P[0]);
    EXPECT_EQ(151, P[256]);
    EXPECT_EQ(180, P[255]);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(P[i], P[i + 256]);

    // At a lattice point only the corner's gradient is left.
    const float f[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    // Times the frequency 2 this is lattice point (3, 5, 6), which is where the indices 3, 5 and 6
    // in the lookups below come from.
    const NoisePoint at = Broadcast(1.5f, 2.5f, 3.0f);
    // In one dimension the hash's lowest bit picks the slope's sign. The expected value has two
    // factors of 2: the kernel's output scale and the frequency, which enters because the
    // derivative is taken by the unscaled coordinate.
    const float g1 = (P[3] & 1) == 0 ? 1.0f : -1.0f;
    EXPECT_EQ(2.0f * 2.0f * g1, NoiseDerivatives1D(at, f).a[0]);
    const float s = 0.70710677f;
    const float g2[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {s, s}, {-s, s}, {s, -s}, {-s, -s}};
    // Two dimensions use the low three bits for one of eight directions. The output scale is
    // 1.4142135 here, and its rounding is why these checks use EXPECT_FLOAT_EQ.
    const float* g00 = g2[P[P[3] + 5] & 7];
    const NoiseDerivatives d2 = NoiseDerivatives2D(at, f);
    EXPECT_FLOAT_EQ(1.4142135f * 2.0f * g00[0], d2.a[1]);
    EXPECT_FLOAT_EQ(1.4142135f * 2.0f * g00[1], d2.b[1]);
    const float g3[16][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 0}, {-1, 0},
                             {0, 1}, {0, -1}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {0, -1}, {0, -1}};
    // The low four bits choose among sixteen gradients. The table lists two components of each, as
    // a and b are the derivatives along c1 and c2. There is no output scale, so just the frequency
    // 2 remains.
    const float* g000 = g3[P[P[P[3] + 5] + 6] & 15];
    const NoiseDerivatives d3 = NoiseDerivatives3D(at, f);
    EXPECT_EQ(2.0f * g000[0], d3.a[2]);
    EXPECT_EQ(2.0f * g000[1], d3.b[2]);

    // c f = -0.25: cell -1, fraction 0.75, indices 255 and 256.
    const float t = 0.75f;
    // Cell -1 wraps to index 255 and its right-hand corner is 256, the first entry of the repeated
    // half. P[255] is 180, even, so a0 = 1; P[256] is 151, odd, so a1 = -1.
    const float a0 = (P[255] & 1) == 0 ? 1.0f : -1.0f;
    const float a1 = (P[256] & 1) == 0 ? 1.0f : -1.0f;
    const float fade = (t * (t * t)) * (t * (t * 6.0f - 15.0f) + 10.0f);
    const float slope = (t * (t * 30.0f)) * (t * (t - 2.0f) + 1.0f);
    // Derivative of the faded blend of both corner ramps. With fade 0.896484375 and slope
    // 1.0546875 the bracket is -1.79296875 + 1 - 0.52734375 = -1.3203125, so the result is
    // -2.640625. Each step is an exact binary fraction, which is why EXPECT_EQ can be used.
    const float expected = 2.0f * (fade * (a1 - a0) + (a0 + slope * ((t - 1.0f) * a1 - t * a0)));
    EXPECT_EQ(expected, NoiseDerivatives1D(Broadcast(-0.25f, 0, 0), kF1).a[3]);
}

TEST(NoiseSampling, OneDimensionHasNoSecondDerivativeAndBadLanesStayInTheirLane)
{
    NoisePoint p = Broadcast(0, 0, 0);
    // An ordinary value, a negative one, one whose float spacing is far wider than a cell, and one
    // close to the largest float. The second derivative must be exactly 0 for each.
    const float odd[4] = {0.37f, -12.9f, 1e9f, 3e38f};
    std::memcpy(p.c1, odd, sizeof(odd));
    const NoiseDerivatives d = NoiseDerivatives1D(p, kF1);
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(0.0f, d.b[l]) << l;

    // A NaN in lane 1 only; coordinates far past the 32-bit range in lanes 2
    // and 3 keep every index inside the tables.
    NoisePoint q = Broadcast(0.3f, 0.6f, 0.9f);
    // The NaN sits in c1 because all three dimension counts read that coordinate, so the loop
    // below can expect it in each result.
    q.c1[1] = std::numeric_limits<float>::quiet_NaN();
    q.c2[2] = 1e30f;
    q.c3[3] = -1e30f;
    for (const NoiseDerivatives& r : {NoiseDerivatives1D(q, kF1), NoiseDerivatives2D(q, kF1), NoiseDerivatives3D(q, kF1)})
    {
        EXPECT_TRUE(std::isnan(r.a[1]));
        EXPECT_FALSE(std::isnan(r.a[0]));
    }
    // The same point without bad neighbours: lane 0 must match it exactly, so nothing may leak
    // from one lane into another.
    const NoiseDerivatives clean = NoiseDerivatives3D(Broadcast(0.3f, 0.6f, 0.9f), kF1);
    EXPECT_EQ(clean.a[0], NoiseDerivatives3D(q, kF1).a[0]);
}

TEST(NoiseSampling, FourLanesGiveWhatOnePointGives)
{
    // Each lane gets its own point and frequency, for example c1 = -7.3, -3.2, 0.9, 5.0, so that a
    // mix-up between lanes would change the results.
    NoisePoint p;
    float f[4];
    for (int l = 0; l < 4; ++l)
    {
        p.c1[l] = -7.3f + 4.1f * float(l);
        p.c2[l] = 0.77f * float(l * l);
        p.c3[l] = 130.0f - 11.5f * float(l);
        f[l] = 0.5f + float(l);
    }
    // NaN compares unequal to itself, so a pair of NaNs has to be accepted explicitly.
    const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    const auto check = [&](const NoisePoint& q) {
        const NoiseDerivatives d = NoiseDerivatives3D(q, f);
        for (int l = 0; l < 4; ++l)
        {
            float a, b;
            SampleNoiseDerivatives3D(q.c1[l], q.c2[l], q.c3[l], f[l], a, b);
            EXPECT_TRUE(same(a, d.a[l])) << l << " " << a << " " << d.a[l];
            EXPECT_TRUE(same(b, d.b[l])) << l << " " << b << " " << d.b[l];
        }
    };
    check(p);
    // The edges of the integer conversion: beyond the 32-bit range, at its
    // limits and NaN.
    p.c1[0] = 1e30f;
    p.c2[1] = -1e30f;
    p.c3[2] = std::numeric_limits<float>::quiet_NaN();
    // Dividing by the lane's frequency first makes the scaled coordinate land at about 2^31, just
    // above the largest 32-bit integer; the next line does the same at -2^31, the smallest. A
    // plain C++ cast of an out-of-range float is undefined, so both forms need the same defined
    // handling here.
    p.c1[3] = 2147483648.0f / f[3];
    p.c2[3] = -2147483648.0f / f[3];
    check(p);
}

// The vector form against the one-point form, bit for bit, over random
// points near the origin and far from it and random frequencies.
TEST(NoiseSampling, FourLanesEqualOnePointOnRandomInput)
{
    // A xorshift generator with a fixed start, so a failure repeats on each run. The start must
    // not be 0, since shifts and exclusive-ors would keep it at 0.
    std::uint32_t state = 0x9E3779B9u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // 24 bits fit a float exactly, so this gives evenly spaced values from 0 up to but not
        // including 1.
        return float(state & 0xFFFFFFu) / float(0x1000000);
    };
    // Counted instead of checked one by one: 4000 rounds of four lanes could otherwise print
    // 16,000 failures.
    int mismatches = 0;
    for (int round = 0; round < 4000; ++round)
    {
        // A quarter of the rounds reach 1e6, a quarter 300 and half 3. At 1e6 and a frequency near
        // 8 the scaled coordinate is about 8e6, where floats are 0.5 apart, so the cell fraction
        // can be little but 0 or 0.5.
        const float reach = round % 4 == 0 ? 1e6f : (round % 4 == 1 ? 300.0f : 3.0f);
        NoisePoint p;
        float f[4];
        for (int l = 0; l < 4; ++l)
        {
            p.c1[l] = (next() * 2.0f - 1.0f) * reach;
            p.c2[l] = (next() * 2.0f - 1.0f) * reach;
            p.c3[l] = (next() * 2.0f - 1.0f) * reach;
            f[l] = 0.01f + next() * 8.0f;
        }
        const NoiseDerivatives d = NoiseDerivatives3D(p, f);
        for (int l = 0; l < 4; ++l)
        {
            float a, b;
            SampleNoiseDerivatives3D(p.c1[l], p.c2[l], p.c3[l], f[l], a, b);
            // Compares bytes, which is stricter than ==: 0 and -0 count as different.
            if (std::memcmp(&a, &d.a[l], sizeof(a)) != 0 || std::memcmp(&b, &d.b[l], sizeof(b)) != 0)
                ++mismatches;
        }
    }
    EXPECT_EQ(0, mismatches);
}

TEST(NoiseSampling, OctaveSums)
{
    const NoisePoint p = Broadcast(0.31f, 1.77f, -2.4f);
    // f2 is f times the octave scale 2, the frequency at which the second octave samples.
    const float f[4] = {0.5f, 0.5f, 0.5f, 0.5f}, f2[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float scale[4] = {2, 2, 2, 2}, half[4] = {0.5f, 0.5f, 0.5f, 0.5f}, none[4] = {0, 0, 0, 0};
    using Base = NoiseDerivatives (*)(const NoisePoint&, const float*);
    using Sum = NoiseDerivatives (*)(const NoisePoint&, const float*, std::int32_t, const float*, const float*);
    // Pairs each single-octave kernel with its octave sum, so the same checks run for one, two and
    // three dimensions.
    const std::pair<Base, Sum> dims[] = {{&NoiseDerivatives1D, &FractalNoiseDerivatives1D},
                                         {&NoiseDerivatives2D, &FractalNoiseDerivatives2D},
                                         {&NoiseDerivatives3D, &FractalNoiseDerivatives3D}};
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(d + 1);
        const NoiseDerivatives base = dims[d].first(p, f);
        const NoiseDerivatives doubled = dims[d].first(p, f2);
        // Octave counts below 1 must act as 1 and give the plain kernel's result.
        for (std::int32_t octaves : {1, 0, -3})
        {
            const NoiseDerivatives one = dims[d].second(p, f, octaves, scale, half);
            EXPECT_EQ(base.a[0], one.a[0]);
            EXPECT_EQ(base.b[0], one.b[0]);
        }
        const NoiseDerivatives two = dims[d].second(p, f, 2, scale, half);
        // The sum is a weighted mean: weights 1 and 0.5, divided by their total 1.5, so more
        // octaves do not raise the overall amplitude.
        EXPECT_EQ((base.a[0] + 0.5f * doubled.a[0]) / 1.5f, two.a[0]);
        EXPECT_EQ((base.b[0] + 0.5f * doubled.b[0]) / 1.5f, two.b[0]);
        // With a multiplier of 0 the later octaves have no weight and add nothing to the divisor,
        // which leaves the first octave unchanged.
        const NoiseDerivatives flat = dims[d].second(p, f, 4, scale, none);
        EXPECT_EQ(base.a[0], flat.a[0]);
    }
}

TEST(NoiseJobs, RangesAreCutIntoJobsOfAtMostFiveHundred)
{
    // The step is n divided by the job count, rounded up to a multiple of four so that each job
    // but the last covers whole groups of four lanes. For 501: two jobs, 251 each rounded up, then
    // 252, leaving 249 for the last. For 1001: three jobs, 334, then 336.
    struct Case
    {
        std::uint64_t n;
        std::uint32_t jobs;
        std::uint64_t step;
    } cases[] = {{0, 0, 0}, {3, 1, 4}, {500, 1, 500}, {501, 2, 252}, {1000, 2, 500}, {1001, 3, 336}};
    for (const Case& c : cases)
    {
        // Starts at 8 rather than 0, so a split that used the end in place of the length would be
        // noticed.
        const NoiseJobSplit split = SplitNoiseJobs(8, 8 + c.n);
        EXPECT_EQ(c.jobs, split.count) << c.n;
        EXPECT_EQ(c.step, split.step) << c.n;
    }
}

// A cloud of n particles with noise channels, for the kernels.
struct NoiseCloud : MotionParticles
{
    // Both noise channel groups must be created before they are written: A holds the noise
    // accumulated over the steps, B the noise of the last update.
    explicit NoiseCloud(size_t n) : MotionParticles(n)
    {
        storage.EnsureNoiseA();
        storage.EnsureNoiseB();
        // Runs to Padded() instead of count, so the lanes after the last particle hold defined
        // values too.
        for (size_t i = 0; i < Padded(); ++i)
        {
            const float k = float(i);
            Set(S::kPositionX, i, Vector3f(std::sin(k) * 3.0f, std::cos(k * 1.3f) * 2.0f, k * 0.01f));
            Set(S::kNoiseAX, i, Vector3f(0, 0, 0));
            storage.Get(S::kRotationZ)[i] = 0.0f;
            storage.Get(S::kAgePercent)[i] = float(i % 100);
        }
        SetSteps(0.02f);
    }
    void Run(NoiseModule& module, ParticleSystemReadOnlyState& settings, size_t first = 0, size_t end = ~size_t(0))
    {
        // The default end is cut to the particle count. The false leaves the scroll offset alone,
        // so one module can be run several times and still sample the same field.
        module.Update(settings, storage, first, std::min(end, count), steps.data(), false, 0.0f);
    }
    std::vector<float> Channel(S::FloatChannel c) const
    {
        // Copies count values without the padding, so comparing two channels ignores what lies
        // behind the last particle.
        return std::vector<float>(storage.Get(c), storage.Get(c) + count);
    }
};

TEST(NoiseJobs, OneJobAndManyGiveBitIdenticalResults)
{
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 42;
    NoiseModule module;
    module.octaves = 2;
    module.rotationAmount.Reset(MinMaxCurveMode::Constant, 3.0f);
    NoiseCloud whole(1001), pieces(1001);
    whole.Run(module, settings);
    EXPECT_EQ(3u, GetLastNoiseJobCount());
    // The whole run is cut every 336 particles, the pieces at 500 and 1000, and the last piece
    // holds a single particle. Equal bits mean that a particle's result does not depend on where
    // the cuts fall or on its lane neighbours.
    for (size_t first : {size_t(0), size_t(500), size_t(1000)})
    {
        pieces.Run(module, settings, first, first + 500);
        EXPECT_EQ(1u, GetLastNoiseJobCount());
    }
    for (S::FloatChannel c : {S::kAnimatedVelocityX, S::kAnimatedVelocityY, S::kAnimatedVelocityZ, S::kRotationZ, S::kNoiseAX, S::kNoiseBZ})
        EXPECT_EQ(whole.Channel(c), pieces.Channel(c)) << c;
}

// One row of the update table: setUp changes the module or the cloud before the run, and check
// then compares the outcome with an unchanged pair.
struct NoiseCase
{
    const char* name;
    std::function<void(NoiseModule&, NoiseCloud&)> setUp;
    // Checks the changed cloud against one run with the default module.
    std::function<void(const NoiseCloud& changed, const NoiseCloud& plain, const NoiseModule&)> check;
};

TEST(NoiseModule, UpdateTable)
{
    // Reads the last noise of a particle as a vector, before position and rotation amounts are
    // applied.
    const auto N = [](const NoiseCloud& c, size_t i) { return c.Get(S::kNoiseBX, i); };
    const NoiseCase cases[] = {
        {"remap with the default curves passes n through within 2f and clamps beyond",
         [](NoiseModule& m, NoiseCloud&) {
             m.remapEnabled = true;
             m.strength.Reset(MinMaxCurveMode::Constant, 3.0f);
         },
         [&](const NoiseCloud& changed, const NoiseCloud& plain, const NoiseModule&) {
             int clamped = 0;
             for (size_t i = 0; i < changed.count; ++i)
                 for (int a = 0; a < 3; ++a)
                 {
                     // N is n / f times the strength, f = 0.5: the remapped n
                     // is n clamped to 2f = 1.
                     const Vector3f np = N(plain, i), nc = N(changed, i);
                     // Undoes strength and damping to get n back: the plain run has strength 1
                     // over frequency 0.5, a factor of 2, and the changed one has 3 over 0.5, a
                     // factor of 6.
                     const float before = (&np.x)[a] / 2.0f;
                     const float after = (&nc.x)[a] / 6.0f;
                     const float expected = std::fmin(1.0f, std::fmax(-1.0f, before));
                     EXPECT_NEAR(expected, after, 2e-5f) << i;
                     clamped += std::fabs(before) > 1.0f ? 1 : 0;
                 }
             // Without a value beyond 1 the clamp would not have been tested at all.
             EXPECT_GT(clamped, 0);
         }},
        {"damping divides the strength by the frequency",
         [](NoiseModule& m, NoiseCloud&) { m.damping = false; },
         [&](const NoiseCloud& changed, const NoiseCloud& plain, const NoiseModule&) {
             // The default module damps: at frequency 0.5 its noise is doubled, so the undamped
             // noise is half of it.
             for (size_t i = 0; i < changed.count; ++i)
                 EXPECT_VEC3_NEAR(N(plain, i) * 0.5f, N(changed, i), 1e-5f);
         }},
        {"separate axes with three equal constants equal the combined kernel",
         [](NoiseModule& m, NoiseCloud&) { m.separateAxes = true; },
         [&](const NoiseCloud& changed, const NoiseCloud& plain, const NoiseModule&) {
             // Exact equality: the kernel for separate axes has to compute in a way that rounds
             // like the combined one.
             EXPECT_EQ(plain.Channel(S::kAnimatedVelocityY), changed.Channel(S::kAnimatedVelocityY));
             EXPECT_EQ(plain.Channel(S::kNoiseBZ), changed.Channel(S::kNoiseBZ));
         }},
        {"a rotation amount of scalar 0 leaves rotations, also between two constants",
         [](NoiseModule& m, NoiseCloud&) { SetTwoConstants(m.rotationAmount, 5.0f, 0.0f); },
         [&](const NoiseCloud& changed, const NoiseCloud&, const NoiseModule&) {
             // The upper constant, 0, decides that rotation is skipped; the lower constant of 5
             // has no effect.
             for (size_t i = 0; i < changed.count; ++i)
                 EXPECT_EQ(0.0f, changed.storage.Get(S::kRotationZ)[i]);
         }},
        {"without 3D rotation only z turns, by R N_z",
         [](NoiseModule& m, NoiseCloud&) { m.rotationAmount.Reset(MinMaxCurveMode::Constant, 2.0f); },
         [&](const NoiseCloud& changed, const NoiseCloud&, const NoiseModule&) {
             // The step 0.02, the fixed factor 0.008726646 and the amount 2 multiply the last
             // noise's z. A noise of 1 gives a turn of about 0.000349.
             for (size_t i = 0; i < changed.count; ++i)
                 EXPECT_FLOAT_EQ((0.02f * 0.008726646f) * 2.0f * N(changed, i).z, changed.storage.Get(S::kRotationZ)[i]);
         }},
        {"a zero step leaves rotation and the accumulated noise, and still moves",
         [](NoiseModule& m, NoiseCloud& c) {
             // The amount is set to non-zero so that an unchanged rotation can be put down to the
             // zero step alone.
             m.rotationAmount.Reset(MinMaxCurveMode::Constant, 2.0f);
             c.SetSteps(0.0f);
         },
         [&](const NoiseCloud& changed, const NoiseCloud& plain, const NoiseModule&) {
             for (size_t i = 0; i < changed.count; ++i)
             {
                 EXPECT_EQ(0.0f, changed.storage.Get(S::kRotationZ)[i]);
                 EXPECT_EQ(Vector3f(0, 0, 0), changed.Get(S::kNoiseAX, i));
                 // The animated velocity is not multiplied by the step, so it equals that of the
                 // plain run at 0.02.
                 EXPECT_EQ(plain.Get(S::kAnimatedVelocityX, i), changed.Get(S::kAnimatedVelocityX, i));
             }
         }},
        {"the position amount scales the velocity, the accumulated noise follows the step",
         [](NoiseModule& m, NoiseCloud&) { m.positionAmount.Reset(MinMaxCurveMode::Constant, -2.0f); },
         [&](const NoiseCloud& changed, const NoiseCloud&, const NoiseModule&) {
             for (size_t i = 0; i < changed.count; ++i)
             {
                 EXPECT_VEC3_NEAR(N(changed, i) * -2.0f, changed.Get(S::kAnimatedVelocityX, i), 1e-5f);
                 // The accumulated noise adds noise times step and leaves out the position amount
                 // of -2.
                 EXPECT_VEC3_NEAR(N(changed, i) * 0.02f, changed.Get(S::kNoiseAX, i), 1e-6f);
             }
         }},
    };
    for (const NoiseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemReadOnlyState settings;
        settings.randomSeed = 9;
        // New modules and clouds for each case, so no change carries over. Both runs share the
        // seed and the start positions, which leaves setUp as the one difference.
        NoiseModule plainModule, module;
        NoiseCloud plain(64), changed(64);
        c.setUp(module, changed);
        plain.Run(plainModule, settings);
        changed.Run(module, settings);
        c.check(changed, plain, module);
    }
}

TEST(NoiseModule, OneDimensionTakesEachComponentFromOneSample)
{
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 3;
    NoiseModule module;
    module.quality = 0;
    // With damping off and strength 1 the stored noise is the kernel's result itself and can be
    // compared directly.
    module.damping = false;
    module.scrollOffset = 0.75f;
    NoiseCloud cloud(4);
    cloud.Run(module, settings);
    float o[3];
    // The seed's three random numbers, times 100, shift the field along the three axes.
    ParticleRandom01Triple(3u, 0u, o);
    const float f[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector3f p = cloud.Get(S::kPositionX, i);
        const float X = p.x + o[0] * 100.0f, Y = p.y + o[1] * 100.0f, Z = p.z + o[2] * 100.0f;
        // Each component samples along a different axis: x from Y, y from Z, z from X moved by a
        // further 100. The additions keep the module's order, as another order may round
        // differently and fail the exact comparison.
        const float nx = NoiseDerivatives1D(Broadcast(Y + 0.75f, 0, 0), f).a[0];
        const float ny = NoiseDerivatives1D(Broadcast(Z + 0.75f, 0, 0), f).a[0];
        const float nz = NoiseDerivatives1D(Broadcast(X + 100.0f + 0.75f, 0, 0), f).a[0];
        EXPECT_EQ(Vector3f(nx, ny, nz), cloud.Get(S::kNoiseBX, i)) << i;
    }
}

TEST(NoiseModule, SeedsPlaceTheField)
{
    NoiseModule module;
    ParticleSystemReadOnlyState a, b, c;
    a.randomSeed = b.randomSeed = 17;
    c.randomSeed = 18;
    // The three clouds start out identical, so a difference in the noise can come from nothing but
    // the seed.
    NoiseCloud ca(8), cb(8), cc(8);
    ca.Run(module, a);
    cb.Run(module, b);
    cc.Run(module, c);
    EXPECT_EQ(ca.Channel(S::kNoiseBX), cb.Channel(S::kNoiseBX));
    EXPECT_NE(ca.Channel(S::kNoiseBX), cc.Channel(S::kNoiseBX));
    float o[3];
    ParticleRandom01Triple(18u, 0u, o);
    for (float v : o)
    {
        EXPECT_GE(v * 100.0f, 0.0f);
        EXPECT_LE(v * 100.0f, 100.0f);
    }
}

TEST(NoiseModule, AnUnexpectedDimensionCountIsReportedAndChangesNothing)
{
    ParticleSystemReadOnlyState settings;
    NoiseModule module;
    // Quality selects the number of dimensions, and 3 lies outside the handled values.
    module.quality = 3;
    NoiseCloud cloud(8);
    // Must exist before the run, so that the message is counted.
    LoggedText errors(NoiseModule::kUnexpectedDimensions);
    cloud.Run(module, settings);
    EXPECT_EQ(1, errors.count);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), cloud.Get(S::kAnimatedVelocityX, i));
}

TEST(NoiseModule, ScrollAdvancesAtTheUpperEndAndStaysPrecise)
{
    ParticleSystemReadOnlyState settings;
    settings.lengthInSec = 5.0f;
    NoiseModule module;
    // The offset moves by the upper speed times the step: 3 * 0.5 = 1.5. A random pick between 1
    // and 3 would make the field's movement unpredictable.
    SetTwoConstants(module.scrollSpeed, 1.0f, 3.0f);
    NoiseCloud cloud(4);
    cloud.SetSteps(0.5f);
    module.Update(settings, cloud.storage, 0, 4, cloud.steps.data(), true, 1.0f);
    EXPECT_EQ(1.5f, module.scrollOffset);
    // Not advanced for the particles emitted within a step.
    module.Update(settings, cloud.storage, 0, 4, cloud.steps.data(), false, 1.0f);
    EXPECT_EQ(1.5f, module.scrollOffset);

    // Past 65,536 the offset drops by whole periods of 256 / frequency.
    module.scrollOffset = 65535.0f;
    // The range is empty, yet the offset still advances: 65535 + 1.5 = 65536.5, just past the
    // limit.
    module.Update(settings, cloud.storage, 0, 0, cloud.steps.data(), true, 1.0f);
    // The lattice repeats every 256 cells, which at frequency 0.5 is 512 units of offset. Dropping
    // whole periods leaves the field as it was while the smaller number keeps its fraction more
    // finely.
    const double period = 256.0 / 0.5;
    const double kept = std::fmod(65536.5, period);
    EXPECT_LT(std::fabs(module.scrollOffset), 65536.0f);
    // 65536 is 128 periods, so 0.5 is kept. fmod takes the sign of its first argument; the ten
    // added periods make an offset as low as -5120 positive, so that a negative equivalent passes
    // as well.
    EXPECT_NEAR(kept, std::fmod(double(module.scrollOffset) + 10.0 * period, period), 1e-3);
    module.ResetScroll();
    EXPECT_EQ(0.0f, module.scrollOffset);
}

TEST(NoiseModule, SizeAmountScalesSizesByTheLastNoise)
{
    NoiseModule module;
    NoiseCloud cloud(4);
    cloud.storage.EnsureSize();
    for (size_t i = 0; i < 4; ++i)
    {
        // Start size and current size differ, which shows that the result is built from the start
        // size and does not grow from one update to the next.
        cloud.storage.Get(S::kStartSizeX)[i] = 2.0f;
        cloud.storage.Get(S::kSizeX)[i] = 7.0f;
        cloud.Set(S::kNoiseBX, i, Vector3f(0.5f * float(i), 0, 0));
    }
    // The default amount is 0, so the sizes must stay as they are. Particle 1 is checked because
    // its noise is not 0.
    module.ApplySizeAmount(cloud.storage, false, 0, 4);
    EXPECT_EQ(7.0f, cloud.storage.Get(S::kSizeX)[1]);
    module.sizeAmount.Reset(MinMaxCurveMode::Constant, 1.0f);
    module.ApplySizeAmount(cloud.storage, false, 0, 4);
    // The size is the start size times 1 plus half the noise times the amount. For particle 3 with
    // noise 1.5 that is 2 * 1.75 = 3.5.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(2.0f * (0.25f * float(i) + 1.0f), cloud.storage.Get(S::kSizeX)[i]) << i;
    // Particle 1 would get the factor 1 - 250 = -249, so sizes are held at 0 instead of turning
    // negative. Particle 0 has no noise and returns to its start size.
    module.sizeAmount.Reset(MinMaxCurveMode::Constant, -1000.0f);
    module.ApplySizeAmount(cloud.storage, true, 0, 4);
    EXPECT_EQ(2.0f, cloud.storage.Get(S::kSizeX)[0]);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(0.0f, cloud.storage.Get(S::kSizeX)[i]) << i;
}

// The chunk jobs run and are waited for inside the system's own job.
TEST_F(ParticleSystemTest, NoiseJobsInsideTheUpdateJobMatchTheMainThread)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    for (ParticleSystem* s : {&a, &b})
    {
        // Both systems need the same fixed seed, or their particles and noise fields would differ
        // from the start.
        s->GetSettings().autoRandomSeed = false;
        s->GetSettings().randomSeed = 5;
        s->GetModules().initial.maxNumParticles = 5000;
        s->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 3000.0f);
        s->GetModules().noise.enabled = true;
        s->GetModules().noise.octaves = 2;
        s->Play();
    }
    // Taken out before the first frame, so that Frame updates a while b moves only by the direct
    // call below; otherwise b would be stepped twice a frame.
    b.RemoveFromList();
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.033f);
        ParticleSystem::UpdateImmediate(b, 0, 0, 0.033f);
    }
    // Ten frames at 3000 particles a second emit about 990. More than 600 exceeds the 500 of one
    // job, so the noise work really is split.
    ASSERT_GT(a.GetParticleCount(), 600u);
    // Has to stop the test on failure, because memcmp below reads a's particle count from both
    // systems.
    ASSERT_EQ(a.GetParticleCount(), b.GetParticleCount());
    for (S::FloatChannel c : {S::kPositionX, S::kPositionY, S::kPositionZ, S::kAnimatedVelocityZ})
        EXPECT_EQ(0, std::memcmp(a.GetParticles().Get(c), b.GetParticles().Get(c), a.GetParticleCount() * sizeof(float))) << c;
}
}
