/*
 * Checks velocity over lifetime on three levels: the module's Update on whole particles, the
 * orbital step on four lanes, and the orbital kernels chosen by curve variant. Expected values
 * come from small cases worked by hand, from a slower reference function that the kernels must
 * match exactly, and from closed forms of the motion. The orbit is stored as a velocity, namely
 * the displacement divided by the effective time step, so many expectations are a displacement
 * over a time. The force module joins in where closed forms and bounds are tested, since both
 * modules feed the same box.
 */
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/Tests/MotionTestSupport.h"
#include "Runtime/ParticleSystem/VelocityKernels.h"

// This file's own names: its test program compiles as one unit.
namespace VelocityModuleTestsFile
{
using namespace MotionTestSupport;

// One over two pi: it converts an angle in radians to turns, the unit that OrbitalSinCos4 takes.
constexpr float kTurn = 0.15915494f;

// The angular speed whose product with t and the turn factor is exactly
// 0.25 in single precision.
float QuarterTurnSpeed(float t)
{
    float w = 0.25f / kTurn / t;
    while ((t * w) * kTurn < 0.25f)
        w = std::nextafter(w, 1e9f);
    while ((t * w) * kTurn > 0.25f)
        w = std::nextafter(w, 0.0f);
    return w;
}

// One row of the table: setUp changes the default module, frame and particle, and the rest is what
// one Update must leave behind. The speed modifier is compared only when the storage has that
// channel, so rows without it carry a 0 that is not looked at.
struct VelocityCase
{
    const char* name;
    std::function<void(VelocityModule&, MotionFrame&, MotionParticles&)> setUp;
    Vector3f animated;
    int errors;
    float speedModifier;
};

TEST(VelocityModule, UpdateTable)
{
    const float pi = 3.14159265f;
    const VelocityCase cases[] = {
        {"defaults change nothing but the speed modifier", [](VelocityModule&, MotionFrame&, MotionParticles& p) {
             p.storage.EnsureSpeedModifier();
             // The 7 is a leftover that Update must overwrite with the module's own 1; multiplying
             // into the channel would keep 7.
             p.storage.Get(S::kSpeedModifier)[0] = 7.0f;
         }, Vector3f(0, 0, 0), 0, 1.0f},
        {"mixed linear modes add nothing and log", [](VelocityModule& m, MotionFrame&, MotionParticles&) {
             // X is a constant and y a curve, so the linear part is dropped as a whole, the valid
             // x included. The radial speed adds nothing either, as the row leaves the time step
             // at zero.
             m.x.Reset(MinMaxCurveMode::Constant, 2.0f);
             m.y.Reset(MinMaxCurveMode::Curve, 1.0f);
             m.radial.Reset(MinMaxCurveMode::Constant, 3.0f);
         }, Vector3f(0, 0, 0), 1, 0.0f},
        {"two constants of 0 add 0", [](VelocityModule& m, MotionFrame&, MotionParticles&) {
             for (MinMaxCurve* c : {&m.x, &m.y, &m.z})
                 SetTwoConstants(*c, 0.0f, 0.0f);
         }, Vector3f(0, 0, 0), 0, 0.0f},
        {"world simulation turns a local velocity", [](VelocityModule& m, MotionFrame& f, MotionParticles&) {
             // The frame is turned a quarter about y, which carries the local x axis to world -z:
             // (1, 0, 0) becomes (0, 0, -1).
             f.Place(1, true);
             m.x.Reset(MinMaxCurveMode::Constant, 1.0f);
         }, Vector3f(0, 0, -1), 0, 0.0f},
        {"a world-space velocity in world simulation takes the scale", [](VelocityModule& m, MotionFrame& f, MotionParticles&) {
             f.Place(1, true, Vector3f(2, 2, 2));
             m.x.Reset(MinMaxCurveMode::Constant, 1.0f);
             // The velocity is already in world axes, so the turn is not applied, but the scale of
             // 2 is: 1 becomes 2.
             m.inWorldSpace = true;
         }, Vector3f(2, 0, 0), 0, 0.0f},
        {"local simulation adds the velocity unscaled", [](VelocityModule& m, MotionFrame& f, MotionParticles&) {
             f.Place(0, true, Vector3f(2, 2, 2));
             m.x.Reset(MinMaxCurveMode::Constant, 1.0f);
         }, Vector3f(1, 0, 0), 0, 0.0f},
        {"a quarter turn about z in half a second", [pi](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             // Pi radians per second for 0.5 s is a quarter turn, from (1, 0, 0) to (0, 1, 0). The
             // displacement (-1, 1, 0) over 0.5 s gives (-2, 2, 0).
             m.orbitalZ.Reset(MinMaxCurveMode::Constant, pi);
             p.Set(S::kPositionX, 0, Vector3f(1, 0, 0));
             p.SetSteps(0.5f);
         }, Vector3f(-2, 2, 0), 0, 0.0f},
        {"radial speed pushes away from the centre", [](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             // The push has the length of the radial speed whatever the distance from the centre
             // or the step: at distance 2 with a step of 0.1 it is still 3.
             m.radial.Reset(MinMaxCurveMode::Constant, 3.0f);
             p.Set(S::kPositionX, 0, Vector3f(0, 2, 0));
             p.SetSteps(0.1f);
         }, Vector3f(0, 3, 0), 0, 0.0f},
        {"nothing at the centre", [](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             m.radial.Reset(MinMaxCurveMode::Constant, 3.0f);
             m.orbitalX.Reset(MinMaxCurveMode::Constant, 1.0f);
             // The offset puts the centre at (1, 2, 3), just where the particle is. There is no
             // direction to push along and no arm to turn, and normalising the zero vector must
             // not bring in a NaN.
             SetTwoConstants(m.orbitalOffsetX, 1.0f, 1.0f);
             SetTwoConstants(m.orbitalOffsetY, 2.0f, 2.0f);
             SetTwoConstants(m.orbitalOffsetZ, 3.0f, 3.0f);
             p.Set(S::kPositionX, 0, Vector3f(1, 2, 3));
             p.SetSteps(0.1f);
         }, Vector3f(0, 0, 0), 0, 0.0f},
        {"an offset alone runs no orbit", [](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             // With orbital and radial speeds at 0 the centre has no effect, so moving it must not
             // move the particle.
             m.orbitalOffsetY.Reset(MinMaxCurveMode::Constant, 5.0f);
             p.SetSteps(0.1f);
         }, Vector3f(0, 0, 0), 0, 0.0f},
        {"speed modifier 0 adds no orbit", [pi](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             p.storage.EnsureSpeedModifier();
             // The effective step is the time step times the modifier, here 0, and the orbit is
             // divided by it. The case has to end in zero and not in an infinity. The channel
             // exists in this row, so its 0 is compared as well.
             m.speedModifier.Reset(MinMaxCurveMode::Constant, 0.0f);
             m.orbitalZ.Reset(MinMaxCurveMode::Constant, pi);
             m.radial.Reset(MinMaxCurveMode::Constant, 3.0f);
             p.Set(S::kPositionX, 0, Vector3f(1, 0, 0));
             p.SetSteps(0.5f);
         }, Vector3f(0, 0, 0), 0, 0.0f},
        {"a zero time step adds no orbit", [pi](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             // SetSteps is not called, which leaves the particle's step at zero.
             m.orbitalZ.Reset(MinMaxCurveMode::Constant, pi);
             m.radial.Reset(MinMaxCurveMode::Constant, 3.0f);
             p.Set(S::kPositionX, 0, Vector3f(1, 0, 0));
         }, Vector3f(0, 0, 0), 0, 0.0f},
        {"mixed orbital modes skip the orbit and log", [pi](VelocityModule& m, MotionFrame&, MotionParticles& p) {
             // The linear curves are all constants and stay valid, so x still adds 1 while the
             // mixed orbital group is skipped. The two groups are judged separately.
             m.x.Reset(MinMaxCurveMode::Constant, 1.0f);
             m.orbitalX.Reset(MinMaxCurveMode::Constant, pi);
             m.orbitalY.Reset(MinMaxCurveMode::TwoCurves, 1.0f);
             p.Set(S::kPositionX, 0, Vector3f(1, 0, 0));
             p.SetSteps(0.5f);
         }, Vector3f(1, 0, 0), 1, 0.0f},
    };
    for (const VelocityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VelocityModule module;
        module.enabled = true;
        MotionFrame frame;
        MotionParticles particles(1);
        c.setUp(module, frame, particles);
        // Counting starts after setUp, so only messages from the updates below are seen.
        LoggedText errors(kMixedVelocityCurveModes);
        module.Update(frame.settings, frame.state, particles.storage, 0, 1, particles.steps.data());
        EXPECT_VEC3_NEAR(c.animated, particles.Get(S::kAnimatedVelocityX, 0), 2e-6f);
        EXPECT_EQ(c.errors, errors.count);
        if (particles.storage.Has(S::kHasSpeedModifier))
        {
            EXPECT_EQ(c.speedModifier, particles.storage.Get(S::kSpeedModifier)[0]);
        }
        // The error comes with every update.
        if (c.errors > 0)
        {
            // The second update adds to the animated velocity again, so only the error count is
            // compared afterwards.
            module.Update(frame.settings, frame.state, particles.storage, 0, 1, particles.steps.data());
            EXPECT_EQ(2 * c.errors, errors.count);
        }
    }
}

TEST(VelocityModule, RandomSpeedModifierIsFixedPerParticleForLife)
{
    VelocityModule module;
    SetTwoConstants(module.speedModifier, 0.5f, 2.0f);
    MotionFrame frame;
    // The two sets differ in age, 10 and 90 percent, and share their seeds index by index. Equal
    // modifiers therefore show that the draw depends on the seed and not on the age.
    MotionParticles young(8, 10.0f), old(8, 90.0f);
    young.storage.EnsureSpeedModifier();
    old.storage.EnsureSpeedModifier();
    module.Update(frame.settings, frame.state, young.storage, 0, 8, young.steps.data());
    module.Update(frame.settings, frame.state, old.storage, 0, 8, old.steps.data());
    for (size_t i = 0; i < 8; ++i)
    {
        const float k = young.storage.Get(S::kSpeedModifier)[i];
        EXPECT_EQ(k, old.storage.Get(S::kSpeedModifier)[i]);
        EXPECT_GE(k, 0.5f);
        EXPECT_LE(k, 2.0f);
    }
    // Guards against a draw that gives the same value to every particle, which the checks in the
    // loop would let through.
    EXPECT_NE(young.storage.Get(S::kSpeedModifier)[0], young.storage.Get(S::kSpeedModifier)[1]);
}

// --- the orbital step and kernels -------------------------------------------

struct OrbitalBlock
{
    OrbitalBlock()
    {
        for (int l = 0; l < 8; ++l)
        {
            seeds[l] = std::uint32_t(l * 977 + 3);
            age[l] = 5.0f + 12.5f * float(l);
            step[l] = 1.0f;
            modifier[l] = 1.0f;
        }
        for (int c = 0; c < 4; ++c)
            for (int j = 0; j < 4; ++j)
            {
                // The velocity transform has three columns, because it turns displacements and
                // those take no translation. The position transform needs the fourth.
                if (c < 3)
                    transforms.velocity[c][j] = c == j ? 1.0f : 0.0f;
                transforms.position[c][j] = c == j ? 1.0f : 0.0f;
            }
    }
    // The result points into this object, so the block has to outlive it. A null modifier stands
    // for a system without that channel.
    ParticleArrays Arrays(bool withModifier = false)
    {
        return {px, py, pz, ax, ay, az, withModifier ? modifier : nullptr, seeds, age};
    }
    // Gives the same speeds, centre and radial speed to four lanes and runs one block, so only
    // lanes 0 to 3 change. The reciprocals of the time steps have to be computed first because the
    // step takes them as input.
    void Step(const float omega[3], const float centre[3], float rho, bool withModifier = false)
    {
        float w[3][4], o[3][4], r4[4], rec[4];
        for (int l = 0; l < 4; ++l)
        {
            for (int a = 0; a < 3; ++a)
            {
                w[a][l] = omega[a];
                o[a][l] = centre[a];
            }
            r4[l] = rho;
        }
        OrbitalReciprocalStep4(step, rec);
        OrbitalVelocityStep(Arrays(withModifier), 0, transforms, step, rec, w, o, r4);
    }
    Vector3f Animated(int l) const { return Vector3f(ax[l], ay[l], az[l]); }

