/*
 * Checks the modules that change how particles look: size, rotation and colour, each over the
 * lifetime and by speed. Most modules have a storage path, which works on ranges of particles in
 * place, and a path for one particle record, and the tests compare both with values worked out by
 * hand. The helpers build particles with known seeds, so each random draw can be repeated from
 * seed plus salt. Size scales and rotation adds, so the over-lifetime module has to run before its
 * by-speed partner where both are tested. The last test lets a playing system run the modules and
 * then builds the render colours in a separate pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"
#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"
#include "Runtime/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/ParticleRenderColorPass.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/serialize/SerializeUtility.h"

// This file's own names: its test program compiles as one unit.
namespace LookModulesTestsFile
{

typedef ParticleStorage S;

// 45 degrees in radians. Both rotation modules turn by this much a second about z when their
// curves are left alone.
constexpr float kQuarterPi = 0.7853982f;
// Its draw with the rotation direction salt is exactly 0.
constexpr std::uint32_t kSeedDirectionZero = 4746533u;

// A few particles: seeds 1, 2, ..., start size 1, at rest, age 0, lifetime 1.
struct Particles
{
    // The two flags choose the optional channels. They are requested before the storage gets its
    // size, and with a flag off the channel stays absent, so a test can show that a module leaves
    // such a storage alone.
    explicit Particles(size_t n, bool size = true, bool angular = true)
    {
        if (size)
            s.EnsureSize();
        if (angular)
            s.EnsureAngularVelocity();
        // Room for 32 even when n is 1 or 5, so reading whole groups of four stays inside the
        // storage.
        s.Reserve(32);
        s.SetSize(n);
        for (size_t i = 0; i < n; ++i)
        {
            // Seeds are the index plus one. Tests repeat a particle's draw as GenerateRandom01(i +
            // 1 + salt).
            s.Get(S::kRandomSeed)[i] = std::uint32_t(i + 1);
            s.Get(S::kAgePercent)[i] = 0.0f;
            s.Get(S::kInvStartLifetime)[i] = 1.0f;
            s.Get(S::kStartSizeX)[i] = 1.0f;
            s.Get(S::kColor)[i] = 0xFFFFFFFFu;
            s.Get(S::kRotationZ)[i] = 0.0f;
            if (angular)
                s.Get(S::kAngularVelocityZ)[i] = 0.0f;
            for (int c = 0; c < 3; ++c)
            {
                // The offset c relies on the x, y and z channels following each other in the
                // enumeration.
                s.Get(S::FloatChannel(S::kVelocityX + c))[i] = 0.0f;
                s.Get(S::FloatChannel(S::kAnimatedVelocityX + c))[i] = 0.0f;
            }
        }
    }
    float& Get(S::FloatChannel c, size_t i) { return s.Get(c)[i]; }
    void SetSpeed(size_t i, float speed)
    {
        // Split between the two velocities: the modules read their sum.
        Get(S::kVelocityX, i) = 0.6f * speed;
        Get(S::kAnimatedVelocityX, i) = 0.4f * speed;
    }

    ParticleStorage s{kMemParticles};
};

// A record at a given fraction of its life. Age is not stored but follows from the time left: with
// a lifetime of 2 and an age of 0.25, 1.5 seconds remain. All fields not set here are 0, so the
// record is at rest.
Particle RecordAt(float age01, std::uint32_t seed = 1)
{
    Particle p = {};
    p.startLifetime = 2.0f;
    p.remainingLifetime = 2.0f - 2.0f * age01;
    p.randomSeed = seed;
    p.startSize[0] = p.startSize[1] = p.startSize[2] = 2.0f;
    return p;
}

// --- size ---------------------------------------------------------------------------

TEST(SizeOverLifetime, ValuesTimesStartSizeAndNeverBelowZero)
{
    // Each result is the curve's value times the start size, floored at 0. The default ramp gives
    // 0.25 at a quarter of the life, so a start size of 2 becomes 0.5, while -2 * 2 would be -4
    // and is stored as 0.
    struct Case
    {
        const char* what;
        MinMaxCurveMode mode;
        float scalar;
        float age;
        float startSize;
        float expected;
    } cases[] = {
        {"the default ramp at a quarter", MinMaxCurveMode::Curve, 1.0f, 25.0f, 2.0f, 0.5f},
        {"the default ramp at birth", MinMaxCurveMode::Curve, 1.0f, 0.0f, 2.0f, 0.0f},
        {"the default ramp at the end", MinMaxCurveMode::Curve, 1.0f, 100.0f, 3.0f, 3.0f},
        {"a constant", MinMaxCurveMode::Constant, 1.5f, 40.0f, 2.0f, 3.0f},
        {"a negative constant", MinMaxCurveMode::Constant, -2.0f, 40.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SizeModule m;
        m.x.Reset(c.mode, c.scalar);
        // Three particles and not four, so the last group is only partly filled.
        Particles p(3);
        for (size_t i = 0; i < 3; ++i)
        {
            p.Get(S::kAgePercent, i) = c.age;
            p.Get(S::kStartSizeX, i) = c.startSize;
        }
        m.Update(p.s, 0, 3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(c.expected, p.Get(S::kSizeX, i), 1e-6f);
    }
}

TEST(SizeOverLifetime, AxesFollowTheCurveXUnlessSeparate)
{
    for (bool separate : {false, true})
    {
        SizeModule m;
        m.separateAxes = separate;
        m.x.Reset(MinMaxCurveMode::Constant, 2.0f);
        m.y.Reset(MinMaxCurveMode::Constant, 3.0f);
        m.z.Reset(MinMaxCurveMode::Constant, 4.0f);
        Particles p(2);
        // The storage turns to three sizes after the x start sizes were written. The expected y
        // and z values need a start size of 1 on these axes as well.
        p.s.Enable3DSize();
        m.Update(p.s, 0, 2);
        EXPECT_EQ(2.0f, p.Get(S::kSizeX, 1));
        // Without separate axes the y and z curves are ignored, although they hold other values,
        // and x serves all three.
        EXPECT_EQ(separate ? 3.0f : 2.0f, p.Get(S::kSizeY, 1));
        EXPECT_EQ(separate ? 4.0f : 2.0f, p.Get(S::kSizeZ, 1));
    }
}

TEST(SizeOverLifetime, TheRangeIsKeptAndAStorageWithoutSizeIsLeftAlone)
{
    // The constant of 5 and the marker of -1 cannot be confused, since the module stores no
    // negative size.
    SizeModule m;
    m.x.Reset(MinMaxCurveMode::Constant, 5.0f);
    Particles p(6);
    for (size_t i = 0; i < 6; ++i)
        p.Get(S::kSizeX, i) = -1.0f;
    // Particles 1 and 2 only: lanes outside keep what they held.
    m.Update(p.s, 1, 3);
    const float expected[6] = {-1, 5, 5, -1, -1, -1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], p.Get(S::kSizeX, i)) << i;

    // The storage has no size channel. The module must neither write to one nor add it.
    Particles bare(4, false);
    m.Update(bare.s, 0, 4);
    EXPECT_FALSE(bare.s.Has(S::kHasSize));
}

TEST(SizeOverLifetime, TwoConstantsBlendBySaltedDraw)
{
    SizeModule m;
    m.x.Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    m.x.SetMinScalar(1.0f);
    Particles p(4);
    m.Update(p.s, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // The salt is added to the particle's seed, so this draw does not depend on those of other
        // modules, and it is the same at each step of the particle's life. The draw blends from
        // the lower constant to the upper: r = 0.5 would give 1 + 0.5 * 2 = 2.
        const float r = GenerateRandom01(std::uint32_t(i + 1) + 0x8D2C8431u);
        EXPECT_FLOAT_EQ(1.0f + r * 2.0f, p.Get(S::kSizeX, i));
    }
}

TEST(SizeOverLifetime, TheRecordPathEvaluatesAtItsAgeAndAtZeroWithoutALifetime)
{
    SizeModule m;
    Particle record = RecordAt(0.25f);
    float size[3] = {2.0f, 2.0f, 2.0f};
    // The sizes are passed in and scaled in place: 2 * 0.25 = 0.5. The flag is false, so only the
    // x size is touched and the other two keep their 2.
    m.UpdateSingle(record, false, size);
    EXPECT_NEAR(0.5f, size[0], 1e-6f);
    EXPECT_EQ(2.0f, size[1]);

    // A lifetime of 0 would make the age a division by zero. It counts as age 0, where the default
    // ramp is 0, and with the flag true all three sizes become 0.
    record.startLifetime = 0.0f;
    float atBirth[3] = {2.0f, 2.0f, 2.0f};
    m.UpdateSingle(record, true, atBirth);
    EXPECT_EQ(0.0f, atBirth[0]);
    EXPECT_EQ(0.0f, atBirth[2]);
}

// --- rotation -----------------------------------------------------------------------

TEST(RotationOverLifetime, DefaultsAddAQuarterPiAboutZBackwardsAtOrBelowTheThreshold)
{
    RotationModule m;
    Particles p(3);
    p.s.Get(S::kRandomSeed)[2] = kSeedDirectionZero;
    // Guards the constant: if the random function changed, the third particle would no longer be
    // the edge case it is meant to be.
    ASSERT_EQ(0.0f, GenerateRandom01(kSeedDirectionZero + 0xFF2BB1A4u));
    m.Update(p.s, 0.0f, 0, 3);
    EXPECT_FLOAT_EQ(kQuarterPi, p.Get(S::kAngularVelocityZ, 0));
    EXPECT_FLOAT_EQ(kQuarterPi, p.Get(S::kAngularVelocityZ, 1));
    // Direction is decided by "greater than the threshold". A draw of exactly 0 is not greater
    // than 0, so even with a threshold of 0 this one particle turns backwards.
    EXPECT_FLOAT_EQ(-kQuarterPi, p.Get(S::kAngularVelocityZ, 2));

    // A threshold of 1 turns every particle backwards; the turns add up.
    m.Update(p.s, 1.0f, 0, 3);
    // The first particle had a quarter pi and loses it again. The third was already going
    // backwards and now has twice that. Update adds to the channel and never sets it, so someone
    // else has to clear it between steps.
    EXPECT_FLOAT_EQ(0.0f, p.Get(S::kAngularVelocityZ, 0));
    EXPECT_FLOAT_EQ(-2.0f * kQuarterPi, p.Get(S::kAngularVelocityZ, 2));
}

TEST(RotationOverLifetime, SeparateAxesTurnEachAxisByItsCurve)
{
    RotationModule m;
    m.separateAxes = true;
    m.y.Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    m.y.SetMinScalar(1.0f);
    Particles p(4);
    p.s.Enable3DRotation();
    m.Update(p.s, 0.0f, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        const std::uint32_t seed = std::uint32_t(i + 1);
        // One draw decides the direction for all axes of a particle, so y and z carry the same
        // sign. The amount on y has a draw of its own with another salt.
        const float sign = GenerateRandom01(seed + 0xFF2BB1A4u) > 0.0f ? 1.0f : -1.0f;
        const float r = GenerateRandom01(seed + 0x6AED452Eu);
        // The x curve is left at its default, which adds nothing.
        EXPECT_EQ(0.0f, p.Get(S::kAngularVelocityX, i));
        EXPECT_FLOAT_EQ(sign * (1.0f + r * 2.0f), p.Get(S::kAngularVelocityY, i));
        EXPECT_FLOAT_EQ(sign * kQuarterPi, p.Get(S::kAngularVelocityZ, i));
    }
    // r = 0.5 gives 2 rad/s, the middle of (1, 3).
    m.y.SetMinScalar(1.0f);
    EXPECT_FLOAT_EQ(2.0f, m.y.Evaluate(0.3f, 0.5f));
}

TEST(RotationOverLifetime, AStorageWithoutAngularVelocityIsLeftAlone)
{
    RotationModule m;
    // The last argument leaves out the angular velocity. All three updates below must then return
    // without adding the channel.
    Particles p(4, true, false);
    m.Update(p.s, 0.0f, 0, 4);
    m.UpdateProcedural(p.s, 0.0f);
    EXPECT_FALSE(p.s.Has(S::kHasAngularVelocity));
    RotationBySpeedModule bySpeed;
    bySpeed.Update(p.s, 0.0f, 0, 4);
    EXPECT_FALSE(p.s.Has(S::kHasAngularVelocity));
}

TEST(RotationOverLifetime, TheClosedFormAddsTheTurnSinceBirth)
{
    const float pi = 3.14159265f;
    struct Case
    {
        const char* what;
        bool ramp;
        std::uint32_t seed;
        float expected;
    } cases[] = {
        // A quarter pi a second over half of a 4 s life: 2 s.
        {"constant, forward", false, 1u, pi / 2.0f},
        {"constant, backward", false, kSeedDirectionZero, -pi / 2.0f},
        // The ramp 0 -> 1 (scalar pi/4) integrates to L t^2 / 2 x pi/4.
        {"ramp", true, 1u, 4.0f * 0.25f / 2.0f * kQuarterPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RotationModule m;
        if (c.ramp)
            m.z.Reset(MinMaxCurveMode::Curve, kQuarterPi);
        // Only the ramp has a polynomial form, so the cases take different ways to the integral.
        ASSERT_EQ(c.ramp, m.z.IsPolynomialValid());
        Particles p(1);
        p.s.Get(S::kRandomSeed)[0] = c.seed;
        p.Get(S::kAgePercent, 0) = 50.0f;
        p.Get(S::kInvStartLifetime, 0) = 0.25f;
        p.Get(S::kRotationZ, 0) = 0.0f;
        // This path works out the whole turn since birth and adds it to the rotation itself, where
        // Update adds a rate to the angular velocity. For the ramp that is 4 * 0.25 / 2 = 0.5
        // times a quarter pi, about 0.393.
        m.UpdateProcedural(p.s, 0.0f);
        EXPECT_NEAR(c.expected, p.Get(S::kRotationZ, 0), 1e-5f);
    }
}

TEST(RotationOverLifetime, TheClosedFormOfAKeyedCurveMatchesItsIntegral)
{
    // Four keys: no two-segment form, the multi-segment one serves.
    RotationModule m;
    m.z.Reset(MinMaxCurveMode::Curve, 1.0f);
    AnimationCurve& curve = m.z.GetMaxCurve();
    // The default keys are dropped, and the new ones all have the value 2, so the integral is
    // simply 2 times the elapsed time.
    curve = AnimationCurve();
    for (float t : {0.0f, 0.3f, 0.6f, 1.0f})
        curve.AddKey(KeyframeTpl<float>(t, 2.0f));
    // Has to follow the change of keys. Otherwise the form derived from the old ramp would still
    // count as valid and be used.
    m.z.RefreshPolynomial();
    ASSERT_FALSE(m.z.IsPolynomialValid());
    Particles p(1);
    p.Get(S::kAgePercent, 0) = 80.0f;
    p.Get(S::kInvStartLifetime, 0) = 0.5f;
    // Starts at 1 and not at 0 to show that the turn is added to the rotation the particle already
    // has.
    p.Get(S::kRotationZ, 0) = 1.0f;
    m.UpdateProcedural(p.s, 0.0f);
    // 2 rad/s for 80 % of 2 s.
    EXPECT_NEAR(1.0f + 3.2f, p.Get(S::kRotationZ, 0), 1e-4f);
}

// --- by speed -----------------------------------------------------------------------

TEST(BySpeed, TheRangeMapsSpeedOntoCurveTime)
{
    struct Case
    {
        float lo, hi, speed, expected;
    } cases[] = {
        {0, 1, 0.5f, 0.5f}, {0, 1, 3, 1}, {0, 1, 0, 0},   {2, 4, 3, 0.5f},  {2, 4, 1, 0},
        {2, 2, 2, 0},       {2, 2, 2.25f, 0.5f}, {2, 2, 2.5f, 1}, {0, 0, 7, 0}, {1, 0, 0, 1},
        {1, 0, 2, 0},
    };
    for (const Case& c : cases)
    {
        // The range becomes a scale and an offset, and the result is held to 0 to 1. For 2 to 4 a
        // speed of 3 lands half-way at 0.5, and 1 falls below the start and gives 0. A reversed
        // range such as 1 to 0 runs the curve backwards: speed 0 gives 1 and speed 2 gives 0.
        const ScaleOffset remap = RangeToScaleOffset(c.lo, c.hi);
        EXPECT_FLOAT_EQ(c.expected, SpeedToCurveTime(c.speed, remap)) << c.lo << ".." << c.hi << " at " << c.speed;
    }
    // A range without width has no slope of its own. These values make 2 to 2 behave like 2 to
    // 2.5: 2.25 * 2 - 4 = 0.5.
    const ScaleOffset degenerate = RangeToScaleOffset(2, 2);
    EXPECT_EQ(2.0f, degenerate.scale);
    EXPECT_EQ(-4.0f, degenerate.offset);
    // Speeds and ranges that are not numbers take the start.
    EXPECT_EQ(0.0f, SpeedToCurveTime(__builtin_inff(), RangeToScaleOffset(0, 1)));
    EXPECT_EQ(0.0f, SpeedToCurveTime(__builtin_nanf(""), RangeToScaleOffset(0, 1)));
    EXPECT_EQ(0.0f, SpeedToCurveTime(0.5f, RangeToScaleOffset(0, __builtin_nanf(""))));
}

TEST(BySpeed, SizeMultipliesTheStartSizeOrTheSizeAlreadySet)
{
    struct Case
    {
        const char* what;
        MinMaxCurveMode mode;
        float scalar;
        bool overLifetime;
        float speed;
        float expected;
    } cases[] = {
        {"a constant alone", MinMaxCurveMode::Constant, 2.0f, false, 0.0f, 2.0f},
        {"a constant after a half over lifetime", MinMaxCurveMode::Constant, 2.0f, true, 0.0f, 1.0f},
        {"a negative constant", MinMaxCurveMode::Constant, -1.0f, false, 0.0f, 0.0f},
        {"the default at rest", MinMaxCurveMode::Curve, 1.0f, false, 0.0f, 0.0f},
        {"the default at half speed", MinMaxCurveMode::Curve, 1.0f, false, 0.5f, 0.5f},
        {"the default above the range", MinMaxCurveMode::Curve, 1.0f, false, 4.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SizeModule overLifetime;
        overLifetime.x.Reset(MinMaxCurveMode::Constant, 0.5f);
        SizeBySpeedModule m;
        m.x.Reset(c.mode, c.scalar);
        Particles p(2);
        for (size_t i = 0; i < 2; ++i)
            p.SetSpeed(i, c.speed);
        // Over lifetime comes first, because the by-speed module scales its result. The flag in
        // the next call says whether the size channel already holds such a result: if so 1 * 0.5 *
        // 2 = 1, if not the start size is taken and 1 * 2 = 2.
        if (c.overLifetime)
            overLifetime.Update(p.s, 0, 2);
        m.Update(p.s, 0, 2, c.overLifetime);
        EXPECT_NEAR(c.expected, p.Get(S::kSizeX, 1), 1e-6f);

        Particle record = RecordAt(0.5f);
        // The record moves along y where the stored particles move along x, since only the length
        // of the velocity counts. It is split between the two velocities in the same way.
        record.velocity[1] = 0.6f * c.speed;
        record.animatedVelocity[1] = 0.4f * c.speed;
        float size[3] = {1.0f, 1.0f, 1.0f};
        if (c.overLifetime)
            overLifetime.UpdateSingle(record, false, size);
        // The record path needs no flag: the array holds whatever the size is so far, so it scales
        // that in either case.
        m.UpdateSingle(record, false, size);
        EXPECT_NEAR(c.expected, size[0], 1e-6f);
    }
}

TEST(BySpeed, RotationAddsToTheOverLifetimeTurnWithTheSameDirection)
{
    RotationModule overLifetime;
    RotationBySpeedModule bySpeed;
    Particles p(3);
    p.s.Get(S::kRandomSeed)[2] = kSeedDirectionZero;
    overLifetime.Update(p.s, 0.0f, 0, 3);
    bySpeed.Update(p.s, 0.0f, 0, 3);
    // At rest the by-speed default adds the same quarter pi as the module before it. Both take the
    // direction from the same salt, so the turns never work against each other.
    EXPECT_FLOAT_EQ(2.0f * kQuarterPi, p.Get(S::kAngularVelocityZ, 0));
    EXPECT_FLOAT_EQ(-2.0f * kQuarterPi, p.Get(S::kAngularVelocityZ, 2));

    // Two constants draw with their own salt.
    Particles q(4);
    // With constants 0 and 1 the blended value is the draw itself, which lets the salt be checked
    // directly.
    bySpeed.z.Reset(MinMaxCurveMode::TwoConstants, 1.0f);
    bySpeed.z.SetMinScalar(0.0f);
    bySpeed.Update(q.s, 0.0f, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        const std::uint32_t seed = std::uint32_t(i + 1);
        const float sign = GenerateRandom01(seed + 0xFF2BB1A4u) > 0.0f ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(sign * GenerateRandom01(seed + 0xDEC4AEA1u), q.Get(S::kAngularVelocityZ, i));
    }
}

// --- colour -------------------------------------------------------------------------

Gradient TwoKeyGradient(ColorRGBAf a, float ta, ColorRGBAf b, float tb, int mode)
{
    Gradient g;
    g.m_NumColorKeys = 2;
    g.m_NumAlphaKeys = 2;
    g.m_Keys[0] = a;
    g.m_Keys[1] = b;
    g.m_ColorTimes[0] = g.m_AlphaTimes[0] = std::uint16_t(std::lround(ta * 65535.0f));
    g.m_ColorTimes[1] = g.m_AlphaTimes[1] = std::uint16_t(std::lround(tb * 65535.0f));
    g.m_Mode = mode;
    return g;
}

// Unpacks one stored word, so that tests can look at single channels.
ColorRGBA32 ColorAt(const std::vector<std::uint32_t>& colors, size_t i)
{
    return ColorRGBA32(colors[i]);
}

TEST(ColorOverLifetime, WhiteKeepsColoursAndTheTwoPathsModulate128To64)
{
    ColorModule m;
    Particles p(5);
    const std::uint32_t stored = ColorRGBA32(128, 200, 7, 255).GetUInt32();
    for (size_t i = 0; i < 5; ++i)
    {
        p.s.Get(S::kColor)[i] = stored;
        p.Get(S::kAgePercent, i) = float(i) * 25.0f;
    }
    // Eight words for five particles, since the colours are worked on in groups of four. They
    // start as a copy of the stored colours, which is what the module modulates.
    std::vector<std::uint32_t> colors(8, stored);
    m.Update(p.s, colors.data());
    // Exact equality and not nearness: multiplying by a white of 255 must give back each byte
    // unchanged, or colours would drift with the module merely switched on.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(stored, colors[i]) << i;
    ColorRGBA32 single(128, 200, 7, 255);
    m.UpdateSingle(RecordAt(0.3f), single);
    EXPECT_EQ(stored, single.GetUInt32());

    // A grey of 128 everywhere.
    Gradient& g = m.gradient.GetOrCreateMaxGradient();
    for (int k = 0; k < 2; ++k)
        g.m_Keys[k] = ColorRGBAf(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
    m.Update(p.s, colors.data());
    // 128 * 128 / 255 is about 64.25, rounded to 64. The white pass before left the array as it
    // was, so this is a single multiplication. The key's alpha is full, so 255 stays.
    EXPECT_EQ(64, ColorAt(colors, 2).r);
    EXPECT_EQ(255, ColorAt(colors, 2).a);
    m.UpdateSingle(RecordAt(0.3f), single);
    EXPECT_EQ(64, single.r);
    EXPECT_EQ(255, single.a);
}

TEST(ColorOverLifetime, FixedAndBlendedTablesAtAKeyTime)
{
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case
    {
        int mode;
        float age;
        std::uint32_t expected;
    } cases[] = {
        {kGradientModeFixed, 50.0f, ColorRGBA32(0, 0, 255, 255).GetUInt32()},
        {kGradientModeFixed, 49.0f, ColorRGBA32(255, 0, 0, 255).GetUInt32()},
        {kGradientModeBlend, 50.0f, ColorRGBA32(255, 0, 0, 255).GetUInt32()},
    };
    for (const Case& c : cases)
    {
        ColorModule m;
        // The red key lies in the middle of the life and the blue one at its end. At red's own
        // time a stepped gradient already shows the next key, while a blended one is just reaching
        // red and still shows it.
        m.gradient.GetOrCreateMaxGradient() = TwoKeyGradient(red, 0.5f, blue, 1.0f, c.mode);
        Particles p(1);
        p.Get(S::kAgePercent, 0) = c.age;
        std::vector<std::uint32_t> colors(4, 0xFFFFFFFFu);
        m.Update(p.s, colors.data());
        EXPECT_EQ(c.expected, colors[0]) << "mode " << c.mode << " at " << c.age;
    }
}

TEST(ColorOverLifetime, TwoGradientsMixByTheirDraw)
{
    ColorModule m;
    m.gradient.SetMode(MinMaxGradientMode::TwoGradients);
    const ColorRGBAf black(0, 0, 0, 1), white(1, 1, 1, 1);
    m.gradient.GetOrCreateMinGradient() = TwoKeyGradient(black, 0.0f, black, 1.0f, kGradientModeBlend);
    m.gradient.GetOrCreateMaxGradient() = TwoKeyGradient(white, 0.0f, white, 1.0f, kGradientModeBlend);
    Particles p(4);
    std::vector<std::uint32_t> colors(4, 0xFFFFFFFFu);
    m.Update(p.s, colors.data());
    for (size_t i = 0; i < 4; ++i)
    {
        const float r = GenerateRandom01(std::uint32_t(i + 1) + 0x591BC05Cu);
        // The draw becomes a whole weight from 0 to 255, and the mix divides by 256 with rounding.
        // A draw of 0.5 gives a weight of 127 and a grey of (255 * 127 + 128) >> 8 = 127. Black to
        // white makes the result show the weight almost directly.
        const int w = int(r * 255.0f);
        EXPECT_EQ((255 * w + 128) >> 8, ColorAt(colors, i).g) << i;
        EXPECT_EQ(255, ColorAt(colors, i).a);
    }
    // The weight of a draw of 1 is 255: one step short of the max.
    EXPECT_EQ(254, MixPackedColors(ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 255, 255, 255), 1.0f).r);
    EXPECT_EQ(10, MixPackedColors(ColorRGBA32(10, 0, 0, 0), ColorRGBA32(255, 255, 255, 255), 0.0f).r);
}

TEST(ColorBySpeed, TheSpeedPicksThePositionAndTheStoredColoursStay)
{
    const ColorRGBAf clear(0, 0, 0, 0), white(1, 1, 1, 1);
    struct Case
    {
        float lo, hi, speed;
        std::uint8_t expected;
        // The record path evaluates the gradient in floats.
        std::uint8_t single;
    } cases[] = {
        {0, 1, 0.0f, 0, 0},     {0, 1, 1.0f, 255, 255}, {0, 1, 5.0f, 255, 255}, {0, 1, 0.5f, 127, 128},
        {1, 0, 0.0f, 255, 255}, {1, 0, 1.0f, 0, 0},     {2, 2, 2.5f, 255, 255},
    };
    for (const Case& c : cases)
    {
        ColorBySpeedModule m;
        m.range = Vector2f(c.lo, c.hi);
        m.gradient.GetOrCreateMaxGradient() = TwoKeyGradient(clear, 0.0f, white, 1.0f, kGradientModeBlend);
        Particles p(5);
        for (size_t i = 0; i < 5; ++i)
            p.SetSpeed(i, c.speed);
        // Reads past the five particles to fill the second group of four. The storage has room for
        // 32, so this stays within it.
        std::vector<std::uint32_t> colors(p.s.Get(S::kColor), p.s.Get(S::kColor) + 8);
        m.Update(p.s, colors.data());
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(c.expected, ColorAt(colors, i).r) << c.lo << ".." << c.hi << " at " << c.speed;
            EXPECT_EQ(c.expected, ColorAt(colors, i).a);
            // The module changes only the array it was given. The stored colours have to stay,
            // because a changed one would be multiplied again at the next call.
            EXPECT_EQ(0xFFFFFFFFu, p.s.Get(S::kColor)[i]);
        }
        Particle record = RecordAt(0.0f);
        record.velocity[2] = c.speed;
        ColorRGBA32 single(255, 255, 255, 255);
        m.UpdateSingle(record, single);
        EXPECT_EQ(c.single, single.r);
    }
}

TEST(ColorBySpeed, AStoredNegativeRangeEndReadsZeroAndNoParticlesChangeNothing)
{
    ColorBySpeedModule written;
    written.range = Vector2f(-1.0f, 5.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(written, bytes);
    ColorBySpeedModule m;
    ASSERT_TRUE(ReadObjectFromVector(m, bytes));
    // The stored -1 is raised to 0, since a speed cannot be negative. The other end is unchanged.
    EXPECT_EQ(0.0f, m.range.x);
    EXPECT_EQ(5.0f, m.range.y);

    // A transparent black would wipe every word it touched, so the unchanged word shows that not
    // even the first group of four was processed.
    Particles none(0);
    std::vector<std::uint32_t> colors(4, 0x12345678u);
    m.gradient.SetMode(MinMaxGradientMode::OneColor);
    m.gradient.maxColor = ColorRGBAf(0, 0, 0, 0);
    m.Update(none.s, colors.data());
    EXPECT_EQ(0x12345678u, colors[0]);
}

TEST(ColorBySpeed, ColoursOfTheStatesThatTakeNoTable)
{
    ColorBySpeedModule m;
    m.gradient.SetMode(MinMaxGradientMode::OneColor);
    m.gradient.maxColor = ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f);
    Particles p(1);
    std::vector<std::uint32_t> colors(4, ColorRGBA32(255, 100, 100, 200).GetUInt32());
    m.Update(p.s, colors.data());
    // Each channel is multiplied by its own factor: 255 by a half gives 128, 100 by 1 stays, 100
    // by 0 is 0, and the alpha of 200 meets a full 1.
    EXPECT_EQ(ColorRGBA32(128, 100, 0, 200).GetUInt32(), colors[0]);

    // Black opaque keys clear the colour and keep alpha.
    m.gradient.SetMode(MinMaxGradientMode::OneGradient);
    m.gradient.GetOrCreateMaxGradient() = TwoKeyGradient(ColorRGBAf(0, 0, 0, 1), 0.0f, ColorRGBAf(0, 0, 0, 1), 1.0f, kGradientModeBlend);
    m.Update(p.s, colors.data());
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 200).GetUInt32(), colors[0]);

    // A gradient without keys packs into one key and changes nothing.
    Gradient& empty = m.gradient.GetOrCreateMaxGradient();
    empty = Gradient();
    empty.m_NumColorKeys = empty.m_NumAlphaKeys = 0;
    GradientColorTable table;
    BuildGradientColorTable(empty, table);
    EXPECT_EQ(1, table.count);
    std::vector<std::uint32_t> kept(4, 0x11223344u);
    m.Update(p.s, kept.data());
    EXPECT_EQ(0x11223344u, kept[0]);
}

TEST(ColorBySpeed, TheDrawsOfTheFirstSeedsAndTheModulate)
{
    EXPECT_FLOAT_EQ(0.12679614f, ParticleRandom01(0, 0x40EB95E4u));
    // The weight these draws give in the mix of two gradients: 0.1268 * 255 is about 32.3 and is
    // cut to 32, and the next draw's 74.2 to 74.
    EXPECT_EQ(32, int(ParticleRandom01(0, 0x40EB95E4u) * 255.0f));
    EXPECT_FLOAT_EQ(0.29083338f, ParticleRandom01(1, 0x40EB95E4u));
    EXPECT_EQ(74, int(ParticleRandom01(1, 0x40EB95E4u) * 255.0f));
    EXPECT_EQ(64, ModulateColorByte(128, 128));
    for (std::uint32_t c : {0u, 1u, 127u, 128u, 254u, 255u})
    {
        // The two ends have to be exact: full keeps the byte and zero clears it, with no rounding
        // error at either side.
        EXPECT_EQ(c, ModulateColorByte(c, 255));
        EXPECT_EQ(0, ModulateColorByte(c, 0));
    }
    // Nearest to c g / 255 everywhere.
    for (std::uint32_t c = 0; c < 256; c += 5)
        for (std::uint32_t g = 0; g < 256; g += 3)
            EXPECT_EQ(std::lround(c * g / 255.0), ModulateColorByte(c, g)) << c << " " << g;
}

TEST(ColorBySpeed, AFixedLookupAtAKeyTimeTakesTheNextKey)
{
    const ColorRGBAf red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    Gradient g;
    g.m_NumColorKeys = 3;
    g.m_NumAlphaKeys = 2;
    g.m_Keys[0] = red;
    g.m_Keys[1] = green;
    g.m_Keys[2] = blue;
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 32768;
    g.m_ColorTimes[2] = 65535;
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 65535;
    g.m_Mode = kGradientModeFixed;
    GradientColorTable table;
    BuildGradientColorTable(g, table);
    // Every table time: the colour of the key after it.
    for (int k = 0; k + 1 < table.count; ++k)
    {
        const float t[4] = {table.times[k], table.times[k], table.times[k], table.times[k]};
        ColorRGBA32 out[4];
        PackedGradientFixed4(table, t, out);
        EXPECT_EQ(table.colors[k + 1].GetUInt32(), out[0].GetUInt32()) << k;
    }
}

TEST(ColorBySpeed, TheBlendLookupFollowsThePlainWalk)
{
    // Gradients of two to eight colour keys, some at equal times, at random
    // times including the key times themselves and values outside [0, 1].
    std::mt19937 random(7);
    for (int n = 0; n < 200; ++n)
    {
        Gradient g;
        g.m_NumColorKeys = std::uint8_t(2 + n % 7);
        g.m_NumAlphaKeys = 2;
        std::uint16_t time = 0;
        for (int k = 0; k < g.m_NumColorKeys; ++k)
        {
            g.m_Keys[k] = ColorRGBAf(float(random() % 256) / 255.0f, float(random() % 256) / 255.0f, float(random() % 256) / 255.0f, 1.0f);
            g.m_ColorTimes[k] = time;
            // About one step in three adds nothing, which puts two keys at the same time. The sum
            // is held at 65535, so late keys can also share the end and the 16-bit time cannot
            // wrap round.
            time = std::uint16_t(std::min<int>(65535, time + int(random() % 3 == 0 ? 0 : random() % 20000)));
        }
        g.m_Mode = kGradientModeBlend;
        GradientColorTable table;
        BuildGradientColorTable(g, table);
        for (int b = 0; b < 8; ++b)
        {
            // The first of each four times is a key time, where the choice of segment is most
            // delicate. The other three run from -0.1 to 1.099.
            float t[4];
            for (int l = 0; l < 4; ++l)
                t[l] = l == 0 ? table.times[random() % table.count] : float(int(random() % 1200) - 100) / 1000.0f;
            ColorRGBA32 out[4];
            PackedGradientBlend4(table, t, out);
            // The fused blend and modulate, and the modulate alone, on
            // random colours, against the byte rule.
            std::uint32_t original[4], fused[4], separate[4];
            for (int l = 0; l < 4; ++l)
                original[l] = fused[l] = separate[l] = std::uint32_t(random());
            // Both ways start from the same colours, one with lookup and multiplication in a
            // single call and one using the lookup result from above. They must agree with each
            // other and with the byte rule to the last bit.
            ModulateByBlendTable(table, t, fused);
            ModulateColorWords4(separate, out);
            for (int l = 0; l < 4; ++l)
            {
                // The byte rule is applied channel by channel, taking each byte out with a shift
                // of 0, 8, 16 or 24 and putting the result back in the same place.
                const std::uint32_t g = out[l].GetUInt32();
                std::uint32_t expected = 0;
                for (int c = 0; c < 4; ++c)
                    expected |= std::uint32_t(ModulateColorByte((original[l] >> (8 * c)) & 255u, (g >> (8 * c)) & 255u)) << (8 * c);
                EXPECT_EQ(expected, fused[l]) << n << " " << l;
                EXPECT_EQ(expected, separate[l]) << n << " " << l;
            }
            for (int l = 0; l < 4; ++l)
            {
                // Finds the first key after t, starting at 1 so that there is a key before it. A
                // time equal to a key's moves on to the next segment, and beyond the last key the
                // walk stops at the last segment.
                int k = 1;
                while (k < table.count - 1 && !(table.times[k] > t[l]))
                    ++k;
                // A time before the first key gives a negative distance, which becomes 0, so the
                // first key's colour is kept unchanged.
                const float d = std::clamp(t[l] - table.times[k - 1], 0.0f, 1.0f);
                const int w = int(d * table.inverseDeltas[k] * 255.0f);
                const ColorRGBA32 a = table.colors[k - 1], c = table.colors[k];
                // Also right for falling channels, where y - x is negative. From 200 to 100 at a
                // weight of 127 the sum is -12700 + 128 = -12572, the shift rounds it down to -50,
                // and the result is 150.
                auto mix = [&](int x, int y) { return std::uint8_t(x + (((y - x) * w + 128) >> 8)); };
                const ColorRGBA32 expected(mix(a.r, c.r), mix(a.g, c.g), mix(a.b, c.b), mix(a.a, c.a));
                EXPECT_EQ(expected.GetUInt32(), out[l].GetUInt32()) << n << " " << t[l];
            }
        }
    }
}

// --- stepped on a system ------------------------------------------------------------

TEST_F(ParticleSystemTest, SteppedSizesAndTurnsFollowTheAges)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemModules& modules = system.GetModules();
    modules.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 2.0f);
    modules.initial.startSize.Reset(MinMaxCurveMode::Constant, 3.0f);
    modules.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 0.0f);
    // Ten a second with frames of 0.1 s is about one particle a frame, so the particles checked
    // below have different ages.
    modules.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 10.0f);
    modules.size.enabled = true;
    modules.rotation.enabled = true;
    system.Play();
    Frames(6, 0.1f);
    ParticleStorage& storage = system.GetParticles();
    ASSERT_GT(storage.GetCount(), 2u);
    // The test never asks for the size channel. Enabling the module on the system was enough to
    // add it.
    ASSERT_TRUE(storage.Has(S::kHasSize));
    for (size_t i = 0; i < storage.GetCount(); ++i)
    {
        const float t = storage.Get(S::kAgePercent)[i] * 0.01f;
        EXPECT_NEAR(3.0f * t, storage.Get(S::kSizeX)[i], 1e-5f) << i;
        const float sign = GenerateRandom01(storage.Get(S::kRandomSeed)[i] + 0xFF2BB1A4u) > 0.0f ? 1.0f : -1.0f;
        // One quarter pi after several steps and not one for each. The module only adds, so this
        // shows that the system clears the angular velocity before each step.
        EXPECT_FLOAT_EQ(sign * kQuarterPi, storage.Get(S::kAngularVelocityZ)[i]) << i;
    }

    // The render colours of a gradient over the life: black to white.
    modules.color.enabled = true;
    modules.color.gradient.GetOrCreateMaxGradient() =
        TwoKeyGradient(ColorRGBAf(0, 0, 0, 1), 0.0f, ColorRGBAf(1, 1, 1, 1), 1.0f, kGradientModeBlend);
    const size_t n = storage.GetCount();
    // Rounded up to whole groups of four, for example 5 particles to 8 words, because the pass
    // works on whole groups.
    std::vector<std::uint32_t> colors(storage.Get(S::kColor), storage.Get(S::kColor) + (n + 3) / 4 * 4);
    // Filled with -1, which no frame position can be, so a value the pass failed to write would
    // show.
    std::vector<float> frames((n + 3) / 4 * 4, -1.0f);
    modules.uv.enabled = true;
    ParticleRenderColorPass(modules, storage, colors.data(), frames.data());
    for (size_t i = 0; i < n; ++i)
    {
        const float t = storage.Get(S::kAgePercent)[i] * 0.01f;
        // A blend from black to white gives 255 times the age. The tolerance of 2 leaves room for
        // the rounding in the table lookup and in the multiplication.
        EXPECT_NEAR(255.0f * t, float(ColorAt(colors, i).g), 2.0f) << i;
        // The frame position follows the age but is scaled to end just below 1, at 0.9999, so a
        // particle at the end of its life does not step past the last frame.
        EXPECT_NEAR(0.9999f * t, frames[i], 1e-5f) << i;
    }
}

} // namespace LookModulesTestsFile
