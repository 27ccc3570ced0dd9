/*
 * Checks the module that fills two four-component custom data streams for particles, from curves
 * or from colours. Most tests use a small hand-made storage: they set a stream's mode, run an
 * update and compare each component with a marker value written beforehand, which shows what was
 * written and what was left alone. Mode 0 leaves a stream off, 1 writes vector components and 2
 * writes a colour. The remaining tests write and read back the settings, alone and within a whole
 * system, and follow the values from a playing system into the renderer's snapshot.
 */
#include "Runtime/ParticleSystem/Modules/CustomDataModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/serialize/SerializeUtility.h"

// This file's own names: its test program compiles as one unit.
namespace CustomDataModuleTestsFile
{

using S = ParticleStorage;

// No test here configures the module to produce this number, so finding it means the slot was not
// written. A plain 0 would not do, since an unset component legitimately writes 0.
constexpr float kUntouched = -7.5f;

// n particles at various ages with both streams made and every component
// holding kUntouched, and an enabled module.
struct Streams
{
    explicit Streams(size_t n = 6) : storage(kMemParticles)
    {
        storage.Reserve(32);
        storage.SetSize(n);
        // The custom data arrays must exist before the loop below fills them with the marker.
        storage.EnsureCustomData(0);
        storage.EnsureCustomData(1);
        for (size_t i = 0; i < n; ++i)
        {
            // Ages run 0, 15, 30 up to 75 percent for the default six particles, which the
            // gradient test relies on.
            storage.Get(S::kAgePercent)[i] = 15.0f * float(i);
            storage.Get(S::kInvStartLifetime)[i] = 1.0f;
            // The multiplier is odd, so different indices keep different seeds after the cut to 32
            // bits. The seeds are fixed, which makes each random result repeatable.
            storage.Get(S::kRandomSeed)[i] = std::uint32_t(i * 2654435761u + 11u);
            for (int s = 0; s < 2; ++s)
                for (int c = 0; c < 4; ++c)
                    storage.GetCustomData(s, c)[i] = kUntouched;
        }
        // Only the module as a whole is switched on. Both stream modes stay at their default until
        // a test sets them.
        module.enabled = true;
    }
    float At(int s, int c, size_t i) { return storage.GetCustomData(s, c)[i]; }
    // Covers the whole live range. Tests of partial ranges call the module directly.
    void Update() { module.Update(storage, 0, storage.GetCount()); }

    ParticleStorage storage;
    CustomDataModule module;
};

TEST(CustomDataModule, DefaultsLeaveTheStreamsAsTheyAre)
{
    Streams d;
    // An enabled module with untouched modes must write nothing, not even zeros.
    d.Update();
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < d.storage.GetCount(); ++i)
                EXPECT_EQ(kUntouched, d.At(s, c, i)) << s << c << i;
}

TEST(CustomDataModule, VectorsWriteTheirComponentsOnly)
{
    // Stream 0 with two components and a constant 5 in the first: the
    // second takes its default 0, the others keep what they held.
    Streams d;
    d.module.mode[0] = 1;
    d.module.vectorComponentCount[0] = 2;
    d.module.vector[0][0].Reset(MinMaxCurveMode::Constant, 5.0f);
    // The third component lies beyond the count of 2, so its constant 9 must not reach the stream.
    d.module.vector[0][2].Reset(MinMaxCurveMode::Constant, 9.0f);
    d.Update();
    for (size_t i = 0; i < d.storage.GetCount(); ++i)
    {
        EXPECT_EQ(5.0f, d.At(0, 0, i));
        EXPECT_EQ(0.0f, d.At(0, 1, i));
        EXPECT_EQ(kUntouched, d.At(0, 2, i));
        EXPECT_EQ(kUntouched, d.At(0, 3, i));
        EXPECT_EQ(kUntouched, d.At(1, 0, i)) << "stream 1 is off";
    }

    // Only the asked range gets numbers.
    Streams part;
    part.module.mode[1] = 1;
    part.module.vector[1][3].Reset(MinMaxCurveMode::Constant, 2.0f);
    // The range is half open: 2 to 3 covers particle 2 alone, so its neighbours 1 and 3 keep the
    // marker. The component count is left at its default, which includes the fourth component.
    part.module.Update(part.storage, 2, 3);
    EXPECT_EQ(kUntouched, part.At(1, 3, 1));
    EXPECT_EQ(2.0f, part.At(1, 3, 2));
    EXPECT_EQ(kUntouched, part.At(1, 3, 3));
}

