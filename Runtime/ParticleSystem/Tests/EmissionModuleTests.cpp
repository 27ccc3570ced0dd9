/*
 * Feeds time steps and moves to the emission code and checks how many particles come out, what
 * fraction is left over and how many random values are used up. The emission tests build a fresh
 * Emission, set curves or bursts on its data, then call functions that change the state handed to
 * them: its random generator, remainder and invCount. The seed is fixed, so draws repeat from run
 * to run, and some tests step a copy of the generator by hand to compare positions. The last tests
 * cover the module's own clamping and stored data whose burst count disagrees with its bursts.
 */
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/serialize/SerializeUtility.h"

// This file's own names: its test program compiles as one unit.
namespace EmissionModuleTestsFile
{

// Use it in place rather than copying it: data is a reference, so a copy's data would still refer
// to the first object's module.
struct Emission
{
    EmissionModule module;
    ParticleSystemEmissionState state;
    ParticleSystemEmissionData& data = module.data;
    Emission() { state.Reset(12345u); }
    // Returns the whole count of the step, bursts included, and drops the share that came from the
    // rate. Tests that need that share call EmitOverTime themselves.
    std::uint32_t Over(float from, float to, float duration = 5.0f)
    {
        std::uint32_t rate = 0;
        return EmissionModule::EmitOverTime(state, data, from, to, duration, rate);
    }
    // Raises burstCount just far enough to cover index i and never lowers it, so i must stay below
    // the eight bursts a module has. Cycle count, interval and probability keep their defaults
    // until the caller sets them through the returned reference.
    ParticleSystemEmissionBurst& Burst(int i, float time, float count)
    {
        data.burstCount = std::max(data.burstCount, i + 1);
        data.bursts[i].time = time;
        data.bursts[i].countCurve.Reset(MinMaxCurveMode::Constant, count);
        return data.bursts[i];
    }
};

TEST(ParticleRandom, SeedsAndStepsAsTheXorshiftOfTheSystem)
{
    ParticleRandom random;
    random.Seed(0u);
    EXPECT_EQ(0u, random.x);
    EXPECT_EQ(1u, random.y);
    EXPECT_EQ(0x6C078966u, random.z);
    EXPECT_EQ(0x714ACB3Fu, random.w);
    // The first value of a generator seeded with s is GenerateRandom01(s).
    for (const std::uint32_t seed : {0u, 7u, 0x96AA4DE3u, 0xFFFFFFFFu})
    {
        random.Seed(seed);
        EXPECT_EQ(GenerateRandom01(seed), random.Get01()) << seed;
    }
    // RangeInt: both directions, equal ends draw nothing.
    random.Seed(3u);
    // w holds the newest value of the xorshift state, so comparing it before and after a call
    // shows whether the call drew anything.
    ParticleRandom copy = random;
    EXPECT_EQ(4, random.RangeInt(4, 4));
    EXPECT_EQ(copy.w, random.w);
    for (int i = 0; i < 200; ++i)
    {
        // The first argument can come up and the second cannot, whichever is larger: (-2, 3) gives
        // -2 to 2, and (3, -2) gives 3 down to -1.
        const std::int32_t up = random.RangeInt(-2, 3);
        EXPECT_TRUE(up >= -2 && up <= 2) << up;
        const std::int32_t down = random.RangeInt(3, -2);
        EXPECT_TRUE(down <= 3 && down >= -1) << down;
    }
}

TEST(EmissionModule, RateOverTimeCountsAndCarriesTheFraction)
{
    // h, the unrounded count, is what the call takes whole particles from.
    struct Case
    {
        const char* what;
        float rate, from, to, duration;
        float h;
    };
    // h is the rate times the time covered. The wrapped step covers 4.9 to 5.0 and then 0.0 to
    // 0.1, so 0.2 s at 10 per second gives 2.
    const Case cases[] = {
        {"default rate, 0.05 s step", 10.0f, 0.0f, 0.05f, 5.0f, 0.5f},
        {"wrapped step 4.9 -> 0.1", 10.0f, 4.9f, 0.1f, 5.0f, 2.0f},
        {"negative from counts from 0", 10.0f, -1.0f, 0.3f, 5.0f, 3.0f},
        {"rate 0", 0.0f, 0.0f, 1.0f, 5.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Emission e;
        e.data.rateOverTime.Reset(MinMaxCurveMode::Constant, c.rate);
        // A start value no case produces, so a call that leaves the output unset is noticed.
        std::uint32_t rate = 99;
        const std::uint32_t n = EmissionModule::EmitOverTime(e.state, e.data, c.from, c.to, c.duration, rate);
        EXPECT_EQ(n, rate) << c.what;
        // Count and remainder are compared as a sum because rounding may land just under a whole
        // number: 2.0 may come out as 1 particle and a remainder near 1.
        EXPECT_NEAR(c.h, float(n) + e.state.remainder, 1e-5f) << c.what;
        EXPECT_LT(e.state.remainder, 1.0f) << c.what;
        // invCount is the inverse of the unrounded h, not of the whole particles. Below 0.0001 it
        // is 1, which keeps rate 0 away from a division by zero.
        EXPECT_NEAR(c.h < 0.0001f ? 1.0f : 1.0f / c.h, e.state.invCount, 1e-5f) << c.what;
    }

    // Steps of 0.05 s at 10 per second: one particle every second step.
    Emission e;
    std::uint32_t total = 0;
    for (int step = 0; step < 40; ++step)
    {
        const std::uint32_t n = e.Over(step * 0.05f, (step + 1) * 0.05f);
        EXPECT_LE(n, 1u);
        total += n;
    }
    // 40 steps of 0.05 s are 2 s, so 20 particles at 10 per second. The tolerance of 1 allows for
    // a last fraction that rounding keeps just below a whole particle.
    EXPECT_NEAR(20.0, double(total), 1.0);
}

TEST(EmissionModule, EveryCallDrawsOneValueForTheRateAndNoneForADistanceOfScalarZero)
{
    Emission e;
    // Copied before any emission, then stepped by hand, so it marks where the generator should
    // stand after exactly one draw. Dropping the draw at rate 0 would shift every later random
    // value of the system.
    ParticleRandom expected = e.state.random;
    e.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    e.Over(0.0f, 0.1f);
    expected.Next();
    EXPECT_EQ(expected.w, e.state.random.w);
    EXPECT_EQ(0u, EmissionModule::EmitOverDistance(e.state, e.data, Vector3f(3.5f, 0, 0), 0.0f, 1.0f, 5.0f));
    EXPECT_EQ(expected.w, e.state.random.w);
}

TEST(EmissionModule, RateOverDistanceCountsTheMoveAndSharesTheRemainder)
{
    // The rate over time stays at its default of 10, which the second half of the test counts on.
    Emission e;
    e.data.rateOverDistance.Reset(MinMaxCurveMode::Constant, 1.0f);
    EXPECT_EQ(3u, EmissionModule::EmitOverDistance(e.state, e.data, Vector3f(0.0f, 3.5f, 0.0f), 0.0f, 1.0f, 5.0f));
    EXPECT_FLOAT_EQ(0.5f, e.state.remainder);
    EXPECT_FLOAT_EQ(1.0f / 3.5f, e.state.invCount);
    // The half carries into the rate over time: 0.05 s at 10 adds another half.
    EXPECT_EQ(1u, e.Over(0.0f, 0.05f));
    EXPECT_NEAR(0.0f, e.state.remainder, 1e-6f);
}

TEST(EmissionModule, BurstFiringsByTimeCycleCountAndRepeat)
{
    struct Step
    {
        float from, to;
        bool fires;
    };
    // Every step runs on a fresh Emission, so a row's steps are independent probes and not a
    // sequence that uses up firings.
    struct Case
    {
        const char* what;
        float time;
        std::int32_t cycleCount;
        float repeat;
        std::vector<Step> steps;
    };
    // The row at 1 fires at 1.0, 1.5 and 2.0; 2.5 would be a fourth firing. A repeat that falls on
    // a step's end counts for that step, as 1.5 does for 1.4 to 1.5, while the first firing at a
    // step's end waits. With the interval raised to 0.0001, three cycles are over by 0.0002, so
    // nothing is left at 0.1.
    const Case cases[] = {
        {"at 0 once: the first step only", 0.0f, 1, 0.01f, {{0.0f, 0.1f, true}, {0.1f, 0.2f, false}, {4.9f, 5.0f, false}}},
        {"at 0 once: a wrapped step's first piece", 0.0f, 1, 0.01f, {{4.95f, 0.05f, true}}},
        {"at 1, three firings every 0.5", 1.0f, 3, 0.5f,
         {{1.0f, 1.1f, true}, {1.4f, 1.5f, true}, {1.9f, 2.0f, true}, {2.4f, 2.5f, false}}},
        {"cycle count 0 repeats without end", 0.0f, 0, 0.5f, {{0.4f, 0.5f, true}, {99.9f, 100.0f, true}, {99.6f, 99.7f, false}}},
        {"tiny repeat still one firing per step", 0.0f, 0, 0.01f, {{0.1f, 0.2f, true}, {0.2f, 0.3f, true}}},
        {"a zero repeat interval counts as 0.0001", 0.0f, 0, 0.0f, {{0.1f, 0.2f, true}}},
        {"a negative repeat interval counts as 0.0001", 0.0f, 3, -1.0f, {{0.00005f, 0.00015f, true}, {0.1f, 0.2f, false}}},
        {"a burst exactly at a step's end waits", 1.0f, 1, 0.01f, {{0.9f, 1.0f, false}}},
    };
    for (const Case& c : cases)
        for (const Step& s : c.steps)
        {
            Emission e;
            e.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
            ParticleSystemEmissionBurst& burst = e.Burst(0, c.time, 7.0f);
            burst.cycleCount = c.cycleCount;
            burst.repeatInterval = c.repeat;
            // The steps near 100 s need a cycle long enough to hold them. The others keep 5 s,
            // which is what makes 4.95 to 0.05 a wrapped step.
            const float duration = s.to > 5.0f || s.from > 5.0f ? 200.0f : 5.0f;
            EXPECT_EQ(s.fires ? 7u : 0u, e.Over(s.from, s.to, duration)) << c.what << " [" << s.from << ", " << s.to << ")";
        }
}

TEST(EmissionModule, BurstCountsAndProbability)
{
    // Constant counts truncate.
    {
        Emission e;
        e.Burst(0, 0.0f, 2.9f);
        EXPECT_EQ(2, EmissionModule::EmitBursts(e.state, e.data, true, 5.0f, 0.0f, 0.1f));
    }
    // Two constants (2, 5): each of 2, 3, 4 and 5.
    {
        Emission e;
        ParticleSystemEmissionBurst& burst = e.Burst(0, 0.0f, 5.0f);
        burst.countCurve.Reset(MinMaxCurveMode::TwoConstants, 5.0f);
        burst.countCurve.SetMinScalar(2.0f);
        bool seen[6] = {};
        for (int i = 0; i < 400; ++i)
        {
            const std::int32_t n = burst.GetCount(e.state, 0.0f);
            // This has to stop the test at once, since n indexes seen on the next line.
            ASSERT_TRUE(n >= 2 && n <= 5) << n;
            seen[n] = true;
        }
        EXPECT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);
    }
    // Probability 0.5: half of 1,000 firings, one draw each.
    {
        Emission e;
        ParticleSystemEmissionBurst& burst = e.Burst(0, 0.0f, 1.0f);
        burst.probability = 0.5f;
        // Stepped beside the real generator, so the check inside the loop fails at the first
        // firing that draws more or less than one value, whether or not it emits.
        ParticleRandom draws = e.state.random;
        int fired = 0;
        for (int i = 0; i < 1000; ++i)
        {
            fired += burst.GetCount(e.state, 0.0f);
            draws.Next();
            ASSERT_EQ(draws.w, e.state.random.w);
        }
        // The spread of 1,000 even chances is about 16, so 50 is roughly three times that.
        EXPECT_NEAR(500, fired, 50);
    }
    // Probability 0 and 1 draw nothing.
    for (const float p : {0.0f, 1.0f})
    {
        Emission e;
        ParticleSystemEmissionBurst& burst = e.Burst(0, 0.0f, 3.0f);
        burst.probability = p;
        const std::uint32_t before = e.state.random.w;
        EXPECT_EQ(p == 0.0f ? 0 : 3, burst.GetCount(e.state, 0.0f));
        EXPECT_EQ(before, e.state.random.w);
    }
    // Rate 0 leaves the bursts counted and the remainder untouched.
    {
        Emission e;
        e.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
        e.state.remainder = 0.25f;
        e.Burst(0, 0.0f, 4.0f);
        std::uint32_t rate = 9;
        EXPECT_EQ(4u, EmissionModule::EmitOverTime(e.state, e.data, 0.0f, 0.1f, 5.0f, rate));
        EXPECT_EQ(0u, rate);
        EXPECT_EQ(0.25f, e.state.remainder);
        EXPECT_EQ(1.0f, e.state.invCount);
    }
}

TEST(EmissionModule, CheckConsistencyKeepsBurstsInsideTheCycle)
{
    EmissionModule module;
    module.data.bursts[0].time = 3.0f;
    module.data.bursts[1].time = -1.0f;
    module.data.bursts[2].repeatInterval = 0.001f;
    // Out of use too.
    module.data.bursts[7].time = 9.0f;
    // With a cycle of 2 s, times are held to 0 to 2. The interval's floor here is 0.01, coarser
    // than the 0.0001 that applies while emitting.
    module.CheckConsistency(2.0f);
    EXPECT_EQ(2.0f, module.data.bursts[0].time);
    EXPECT_EQ(0.0f, module.data.bursts[1].time);
    EXPECT_EQ(0.01f, module.data.bursts[2].repeatInterval);
    EXPECT_EQ(2.0f, module.data.bursts[7].time);
}

// The stored emission data with a burst count of its own, as a damaged file
// may hold it beside fewer bursts.
struct StoredEmission
{
    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    std::int32_t count = 0;
    std::vector<ParticleSystemEmissionBurst> bursts;
    static const char* GetTypeString() { return "EmissionModule"; }
    // Order and alignment must match what the module reads, because the plain binary bytes carry
    // no field names to match by.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rateOverTime, "rateOverTime");
        transfer.Transfer(rateOverDistance, "rateOverDistance");
        transfer.Transfer(count, "m_BurstCount");
        transfer.Align();
        transfer.Transfer(bursts, "m_Bursts");
        transfer.Align();
    }
};