    float px[8] = {}, py[8] = {}, pz[8] = {}, ax[8] = {}, ay[8] = {}, az[8] = {};
    float modifier[8];
    float age[8];
    float step[8];
    std::uint32_t seeds[8];
    OrbitalTransforms transforms;
};

TEST(OrbitalVelocityStep, TurnsAndPushes)
{
    const float zero[3] = {0, 0, 0};
    {
        SCOPED_TRACE("zero speeds: the identity, exactly");
        // The input is in turns: 0, 1 and -2 are whole turns and must give exactly sine 0 and
        // cosine 1, and 0.25 gives 1 and 0. Any error here would make resting particles drift.
        const float u[4] = {0.0f, 1.0f, -2.0f, 0.25f};
        float s[4], c[4];
        OrbitalSinCos4(u, s, c);
        for (int l = 0; l < 3; ++l)
        {
            EXPECT_EQ(0.0f, s[l]);
            EXPECT_EQ(1.0f, c[l]);
        }
        EXPECT_EQ(1.0f, s[3]);
        EXPECT_EQ(0.0f, c[3]);
        OrbitalBlock b;
        b.px[0] = 1.0f;
        b.py[0] = -2.0f;
        b.Step(zero, zero, 0.0f);
        EXPECT_EQ(Vector3f(0, 0, 0), b.Animated(0));
    }
    const float quarter[3] = {0.0f, 0.0f, QuarterTurnSpeed(1.0f)};
    // A modifier of exactly 0 means that no modifier array is passed. The row for speed modifier 0
    // therefore uses 1e-10, which still passes the array but is small enough to count as zero. A
    // null omega selects the quarter-turn speed declared below.
    struct Case
    {
        const char* name;
        const float* omega;
        float rho;
        float t;
        float modifier;
        Vector3f animated;
    } cases[] = {
        {"a quarter turn about z", quarter, 0.0f, 1.0f, 0.0f, Vector3f(-1, 1, 0)},
        {"radial 2 pushes out", zero, 2.0f, 1.0f, 0.0f, Vector3f(2, 0, 0)},
        {"radial -3 passes through the centre", zero, -3.0f, 1.0f, 0.0f, Vector3f(-3, 0, 0)},
        {"speed modifier 2 at half a second", nullptr, 0.0f, 0.5f, 2.0f, Vector3f(-1, 1, 0)},
        {"speed modifier 0 adds nothing", quarter, 5.0f, 1.0f, 0.0f * 1.0f + 1e-10f, Vector3f(0, 0, 0)},
        {"a step of 1e-6 adds nothing", quarter, 5.0f, 1e-6f, 0.0f, Vector3f(0, 0, 0)},
    };
    const float half[3] = {0.0f, 0.0f, QuarterTurnSpeed(1.0f)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OrbitalBlock b;
        b.px[0] = 1.0f;
        for (float& s : b.step)
            s = c.t;
        for (float& m : b.modifier)
            m = c.modifier;
        // With modifier 2 and a step of 0.5 the effective time is 1 s, so the particle makes the
        // whole quarter turn. The displacement is divided by that 1 s and not by 0.5, which gives
        // (-1, 1, 0).
        b.Step(c.omega != nullptr ? c.omega : half, zero, c.rho, c.modifier != 0.0f);
        // Exact division for the reciprocals: 2 ulp.
        EXPECT_VEC3_NEAR(c.animated, b.Animated(0), 5e-7f);
    }
}

TEST(OrbitalVelocityStep, WorldSimulationTurnsInLocalAxes)
{
    // P maps the world position (0, 0, -1) to local (1, 0, 0); V the local
    // displacement back into world axes.
    MotionFrame frame(1, true);
    OrbitalBlock b;
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 4; ++j)
        {
            // Get takes row then column, while the transform arrays are indexed by column first,
            // so the indices are swapped.
            if (c < 3)
                b.transforms.velocity[c][j] = frame.state.localToWorld.Get(j, c);
            b.transforms.position[c][j] = frame.state.worldToLocal.Get(j, c);
        }
    b.pz[0] = -1.0f;
    for (float& s : b.step)
        s = 0.5f;
    const float omega[3] = {0.0f, 0.0f, QuarterTurnSpeed(0.5f)};
    const float zero[3] = {0, 0, 0};
    b.Step(omega, zero, 0.0f);
    // In local axes the quarter turn moves (1, 0, 0) by (-1, 1, 0). Over half a second that is
    // doubled, and in world axes it becomes (0, 2, 2).
    const Vector3f expected = frame.state.localToWorld.MultiplyVector3(Vector3f(-1, 1, 0)) * 2.0f;
    EXPECT_VEC3_NEAR(expected, b.Animated(0), 1e-6f);
}