TEST(CustomDataModule, EachComponentDrawsItsOwnRandomValue)
{
    Streams d;
    for (int s = 0; s < 2; ++s)
    {
        d.module.mode[s] = 1;
        for (int c = 0; c < 4; ++c)
        {
            // Mixing between 0 and 1 returns the random number itself, so the stream can be
            // compared exactly with the generator's output.
            d.module.vector[s][c].Reset(MinMaxCurveMode::TwoConstants, 1.0f);
            d.module.vector[s][c].SetMinScalar(0.0f);
        }
    }
    d.Update();
    for (size_t i = 0; i < d.storage.GetCount(); ++i)
    {
        const std::uint32_t seed = d.storage.Get(S::kRandomSeed)[i];
        EXPECT_NE(d.At(0, 0, i), d.At(0, 1, i)) << i;
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(GenerateRandom01(seed + 0x73A7F7BBu + std::uint32_t(4 * s + c)), d.At(s, c, i)) << s << c << i;
    }
}

TEST(CustomDataModule, ColoursAreStoredInFloatingPointForEveryLiveParticle)
{
    Streams d;
    d.module.mode[1] = 2;
    d.module.color[1].Reset(MinMaxGradientMode::OneColor);
    d.module.color[1].maxColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    // Asked for one particle, the colour still covers all of them.
    d.module.Update(d.storage, 1, 2);
    for (size_t i = 0; i < d.storage.GetCount(); ++i)
    {
        EXPECT_EQ(0.5f, d.At(1, 0, i));
        EXPECT_EQ(0.25f, d.At(1, 1, i));
        EXPECT_EQ(1.0f, d.At(1, 2, i));
        EXPECT_EQ(1.0f, d.At(1, 3, i));
    }

    // Two colours mix by the stream's own draw, not rounded to bytes.
    Streams two;
    two.module.mode[0] = 2;
    two.module.color[0].Reset(MinMaxGradientMode::TwoColors);
    two.module.color[0].minColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // The minimum is all zeros, so each channel is simply the draw times its maximum. An alpha of
    // 2 shows that values above 1 survive.
    two.module.color[0].maxColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 2.0f);
    two.Update();
    for (size_t i = 0; i < two.storage.GetCount(); ++i)
    {
        // One draw serves all four channels, so the colour moves along the line between the two
        // ends. Its seed offset is one below that of the first vector component.
        const float r = GenerateRandom01(two.storage.Get(S::kRandomSeed)[i] + 0x73A7F7BAu);
        EXPECT_EQ(r * 1.0f, two.At(0, 0, i));
        EXPECT_EQ(r * 0.5f, two.At(0, 1, i));
        EXPECT_EQ(r * 0.25f, two.At(0, 2, i));
        EXPECT_EQ(r * 2.0f, two.At(0, 3, i)) << "no clamp";
    }

    // A gradient over the age: white at 0 to black at 1 (blended).
    Streams ramp;
    ramp.module.mode[0] = 2;
    ramp.module.color[0].Reset(MinMaxGradientMode::OneGradient);
    Gradient& g = ramp.module.color[0].GetOrCreateMaxGradient();
    g.m_NumColorKeys = 2;
    g.m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    g.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    // Key times are integers, with 65535 standing for the end of the particle's life.
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 65535;
    g.m_Mode = kGradientModeBlend;
    ramp.Update();
    EXPECT_EQ(1.0f, ramp.At(0, 0, 0));
    // Particle 2 has age 15 * 2 = 30 percent, so the blend from 1 to 0 gives 1 - 0.3 = 0.7.
    EXPECT_NEAR(0.7f, ramp.At(0, 0, 2), 1e-5f) << "age 30 %";
}