TEST(EmissionModule, ABurstCountBeyondTheStoredBurstsUsesTheStoredOnes)
{
    // reported is the count named in the message, or -1 for no message. The count is first clamped
    // to eight and then compared with the stored bursts: 12 beside 8 becomes 8 and stays silent,
    // while 0x7FFFFFFF beside 3 is reported as 8 and read as 3.
    const struct { std::int32_t count; int stored; std::int32_t read; int reported; } cases[] = {
        {2, 2, 2, -1},
        {1, 3, 1, -1},
        {5, 2, 2, 5},
        {12, 8, 8, -1},  // clamped to the eight the module has
        {0x7FFFFFFF, 3, 3, 8},
    };
    for (const auto& c : cases)
    {
        StoredEmission stored;
        for (int i = 0; i < c.stored; ++i)
        {
            stored.bursts.emplace_back();
            stored.bursts.back().time = float(i + 1);
        }
        stored.count = c.count;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        // What the module held before the read must not play for a burst
        // the file does not store.
        ParticleSystemEmissionData read;
        for (ParticleSystemEmissionBurst& burst : read.bursts)
            burst.time = 99.0f;
        // Has to exist before the read, whose messages it collects.
        GfxLogCapture log;
        EXPECT_TRUE(ReadObjectFromVector(read, bytes)) << c.count;
        EXPECT_EQ(read.burstCount, c.read) << c.count;
        for (int i = 0; i < read.burstCount; ++i)
            EXPECT_EQ(read.bursts[i].time, float(i + 1)) << c.count;
        if (c.reported < 0)
            EXPECT_TRUE(log.messages.empty()) << c.count;
        else
            EXPECT_EQ(log.messages, std::vector<std::string>{"The emission module's burst count " + std::to_string(c.reported) +
                                                             " is larger than its " + std::to_string(c.stored) +
                                                             " stored bursts; only the stored bursts are used."});
    }
}

} // namespace EmissionModuleTestsFile