// Fixes the numbers drawn for seed 0. Each group uses its own salt, so one seed gives it values of
// its own; a changed salt or generator would change the motion of existing effects and fails here.
TEST(OrbitalVelocityKernels, SeedsDrawTheGroupsOwnValues)
{
    float r[3];
    ParticleRandom01Triple(0, OrbitalSalts::kOrbital, r);
    EXPECT_FLOAT_EQ(0.1808895f, r[0]);
    EXPECT_FLOAT_EQ(0.47719985f, r[1]);
    EXPECT_FLOAT_EQ(0.6033284f, r[2]);
    ParticleRandom01Triple(0, OrbitalSalts::kOffset, r);
    EXPECT_FLOAT_EQ(0.16724814f, r[0]);
    EXPECT_FLOAT_EQ(0.87553596f, r[1]);
    EXPECT_FLOAT_EQ(0.80645907f, r[2]);
    EXPECT_FLOAT_EQ(0.25143877f, ParticleRandom01(0, OrbitalSalts::kRadial));
}

// Curves in the mode that selects each variant.
void SetForVariant(MinMaxCurve& curve, CurveKernelVariant v, float scale)
{
    switch (v)
    {
        case CurveKernelVariant::ScalarBroadcast:
            curve.Reset(MinMaxCurveMode::Constant, 0.7f * scale);
            break;
        case CurveKernelVariant::RandomBetweenScalars:
            SetTwoConstants(curve, -0.5f * scale, 1.5f * scale);
            break;
        case CurveKernelVariant::SinglePolynomial:
            SetCurve(curve, MinMaxCurveMode::Curve, {{0.0f, 0.2f}, {1.0f, 1.2f}}, scale);
            break;
        case CurveKernelVariant::RandomBetweenPolynomials:
            SetCurve(curve, MinMaxCurveMode::TwoCurves, {{0.0f, 1.0f}, {1.0f, 0.0f}}, scale, {{0.0f, -1.0f}, {1.0f, 0.5f}});
            break;
        case CurveKernelVariant::SampledCurve:
            SetCurve(curve, MinMaxCurveMode::Curve, {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.5f, -1.0f}, {0.8f, 0.5f}, {1.0f, 1.0f}}, scale);
            break;
    }
    ASSERT_EQ(v, SelectCurveKernelVariant(curve));
}