TEST(CustomDataModule, AParticleKeepsItsValuesWhileItsAgeStands)
{
    // All randomness comes from the seeds: updates at the same ages repeat.
    Streams d;
    d.module.mode[0] = 1;
    d.module.vector[0][1].Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    d.module.vector[0][1].SetMinScalar(-2.0f);
    d.module.mode[1] = 2;
    d.module.color[1].Reset(MinMaxGradientMode::TwoColors);
    d.module.color[1].minColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    // Copies every component of both streams, including those not written, so the comparison also
    // catches a stray write.
    const auto values = [&] {
        std::vector<float> v;
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 4; ++c)
                for (size_t i = 0; i < d.storage.GetCount(); ++i)
                    v.push_back(d.At(s, c, i));
        return v;
    };
    d.Update();
    const std::vector<float> first = values();
    // Two more updates without ageing the particles: a generator that kept state between calls
    // would give other values.
    d.Update();
    d.Update();
    EXPECT_EQ(first, values());
    EXPECT_NE(d.At(0, 1, 0), d.At(0, 1, 1)) << "particles differ by their seeds";
}

TEST(CustomDataModule, StoredModesAndCountsReadIntoTheirRanges)
{
    // Modes end up within 0 to 2 and component counts within 1 to 4. For example mode 5 becomes 2,
    // count 0 becomes 1 and count 9 becomes 4, while values already in range pass unchanged.
    const struct { std::int32_t mode0, count0, count1; std::int32_t mode0Read, count0Read, count1Read; } cases[] = {
        {5, 0, 9, 2, 1, 4},
        {-1, -3, 4, 0, 1, 4},
        {1, 2, 1, 1, 2, 1},
    };
    for (const auto& c : cases)
    {
        CustomDataModule written;
        written.mode[0] = c.mode0;
        written.vectorComponentCount[0] = c.count0;
        written.vectorComponentCount[1] = c.count1;
        // The fourth curve is set even in the case where the count is 1, to show that storage does
        // not depend on how many components are in use.
        written.vector[1][3].Reset(MinMaxCurveMode::Constant, 3.5f);
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteObjectToVector(written, data);
        CustomDataModule read;
        ASSERT_TRUE(ReadObjectFromVector(read, data));
        EXPECT_EQ(c.mode0Read, read.mode[0]) << c.mode0;
        EXPECT_EQ(c.count0Read, read.vectorComponentCount[0]) << c.count0;
        EXPECT_EQ(c.count1Read, read.vectorComponentCount[1]) << c.count1;
        EXPECT_EQ(3.5f, read.vector[1][3].GetScalar()) << "every curve is stored";
    }
}

