/*
 * Checks the values new particles start with, by three ways in: a plain emission, a pending
 * emission whose particles already have an age, and records that a script has partly filled. Seed
 * fixes the module's random streams first, so that each draw can be predicted; FirstOutput and
 * NthDraw work the same generator by hand. Much of this guards the order of the draws, since one
 * draw more or fewer shifts whatever is drawn later.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

// This file's own names: its test program compiles as one unit.
namespace StartValuesTestsFile
{

namespace
{
typedef ParticleStorage S;

const float kTime4[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// A module seeded with the given seed (streams seed + 367 k).
void Seed(InitialModule& m, std::int32_t seed)
{
    ParticleSystemReadOnlyState settings;
    settings.autoRandomSeed = false;
    settings.randomSeed = seed;
    m.SetRandomSeed(settings);
}

void Emit(InitialModule& m, ParticleStorage& storage, size_t count, const Matrix4x4f& transform = Matrix4x4f::identity)
{
    storage.Reserve(32);
    storage.SetSize(count);
    m.GenerateStartValues(storage, transform, 0, kTime4);
}

// The first output of the xorshift generator seeded with s.
std::uint32_t FirstOutput(std::uint32_t s)
{
    // The seed is spread over four state words, which are then stepped once. With s = 0 the words
    // are 0, 1, 0x6C078966 and 0x714ACB3F; u is 0, so the result is w ^ (w >> 19) = 0x714AC516.
    const std::uint32_t y = s * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
    const std::uint32_t u = s ^ (s << 11);
    return w ^ (w >> 19) ^ u ^ (u >> 8);
}
}

TEST(StartValues, DefaultsInLocalSpace)
{
    InitialModule m;
    Seed(m, 0);
    ParticleStorage storage(kMemParticles);
    Emit(m, storage, 4);
    for (int k = 0; k < 4; ++k)
    {
        // The four particles of a group draw from separate streams, started here from 0, 367, 734
        // and 1101. The random seed is the first value drawn, so it equals the first output of its
        // stream.
        EXPECT_EQ(FirstOutput(std::uint32_t(367 * k)), storage.Get(S::kRandomSeed)[k]) << k;
        EXPECT_FLOAT_EQ(0.2f, storage.Get(S::kInvStartLifetime)[k]);
        EXPECT_EQ(0.0f, storage.Get(S::kAgePercent)[k]);
        EXPECT_EQ(1.0f, storage.Get(S::kStartSizeX)[k]);
        EXPECT_EQ(0.0f, std::fabs(storage.Get(S::kRotationZ)[k]));
        EXPECT_EQ(0xFFFFFFFFu, storage.Get(S::kColor)[k]);
        EXPECT_EQ(0.0f, storage.Get(S::kPositionX)[k]);
        EXPECT_EQ(1.0f, storage.Get(S::kVelocityZ)[k]);
        EXPECT_EQ(0.0f, storage.Get(S::kAnimatedVelocityY)[k]);
    }
    // A zero z axis gives no direction.
    Matrix4x4f flat = Matrix4x4f::identity;
    // The z column now has no length and cannot be normalised; the velocity must come out as 0,
    // not as the result of a division by zero.
    flat.Get(2, 2) = 0.0f;
    Emit(m, storage, 4, flat);
    EXPECT_EQ(0.0f, storage.Get(S::kVelocityZ)[1]);
}

TEST(StartValues, PerAxisDrawsShiftLaterValues)
{
    // Rotation is drawn after the sizes: two more size draws move it.
    const auto rotations = [](bool size3D, bool channels) {
        InitialModule m;
        Seed(m, 11);
        // The flag and the storage channels are switched separately, and the seed is 11 in each
        // call, so equal results mean that equally many draws came before the rotation. Sizes are
        // drawn per axis when both are on; with either one missing, the rotations do not move.
        m.size3D = size3D;
        m.startSize.Reset(MinMaxCurveMode::TwoConstants, 2.0f);
        m.startRotation.Reset(MinMaxCurveMode::TwoConstants, 1.0f);
        m.startRotation.SetMinScalar(-1.0f);
        ParticleStorage storage(kMemParticles);
        if (channels)
            storage.Enable3DSize();
        Emit(m, storage, 4);
        std::vector<float> out;
        for (int k = 0; k < 4; ++k)
            out.push_back(storage.Get(S::kRotationZ)[k]);
        if (channels && !size3D)
        {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(storage.Get(S::kStartSizeX)[k], storage.Get(S::kStartSizeZ)[k]);
        }
        return out;
    };
    EXPECT_EQ(rotations(false, false), rotations(false, true));
    EXPECT_EQ(rotations(false, false), rotations(true, false));
    EXPECT_NE(rotations(false, true), rotations(true, true));
}

TEST(StartValues, InheritedAndDirection)
{
    InitialModule m;
    Seed(m, 3);
    m.randomizeRotationDirection = 1.0f;
    m.startRotation.Reset(MinMaxCurveMode::Constant, 0.5f);
    InheritedProperties inherited;
    inherited.color = ColorRGBA32(128, 255, 255, 255).GetUInt32();
    // A scale of 0 would give a lifetime of 0, which has no finite inverse. The lifetime is held
    // at 0.00001 or more, hence the inverse of 100000 expected below.
    inherited.lifetimeScale = 0.0f;
    inherited.sizeScale[0] = 3.0f;
    inherited.ribbonId = 9;
    m.SetInheritedProperties(inherited);
    ParticleStorage storage(kMemParticles);
    storage.EnsureRibbonId();
    storage.EnsureAxis();
    Emit(m, storage, 4);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(-0.5f, storage.Get(S::kRotationZ)[k]);
        EXPECT_EQ(ColorRGBA32(128, 255, 255, 255).GetUInt32(), storage.Get(S::kColor)[k]);
        EXPECT_FLOAT_EQ(100000.0f, storage.Get(S::kInvStartLifetime)[k]);
        EXPECT_EQ(3.0f, storage.Get(S::kStartSizeX)[k]);
        EXPECT_EQ(9u, storage.Get(S::kRibbonId)[k]);
        EXPECT_EQ(1.0f, storage.Get(S::kAxisZ)[k]);
    }
}

TEST(StartValues, PendingEmissionAges)
{
    InitialModule m;
    Seed(m, 1);
    m.startLifetime.Reset(MinMaxCurveMode::Constant, 2.0f);
    ParticleSystemReadOnlyState settings;
    ParticleStorage storage(kMemParticles);
    storage.Reserve(32);
    storage.SetSize(12);
    size_t running = 0;
    // The ages start at 3, beyond the lifetime of 2, so no particle is kept and the running count
    // stays 0.
    const PendingEmission old = {1.0f, 3.0f, 0.0f, 0.1f, 6, 4};
    m.GenerateStartValuesForPendingEmission(settings, storage, Matrix4x4f::identity, Vector3f(0, 0, 0), old, running);
    EXPECT_EQ(0u, running);

    // Of these six particles the first four are 0.1 apart in age and the last two share 0.5. With
    // a lifetime of 2 the percentages are 25, 30, 35 and 40, then 25 twice. All are younger than
    // 2, so all six are kept.
    const PendingEmission recent = {1.0f, 0.5f, 0.0f, 0.1f, 6, 4};
    m.GenerateStartValuesForPendingEmission(settings, storage, Matrix4x4f::identity, Vector3f(0, 0, 0), recent, running);
    EXPECT_EQ(6u, running);
    for (int q = 0; q < 4; ++q)
        EXPECT_FLOAT_EQ((0.5f + 0.1f * float(q)) / 2.0f * 100.0f, storage.Get(S::kAgePercent)[q]) << q;
    for (int q = 4; q < 6; ++q)
        EXPECT_FLOAT_EQ(25.0f, storage.Get(S::kAgePercent)[q]) << q;
    EXPECT_FLOAT_EQ(0.5f, storage.Get(S::kInvStartLifetime)[5]);
}

namespace
{
// Stream k's output of the n-th draw (from 1) from the module's state.
std::uint32_t NthDraw(SimdRandomState random, int n, int k)
{
    // The state is taken by value, so the caller's copy does not move. Stream k owns words k, 4 +
    // k, 8 + k and 12 + k; each step moves them down one place and puts the new output last. With
    // n = 0 nothing is drawn and 0 comes back.
    std::uint32_t w = 0;
    for (int d = 0; d < n; ++d)
    {
        std::uint32_t* x = random.words;
        const std::uint32_t u = x[k] ^ (x[k] << 11);
        x[k] = x[4 + k];
        x[4 + k] = x[8 + k];
        x[8 + k] = x[12 + k];
        x[12 + k] = w = x[12 + k] ^ (x[12 + k] >> 19) ^ u ^ (u >> 8);
    }
    return w;
}

struct RecordsCase
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleStorage storage{kMemParticles};
    InitialModule m;
    EmitParams params;
    // Eight records are two whole groups of four. The work goes by group, so a count of 5 also
    // writes records 5 to 7, and the array must have room for them.
    Particle records[8];
    RecordsCase()
    {
        Seed(m, 0);
        // A pattern the steps must leave where they write nothing.
        for (Particle& p : records)
            std::fill(reinterpret_cast<float*>(&p), reinterpret_cast<float*>(&p) + 31, 7.0f);
    }
    void Run(size_t count = 5)
    {
        // Moved by 3 along x and stretched by 2 along z, so that the checks can tell a position
        // (3), a raw z axis (2) and a normalised one (1) apart.
        Matrix4x4f transform = Matrix4x4f::identity;
        transform.Get(0, 3) = 3.0f;
        transform.Get(2, 2) = 2.0f;
        m.GenerateStartValuesForRecords(settings, state, storage, transform, params, records, count);
    }
};
}

TEST(StartValues, RecordsTakeTheDefaultsInPropertyOrder)
{
    for (const bool channels3D : {false, true})
    {
        RecordsCase c;
        if (channels3D)
        {
            c.storage.Enable3DRotation();
            c.storage.Enable3DSize();
        }
        c.storage.EnsureAxis();
        c.m.randomizeRotationDirection = 1.0f;
        c.m.startRotation.Reset(MinMaxCurveMode::Constant, 0.5f);
        c.m.startLifetime.Reset(MinMaxCurveMode::Constant, -1.0f);
        const SimdRandomState before = c.m.random;
        c.Run();
        // Over both groups: rotations (three or one a group), sizes (three
        // or one), colours, then the seeds, then the lifetimes.
        const int perAxis = channels3D ? 3 : 1;
        // The leading 2 is the number of groups. Without the 3D channels 2 * (1 + 1 + 1) = 6 draws
        // come before the seeds, so records 0 to 3 get draw 7 and records 4 to 7 draw 8. With them
        // it is 2 * (3 + 3 + 1) = 14, so draws 15 and 16. Constant values use up their draws as
        // well.
        const int seedDraws = 2 * (perAxis + perAxis + 1);
        for (int q = 0; q < 8; ++q)
        {
            const Particle& p = c.records[q];
            EXPECT_EQ(3.0f, p.position[0]) << q;
            // The z axis as it stands, not normalised.
            EXPECT_EQ(2.0f, p.velocity[2]) << q;
            EXPECT_EQ(1.0f, p.axis[2]) << q;
            // Never negated, whatever the rotation direction asks.
            EXPECT_EQ(0.5f, p.rotation[2]) << q;
            EXPECT_EQ(0.0f, p.rotation[0]) << q;
            EXPECT_EQ(0.0f, p.angularVelocity[1]) << q;
            EXPECT_EQ(1.0f, p.startSize[1]) << q;
            EXPECT_EQ(0xFFFFFFFFu, p.color) << q;
            EXPECT_EQ(NthDraw(before, seedDraws + 1 + q / 4, q % 4), p.randomSeed) << q;
            EXPECT_EQ(1e-5f, p.startLifetime) << q;
            EXPECT_EQ(1e-5f, p.remainingLifetime) << q;
            // Words no step writes.
            EXPECT_EQ(7.0f, p.animatedVelocity[0]) << q;
            EXPECT_EQ(7.0f, p.inheritedVelocity[2]) << q;
            EXPECT_EQ(7.0f, p.emitAccumulator[1]) << q;
        }
        // Words 12 to 15 hold the latest output. Two seed draws and two lifetime draws follow the
        // first seedDraws, so a match with the fourth shows that nothing more was drawn.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(NthDraw(before, seedDraws + 4, k), c.m.random.words[12 + k]) << k;
    }
}

TEST(StartValues, RecordsKeepWhatTheScriptGaveAndDrawNothingForIt)
{
    RecordsCase c;
    c.params.positionSet = c.params.velocitySet = c.params.axisOfRotationSet = c.params.rotationSet = true;
    c.params.rotationalSpeedSet = c.params.startSizeSet = c.params.startColorSet = c.params.randomSeedSet = true;
    c.params.startLifetimeSet = true;
    c.storage.EnsureAxis();
    for (Particle& p : c.records)
        p.startLifetime = 2.5f;
    const SimdRandomState before = c.m.random;
    c.Run(8);
    // All sixteen words must be unchanged: a value the script gave takes no draw, unlike a
    // constant of the module.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(before.words[k], c.m.random.words[k]) << k;
    for (const Particle& p : c.records)
    {
        EXPECT_EQ(2.5f, p.remainingLifetime);
        EXPECT_EQ(7.0f, p.position[1]);
        EXPECT_EQ(7.0f, p.axis[2]);
        EXPECT_EQ(7.0f, p.rotation[2]);
        EXPECT_EQ(7.0f, p.startSize[0]);
    }

    // Only the seed drawn: it is then the first draw.
    RecordsCase seedOnly;
    seedOnly.params = c.params;
    seedOnly.params.randomSeedSet = false;
    const SimdRandomState start = seedOnly.m.random;
    seedOnly.Run(3);
    // A count of 3 still fills the whole first group, so record 3 has a seed too.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(NthDraw(start, 1, k), seedOnly.records[k].randomSeed) << k;
    EXPECT_EQ(7.0f, seedOnly.records[4].position[0]);
}
}