TEST(OrbitalVelocityKernels, EveryInstantiationAgreesWithTheReference)
{
    // Orbital, offset and radial curves each take five variants, which makes 125 kernels.
    for (int o = 0; o < 5; ++o)
        for (int f = 0; f < 5; ++f)
            for (int r = 0; r < 5; ++r)
            {
                SCOPED_TRACE(testing::Message() << o << " " << f << " " << r);
                MinMaxCurve curves[7];
                for (int a = 0; a < 3; ++a)
                {
                    // The scale differs by axis, 2, 3 and 4, so a kernel that mixed up its axes
                    // would disagree with the reference.
                    SetForVariant(curves[a], CurveKernelVariant(o), 2.0f + float(a));
                    SetForVariant(curves[3 + a], CurveKernelVariant(f), 0.3f);
                }
                SetForVariant(curves[6], CurveKernelVariant(r), 1.0f);
                const OrbitalCurves set = {{&curves[0], &curves[1], &curves[2]}, {&curves[3], &curves[4], &curves[5]}, &curves[6]};
                OrbitalBlock kernel, reference;
                for (OrbitalBlock* b : {&kernel, &reference})
                    for (int l = 0; l < 8; ++l)
                    {
                        b->px[l] = 1.0f + 0.25f * float(l);
                        b->py[l] = -0.5f * float(l);
                        b->pz[l] = 0.1f;
                        b->step[l] = 0.02f;
                        b->modifier[l] = 0.5f + 0.25f * float(l);
                    }
                GetOrbitalVelocityKernel(CurveKernelVariant(o), CurveKernelVariant(f), CurveKernelVariant(r))(
                    set, kernel.Arrays(true), 0, 5, kernel.transforms, kernel.step);
                OrbitalVelocityReference(set, reference.Arrays(true), 0, 5, reference.transforms, reference.step);
                for (int l = 0; l < 8; ++l)
                {
                    // Equality is exact, so a kernel has to do its arithmetic in an order that
                    // rounds like the reference.
                    EXPECT_EQ(reference.Animated(l), kernel.Animated(l)) << l;
                    // A range of five updates whole blocks: eight elements.
                    EXPECT_NE(0.0f, kernel.ax[l] * kernel.ax[l] + kernel.ay[l] * kernel.ay[l]) << l;
                }
            }
}

