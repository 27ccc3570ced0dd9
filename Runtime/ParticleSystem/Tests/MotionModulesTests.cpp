/*
 * Checks the modules that change particle velocity: a force, a speed limit with drag, and
 * inheritance of the emitter's velocity. Most tests place a few particles in a hand-made frame,
 * call a module's update directly and compare the velocity channels; the last one drives a whole
 * particle system. The force and the limit change the velocity itself, while the inheritance
 * update writes to a separate animated velocity that counts on top of it. Simulation space 0 is
 * local, 1 world and 2 custom.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/Tests/MotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace MotionModulesTestsFile
{
using namespace MotionTestSupport;

// --- force ---------------------------------------------------------------------

TEST(ForceModule, AcceleratesByTheForceTimesTheStep)
{
    // Each step adds force times time, 10 * 0.1 = 1. In the second case the quarter turn about y
    // takes the local x axis to world -z, hence (0, 0, -1); a force already given in world space
    // is not turned.
    struct Case
    {
        const char* name;
        int space;
        bool turned;
        bool inWorldSpace;
        Vector3f perStep;
    } cases[] = {
        {"local simulation", 0, false, false, Vector3f(1, 0, 0)},
        {"world simulation turns the local force", 1, true, false, Vector3f(0, 0, -1)},
        {"a world-space force in world simulation", 1, true, true, Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ForceModule force;
        force.enabled = true;
        force.x.Reset(MinMaxCurveMode::Constant, 10.0f);
        force.inWorldSpace = c.inWorldSpace;
        MotionFrame frame(c.space, c.turned);
        MotionParticles p(1);
        p.SetSteps(0.1f);
        force.Update(frame.settings, frame.state, p.storage, 0, 1, p.steps.data());
        EXPECT_VEC3_NEAR(c.perStep, p.Get(S::kVelocityX, 0), 1e-6f);
        for (int step = 1; step < 10; ++step)
            force.Update(frame.settings, frame.state, p.storage, 0, 1, p.steps.data());
        EXPECT_VEC3_NEAR(c.perStep * 10.0f, p.Get(S::kVelocityX, 0), 1e-5f);
    }
    ForceModule zero;
    MotionFrame frame;
    MotionParticles p(4);
    p.Set(S::kVelocityX, 2, Vector3f(1, 2, 3));
    p.SetSteps(0.1f);
    zero.Update(frame.settings, frame.state, p.storage, 0, 4, p.steps.data());
    EXPECT_EQ(Vector3f(1, 2, 3), p.Get(S::kVelocityX, 2));
}

TEST(ForceModule, RandomForcesPerParticleOrPerStep)
{
    MotionFrame frame;
    // Runs the force on four new particles and returns the change of x velocity by step and
    // particle. A step of 1 second makes each change equal to the force. The particles get the
    // same seeds in each call, so two runs can be compared.
    const auto increments = [&](ForceModule& force, int steps) {
        MotionParticles p(4);
        p.SetSteps(1.0f);
        std::vector<std::vector<float>> out;
        for (int s = 0; s < steps; ++s)
        {
            std::vector<float> before(4), after(4);
            for (size_t i = 0; i < 4; ++i)
                before[i] = p.Get(S::kVelocityX, i).x;
            force.Update(frame.settings, frame.state, p.storage, 0, 4, p.steps.data());
            for (size_t i = 0; i < 4; ++i)
                after[i] = p.Get(S::kVelocityX, i).x - before[i];
            out.push_back(after);
        }
        return out;
    };
    const auto spread = [](ForceModule& f) {
        for (MinMaxCurve* c : {&f.x, &f.y, &f.z})
            SetTwoConstants(*c, -1.0f, 1.0f);
    };
    ForceModule fixed;
    spread(fixed);
    // Without per-step randomness the draw depends on the particle's seed, so it repeats from step
    // to step but differs between particles.
    const auto kept = increments(fixed, 3);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(kept[0][i], kept[1][i]);
        EXPECT_EQ(kept[0][i], kept[2][i]);
    }
    EXPECT_NE(kept[0][0], kept[0][1]);

    ParticleSystemReadOnlyState seeded;
    seeded.randomSeed = 5;
    ForceModule a, b;
    for (ForceModule* f : {&a, &b})
    {
        spread(*f);
        f->randomizePerFrame = true;
        f->SetRandomSeed(seeded);
    }
    // Seed 5 becomes the first word, and each following word is 367 more than the one before.
    const std::uint32_t streams[4] = {5u, 372u, 739u, 1106u};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(streams[k], a.random.words[k]);
    // Reset must leave the random words as they are. Once its range and flag are set again, this
    // module has to produce the same three steps as the other one, which was not reset.
    a.Reset();
    EXPECT_EQ(372u, a.random.words[1]);
    spread(a);
    a.randomizePerFrame = true;
    const auto first = increments(a, 3);
    const auto second = increments(b, 3);
    EXPECT_EQ(first, second);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(first[0][i], first[1][i]) << i;
}

TEST(ForceModule, MixedModesSkipTheForce)
{
    ForceModule force;
    force.x.Reset(MinMaxCurveMode::Constant, 3.0f);
    force.z.Reset(MinMaxCurveMode::TwoCurves, 1.0f);
    MotionFrame frame;
    MotionParticles p(1);
    p.SetSteps(1.0f);
    // Made before the update because it counts only entries logged while it lives. One entry is
    // expected, and the constant on x must not be applied either.
    LoggedText errors(kMixedVelocityCurveModes);
    force.Update(frame.settings, frame.state, p.storage, 0, 1, p.steps.data());
    EXPECT_EQ(1, errors.count);
    EXPECT_EQ(Vector3f(0, 0, 0), p.Get(S::kVelocityX, 0));
}

// --- limit velocity -----------------------------------------------------------------

struct LimitCase
{
    const char* name;
    std::function<void(ClampVelocityModule&, MotionFrame&)> setUp;
    float dt;
    Vector3f velocity;
    // Added to the velocity when the limit is measured, but must itself stay unchanged; the
    // expected value below is the velocity without it.
    Vector3f animated;
    Vector3f expected;
    float tolerance;
};

TEST(ClampVelocityModule, LimitsAndDrag)
{
    const auto magnitude = [](float limit, float dampen) {
        // Captures by value because the returned function outlives the call that made it, and with
        // it the parameters.
        return [=](ClampVelocityModule& m, MotionFrame&) {
            m.magnitude.Reset(MinMaxCurveMode::Constant, limit);
            m.dampen = dampen;
        };
    };
    const auto drag = [](bool bySize, bool bySpeed) {
        return [=](ClampVelocityModule& m, MotionFrame&) {
            m.drag.Reset(MinMaxCurveMode::Constant, 1.0f);
            m.multiplyDragByParticleSize = bySize;
            m.multiplyDragByParticleVelocity = bySpeed;
        };
    };
    // Dampen is rated per thirtieth of a second, so the excess is multiplied by (1 - dampen)^(30 *
    // dt). At speed 10, limit 5 and dampen 0.5, a thirtieth leaves 5 + 5 * 0.5 = 7.5 and a
    // fifteenth 5 + 5 * 0.25 = 6.25. The limit acts on the total: an animated 10 cut to 4 makes
    // the velocity 4 - 10 = -6. Plain drag gives 10 - 1 * 0.1 = 9.9; size 2 scales it by a disc of
    // radius 1, so by pi.
    const LimitCase cases[] = {
        {"the defaults change nothing", [](ClampVelocityModule&, MotionFrame&) {}, 0.1f, Vector3f(30, 0, -4), Vector3f(1, 1, 1),
         Vector3f(30, 0, -4), 0.0f},
        {"dampen 1 takes 10 to the limit", magnitude(5.0f, 1.0f), 0.1f, Vector3f(0, 10, 0), Vector3f(0, 0, 0), Vector3f(0, 5, 0), 0.0f},
        {"dampen 0.5 over a thirtieth", magnitude(5.0f, 0.5f), 1.0f / 30.0f, Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(7.5f, 0, 0),
         1e-5f},
        {"dampen 0.5 over a fifteenth", magnitude(5.0f, 0.5f), 1.0f / 15.0f, Vector3f(10, 0, 0), Vector3f(0, 0, 0),
         Vector3f(6.25f, 0, 0), 1e-5f},
        {"under the limit stays", magnitude(5.0f, 1.0f), 0.1f, Vector3f(3, 0, 4), Vector3f(0, 0, 0), Vector3f(3, 0, 4), 1e-6f},
        {"the animated velocity counts", magnitude(4.0f, 1.0f), 0.1f, Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(-6, 0, 0), 1e-6f},
        {"no direction: the total becomes 0", magnitude(5.0f, 1.0f), 0.1f, Vector3f(1e-16f, -2, 0), Vector3f(0, 2, 0),
         Vector3f(0, -2, 0), 0.0f},
        {"per axis", [](ClampVelocityModule& m, MotionFrame&) {
             // The x and y limits keep their default of 1, and the sign survives: 3 becomes 1 and
             // -4 becomes -1, while 0.5 is small enough to stay.
             m.separateAxis = true;
             m.dampen = 1.0f;
         }, 0.1f, Vector3f(3, -4, 0.5f), Vector3f(0, 0, 0), Vector3f(1, -1, 0.5f), 0.0f},
        {"per axis in world space under a local simulation", [](ClampVelocityModule& m, MotionFrame& f) {
             // The turned frame takes the local (0, 0, -5) to world (-5, 0, 0). There only the x
             // limit of 1 bites, and (-1, 0, 0) turns back into local (0, 0, -1). With y and z at
             // 100, limiting along the local axes would leave -5.
             f.Place(0, true);
             m.separateAxis = true;
             m.inWorldSpace = true;
             m.dampen = 1.0f;
             m.y.Reset(MinMaxCurveMode::Constant, 100.0f);
             m.z.Reset(MinMaxCurveMode::Constant, 100.0f);
         }, 0.1f, Vector3f(0, 0, -5), Vector3f(0, 0, 0), Vector3f(0, 0, -1), 1e-6f},
        {"drag alone", drag(false, false), 0.1f, Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(9.9f, 0, 0), 1e-5f},
        {"drag by speed stops it", drag(false, true), 0.1f, Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.0f},
        {"drag by a size of 2", drag(true, false), 0.1f, Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(10.0f - 0.1f * 3.1415927f, 0, 0),
         1e-5f},
        {"drag without a direction", drag(false, false), 0.1f, Vector3f(0, 1e-16f, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.0f},
        {"a lower drag end without an upper one drags nothing", [](ClampVelocityModule& m, MotionFrame&) {
             SetTwoConstants(m.drag, 5.0f, 0.0f);
             m.multiplyDragByParticleSize = m.multiplyDragByParticleVelocity = false;
         }, 0.1f, Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(10, 0, 0), 0.0f},
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClampVelocityModule module;
        module.enabled = true;
        MotionFrame frame;
        c.setUp(module, frame);
        MotionParticles p(1);
        // One particle still occupies a block of four lanes, so the whole block gets size 2. The
        // size matters only where the drag is scaled by it.
        for (size_t i = 0; i < 4; ++i)
            p.storage.Get(S::kStartSizeX)[i] = 2.0f;
        p.SetSteps(c.dt);
        p.Set(S::kVelocityX, 0, c.velocity);
        p.Set(S::kAnimatedVelocityX, 0, c.animated);
        module.Update(frame.settings, frame.state, p.storage, 0, 1, p.steps.data());
        EXPECT_VEC3_NEAR(c.expected, p.Get(S::kVelocityX, 0), c.tolerance);
        EXPECT_EQ(c.animated, p.Get(S::kAnimatedVelocityX, 0));
    }
}

TEST(ClampVelocityModule, MixedAxisModesSkipTheLimitButNotTheDrag)
{
    ClampVelocityModule module;
    module.separateAxis = true;
    module.dampen = 1.0f;
    // A curve on y beside a constant on x mixes the modes. If the limit still ran, dampen 1 would
    // pull x from 10 down to its limit; with drag alone the result is 10 - 1 * 1 = 9.
    module.y.Reset(MinMaxCurveMode::Curve, 1.0f);
    module.drag.Reset(MinMaxCurveMode::Constant, 1.0f);
    module.multiplyDragByParticleSize = module.multiplyDragByParticleVelocity = false;
    MotionFrame frame;
    MotionParticles p(1);
    p.SetSteps(1.0f);
    p.Set(S::kVelocityX, 0, Vector3f(10, 0, 0));
    LoggedText errors(kMixedVelocityCurveModes);
    module.Update(frame.settings, frame.state, p.storage, 0, 1, p.steps.data());
    EXPECT_EQ(1, errors.count);
    EXPECT_VEC3_NEAR(Vector3f(9, 0, 0), p.Get(S::kVelocityX, 0), 1e-6f);

    // The reset keeps the limits and clears the drag.
    module.magnitude.Reset(MinMaxCurveMode::Constant, 7.0f);
    module.Reset();
    EXPECT_EQ(7.0f, module.magnitude.GetScalar());
    EXPECT_EQ(0.0f, module.drag.GetScalar());
}

// --- inherited velocity ---------------------------------------------------------------

TEST(InheritVelocityModule, PerStepShareOfTheEmittersVelocity)
{
    // Mode 1 scales the emitter's present velocity, mode 0 the one stored at birth. In the last
    // case a quarter of the life puts the curve at 0.75, so the result is 0.75 * 3 = 2.25 along y.
    struct Case
    {
        const char* name;
        int space;
        std::int32_t mode;
        MinMaxCurveMode curve;
        float age;
        Vector3f animated;
    } cases[] = {
        {"current, world space", 1, 1, MinMaxCurveMode::Constant, 50.0f, Vector3f(2, 0, 0)},
        {"current, local space: nothing", 0, 1, MinMaxCurveMode::Constant, 50.0f, Vector3f(0, 0, 0)},
        {"current, custom space: nothing", 2, 1, MinMaxCurveMode::Constant, 50.0f, Vector3f(0, 0, 0)},
        {"initial constant: applied at birth only", 1, 0, MinMaxCurveMode::Constant, 50.0f, Vector3f(0, 0, 0)},
        {"initial curve 1 to 0 at a quarter of the life", 1, 0, MinMaxCurveMode::Curve, 25.0f, Vector3f(0, 0.75f * 3.0f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InheritVelocityModule module;
        module.enabled = true;
        module.m_Mode = c.mode;
        if (c.curve == MinMaxCurveMode::Curve)
            SetCurve(module.m_Curve, MinMaxCurveMode::Curve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
        else
            module.m_Curve.Reset(MinMaxCurveMode::Constant, 1.0f);
        MotionFrame frame(c.space);
        frame.state.emitterVelocity = Vector3f(2, 0, 0);
        MotionParticles p(1, c.age);
        // The inherited velocity is an optional channel, so it has to exist before the loop below
        // fills it.
        p.storage.EnsureInheritedVelocity();
        // Born while the emitter moved along y; it moves along x now.
        for (size_t i = 0; i < 4; ++i)
            p.Set(S::kInheritedVelocityX, i, Vector3f(0, 3, 0));
        module.Update(frame.settings, frame.state, p.storage, 0, 1);
        EXPECT_VEC3_NEAR(c.animated, p.Get(S::kAnimatedVelocityX, 0), 1e-6f);
    }
}

TEST(InheritVelocityModule, TwoConstantsFixOneMultiplierPerParticle)
{
    InheritVelocityModule module;
    module.m_Mode = 1;
    SetTwoConstants(module.m_Curve, 0.0f, 1.0f);
    MotionFrame frame(1);
    frame.state.emitterVelocity = Vector3f(0, 0, 4);
    // Seeds follow from the particle's index, so both sets share them and differ in age alone.
    MotionParticles young(4, 5.0f), old(4, 95.0f);
    module.Update(frame.settings, frame.state, young.storage, 0, 4);
    module.Update(frame.settings, frame.state, old.storage, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // Repeats the module's own draw from seed and salt. With the ends at 0 and 1 the draw is
        // the multiplier itself, so an emitter speed of 4 gives 4 * k.
        const float k = ParticleRandom01(young.storage.Get(S::kRandomSeed)[i], InheritVelocityModule::kSalt);
        EXPECT_FLOAT_EQ(4.0f * k, young.Get(S::kAnimatedVelocityX, i).z);
        EXPECT_EQ(young.Get(S::kAnimatedVelocityX, i), old.Get(S::kAnimatedVelocityX, i));
    }
}

// A moving emitter in world space, stepped through the system's update.
TEST_F(ParticleSystemTest, ParticlesInheritTheEmittersVelocity)
{
    struct Case
    {
        const char* name;
        int space;
        std::int32_t mode;
        bool curve;
    } cases[] = {
        {"initial constant keeps the birth velocity", 1, 0, false},
        {"initial curve drifts less with age", 1, 0, true},
        {"current follows the emitter", 1, 1, false},
        {"local space inherits nothing", 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = MakeSystem(c.name);
        system.GetSettings().moveWithTransform = c.space;
        ParticleSystemModules& m = system.GetModules();
        // Zero start speed leaves inheritance as the source of motion, and a life of 10 seconds
        // keeps the particle alive through the five seconds below.
        m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 0.0f);
        m.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 10.0f);
        m.shape.enabled = false;
        m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
        m.inheritVelocity.enabled = true;
        m.inheritVelocity.m_Mode = c.mode;
        if (c.curve)
            SetCurve(m.inheritVelocity.m_Curve, MinMaxCurveMode::Curve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
        else
            m.inheritVelocity.m_Curve.Reset(MinMaxCurveMode::Constant, 1.0f);
        system.Play();
        Transform* t = system.GetGameObject().QueryTransform();
        // Runs with the emitter still at the origin and nothing emitted. The next step then sees a
        // move of 0.2 in 0.1 seconds, which is a velocity of 2.
        Immediate(system, 0.1f);
        // Moving at 2 along x when the particle is born.
        t->SetPosition(Vector3f(0.2f, 0, 0));
        // Ten per second over 0.1 seconds gives exactly one particle; the rate goes back to 0
        // right after, so no second one joins it.
        m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 10.0f);
        Immediate(system, 0.1f);
        m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
        ASSERT_EQ(1u, system.GetParticleCount());
        // The emitter stops; five seconds go by.
        for (int i = 0; i < 50; ++i)
            Immediate(system, 0.1f);
        const ParticleStorage& s = system.GetParticles();
        // The module ran before the last sub-step's ageing (life 10 s).
        const float age = s.Get(S::kAgePercent)[0] * 0.01f - ParticleSystem::GetSimulationStep(false, false, 0.1f) / 10.0f;
        // The inherited share may sit in the velocity since birth or be written to the animated
        // velocity at each step, so the sum is what can be compared across the cases.
        const float total = s.Get(S::kVelocityX)[0] + s.Get(S::kAnimatedVelocityX)[0];
        // The emitter has stood still for five seconds, so following its current velocity ends at
        // 0. The curve falls from 1 to 0 over the life, which at about half of it leaves 2 * 0.5 =
        // 1.
        const float expected = c.space == 0 || c.mode == 1 ? 0.0f : c.curve ? 2.0f * (1.0f - age) : 2.0f;
        EXPECT_NEAR(expected, total, 1e-3f) << age;
    }
}
}
