/*
 * Tests how a particle system picks its texture-sheet frame, from the raw kernels up to the
 * module, its stored form and its sprite table. Kernel tests fill Arrays, let RunFrames choose the
 * dispatcher for a Mode and compare the output with worked numbers or with Reference, a scalar
 * version of the same rule. Module tests run UVModule::Update on SheetParticles. Reader tests
 * write a StoredSheet, whose shape differs from UVModule, and read it back into one. The flag
 * g_StoredWithSprite is shared state and must not change between building the type tree and
 * writing the bytes. SpriteFixture owns the textures and sprites behind the frame-table tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/UVModuleKernels.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace TextureSheetTestsFile
{

typedef ParticleStorage S;

// Its draw with the random-row salt is exactly 1.
constexpr std::uint32_t kSeedRowDrawOne = 148879u;

// Particles for the kernels: ages, inverse lifetimes, seeds and speeds
// along x, every array padded to whole blocks.
struct Arrays
{
    explicit Arrays(size_t n) : count(n)
    {
        // Rounds up to a multiple of four: 6 becomes (6 + 3) / 4 * 4 = 8, and 0 stays 0. The
        // kernels work on blocks of four, so the lanes past the count must be real memory.
        const size_t padded = (n + 3) / 4 * 4;
        seeds.resize(padded);
        age.assign(padded, 0.0f);
        inverse.assign(padded, 1.0f);
        vx.assign(padded, 0.0f);
        zero.assign(padded, 0.0f);
        // Four extra floats follow the last block as a guard. Results are fractions from 0 up to
        // 1, so a -7 that survives marks a lane that was not written.
        out.assign(padded + 4, -7.0f);
        for (size_t i = 0; i < padded; ++i)
            seeds[i] = std::uint32_t(i + 1);
    }
    // The view borrows raw pointers into the vectors, so it holds only while this object lives and
    // its vectors are not resized.
    UVFrameParticles View() const
    {
        UVFrameParticles p;
        p.count = count;
        p.seeds = seeds.data();
        p.agePercent = age.data();
        p.inverseLifetime = inverse.data();
        p.velocity[0] = vx.data();
        // Both remaining axes share one zero array, which makes the speed the absolute value of
        // vx.
        p.velocity[1] = p.velocity[2] = zero.data();
        return p;
    }

    size_t count;
    std::vector<std::uint32_t> seeds;
    std::vector<float> age, inverse, vx, zero, out;
};

// Selects which quantity drives the frame: age through the curve, remapped speed, or seconds
// lived. The tests also stream it into failure messages, where it prints as 0, 1 or 2.
enum Mode
{
    kLifetime,
    kSpeed,
    kRate,
};

// The three dispatchers take the same arguments, so a test can loop over the modes. Results land
// in a.out, and an earlier run's values stay there until they are overwritten.
void RunFrames(Mode mode, UVSheetLayout layout, const MinMaxCurve& frames, const MinMaxCurve& start, Arrays& a, const UVSheetArgs& args)
{
    const UVFrameParticles p = a.View();
    if (mode == kLifetime)
        UVFramesOverLifetimeDispatch(layout, frames, start, p, args, a.out.data());
    else if (mode == kSpeed)
        UVFramesBySpeedDispatch(layout, frames, start, p, args, a.out.data());
    else
        UVFramesAtRateDispatch(layout, frames, start, p, args, a.out.data());
}

MinMaxCurve Constant(float v)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::Constant, v);
    return c;
}

const UVSheetLayout kLayouts[] = {UVSheetLayout::Sprites, UVSheetLayout::WholeSheet, UVSheetLayout::SingleRow};

// --- the kernels --------------------------------------------------------------------

TEST(TextureSheetKernels, CountsWriteWholeBlocksAndNothingForZero)
{
    // The nine pairs of mode and layout are run because each dispatcher is a separate function
    // that has to handle the block count itself.
    for (Mode mode : {kLifetime, kSpeed, kRate})
        for (UVSheetLayout layout : kLayouts)
        {
            Arrays none(0);
            RunFrames(mode, layout, Constant(0.5f), Constant(0.25f), none, UVSheetArgs());
            // With a count of 0 the input vectors are empty, so a kernel that ran even one block
            // would read past them and overwrite this guard.
            EXPECT_EQ(-7.0f, none.out[0]);
            Arrays six(6);
            RunFrames(mode, layout, Constant(0.5f), Constant(0.25f), six, UVSheetArgs());
            // Six particles fill two blocks, so lanes 6 and 7 are written too, though no particle
            // stands behind them.
            for (int i = 0; i < 8; ++i)
                EXPECT_NE(-7.0f, six.out[i]) << mode << " " << int(layout) << " " << i;
            // The first float after the second block must keep its guard value; a third block
            // would have replaced it.
            EXPECT_EQ(-7.0f, six.out[8]);
        }
}

// The wrap is v - floor(v), so negative starts come in from the end: -0.25 - (-1) = 0.75. A start
// of exactly 1 becomes 0, not 1, and 1.25 becomes 0.25.
TEST(TextureSheetKernels, StartFramesWrapIntoTheSheet)
{
    struct Case
    {
        Mode mode;
        float start;
        float rate;
        float drive;  // the age percent, the speed or nothing
        float expected;
    } cases[] = {
        {kLifetime, 1.0f, 1.0f, 50.0f, 0.0f},   // with frames over time 0
        {kLifetime, -0.25f, 1.0f, 50.0f, 0.75f},
        {kSpeed, -0.25f, 1.999998f, 0.0f, 0.75f},
        {kSpeed, 1.25f, 1.999998f, 0.0f, 0.25f},
        {kRate, -0.25f, 2.5f, 0.0f, 0.75f},
    };
    for (const Case& c : cases)
        for (UVSheetLayout layout : {UVSheetLayout::Sprites, UVSheetLayout::WholeSheet})
        {
            Arrays a(4);
            // One number feeds both age and speed, since a mode reads just the one it needs. Rate
            // mode reads the age as well, and its case therefore uses 0.
            for (size_t i = 0; i < 4; ++i)
                a.age[i] = a.vx[i] = c.drive;
            UVSheetArgs args;
            args.rate = c.rate;
            RunFrames(c.mode, layout, Constant(0.0f), Constant(c.start), a, args);
            EXPECT_FLOAT_EQ(c.expected, a.out[3]) << c.mode << " " << c.start;
        }
}

TEST(TextureSheetKernels, TheDriveOfEachMode)
{
    // A curve that climbs from 0 to 1 over the life, so its value equals the time at which it is
    // evaluated and the expected numbers show the drive directly.
    MinMaxCurve ramp;
    ramp.Reset(MinMaxCurveMode::Curve, 1.0f);
    // In the frame-rate case, 25 percent of a life with inverse 0.5 is 0.25 / 0.5 = 0.5 s. Ten
    // frames a second on four tiles is 2.5 sheets a second, so 1.25 sheets have played and 0.25 is
    // left. At the end of life the curve gives exactly 1, which wraps to 0.
    struct Case
    {
        const char* what;
        Mode mode;
        float rate;
        float age, inverse, speed;
        float expected;
    } cases[] = {
        {"the end of life evaluates at exactly 1", kLifetime, 1.0f, 100.0f, 1.0f, 0.0f, 0.0f},
        {"half of life", kLifetime, 1.0f, 50.0f, 1.0f, 0.0f, 0.5f},
        {"two cycles at a quarter", kLifetime, 2.0f, 25.0f, 1.0f, 0.0f, 0.5f},
        {"the top speed stays on the last frame", kSpeed, 0.999999f, 0.0f, 1.0f, 1.0f, 0.999999f},
        {"ten frames a second on four tiles at 0.5 s", kRate, 2.5f, 25.0f, 0.5f, 0.0f, 0.25f},
        {"no lifetime is age 0", kRate, 2.5f, 50.0f, 0.0f, 0.0f, 0.0f},
        {"an age below 0 counts as 0", kRate, 2.5f, -40.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Arrays a(1);
        a.age[0] = c.age;
        // An inverse lifetime of 0 would mean a division by zero in rate mode; the table expects
        // the age to count as 0 there.
        a.inverse[0] = c.inverse;
        a.vx[0] = c.speed;
        UVSheetArgs args;
        args.rate = c.rate;
        args.remap = RangeToScaleOffset(0.0f, 1.0f);
        RunFrames(c.mode, UVSheetLayout::WholeSheet, ramp, Constant(0.0f), a, args);
        EXPECT_NEAR(c.expected, a.out[0], 1e-6f);
    }
}

TEST(TextureSheetKernels, SingleRowsStayInTheirRow)
{
    // Rows are numbered from 0 and clamped to the grid: -3 gives row 0 and 9 gives row 3, which
    // starts at 3 * 0.25 = 0.75. For 1 x 25 the row start is 5 * 0.04 in floats, hence 0.19999999
    // and not 0.2.
    struct Case
    {
        const char* what;
        int tilesX, tilesY, rowIndex;
        float rowStart, rowLength;
    } cases[] = {
        {"row 2 of 4 x 4", 4, 4, 2, 0.5f, 0.25f},
        {"a row below 0", 4, 4, -3, 0.0f, 0.25f},
        {"a row past the last", 4, 4, 9, 0.75f, 0.25f},
        {"row 5 of 1 x 25", 1, 25, 5, 0.19999999f, 0.04f},
        {"row 1 of 4 x 3", 4, 3, 1, 1.0f / 3.0f, 1.0f / 3.0f},
    };
    for (const Case& c : cases)
        for (Mode mode : {kLifetime, kSpeed, kRate})
        {
            SCOPED_TRACE(c.what);
            Arrays a(16);
            for (size_t i = 0; i < 16; ++i)
            {
                // Ages run from 0 to 99 percent and speeds from 0 to 15/16. Both stay below a full
                // cycle at rate 1, so the sixteen particles spread along the row without wrapping.
                a.age[i] = float(i) * 6.6f;
                a.vx[i] = float(i) / 16.0f;
            }
            UVSheetArgs args;
            args.tilesX = c.tilesX;
            args.tilesY = c.tilesY;
            args.rowIndex = c.rowIndex;
            args.rate = 1.0f;
            MinMaxCurve ramp;
            ramp.Reset(MinMaxCurveMode::Curve, 1.0f);
            RunFrames(mode, UVSheetLayout::SingleRow, ramp, Constant(0.0f), a, args);
            // Particle 0 has age 0 and speed 0, so it sits exactly on the row's start.
            EXPECT_FLOAT_EQ(c.rowStart, a.out[0]) << mode;
            for (size_t i = 0; i < 16; ++i)
            {
                EXPECT_GE(a.out[i], c.rowStart - 1e-6f) << i;
                // The upper bound is strict, without a tolerance: a value equal to the row's end
                // would already show the first tile of the next row.
                EXPECT_LT(a.out[i], c.rowStart + c.rowLength) << i;
            }
        }
    // The middle of row 2 of 4 x 4.
    Arrays a(1);
    a.age[0] = 50.0f;
    UVSheetArgs args;
    args.tilesX = args.tilesY = 4;
    args.rowIndex = 2;
    MinMaxCurve ramp;
    ramp.Reset(MinMaxCurveMode::Curve, 1.0f);
    RunFrames(kLifetime, UVSheetLayout::SingleRow, ramp, Constant(0.0f), a, args);
    // Half a life is half way along the row: 0.5 + 0.5 * 0.25 = 0.625.
    EXPECT_FLOAT_EQ(0.625f, a.out[0]);
}

TEST(TextureSheetKernels, RandomRowsKeepTheDrawAndADrawOfOneTakesTheLastRow)
{
    Arrays a(8);
    a.seeds[5] = kSeedRowDrawOne;
    // Guards the premise of the test. If the hash or the salt changes, this seed no longer draws 1
    // and the edge case below would go untested.
    ASSERT_EQ(1.0f, ParticleRandom01(kSeedRowDrawOne, ParticleSalts::kTextureSheetRandomRow));
    UVSheetArgs args;
    args.tilesX = args.tilesY = 4;
    args.randomRow = true;
    // A fixed row that must be ignored while randomRow is set; if it were used, the eight results
    // would be 0.25.
    args.rowIndex = 1;
    for (Mode mode : {kLifetime, kSpeed, kRate})
    {
        RunFrames(mode, UVSheetLayout::SingleRow, Constant(0.0f), Constant(0.0f), a, args);
        for (size_t i = 0; i < 8; ++i)
        {
            const float u = ParticleRandom01(a.seeds[i], ParticleSalts::kTextureSheetRandomRow);
            // The draw can reach 1, and floor(4 * 1) = 4 names a row past the grid. The cap brings
            // it back to row 3. Other draws are unaffected, for example 0.6 gives floor(2.4) = 2.
            const float row = std::min(std::floor(4.0f * u), 3.0f);
            EXPECT_FLOAT_EQ(row * 0.25f, a.out[i]) << mode << " " << i;
        }
        EXPECT_FLOAT_EQ(0.75f, a.out[5]);
    }
}

TEST(TextureSheetKernels, SpritesIgnoreTheGridAndMatchTheWholeSheet)
{
    // Random curves for both inputs, so the comparison also covers the per-particle draws: a
    // layout that used another salt or seed would give different values.
    MinMaxCurve frames;
    frames.Reset(MinMaxCurveMode::TwoConstants, 0.9f);
    frames.SetMinScalar(0.1f);
    MinMaxCurve start;
    start.Reset(MinMaxCurveMode::TwoConstants, 0.5f);
    start.SetMinScalar(0.0f);
    for (Mode mode : {kLifetime, kSpeed, kRate})
    {
        Arrays plain(10), grid(10), sheet(10);
        for (Arrays* a : {&plain, &grid, &sheet})
            for (size_t i = 0; i < 10; ++i)
                a->age[i] = a->vx[i] = float(i) * 9.0f;
        UVSheetArgs args;
        args.rate = 3.0f;
        RunFrames(mode, UVSheetLayout::Sprites, frames, start, plain, args);
        // Sets the grid fields to values that would change a single-row result, so equal outputs
        // show that the sprite layout does not read them.
        UVSheetArgs gridArgs = args;
        gridArgs.tilesX = 7;
        gridArgs.tilesY = 3;
        gridArgs.rowIndex = 2;
        gridArgs.randomRow = true;
        RunFrames(mode, UVSheetLayout::Sprites, frames, start, grid, gridArgs);
        RunFrames(mode, UVSheetLayout::WholeSheet, frames, start, sheet, args);
        // Compares whole vectors with exact equality, spare lanes and guard included, so even a
        // difference in rounding between the layouts would fail.
        EXPECT_EQ(plain.out, grid.out) << mode;
        EXPECT_EQ(plain.out, sheet.out) << mode;
    }
    // Two constants give each particle one frame for its whole life.
    Arrays young(4), old(4);
    // The young particles keep age 0. The random value between the two constants comes from the
    // seed alone, so 90 percent of a life must not move the frame.
    for (size_t i = 0; i < 4; ++i)
        old.age[i] = 90.0f;
    RunFrames(kLifetime, UVSheetLayout::WholeSheet, frames, Constant(0.0f), young, UVSheetArgs());
    RunFrames(kLifetime, UVSheetLayout::WholeSheet, frames, Constant(0.0f), old, UVSheetArgs());
    EXPECT_EQ(young.out, old.out);
}

// The plain rule for one particle, through MinMaxCurve::Evaluate.
float Reference(Mode mode, UVSheetLayout layout, const MinMaxCurve& frames, const MinMaxCurve& start, const UVSheetArgs& args,
                std::uint32_t seed, float age, float inverse, float speed)
{
    // The start frame is evaluated at time 0 whatever the age, so a start curve contributes its
    // first value. Start frame, frame over time and random row use separate salts, which keeps one
    // draw from repeating in another.
    const float s = start.Evaluate(0.0f, ParticleRandom01(seed, ParticleSalts::kTextureSheetStartFrame));
    float x;
    if (mode == kLifetime)
        x = frames.Evaluate(age * 0.01f, ParticleRandom01(seed, ParticleSalts::kTextureSheetFrameOverTime));
    else if (mode == kSpeed)
        x = std::min(1.0f, std::max(0.0f, args.remap.offset + speed * args.remap.scale));
    else
        x = inverse != 0.0f ? std::max(age * 0.01f / inverse, 0.0f) : 0.0f;
    // Start plus rate times drive, then the fraction. With s = 0.25, rate 3 and x = 0.5, v is 1.75
    // and w is 0.75.
    const float v = s + args.rate * x;
    const float w = v - std::floor(v);
    if (layout != UVSheetLayout::SingleRow)
        return w;
    // The share of the sheet that one row covers. For 3 x 5 tiles it is 3 * (1 / 15) = 0.2, worked
    // out through the reciprocal so that it rounds like a tile size times a tile count.
    const float rowLength = float(args.tilesX) * (1.0f / (float(args.tilesX) * float(args.tilesY)));
    float row = float(std::clamp(args.rowIndex, 0, args.tilesY - 1));
    // A random row replaces the clamped index, with the same cap for a draw of 1 as a fixed grid
    // needs.
    if (args.randomRow)
        row = std::min(std::floor(float(args.tilesY) * ParticleRandom01(seed, ParticleSalts::kTextureSheetRandomRow)), float(args.tilesY - 1));
    const float rowStart = rowLength * row;
    // In floats, (rowLength + rowStart) - rowStart can differ from rowLength in the last bits.
    // Keep this form: it is the rounding of a blend between the row's start and its end.
    return rowStart + w * ((rowLength + rowStart) - rowStart);
}

// One curve of each kernel variant.
void MakeCurveOfVariant(MinMaxCurve& c, CurveKernelVariant v)
{
    switch (v)
    {
        case CurveKernelVariant::ScalarBroadcast:
            c.Reset(MinMaxCurveMode::Constant, 0.3f);
            break;
        case CurveKernelVariant::RandomBetweenScalars:
            c.Reset(MinMaxCurveMode::TwoConstants, 0.8f);
            // The minimum lies below 0, so sums of start and frame can be negative and the wrap is
            // tested from that side as well.
            c.SetMinScalar(-0.4f);
            break;
        case CurveKernelVariant::SinglePolynomial:
            c.Reset(MinMaxCurveMode::Curve, 0.7f);
            break;
        case CurveKernelVariant::RandomBetweenPolynomials:
            c.Reset(MinMaxCurveMode::TwoCurves, 0.9f);
            c.GetMinCurve();
            c.RefreshPolynomial();
            break;
        case CurveKernelVariant::SampledCurve:
        {
            c.Reset(MinMaxCurveMode::Curve, 1.0f);
            AnimationCurve& keys = c.GetMaxCurve();
            keys = AnimationCurve();
            // Five keys that rise and fall at times 0, 0.25, 0.5, 0.75 and 1, a shape meant for
            // the sampled path and not for the polynomial ones.
            const float values[] = {0.1f, 0.9f, 0.2f, 0.6f, 0.3f};
            for (int k = 0; k < 5; ++k)
                keys.AddKey(KeyframeTpl<float>(float(k) * 0.25f, values[k]));
            // The keys were replaced through a reference to the curve, so the derived form is
            // rebuilt before the variant is chosen.
            c.RefreshPolynomial();
            break;
        }
    }
    // Confirms that the recipe really reaches the wanted kernel. ASSERT_EQ returns from this
    // helper alone, so after a failure the calling test goes on with the curve as built.
    ASSERT_EQ(v, SelectCurveKernelVariant(c));
}

TEST(TextureSheetKernels, EveryInstantiationMatchesThePlainRule)
{
    const CurveKernelVariant variants[] = {CurveKernelVariant::ScalarBroadcast, CurveKernelVariant::RandomBetweenScalars,
                                           CurveKernelVariant::SinglePolynomial, CurveKernelVariant::RandomBetweenPolynomials,
                                           CurveKernelVariant::SampledCurve};
    // A fixed seed, so a failing case comes back with the same inputs on the next run.
    std::mt19937 random(216);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (Mode mode : {kLifetime, kSpeed, kRate})
        for (UVSheetLayout layout : kLayouts)
            for (CurveKernelVariant fv : variants)
                for (CurveKernelVariant sv : variants)
                {
                    MinMaxCurve frames, start;
                    MakeCurveOfVariant(frames, fv);
                    MakeCurveOfVariant(start, sv);
                    // Eleven particles leave the last block partly filled. The arrays are padded
                    // to twelve, so filling twelve entries below stays in bounds.
                    Arrays a(11);
                    for (size_t i = 0; i < 12; ++i)
                    {
                        a.seeds[i] = std::uint32_t(random());
                        a.age[i] = unit(random) * 100.0f;
                        // From 0.1 to 1.1, clear of 0, so rate mode divides in each case here; the
                        // zero lifetime has its own case above.
                        a.inverse[i] = 0.1f + unit(random);
                        a.vx[i] = unit(random) * 3.0f;
                    }
                    UVSheetArgs args;
                    args.rate = 1.0f + unit(random) * 4.0f;
                    // Speeds run from 0 to 3 while the range is 0.5 to 2.5, so some particles fall
                    // below it and some above, which exercises the clamp to 0 and 1.
                    args.remap = RangeToScaleOffset(0.5f, 2.5f);
                    args.tilesX = 3;
                    args.tilesY = 5;
                    args.rowIndex = 2;
                    args.randomRow = (random() & 1) != 0;
                    RunFrames(mode, layout, frames, start, a, args);
                    for (size_t i = 0; i < a.count; ++i)
                    {
                        const float expected = Reference(mode, layout, frames, start, args, a.seeds[i], a.age[i], a.inverse[i], a.vx[i]);
                        // Lanes near a wrap may land on either side of it.
                        const float d = std::fabs(expected - a.out[i]);
                        // Positions on a whole sheet are circular: 0.9999995 against 0.0000003
                        // gives a gap of 0.9999992, which is within 2e-6 of 1 and counts as equal.
                        EXPECT_TRUE(d <= 2e-6f || std::fabs(d - 1.0f) <= 2e-6f)
                            << mode << " " << int(layout) << " " << int(fv) << " " << int(sv) << " " << i << ": " << expected << " vs " << a.out[i];
                    }
                }
}

// --- the module ---------------------------------------------------------------------

// n particles at rest with the given age percent.
struct SheetParticles
{
    explicit SheetParticles(size_t n, float age)
    {
        // Reserves more slots than the tests use, so the block-wise update has storage for the
        // lanes past the count, in the channels as well as in the 32 output floats.
        s.Reserve(32);
        s.SetSize(n);
        for (size_t i = 0; i < n; ++i)
        {
            s.Get(S::kRandomSeed)[i] = std::uint32_t(i + 3);
            s.Get(S::kAgePercent)[i] = age;
            // A lifetime of one second, so an age of 10 percent is also 0.1 s and the frame-rate
            // cases can be worked out by hand.
            s.Get(S::kInvStartLifetime)[i] = 1.0f;
            for (int c = 0; c < 3; ++c)
            {
                // Steps from the x channel to y and z by adding to the enum value, which relies on
                // the three channels following one another.
                s.Get(S::FloatChannel(S::kVelocityX + c))[i] = 0.0f;
                s.Get(S::FloatChannel(S::kAnimatedVelocityX + c))[i] = 0.0f;
            }
        }
        out.assign(32, -1.0f);
    }
    ParticleStorage s{kMemParticles};
    std::vector<float> out;
};

TEST(TextureSheetModule, ThePositionsOfTheWorkedCases)
{
    // Some sums behind the table: three cycles give 0.25 + 3 * 0.5 = 1.75, which wraps to 0.75.
    // Thirty frames a second on 2 x 2 is 7.5 sheets a second, or 0.75 after 0.1 s. Row 1 of 4 x 3,
    // half played, is 1/3 + 0.5 / 3 = 0.5. Top speeds stop just short of a whole cycle, so they
    // stay on the last frame instead of wrapping to the first.
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they change the
        // module and the particle they are given.
        void (*setup)(UVModule&, SheetParticles&);
        float expected;
    } cases[] = {
        {"defaults at half life", [](UVModule&, SheetParticles& p) { p.s.Get(S::kAgePercent)[0] = 50.0f; }, 0.49995f},
        {"defaults at the end", [](UVModule&, SheetParticles& p) { p.s.Get(S::kAgePercent)[0] = 100.0f; }, 0.9999f},
        {"whole sheet, three cycles",
         [](UVModule& m, SheetParticles&) {
             m.frameOverTime.Reset(MinMaxCurveMode::Constant, 0.5f);
             m.cycles = 3.0f;
             m.startFrame.Reset(MinMaxCurveMode::Constant, 0.25f);
         },
         0.75f},
        {"speed at the top of the range",
         [](UVModule& m, SheetParticles& p) {
             m.timeMode = 1;
             m.speedRange = Vector2f(0.0f, 10.0f);
             p.s.Get(S::kVelocityY)[0] = 10.0f;
         },
         0.999999f},
        {"thirty frames a second on 2 x 2 at 0.1 s",
         [](UVModule& m, SheetParticles& p) {
             m.timeMode = 2;
             m.tilesX = m.tilesY = 2;
             p.s.Get(S::kAgePercent)[0] = 10.0f;
         },
         0.75f},
        {"two cycles at the top speed",
         [](UVModule& m, SheetParticles& p) {
             m.timeMode = 1;
             m.cycles = 2.0f;
             p.s.Get(S::kVelocityX)[0] = 3.0f;
         },
         1.999998f - 1.0f},
        {"row 1 of 4 x 3 at twelve frames a second, 0.5 s",
         [](UVModule& m, SheetParticles& p) {
             m.timeMode = 2;
             m.fps = 12.0f;
             m.tilesX = 4;
             m.tilesY = 3;
             m.animationType = 1;
             m.randomRow = false;
             m.rowIndex = 1;
             p.s.Get(S::kAgePercent)[0] = 50.0f;
             p.s.Get(S::kInvStartLifetime)[0] = 1.0f;
         },
         0.5f},
        {"a single row of 4 x 4",
         [](UVModule& m, SheetParticles& p) {
             m.tilesX = m.tilesY = 4;
             m.animationType = 1;
             m.randomRow = false;
             // Row 7 does not exist in a 4 x 4 grid and CheckConsistency is not called here, so
             // the update itself must fall back to row 3.
             m.rowIndex = 7;
             p.s.Get(S::kAgePercent)[0] = 0.0f;
         },
         0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UVModule m;
        SheetParticles p(1, 0.0f);
        c.setup(m, p);
        m.Update(p.s, p.out.data());
        EXPECT_NEAR(c.expected, p.out[0], 1e-6f);
    }
}

// Out-of-range settings go through a binary write and read, and the loaded module must hold the
// nearest allowed values. The upper end of the speed range, 5, is valid and has to come through
// unchanged.
TEST(TextureSheetModule, ReadsClampTheSettings)
{
    UVModule written;
    written.fps = 0.0f;
    written.tilesX = -3;
    written.cycles = 0.5f;
    written.mode = 7;
    written.speedRange = Vector2f(-1.0f, 5.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(written, bytes);
    UVModule m;
    ASSERT_TRUE(ReadObjectFromVector(m, bytes));
    EXPECT_EQ(0.0001f, m.fps);
    EXPECT_EQ(1, m.tilesX);
    EXPECT_EQ(1.0f, m.cycles);
    EXPECT_EQ(1, m.mode);
    EXPECT_EQ(0.0f, m.speedRange.x);
    EXPECT_EQ(5.0f, m.speedRange.y);
}

TEST(TextureSheetModule, InSpeedModeTheFramesOverTimeChangeNothing)
{
    UVModule m;
    m.timeMode = 1;
    SheetParticles a(5, 30.0f), b(5, 30.0f);
    for (size_t i = 0; i < 5; ++i)
        a.s.Get(S::kVelocityZ)[i] = b.s.Get(S::kVelocityZ)[i] = 0.2f * float(i);
    m.Update(a.s, a.out.data());
    // Changes the curve between two updates of identical particles, so a difference in output
    // could come from nothing else.
    m.frameOverTime.Reset(MinMaxCurveMode::TwoConstants, 0.3f);
    m.Update(b.s, b.out.data());
    // The spare lanes past the count read the spare slots.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(a.out[i], b.out[i]) << i;
}

// The row index is clamped to 0 .. tilesY - 1, so a grid with one row turns 5 into 0.
TEST(TextureSheetModule, ConsistencyKeepsTheRowInTheGrid)
{
    struct Case
    {
        int tilesY, rowIndex, expected;
    } cases[] = {{4, 7, 3}, {4, -2, 0}, {4, 2, 2}, {1, 5, 0}};
    for (const Case& c : cases)
    {
        UVModule m;
        m.tilesY = c.tilesY;
        m.rowIndex = c.rowIndex;
        m.CheckConsistency();
        EXPECT_EQ(c.expected, m.rowIndex);
    }
}

TEST(TextureSheetModule, AHugeGridPlaysAtItsOwnRate)
{
    // 65536 x 65536 tiles overflow a 32-bit product.
    UVModule m;
    m.timeMode = 2;
    m.tilesX = m.tilesY = 65536;
    m.fps = 100000.0f;
    SheetParticles p(1, 100.0f);
    m.Update(p.s, p.out.data());
    // The tile count is 2 to the power of 32, which wraps to 0 in 32 bits and would ruin the
    // division. After one second the right position is 100000 / 4294967296, about 0.0000233.
    EXPECT_NEAR(100000.0 / (65536.0 * 65536.0), double(p.out[0]), 1e-9);
}

// --- the sprite list readers ------------------------------------------------------

// Whether stored elements carry their "sprite": the tree is built from a
// default element, so every element of one list agrees.
bool g_StoredWithSprite = true;

// A stored element of the list, with or without its "sprite".
struct StoredSprite
{
    PPtr<Object> sprite;
    std::int32_t other = 0;
    static const char* GetTypeString() { return "SpriteData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same branch runs when the tree is built and when the bytes are written, so the two
        // describe one layout as long as the flag stays put.
        if (g_StoredWithSprite)
            transfer.Transfer(sprite, "sprite");
        else
            transfer.Transfer(other, "other");
    }
};

// A stored module of which only the sprite list is known, or nothing.
struct StoredSheet
{
    // When false, the list is missing from both the tree and the bytes, as if the module had been
    // stored without that field.
    bool withList = true;
    dynamic_array<StoredSprite> sprites{kMemTempAlloc};
    float flipU = 0.0f;
    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (withList)
        {
            transfer.Transfer(sprites, "sprites");
            transfer.Align();
        }
        // Written in both shapes, so a stored module without the list still has a field, and one
        // with the list has bytes after it.
        transfer.Transfer(flipU, "flipU");
    }
};

// A module whose list holds n references with instance ids 1 .. n.
void FillSprites(UVModule& m, size_t n)
{
    // Ids start at 1 because an empty reference reports 0; the tests can then tell a kept element
    // from a fresh one.
    m.sprites.resize_initialized(n);
    for (size_t i = 0; i < n; ++i)
        m.sprites[i].sprite = PPtr<Object>(InstanceID(i + 1));
}

bool ReadStored(StoredSheet& stored, UVModule& into)
{
    TypeTree tree;
    // The tree comes from the stored shape, not from UVModule, so the reader has to match fields
    // by what the tree describes and leave the others in the target alone.
    BuildTypeTreeForValue(stored, "UVModule", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes);
    return ReadValueWithTypeTree(into, "UVModule", tree, bytes);
}

TEST(TextureSheetSprites, TheTypeTreeReaderResizesAndKeepsWhatIsNotStored)
{
    // New elements start empty and kept ones hold their old value unless the stored data has a
    // sprite. Reading 4 elements without one into a list of 2 therefore gives 1, 2, 0, 0, while
    // stored empty sprites overwrite the old ids with 0.
    struct Case
    {
        const char* what;
        bool withList;
        size_t before, stored;
        bool withSprite;
        std::vector<int> expected;
    } cases[] = {
        {"no list stored", false, 2, 0, true, {1, 2}},
        {"a count of 0", true, 2, 0, true, {}},
        {"3 into 5", true, 5, 3, true, {0, 0, 0}},
        {"5 into 2", true, 2, 5, true, {0, 0, 0, 0, 0}},
        {"elements without a sprite", true, 2, 4, false, {1, 2, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredSheet stored;
        stored.withList = c.withList;
        stored.sprites.resize_initialized(c.stored);
        g_StoredWithSprite = c.withSprite;
        UVModule m;
        FillSprites(m, c.before);
        const size_t capacity = m.sprites.capacity();
        EXPECT_TRUE(ReadStored(stored, m));
        ASSERT_EQ(c.expected.size(), m.sprites.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], m.sprites[i].sprite.GetInstanceID()) << i;
        if (c.stored < c.before)
        {
            // Shrinking must keep the allocated block; a changed capacity would show that the list
            // had been reallocated.
            EXPECT_EQ(capacity, m.sprites.capacity());
        }
    }
    // Later tests share this flag and expect elements that carry their sprite.
    g_StoredWithSprite = true;
}

TEST(TextureSheetSprites, ADamagedStoredListLeavesTheListAsItWas)
{
    StoredSheet stored;
    stored.sprites.resize_initialized(2);
    TypeTree tree;
    BuildTypeTreeForValue(stored, "UVModule", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes);
    // The count leads; 3 elements of 12 bytes do not fit in what is left.
    for (std::int32_t bad : {-1, 3, 1 << 30})
    {
        dynamic_array<uint8_t> damaged(bytes, kMemTempAlloc);
        std::memcpy(damaged.data(), &bad, 4);
        UVModule m;
        FillSprites(m, 5);
        EXPECT_FALSE(ReadValueWithTypeTree(m, "UVModule", tree, damaged)) << bad;
        ASSERT_EQ(5u, m.sprites.size()) << bad;
        // The last old id is still there, so the reader refused the count before it resized or
        // wrote to the list.
        EXPECT_EQ(5, m.sprites[4].sprite.GetInstanceID());
    }
}

TEST(TextureSheetSprites, TheBinaryReaderTakesTheStoredLengthAndRefusesImpossibleCounts)
{
    UVModule written;
    written.sprites.resize_initialized(4);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(written, bytes);
    UVModule m;
    FillSprites(m, 1);
    ASSERT_TRUE(ReadObjectFromVector(m, bytes));
    ASSERT_EQ(4u, m.sprites.size());
    for (const UVModuleSprite& e : m.sprites)
        EXPECT_EQ(0, e.sprite.GetInstanceID());

    // The count sits before the last 4 x 12 list bytes and the two flips.
    const size_t countAt = bytes.size() - 8 - 4 * 12 - 4;
    std::int32_t stored = 0;
    std::memcpy(&stored, bytes.data() + countAt, 4);
    ASSERT_EQ(4, stored);
    // A count of 5 is the near miss: it needs 60 bytes, and 48 + 8 = 56 follow the count.
    for (std::int32_t bad : {-1, 1 << 30, 5})
    {
        dynamic_array<uint8_t> damaged(bytes, kMemTempAlloc);
        std::memcpy(damaged.data() + countAt, &bad, 4);
        UVModule kept;
        FillSprites(kept, 2);
        EXPECT_FALSE(ReadObjectFromVector(kept, damaged)) << bad;
        ASSERT_EQ(2u, kept.sprites.size()) << bad;
        EXPECT_EQ(2, kept.sprites[1].sprite.GetInstanceID());
    }
}

// --- the sprite frame table --------------------------------------------------------

struct SpriteFixture
{
    SpriteFixture()
    {
        for (Texture2D*& t : textures)
        {
            t = CreateObjectOfType<Texture2D>(kMemTexture);
            // The constructor uses EXPECT because ASSERT contains a return statement that a
            // constructor does not allow.
            EXPECT_TRUE(t->InitTexture(100, 50, 4, 0, 1, 1));
        }
    }
    ~SpriteFixture()
    {
        // Sprites go first, since they refer to the textures.
        for (Sprite* s : sprites)
            DestroySingleObject(s);
        for (Texture2D* t : textures)
            DestroySingleObject(t);
    }
    // The fixture keeps the sprite and destroys it, and the caller gets a reference by instance
    // id. Without a texture, the sprite is still created on one and then has the link in its
    // render data cleared.
    PPtr<Object> Make(int texture, Rectf rect, Vector2f pivot, bool withTexture = true)
    {
        Sprite* s = Sprite::Create(textures[texture], rect, pivot, 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false);
        EXPECT_NE(nullptr, s);
        if (!withTexture)
            s->GetRenderData().texture = PPtr<Texture2D>();
        sprites.push_back(s);
        return PPtr<Object>(s->GetInstanceID());
    }
    std::int32_t TextureID(int texture) const { return std::int32_t(textures[texture]->GetTextureID().m_ID); }

    Texture2D* textures[2] = {};
    std::vector<Sprite*> sprites;
};

// Flattens a record into a vector so that gtest can compare the eight numbers at once and print
// both sides on failure.
std::vector<float> FrameOf(const SpriteFrameRect& r)
{
    return {r.uMin, r.vMin, r.uMax, r.vMax, r.pivotX, r.pivotY, r.widthRatio, r.heightRatio};
}

TEST(TextureSheetSpriteFrames, RecordsOfUsableSpritesOnOneTexture)
{
    SpriteFixture f;
    UVModule m;
    m.enabled = true;
    m.mode = 1;
    m.sprites.resize_initialized(3);
    m.sprites[0].sprite = f.Make(0, Rectf(0, 0, 50, 50), Vector2f(0.5f, 0.5f));
    // A reference to something that is no sprite is skipped.
    m.sprites[1].sprite = PPtr<Object>(f.textures[1]->GetInstanceID());
    m.sprites[2].sprite = f.Make(0, Rectf(50, 0, 50, 25), Vector2f(0.0f, 1.0f));
    // A value that the call has to replace, so a texture id that was not written shows up in the
    // check.
    std::int32_t texture = -1;
    m.UpdateSpriteFrames(texture);
    EXPECT_EQ(f.TextureID(0), texture);
    ASSERT_EQ(2u, m.spriteFrames.size());
    EXPECT_EQ((std::vector<float>{0, 0, 0.5f, 1, 0, 0, 1, 1}), FrameOf(m.spriteFrames[0]));
    // On a 100 x 50 texture, the rect at x 50 with size 50 x 25 spans u 0.5 to 1 and v 0 to 0.5.
    // The pivot is stored as 0.5 minus the sprite's, so (0, 1) becomes (0.5, -0.5), and the height
    // ratio is 25 / 50 = 0.5.
    EXPECT_EQ((std::vector<float>{0.5f, 0, 1, 0.5f, 0.5f, -0.5f, 1, 0.5f}), FrameOf(m.spriteFrames[1]));
}

TEST(TextureSheetSpriteFrames, MixedOrMissingTexturesShowTheFirstEverywhere)
{
    // A sprite on another texture still counts as a frame, giving 3, while one without a texture
    // is dropped, giving 2. In both cases the frames that remain repeat the first sprite's record.
    struct Case
    {
        const char* what;
        int secondTexture;
        bool thirdHasTexture;
        size_t frames;
    } cases[] = {
        {"two textures", 1, true, 3},
        {"one sprite without a texture", 0, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SpriteFixture f;
        UVModule m;
        m.enabled = true;
        m.mode = 1;
        m.sprites.resize_initialized(3);
        m.sprites[0].sprite = f.Make(0, Rectf(0, 0, 20, 10), Vector2f(0.5f, 0.5f));
        m.sprites[1].sprite = f.Make(c.secondTexture, Rectf(20, 0, 40, 10), Vector2f(0.5f, 0.5f));
        m.sprites[2].sprite = f.Make(0, Rectf(60, 0, 40, 50), Vector2f(0.5f, 0.5f), c.thirdHasTexture);
        std::int32_t texture = 0;
        m.UpdateSpriteFrames(texture);
        EXPECT_EQ(f.TextureID(0), texture);
        ASSERT_EQ(c.frames, m.spriteFrames.size());
        for (const SpriteFrameRect& r : m.spriteFrames)
            EXPECT_EQ(FrameOf(m.spriteFrames[0]), FrameOf(r));
        // The first sprite is 20 x 10 pixels at the origin: 20 / 100 = 0.2 in u, 10 / 50 = 0.2 in
        // v, and a height ratio of 10 / 20 = 0.5.
        EXPECT_EQ((std::vector<float>{0, 0, 0.2f, 0.2f, 0, 0, 1, 0.5f}), FrameOf(m.spriteFrames[0]));
    }
}

TEST(TextureSheetSpriteFrames, NoUsableSpriteGivesTheDefaultRecord)
{
    SpriteFixture f;
    UVModule m;
    m.enabled = true;
    m.mode = 1;
    std::int32_t texture = -1;
    // The module still has its default sprite list, whose reference is empty. One record must come
    // out even so, leaving the table with an entry to read.
    m.UpdateSpriteFrames(texture);
    EXPECT_EQ(0, texture);
    ASSERT_EQ(1u, m.spriteFrames.size());
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1}), FrameOf(m.spriteFrames[0]));

    // The first sprite met names the texture even when it has none itself.
    m.sprites[0].sprite = f.Make(0, Rectf(0, 0, 10, 10), Vector2f(0.5f, 0.5f), false);
    m.UpdateSpriteFrames(texture);
    EXPECT_EQ(0, texture);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1}), FrameOf(m.spriteFrames[0]));

    // Grid mode, or a disabled module, leaves the table and names no texture.
    for (int mode : {0, 1})
    {
        m.mode = mode;
        // Covers the two reasons to skip separately: grid mode on an enabled module, then sprite
        // mode on a disabled one.
        m.enabled = mode == 0;
        // A stale id that must be reset to 0, even though the table from the earlier call stays as
        // it is.
        texture = 5;
        m.UpdateSpriteFrames(texture);
        EXPECT_EQ(0, texture);
        EXPECT_EQ(1u, m.spriteFrames.size());
    }
}

} // namespace TextureSheetTestsFile