TEST(OrbitalVelocityKernels, EdgesOfTheRangeAndTheDraws)
{
    MinMaxCurve orbital(kMemParticles), offset(kMemParticles), radial(kMemParticles);
    orbital.Reset(MinMaxCurveMode::Constant, 1.0f);
    offset.Reset(MinMaxCurveMode::Constant, 0.0f);
    radial.Reset(MinMaxCurveMode::Constant, 2.0f);
    const OrbitalCurves set = {{&orbital, &orbital, &orbital}, {&offset, &offset, &offset}, &radial};
    {
        SCOPED_TRACE("first at or past end writes nothing");
        OrbitalBlock b;
        // Lane 4 is moved off the centre so that it would be pushed if the block were processed.
        // The second call has its end before its first, where an unsigned count taken by
        // subtraction would wrap.
        b.px[4] = 1.0f;
        RunOrbitalVelocity(set, b.Arrays(), 4, 4, b.transforms, b.step);
        RunOrbitalVelocity(set, b.Arrays(), 8, 4, b.transforms, b.step);
        for (int l = 0; l < 8; ++l)
            EXPECT_EQ(Vector3f(0, 0, 0), b.Animated(l));
    }
    {
        SCOPED_TRACE("constants read neither seeds nor ages");
        OrbitalBlock b;
        b.px[0] = 1.0f;
        ParticleArrays arrays = b.Arrays();
        // With null pointers a kernel for constants that still touched seeds or ages would crash.
        arrays.randomSeed = nullptr;
        arrays.agePercent = nullptr;
        RunOrbitalVelocity(set, arrays, 0, 4, b.transforms, b.step);
        EXPECT_NE(Vector3f(0, 0, 0), b.Animated(0));
    }
    {
        SCOPED_TRACE("equal random ends give one centre");
        MinMaxCurve centre(kMemParticles);
        SetTwoConstants(centre, 2.0f, 2.0f);
        const OrbitalCurves same = {{&orbital, &orbital, &orbital}, {&centre, &centre, &centre}, &radial};
        OrbitalBlock b;
        for (int l = 0; l < 8; ++l)
            b.px[l] = 1.0f;
        // The lanes start at the same place but have different seeds. Between 2 and 2 any draw
        // must give exactly 2, so all eight results have to be identical.
        RunOrbitalVelocity(same, b.Arrays(), 0, 8, b.transforms, b.step);
        for (int l = 1; l < 8; ++l)
            EXPECT_EQ(b.Animated(0), b.Animated(l)) << l;
    }
}