// A whole system with both modules on reads back as written, by its bytes
// and under its type tree.
TEST(CustomDataModule, ASystemWithLightsAndCustomDataReadsBack)
{
    WholeSystemObject written;
    ParticleSystemModules& m = written.modules;
    m.customData.enabled = true;
    m.customData.mode[0] = 1;
    m.customData.vectorComponentCount[0] = 3;
    m.customData.vector[0][2].Reset(MinMaxCurveMode::TwoConstants, 4.0f);
    m.customData.mode[1] = 2;
    m.customData.color[1].Reset(MinMaxGradientMode::TwoColors);
    m.customData.color[1].minColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    m.lights.enabled = true;
    m.lights.ratio = 0.5f;
    m.lights.randomDistribution = false;
    m.lights.maxLights = 7;
    m.lights.rangeCurve.Reset(MinMaxCurveMode::Constant, 2.5f);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    // The same checks run on both ways of reading. A fresh object is used each time, so nothing
    // left from the first pass can hide a field the second one misses.
    for (const bool typeTree : {false, true})
    {
        WholeSystemObject read;
        ASSERT_TRUE(typeTree ? ReadAsStored(written, read, "ParticleSystem") : ReadObjectFromVector(read, data)) << typeTree;
        const ParticleSystemModules& r = read.modules;
        EXPECT_TRUE(r.customData.enabled);
        EXPECT_EQ(3, r.customData.vectorComponentCount[0]);
        EXPECT_EQ(MinMaxCurveMode::TwoConstants, r.customData.vector[0][2].GetMode());
        EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), r.customData.color[1].minColor);
        EXPECT_TRUE(r.lights.enabled);
        EXPECT_FALSE(r.lights.randomDistribution);
        EXPECT_EQ(0.5f, r.lights.ratio);
        EXPECT_EQ(7, r.lights.maxLights);
        EXPECT_EQ(2.5f, r.lights.rangeCurve.GetScalar());
    }

    // The particle value fuzz target's seeds of such a system:
    // VZ_WRITE_PARTICLE_LIGHTS_SEEDS=<dir> writes them
    // (fuzz/corpus/ParticleValueRead/system-lights-custom-data-* are made
    // this way).
    if (const char* dir = std::getenv("VZ_WRITE_PARTICLE_LIGHTS_SEEDS"))
        for (const bool typeTree : {false, true})
        {
            const std::string path = std::string(dir) + "/system-lights-custom-data-" + (typeTree ? "typetree" : "binary");
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(nullptr, f);
            // One leading byte differs between the two files. The bytes after it are the same
            // stored system.
            std::fputc(typeTree ? 0x42 : 0x40, f);
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
}

// Adds nothing to the base fixture. It gives the tests below their own suite name while they use
// its helpers to make systems and step frames.
class CustomDataSystemTest : public ParticleSystemTest
{
};

// A playing system fills its streams each update, and the renderer's copy
// of the particles carries them to the vertex streams.
TEST_F(CustomDataSystemTest, TheUpdateFillsTheStreamsTheRendererReads)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemModules& m = system.GetModules();
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 100.0f);
    m.customData.enabled = true;
    m.customData.mode[0] = 1;
    m.customData.vector[0][0].Reset(MinMaxCurveMode::Constant, 4.0f);
    m.customData.mode[1] = 2;
    // Only the maximum colour is set, and the mode the gradient starts with uses it directly, so
    // all particles get exactly this colour.
    m.customData.color[1].maxColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f);
    system.Play();
    Frames(3, 0.05f);
    const ParticleStorage& storage = system.GetParticles();
    // With no particles the loop below would pass without checking anything. At 100 per second,
    // three frames of 0.05 seconds should emit about 15.
    ASSERT_GT(storage.GetCount(), 0u);
    ASSERT_TRUE(storage.Has(S::kHasCustomData0));
    ASSERT_TRUE(storage.Has(S::kHasCustomData1));

    ParticleGeometrySnapshot* snapshot = CreateParticleGeometrySnapshot(storage);
    // The flags are checked before the arrays are read, since the snapshot's custom data is only
    // meaningful for streams the storage had.
    ASSERT_TRUE(snapshot->customData[0]);
    ASSERT_TRUE(snapshot->customData[1]);
    for (std::uint32_t i = 0; i < snapshot->count; ++i)
    {
        EXPECT_EQ(4.0f, snapshot->custom[0][0][i]) << i;
        EXPECT_EQ(0.0f, snapshot->custom[0][1][i]);
        EXPECT_EQ(0.2f, snapshot->custom[1][0][i]);
        EXPECT_EQ(0.8f, snapshot->custom[1][3][i]);
    }
    // The snapshot belongs to whoever created it and has to be given back through its matching
    // destroy function.
    DestroyParticleGeometrySnapshot(snapshot);

    // A disabled module makes no streams.
    ParticleSystem& plain = MakeSystem("Plain");
    plain.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 100.0f);
    // The module itself is on here, but both stream modes keep their default. Enabling it alone
    // must not make the storage allocate a stream.
    plain.GetModules().customData.enabled = true;
    plain.Play();
    Frames(2, 0.05f);
    EXPECT_FALSE(plain.GetParticles().Has(S::kHasCustomData0)) << "both streams off";
}

} // namespace CustomDataModuleTestsFile