// --- closed forms and bounds --------------------------------------------------

TEST(VelocityModule, ClosedFormAddsTheDisplacementSinceBirth)
{
    MotionFrame frame;
    {
        SCOPED_TRACE("velocity 2 at age 1.5 of 3");
        VelocityModule module;
        module.x.Reset(MinMaxCurveMode::Constant, 2.0f);
        // Half of a 3 s lifetime is an age of 1.5 s, so velocity 2 has moved the particle by 3.
        MotionParticles p(1, 50.0f, 3.0f);
        module.UpdateProcedural(frame.settings, frame.state, p.storage);
        EXPECT_VEC3_NEAR(Vector3f(3, 0, 0), p.Get(S::kPositionX, 0), 1e-6f);
        EXPECT_VEC3_NEAR(Vector3f(2, 0, 0), p.Get(S::kAnimatedVelocityX, 0), 1e-6f);
    }
    {
        SCOPED_TRACE("force 4 at age 1 of 2");
        ForceModule module;
        module.x.Reset(MinMaxCurveMode::Constant, 4.0f);
        // At an age of 1 s a force of 4 gives velocity 4 and displacement 4 * 1 * 1 / 2 = 2. The
        // force goes to the velocity channel and not to the animated one.
        MotionParticles p(1, 50.0f, 2.0f);
        module.UpdateProcedural(frame.settings, frame.state, p.storage);
        EXPECT_VEC3_NEAR(Vector3f(2, 0, 0), p.Get(S::kPositionX, 0), 1e-6f);
        EXPECT_VEC3_NEAR(Vector3f(4, 0, 0), p.Get(S::kVelocityX, 0), 1e-6f);
    }
    {
        SCOPED_TRACE("two constants: the particle's own value, in closed form and stepped");
        VelocityModule module;
        module.enabled = true;
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
            SetTwoConstants(*c, 1.0f, 3.0f);
        MotionParticles closed(4, 40.0f, 2.5f), stepped(4, 40.0f, 2.5f);
        stepped.SetSteps(0.1f);
        module.UpdateProcedural(frame.settings, frame.state, closed.storage);
        for (int step = 0; step < 3; ++step)
        {
            // Update adds to the animated velocity, so it is cleared before each step; otherwise
            // the second step would show twice the value.
            for (size_t i = 0; i < 4; ++i)
                stepped.Set(S::kAnimatedVelocityX, i, Vector3f(0, 0, 0));
            module.Update(frame.settings, frame.state, stepped.storage, 0, 4, stepped.steps.data());
            for (size_t i = 0; i < 4; ++i)
            {
                float r[3];
                // Repeats the module's draw from the seed and its linear salt, then maps it to the
                // range 1 to 3: a draw of 0.25 gives 1.5.
                ParticleRandom01Triple(stepped.storage.Get(S::kRandomSeed)[i], VelocityModule::kLinearSalt, r);
                EXPECT_FLOAT_EQ(1.0f + 2.0f * r[0], stepped.Get(S::kAnimatedVelocityX, i).x);
            }
        }
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector3f v = closed.Get(S::kAnimatedVelocityX, i);
            // Age 1 s of 2.5.
            EXPECT_VEC3_NEAR(v, closed.Get(S::kPositionX, i), 2e-6f);
            // Exact equality: both paths must make the same draw, or a particle would jump when
            // the system changes from one to the other.
            EXPECT_EQ(v, stepped.Get(S::kAnimatedVelocityX, i));
        }
    }
}

TEST(VelocityModule, ClosedFormOfCurvesFollowsTheirIntegral)
{
    // A ramp from 0 to 2: the displacement at t is L t^2 and the velocity 2t,
    // the same by the two-segment form and by the multi-segment form.
    MotionFrame frame;
    for (bool multi : {false, true})
    {
        SCOPED_TRACE(multi ? "multi-segment" : "two-segment");
        VelocityModule module;
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
            if (multi)
                SetCurve(*c, MinMaxCurveMode::Curve, {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 1.5f}, {1.0f, 2.0f}});
            else
                SetCurve(*c, MinMaxCurveMode::Curve, {{0.0f, 0.0f}, {1.0f, 2.0f}});
        // The five keys lie on the same line as the two, but that many segments do not fit the
        // polynomial form. This makes sure that both evaluation paths run.
        ASSERT_EQ(!multi, module.x.IsPolynomialValid());
        // Age 60 percent of 4 s is t = 0.6, so the displacement is 4 * 0.36 = 1.44 and the
        // velocity 2 * 0.6 = 1.2.
        MotionParticles p(1, 60.0f, 4.0f);
        module.UpdateProcedural(frame.settings, frame.state, p.storage);
        EXPECT_NEAR(4.0f * 0.36f, p.Get(S::kPositionX, 0).y, 1e-5f);
        EXPECT_NEAR(1.2f, p.Get(S::kAnimatedVelocityX, 0).z, 1e-5f);
    }
}

TEST(VelocityModule, ProceduralBoundsOfVelocityAndForce)
{
    Vector3f lo, hi;
    VelocityModule velocity;
    velocity.x.Reset(MinMaxCurveMode::Constant, -1.0f);
    // Velocity -1 for 5 s reaches -5. The upper bound stays 0 because the box includes the place
    // of birth.
    velocity.GetProceduralBounds(Matrix4x4f::identity, 5.0f, lo, hi);
    EXPECT_EQ(-5.0f, lo.x);
    EXPECT_EQ(0.0f, hi.x);

    ForceModule force;
    force.y.Reset(MinMaxCurveMode::Constant, 10.0f);
    // A constant force of 10 for 2 s moves a particle by 10 * 2 * 2 / 2 = 20.
    force.GetProceduralBounds(Matrix4x4f::identity, 2.0f, lo, hi);
    EXPECT_EQ(0.0f, lo.y);
    EXPECT_EQ(20.0f, hi.y);

    const MotionFrame turned(0, true);
    velocity.x.Reset(MinMaxCurveMode::Constant, 1.0f);
    velocity.inWorldSpace = true;
    // The bounds are in local axes: the world x axis is local z in this frame, so the reach of 5
    // shows up in z.
    velocity.GetProceduralBounds(turned.state.worldToLocal, 5.0f, lo, hi);
    EXPECT_VEC3_NEAR(Vector3f(0, 0, 0), lo, 1e-6f);
    EXPECT_VEC3_NEAR(Vector3f(0, 0, 5), hi, 1e-6f);

    // The system's box grows by both, each only while enabled.
    Vector3f boxLo(-1, -1, -1), boxHi(1, 1, 1);
    AddMotionModuleBounds(velocity, force, turned.state.worldToLocal, 2.0f, boxLo, boxHi);
    EXPECT_EQ(Vector3f(-1, -1, -1), boxLo);
    EXPECT_EQ(Vector3f(1, 1, 1), boxHi);
    velocity.enabled = force.enabled = true;
    // In 2 s the velocity adds 2 along local z, so 1 becomes 3, and the force adds 20 along y, so
    // 1 becomes 21. Neither reaches below the birth place, so the lower corner stays.
    AddMotionModuleBounds(velocity, force, turned.state.worldToLocal, 2.0f, boxLo, boxHi);
    EXPECT_VEC3_NEAR(Vector3f(-1, -1, -1), boxLo, 1e-6f);
    EXPECT_VEC3_NEAR(Vector3f(1, 21, 3), boxHi, 1e-6f);
}
}
