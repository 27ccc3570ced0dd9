/*
 * Checks particle emission, ageing, removal, channel upkeep, transform data, bounds and collision
 * ray budgets by setting up small systems and comparing counts, channel values and state with
 * numbers worked out by hand. Many tests make a system, silence it with Quiet and place particles
 * with Emit, so the particle count is known before the step under test is called directly. Others
 * run whole frames, where emission over time or the per-frame refresh is the point. Where a fast
 * path must equal a plain computation, the results are compared by their bits, not within a
 * tolerance. Tests that replace a global manager or the physics interface keep the previous one
 * and put it back at the end.
 */
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/GameObjectUtility.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleSystemEmissionTestsFile
{

typedef ParticleStorage S;

// A system that emits only when asked, with plain particles: no shape, no
// speed, no gravity.
ParticleSystem& Quiet(ParticleSystem& system)
{
    // A constant rate of zero keeps later frames from adding particles, so a test's counts come
    // from its own Emit calls. The start lifetime is left as it was; tests that need another one
    // set it themselves.
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    system.GetModules().shape.enabled = false;
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Constant, 0.0f);
    system.Play();
    return system;
}

// Calls EmitOverTime directly, so the zero rate set by Quiet does not hold it back. stepTime and
// passesLeft matter to tests that check how far back in time a particle was born; the others keep
// the defaults.
void Emit(ParticleSystem& system, std::uint32_t count, float stepTime = 0.1f, float passesLeft = 0.0f)
{
    ParticleSystemUpdateContext context = ParticleSystemTest::ContextOf(system);
    ParticleSystem::EmitOverTime(context, system.GetParticles(), count, count, 1.0f, stepTime, passesLeft);
}

TEST_F(ParticleSystemTest, EmissionIsLimitedByTheMaximumAndTheRingBuffer)
{
    // emitted is the number asked for in the first call, expected the live count after it, and
    // afterThreeMore the live count after a second call that asks for 3.
    struct Case
    {
        const char* what;
        std::int32_t ringMode, maxParticles;
        std::uint32_t emitted, expected, afterThreeMore;
    };
    // With a maximum of 6 and 10 asked for, every mode with room gives 6. The second call tells
    // them apart: modes 0 and 1 stay at 6, while mode 2 goes to 6 + 3 = 9, because the limit
    // applies to one call and not to the live total.
    const Case cases[] = {
        {"no room", 0, 0, 5, 0, 0},
        {"up to the maximum", 0, 6, 10, 6, 6},
        {"ring mode 1 without room removes every new particle", 1, 0, 5, 0, 0},
        {"ring mode 1 overwrites the oldest", 1, 6, 10, 6, 6},
        // The displaced particles sit past the maximum until they age out.
        {"ring mode 2 takes at most the maximum at once", 2, 6, 10, 6, 9},
    };
    for (const Case& c : cases)
    {
        // A new system for each case, so no particles or ring position carry over from the case
        // before.
        ParticleSystem& system = Quiet(MakeSystem());
        system.GetSettings().ringBufferMode = c.ringMode;
        system.GetModules().initial.maxNumParticles = c.maxParticles;
        Emit(system, c.emitted);
        EXPECT_EQ(c.expected, system.GetParticleCount()) << c.what;
        Emit(system, 3);
        EXPECT_EQ(c.afterThreeMore, system.GetParticleCount()) << c.what;
    }
}

// Splits emission into its two halves to look at the storage between them: reserving leaves a gap
// after the old particles so that the new ones start on a group of four, and finishing moves them
// down into the gap.
TEST_F(ParticleSystemTest, NewParticlesStartAtAMultipleOfFourAndCloseTheGap)
{
    ParticleSystem& system = Quiet(MakeSystem());
    Emit(system, 5);
    ASSERT_EQ(5u, system.GetParticleCount());
    std::uint32_t n = 2;
    size_t oldCount = 0;
    // The 5 old particles round up to a start of 8, and 8 + 2 = 10 rounds up to a count of 12.
    // Slots 5 to 7 are the gap and slots 10 and 11 are padding; neither holds a real particle
    // until FinishEmission has run.
    const size_t first = ParticleSystem::ReserveForEmission(system, system.GetParticles(), n, oldCount);
    EXPECT_EQ(8u, first);
    EXPECT_EQ(5u, oldCount);
    EXPECT_EQ(12u, system.GetParticleCount());
    // Distinct seeds mark the two new particles, so their move from 8 and 9 to 5 and 6 can be
    // followed, order included. The final count is 5 + 2 = 7.
    std::uint32_t* seeds = system.GetParticles().Get(S::kRandomSeed);
    seeds[8] = 108;
    seeds[9] = 109;
    ParticleSystemUpdateContext context = ContextOf(system);
    ParticleSystem::FinishEmission(context, system.GetParticles(), first, oldCount, n, 1000);
    EXPECT_EQ(7u, system.GetParticleCount());
    EXPECT_EQ(108u, seeds[5]);
    EXPECT_EQ(109u, seeds[6]);
}

TEST_F(ParticleSystemTest, RingModeOneNeverAgesOutAndModeTwoLoopsItsAge)
{
    // Not passed through Quiet, because this half needs the emission over time of real frames.
    ParticleSystem& system = MakeSystem();
    system.GetSettings().ringBufferMode = 1;
    system.GetModules().initial.maxNumParticles = 10;
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 1.0f);
    system.Play();
    // Twenty particles over 20 s; the ten newest stay, the older half of
    // them past their lifetime of 5 s.
    Frames(200, 0.1f);
    ASSERT_EQ(10u, system.GetParticleCount());
    int immortal = 0;
    for (size_t i = 0; i < 10; ++i)
    {
        // 0x42C7FFFF is the bit pattern of the float just below 100. Ring mode 1 holds an old
        // particle's age there, so it never passes 100 % and is not removed as dead.
        const float age = system.GetParticles().Get(S::kAgePercent)[i];
        EXPECT_LE(age, std::bit_cast<float>(0x42C7FFFFu));
        immortal += age == std::bit_cast<float>(0x42C7FFFFu) ? 1 : 0;
    }
    // At one particle per second the ten newest are up to about 10 s old, so about five have
    // passed 5 s. The tolerance of 1 covers the particle near that border, whose side depends on
    // the rounding of 200 summed frames.
    EXPECT_NEAR(5, immortal, 1);

    ParticleSystem& looping = Quiet(MakeSystem());
    looping.GetSettings().ringBufferMode = 2;
    looping.GetSettings().ringBufferLoopRange = Vector2f(0.2f, 0.8f);
    looping.GetModules().initial.maxNumParticles = 4;
    Emit(looping, 1);
    float* age = looping.GetParticles().Get(S::kAgePercent);
    // The step adds 0.05 / 5 * 100 = 1 percent, giving 80.5. That is 0.5 past the loop's end at
    // 80, so the age goes back by the loop's length of 60 to 20.5, keeping the overshoot instead
    // of restarting at exactly 20.
    age[0] = 79.5f;
    // Lifetime 5: 0.05 s is one percent.
    ParticleSystemUpdateContext context = ContextOf(looping);
    ParticleSystem::AgeAndIntegrate(context, looping.GetParticles(), 0, 0.05f, nullptr);
    EXPECT_NEAR(20.5f, age[0], 1e-3f);
}

// The step's ageing, integration and rotation go four particles at a time:
// from an odd first particle to a count that is no multiple of four, every
// lane gives the bits of the plain per-particle sums, with and without a
// speed modifier, and a particle that ages past 100 % still dies.
TEST_F(ParticleSystemTest, WholeStepLoopsGiveThePerParticleSumsToTheBit)
{
    for (bool modifier : {false, true})
    {
        ParticleSystem& system = Quiet(MakeSystem());
        system.GetModules().initial.maxNumParticles = 2000;
        // 1203 is 4 * 300 + 3, and the step starts at particle 1, so both ends of the range fall
        // inside a group of four.
        Emit(system, 1203);
        ParticleStorage& storage = system.GetParticles();
        ASSERT_EQ(1203u, storage.GetCount());
        // The optional channels have to exist before the loop below writes to them through Get.
        storage.EnsureAngularVelocity();
        if (modifier)
            storage.EnsureSpeedModifier();
        const size_t n = storage.GetCount();
        // Repeatable scattered values: the hash modulo 2001 gives 0 to 2000, less 1000 and scaled
        // gives -1.37 to 1.37. The salt makes channels differ for the same particle, so reading
        // the wrong channel or slot changes the result.
        const auto value = [](size_t i, int salt) { return float(int((i * 2654435761u + unsigned(salt) * 40503u) % 2001u) - 1000) * 0.00137f; };
        std::vector<float> before[11];
        const S::FloatChannel channels[11] = {S::kAgePercent, S::kInvStartLifetime, S::kPositionX, S::kPositionY, S::kPositionZ,
                                              S::kVelocityX, S::kVelocityY, S::kVelocityZ, S::kAnimatedVelocityX, S::kRotationZ,
                                              S::kAngularVelocityZ};
        for (size_t i = 0; i < n; ++i)
        {
            for (int c = 0; c < 11; ++c)
                storage.Get(channels[c])[i] = value(i, c);
            // Makes particle 600 the one that dies. Its age gains at least 0.0333 * 100 * 0.2,
            // about 0.67, and so passes 100. The others start at 68.5 or less and gain at most
            // about 5.2, so they stay well below it.
            storage.Get(S::kAgePercent)[i] = i == 600 ? 99.99f : std::fabs(value(i, 0)) * 50.0f;
            storage.Get(S::kInvStartLifetime)[i] = 0.2f + std::fabs(value(i, 1));
            storage.Get(S::kAnimatedVelocityY)[i] = storage.Get(S::kAnimatedVelocityZ)[i] = value(i, 12);
            if (modifier)
                storage.Get(S::kSpeedModifier)[i] = 0.5f + std::fabs(value(i, 13));
        }
        // The step works in place, so the inputs are copied first. The index into before follows
        // the channels array: 0 age, 1 inverse lifetime, 2 to 4 position, 5 to 7 velocity, 8
        // animated velocity x, 9 rotation, 10 angular velocity.
        for (int c = 0; c < 11; ++c)
            before[c].assign(storage.Get(channels[c]), storage.Get(channels[c]) + n);
        const float dt = 0.0333f;
        ParticleSystemUpdateContext context = ContextOf(system);
        ParticleSystem::AgeAndIntegrate(context, storage, 1, dt, nullptr);
        // Particle 600 died; the last one took its slot.
        ASSERT_EQ(n - 1, storage.GetCount());
        size_t differing = 0;
        for (size_t i = 1; i < n - 1; ++i)
        {
            // Slot 600 now holds the particle that was last, so its expected values come from the
            // old index n - 1. Every other slot kept its particle.
            const size_t k = i == 600 ? n - 1 : i;
            // The cap is the float just above 100. The ages compared here end below about 74, so
            // it does not change them.
            const float age = std::min(before[0][k] + dt * 100.0f * before[1][k], std::bit_cast<float>(0x42C80001u));
            // Multiplying by 1.0 leaves a float's bits as they are, so one formula serves both
            // runs. The modifier is read after the step at slot i, where the removal has already
            // moved the last particle's value.
            const float m = modifier ? storage.Get(S::kSpeedModifier)[i] : 1.0f;
            const float ax = before[8][k];
            // The animated y and z velocities share one value and are not in before. They are read
            // from slot i after the step, which relies on the step leaving them unchanged.
            const float ay = storage.Get(S::kAnimatedVelocityY)[i];
            // The order of operations is part of the expectation: velocities are added first, then
            // multiplied by dt and then by the modifier. Regrouping the product could round
            // differently and fail the bit comparison.
            const float expected[5] = {age, before[2][k] + (before[5][k] + ax) * dt * m, before[3][k] + (before[6][k] + ay) * dt * m,
                                       before[4][k] + (before[7][k] + ay) * dt * m, before[9][k] + before[10][k] * dt};
            const float actual[5] = {storage.Get(S::kAgePercent)[i], storage.Get(S::kPositionX)[i], storage.Get(S::kPositionY)[i],
                                     storage.Get(S::kPositionZ)[i], storage.Get(S::kRotationZ)[i]};
            // Comparing bytes also tells -0 from +0, which == would not. Counting the differences
            // gives one failure message instead of more than a thousand.
            differing += std::memcmp(expected, actual, sizeof(expected)) != 0 ? 1 : 0;
        }
        EXPECT_EQ(0u, differing) << (modifier ? "with" : "without") << " a speed modifier";
        // The first particle is outside the range.
        EXPECT_EQ(before[0][0], storage.Get(S::kAgePercent)[0]);
    }
}

// The one-pass whole step leaves unwritten what would not change; what it
// gives must still be the plain sums lane by lane: gravity's +0 turns a -0
// velocity into +0, and an animated velocity of -0 is cleared to +0.
TEST_F(ParticleSystemTest, TheOnePassStepGivesThePlainSumsForSignedZeros)
{
    for (bool modifier : {false, true})
    {
        ParticleSystem& system = Quiet(MakeSystem());
        // 11 particles make two full groups of four and a rest of three, so the remainder is
        // covered as well.
        Emit(system, 11);
        ParticleStorage& storage = system.GetParticles();
        ASSERT_EQ(11u, storage.GetCount());
        if (modifier)
            storage.EnsureSpeedModifier();
        const size_t n = storage.GetCount();
        // Groups of only +0, only -0 and a mix, in every velocity axis and
        // the animated velocity.
        const auto value = [](size_t i, int axis) {
            const float values[4] = {-0.0f, 0.0f, 1.25f, -0.0f};
            return i < 4 ? (axis == 1 ? 0.5f : -0.0f) : i < 8 ? 0.0f : values[(i + size_t(axis)) % 4];
        };
        for (size_t i = 0; i < n; ++i)
        {
            // The age goes from 10 to 10 + 0.05 * 100 * 0.5 = 12.5 percent, so no particle dies
            // and the slots keep their order.
            storage.Get(S::kAgePercent)[i] = 10.0f;
            storage.Get(S::kInvStartLifetime)[i] = 0.5f;
            for (int a = 0; a < 3; ++a)
            {
                // Adding a to the x channel relies on the x, y and z channels being consecutive
                // enumerators.
                storage.Get(S::FloatChannel(S::kPositionX + a))[i] = 0.75f * float(i);
                storage.Get(S::FloatChannel(S::kVelocityX + a))[i] = value(i, a);
                // The shift by one particle puts the changes of the animated velocity at other
                // lanes than those of the velocity, so a group can be uniform in one and mixed in
                // the other.
                storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a))[i] = value(i + 1, a);
            }
            if (modifier)
                storage.Get(S::kSpeedModifier)[i] = 1.5f;
        }
        // The vector is the velocity change for the whole step: the expected sum below adds it
        // without multiplying by dt.
        const Vector3f gravity(0.0f, -0.25f, 0.0f);
        const float dt = 0.05f;
        ParticleSystemUpdateContext context = ContextOf(system);
        ParticleSystem::AgeWholeStepInOnePass(context, storage, dt, &gravity);
        ASSERT_EQ(n, storage.GetCount());
        size_t differing = 0;
        for (size_t i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a)
            {
                const float v = value(i, a) + (a == 0 ? gravity.x : a == 1 ? gravity.y : gravity.z);
                // The old animated velocity must not reach the position: it is cleared before the
                // integration, hence the + 0.0f. For particle 0 on y without a modifier, v = 0.5 -
                // 0.25 = 0.25 and the position becomes 0 + 0.25 * 0.05 = 0.0125.
                const float expected[3] = {v, 0.0f, 0.75f * float(i) + (v + 0.0f) * dt * (modifier ? 1.5f : 1.0f)};
                const float actual[3] = {storage.Get(S::FloatChannel(S::kVelocityX + a))[i],
                                         storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a))[i],
                                         storage.Get(S::FloatChannel(S::kPositionX + a))[i]};
                differing += std::memcmp(expected, actual, sizeof(expected)) != 0 ? 1 : 0;
            }
        EXPECT_EQ(0u, differing) << (modifier ? "with" : "without") << " a speed modifier";
    }
}

TEST_F(ParticleSystemTest, DeadParticlesAreRemovedFromEachGroupsLastParticle)
{
    ParticleSystem& system = Quiet(MakeSystem());
    Emit(system, 8);
    ParticleStorage& storage = system.GetParticles();
    ASSERT_EQ(8u, storage.GetCount());
    // The seed serves as the particle's name, so the final order shows which particle was moved
    // into which slot.
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        storage.Get(S::kRandomSeed)[i] = i;
        storage.Get(S::kAgePercent)[i] = (i == 1 || i == 3 || i == 6) ? 100.5f : 10.0f;
    }
    // The step lowers this counter along with the storage when particles die: three deaths take it
    // from 8 to 5.
    std::uint32_t emitted = 8;
    ParticleSystemUpdateContext context = ContextOf(system);
    // A step time of zero leaves the ages as set, so exactly the three particles at 100.5 die.
    ParticleSystem::AgeAndIntegrate(context, storage, 0, 0.0f, &emitted);
    ASSERT_EQ(5u, storage.GetCount());
    EXPECT_EQ(5u, emitted);
    // Within the first group slot 3 is filled before slot 1. Slot 3 takes 7 from the end; slot 1
    // gets 5, because 6 is dead itself. Filling slot 1 first would have given 0, 7, 2, 5, 4.
    const std::uint32_t expected[5] = {0, 5, 2, 7, 4};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], storage.Get(S::kRandomSeed)[i]) << i;
}

TEST_F(ParticleSystemTest, NewParticlesGetTheirStartSpeedAndLieBackAlongTheEmittersPath)
{
    ParticleSystem& system = Quiet(MakeSystem());
    // Particles simulate in world space here, so the emitter's movement has to show in their start
    // positions.
    system.GetSettings().moveWithTransform = 1;
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::TwoConstants, 4.0f);
    system.GetModules().initial.startSpeed.SetMinScalar(2.0f);
    // With a lifetime of 100 s, the age in percent equals the age in seconds, which keeps the last
    // check below simple.
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 100.0f);
    system.GetState().emitterVelocity = Vector3f(10.0f, 0.0f, 0.0f);
    // Together these spread the births over the step: particle k lies invCount * (remainder + k)
    // of it back, so 0.125, 0.375, 0.625 and 0.875 for the four.
    system.GetState().emissionState.invCount = 0.25f;
    system.GetState().emissionState.remainder = 0.5f;
    Emit(system, 4, 0.1f, 2.0f);
    const ParticleStorage& storage = system.GetParticles();
    ASSERT_EQ(4u, storage.GetCount());
    for (size_t k = 0; k < 4; ++k)
    {
        const float b = 0.25f * (0.5f + float(k));
        // Repeats the draw from the particle's stored seed. The unsigned sum may wrap, which is
        // well defined and has to match the wrap in the emission code. The speed lies between the
        // two constants, 2 and 4.
        const float speed = 2.0f + 2.0f * GenerateRandom01(storage.Get(S::kRandomSeed)[k] + 0x96AA4DE3u);
        // Emitted along +z; born b of the step ago, two passes before the frame's end.
        EXPECT_NEAR(speed, storage.Get(S::kVelocityZ)[k], 1e-4f) << k;
        EXPECT_NEAR(speed * 0.1f * b, storage.Get(S::kPositionZ)[k], 1e-4f) << k;
        // For k = 0 the emitter has 2 + 0.125 passes of 0.1 s still to go at speed 10, so the
        // particle starts 2.125 behind it. The particle's own travel on z and its age count just
        // the part b of one step, not the two passes left.
        EXPECT_NEAR(-0.1f * (2.0f + b) * 10.0f, storage.Get(S::kPositionX)[k], 1e-4f) << k;
        EXPECT_NEAR(0.1f * b * 100.0f / 100.0f, storage.Get(S::kAgePercent)[k], 1e-4f) << k;
    }
}

TEST_F(ParticleSystemTest, AParticleOutlivedByItsPartOfTheStepDiesInIt)
{
    ParticleSystem& system = Quiet(MakeSystem());
    // The second particle is born 0.05 s before the end of the step, five times its lifetime of
    // 0.01 s, so it is already at 500 % and must be gone when Emit returns.
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 0.01f);
    system.GetState().emissionState.invCount = 0.5f;
    system.GetState().emissionState.remainder = 0.0f;
    // Born 0 and 0.05 s before the end of the step: only the first lives.
    Emit(system, 2, 0.1f);
    EXPECT_EQ(1u, system.GetParticleCount());
}

TEST_F(ParticleSystemTest, CapacityFollowsTheEstimate)
{
    ParticleSystem& system = MakeSystem();
    EXPECT_EQ(50u, system.EstimateMaxParticles());
    system.EnsureCapacity();
    // The capacity is rounded up to a multiple of 32: 50 gives 64, and the 50016 expected below is
    // 1563 * 32, the first such multiple above 50000.
    EXPECT_EQ(64u, system.GetParticles().GetCapacity());

    ParticleSystemEmissionData& data = system.GetModules().emission.data;
    data.burstCount = 3;
    data.bursts[0].time = 0.0f;
    data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, 10.0f);
    data.bursts[1].time = 4.0f;
    data.bursts[1].countCurve.Reset(MinMaxCurveMode::Constant, 20.0f);
    data.bursts[2].time = 8.5f;
    // The fraction is dropped, so this burst counts as 40. The window from 0 s holds the bursts at
    // 0 and 4, 30 particles; the one from 4 s holds those at 4 and 8.5, 60 particles. The larger,
    // 60, is added to the 50 from the rate.
    data.bursts[2].countCurve.Reset(MinMaxCurveMode::Constant, 40.5f);
    // Bursts within one lifetime add up: 10 + 20 and 20 + 40.
    EXPECT_EQ(110u, system.EstimateMaxParticles());

    // Rate times lifetime would be 5 million and the maximum allows 1 million, yet the capacity
    // reserved up front stops near 50000.
    data.rateOverTime.Reset(MinMaxCurveMode::Constant, 1000000.0f);
    system.GetModules().initial.maxNumParticles = 1000000;
    system.EnsureCapacity();
    EXPECT_EQ(50016u, system.GetParticles().GetCapacity());
}

TEST_F(ParticleSystemTest, WorldCollisionRayBudgets)
{
    // The budget is read from the current quality level, so the test installs its own settings
    // with a single level, selects it, and restores the earlier manager before destroying its own.
    QualitySettings* quality = CreateObjectOfType<QualitySettings>(kMemManager);
    Object* previous = GetManagerFromSlotOrNull(kQualitySettingsSlot);
    SetManagerInSlot(kQualitySettingsSlot, quality);
    quality->GetQualitySettingsList().resize_initialized(1);
    quality->SetCurrentIndexValue(0);
    ASSERT_NE(nullptr, quality->FindCurrent());
    quality->FindCurrent()->particleRaycastBudget = 1000;

    ParticleSystem& low = Quiet(MakeSystem());
    ParticleSystem& high = Quiet(MakeSystem());
    for (ParticleSystem* s : {&low, &high})
    {
        s->GetModules().collision.enabled = true;
        s->GetModules().collision.type = 1;
        Emit(*s, 6);
    }
    // Set for one system, leaving the other at its default quality. Over ten updates the low one
    // gets rays on every fifth update, at 4 and 9, while the other gets its 6, one per particle,
    // every time.
    low.GetModules().collision.quality = 2;
    std::vector<int> lowFrames;
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::UpdateCollisionBudgets();
        if (low.GetCollisionRayBudget() > 0)
            lowFrames.push_back(frame);
        EXPECT_EQ(6, high.GetCollisionRayBudget()) << frame;
    }
    EXPECT_EQ((std::vector<int>{4, 9}), lowFrames);

    // Medium quality shares the quality level's budget: too small to share,
    // it goes to the systems in list order.
    quality->FindCurrent()->particleRaycastBudget = 1;
    ParticleSystem& third = Quiet(MakeSystem());
    third.GetModules().collision.enabled = true;
    third.GetModules().collision.type = 1;
    Emit(third, 6);
    for (ParticleSystem* s : {&low, &high, &third})
        s->GetModules().collision.quality = 1;
    ParticleSystem::UpdateCollisionBudgets();
    dynamic_array<ParticleSystem*>& list = *ParticleSystem::GetSystemList();
    std::vector<int> budgets;
    // Budgets are read in the order of the system list, since the sharing follows that order and
    // not the order of creation in this test. The list may hold just these three systems, or the
    // comparison with three entries fails.
    for (ParticleSystem* s : list)
        budgets.push_back(s->GetCollisionRayBudget());
    EXPECT_EQ((std::vector<int>{1, 0, 0}), budgets);
    // 14 / 3 gives 4 to each system, and the remaining 2 go to the first in the list, which then
    // has 6, as many as its particles.
    quality->FindCurrent()->particleRaycastBudget = 14;
    ParticleSystem::UpdateCollisionBudgets();
    budgets.clear();
    for (ParticleSystem* s : list)
        budgets.push_back(s->GetCollisionRayBudget());
    EXPECT_EQ((std::vector<int>{6, 4, 4}), budgets);
    SetManagerInSlot(kQualitySettingsSlot, previous);
    DestroySingleObject(quality);
}

TEST_F(ParticleSystemTest, ChannelsStayButTheThreeDimensionalFlagsFollowTheModules)
{
    ParticleSystem& system = Quiet(MakeSystem());
    system.GetModules().rotation.enabled = true;
    system.GetModules().rotation.separateAxes = true;
    system.GetModules().lights.enabled = true;
    // Changing a module does not touch the storage by itself; the channels and flags follow when
    // UpdateChannels runs. Separate axes are what asks for the 3D rotation flag.
    system.UpdateChannels();
    ParticleStorage& storage = system.GetParticles();
    EXPECT_TRUE(storage.Has(S::kHasAngularVelocity));
    EXPECT_TRUE(storage.Has(S::kHas3DRotation));
    EXPECT_TRUE(storage.Has(S::kHasLightBits));
    system.GetModules().rotation.enabled = false;
    system.GetModules().lights.enabled = false;
    system.UpdateChannels();
    EXPECT_TRUE(storage.Has(S::kHasAngularVelocity));
    EXPECT_TRUE(storage.Has(S::kHasLightBits));
    EXPECT_FALSE(storage.Has(S::kHas3DRotation));
    // A script's 3D rotations keep the flag.
    system.GetState().script3DRotation = true;
    storage.Enable3DRotation();
    system.UpdateChannels();
    EXPECT_TRUE(storage.Has(S::kHas3DRotation));
}

// A frame's refresh keeps the transform data only while the chain they came
// from holds the same local values: each change below must show in the
// data the next frame, as a recompute gives them.
TEST_F(ParticleSystemTest, TheFramesTransformDataFollowEveryChangeOfTheChain)
{
    GameObject* top = MakeObject("Top");
    GameObject* middle = MakeObject("Middle");
    GameObject* other = MakeObject("Other");
    // The emitter hangs below Middle, which hangs below Top, so a change can come from the system
    // itself, its parent or its grandparent. Other stands apart until the last case.
    middle->QueryTransform()->SetParent(top->QueryTransform());
    other->QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 7.0f));
    ParticleSystem& system = MakeSystem("Emitter", middle);
    system.Play();
    // Fills the transform data once, so the first case already tests data that may be kept.
    Frame(0.02f);
    struct Case
    {
        const char* what;
        // A plain function pointer takes lambdas without captures, which is why the objects come
        // in as arguments.
        void (*change)(ParticleSystem& system, GameObject& top, GameObject& middle, GameObject& other);
    };
    const Case cases[] = {
        {"nothing", [](ParticleSystem&, GameObject&, GameObject&, GameObject&) {}},
        {"own position", [](ParticleSystem& s, GameObject&, GameObject&, GameObject&) {
             s.GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
         }},
        {"parent rotation", [](ParticleSystem&, GameObject&, GameObject& m, GameObject&) {
             // A turn of 45 degrees about y.
             m.QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f));
         }},
        {"top scale", [](ParticleSystem&, GameObject& t, GameObject&, GameObject&) {
             t.QueryTransform()->SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
         }},
        {"scaling mode", [](ParticleSystem& s, GameObject&, GameObject&, GameObject&) { s.GetSettings().scalingMode = 2; }},
        {"new parent", [](ParticleSystem&, GameObject&, GameObject& m, GameObject& o) {
             // Keeping the local values makes the new parent move the emitter. If its world
             // position were kept instead, the position expected at the end would not come about.
             m.QueryTransform()->SetParent(o.QueryTransform(), Transform::kLocalPositionStays);
         }},
    };
    for (const Case& c : cases)
    {
        // The changes add up, as the same objects go through every case.
        c.change(system, *top, *middle, *other);
        Frame(0.02f);
        const ParticleSystemState& state = system.GetState();
        // state refers to the live data, so the frame's results are copied before
        // UpdateTransformData writes over them.
        const Matrix4x4f framed[3] = {state.localToWorld, state.worldToLocal, state.emitterMatrix};
        const Vector3f framedScales[2] = {state.emitterScale, state.shapeScale};
        system.UpdateTransformData();
        const Matrix4x4f fresh[3] = {state.localToWorld, state.worldToLocal, state.emitterMatrix};
        const Vector3f freshScales[2] = {state.emitterScale, state.shapeScale};
        EXPECT_EQ(0, std::memcmp(framed, fresh, sizeof(framed))) << c.what;
        EXPECT_EQ(0, std::memcmp(framedScales, freshScales, sizeof(framedScales))) << c.what;
    }
    // The last cases moved the emitter under the other parent, 7 along z.
    EXPECT_NEAR(7.0f + 3.0f * 0.70710677f - 1.0f * 0.70710677f, system.GetState().localToWorld.GetPosition().z, 1e-4f);
}

TEST_F(ParticleSystemTest, MatricesFollowTheSpaceAndTheScalingMode)
{
    // Scaling mode 1: the own scale only, the parents' scale still moves it.
    GameObject* parent = MakeObject("Parent");
    parent->QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    ParticleSystem& system = MakeSystem("Child", parent);
    Transform& t = *system.GetGameObject().QueryTransform();
    t.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    t.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    system.GetSettings().scalingMode = 1;
    system.UpdateTransformData();
    // Mode 1 reports the own scale of 3, while the position is 1 * 2 = 2 through the parent's
    // scale. Mode 0 below multiplies both scales: 2 * 3 = 6.
    EXPECT_NEAR(3.0f, system.GetState().emitterScale.x, 1e-6f);
    EXPECT_NEAR(2.0f, system.GetState().localToWorld.GetPosition().x, 1e-6f);
    system.GetSettings().scalingMode = 0;
    system.UpdateTransformData();
    EXPECT_NEAR(6.0f, system.GetState().emitterScale.x, 1e-6f);

    // Custom space: the emitter moves within it.
    GameObject* frame = MakeObject("Frame");
    frame->QueryTransform()->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    system.GetSettings().moveWithTransform = 2;
    system.GetSettings().moveWithCustomTransform = PPtr<Transform>(frame->QueryTransform());
    system.UpdateTransformData();
    // A copy, not a reference, so it can be compared after the next update. In custom space
    // localToWorld is the frame's matrix and emitterMatrix places the emitter inside it: world
    // height 0 less the frame's 10 gives -10.
    const Matrix4x4f world = system.GetState().localToWorld;
    EXPECT_NEAR(10.0f, world.GetPosition().y, 1e-6f);
    EXPECT_NEAR(-10.0f, system.GetState().emitterMatrix.GetPosition().y, 1e-5f);
    t.SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
    system.UpdateTransformData();
    EXPECT_EQ(0, std::memcmp(&world, &system.GetState().localToWorld, sizeof(world)));
    // Local x of 4 under a parent scaled by 2 is 8 in the world, and the frame has no offset on x.
    // The emitter's movement thus shows in emitterMatrix alone.
    EXPECT_NEAR(8.0f, system.GetState().emitterMatrix.GetPosition().x, 1e-5f);
}

TEST_F(ParticleSystemTest, EmptyExactBoundsHugTheEmitter)
{
    ParticleSystem& system = Quiet(MakeSystem());
    system.GetSettings().moveWithTransform = 1;
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f, 4.0f, 5.0f));
    system.Play();
    // Exact bounds are what this test is about; a system on the procedural path would estimate
    // them instead.
    ASSERT_FALSE(system.GetState().proceduralUpdate);
    system.UpdateBounds();
    // Without particles the box is centred on the emitter and grows by a tiny margin, so it does
    // not have zero size.
    EXPECT_FLOAT_EQ(3.0f - 0.00001f, system.GetState().boundsMin.x);
    EXPECT_FLOAT_EQ(5.0f + 0.00001f, system.GetState().boundsMax.z);
    // With particles: their positions plus the size margin.
    Emit(system, 1);
    system.UpdateBounds();
    const Vector3f p(system.GetParticles().Get(S::kPositionX)[0], system.GetParticles().Get(S::kPositionY)[0],
                     system.GetParticles().Get(S::kPositionZ)[0]);
    EXPECT_NEAR(p.x - 0.71f, system.GetState().boundsMin.x, 1e-5f);
    EXPECT_NEAR(p.y + 0.71f, system.GetState().boundsMax.y, 1e-5f);

    // In sprites mode the margin grows by the largest size ratio of the
    // sprite frames, the last frame included; never below 1, and not in
    // grid mode.
    UVModule& uv = system.GetModules().uv;
    uv.enabled = true;
    uv.mode = 1;
    uv.spriteFrames.clear();
    // The last two numbers are the size ratios. The largest over the frames is 3 with three
    // frames, 2 with the first two and 1 with the first alone, which gives the margins in the
    // table below.
    uv.spriteFrames.push_back(SpriteFrameRect{0, 0, 1, 1, 0, 0, 1.0f, 0.5f});
    uv.spriteFrames.push_back(SpriteFrameRect{0, 0, 1, 1, 0, 0, 2.0f, 0.5f});
    uv.spriteFrames.push_back(SpriteFrameRect{0, 0, 1, 1, 0, 0, 0.5f, 3.0f});
    const struct { int mode; size_t frames; float margin; } cases[] = {
        {1, 3, 0.71f * 3.0f}, {1, 2, 0.71f * 2.0f}, {1, 1, 0.71f}, {1, 0, 0.71f}, {0, 3, 0.71f},
    };
    for (const auto& c : cases)
    {
        uv.mode = c.mode;
        // Shrinking drops frames from the end, so the order of the cases matters: 3, 2, 1, then 0.
        // The last case grows the list again, but in grid mode the margin does not depend on the
        // entries.
        uv.spriteFrames.resize_initialized(c.frames);
        system.UpdateBounds();
        EXPECT_NEAR(p.x - c.margin, system.GetState().boundsMin.x, 1e-5f) << c.mode << " " << c.frames;
    }
}

// The shape's share of the estimated bounds is kept between updates; each
// value it comes from, changed in turn, must move the bounds to what a
// computation from nothing gives.
TEST_F(ParticleSystemTest, EstimatedBoundsFollowEveryShapeInput)
{
    // Not passed through Quiet, which would switch off the shape under test. Just the rate is set
    // to zero.
    ParticleSystem& system = MakeSystem();
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    system.GetSettings().scalingMode = 2;
    system.Play();
    ASSERT_TRUE(system.GetState().proceduralUpdate);
    ShapeModule& shape = system.GetModules().shape;
    ASSERT_TRUE(shape.enabled);
    Transform& transform = *system.GetGameObject().QueryTransform();
    // The steps run in order on the same system, so each one builds on the shape left by those
    // before it.
    const struct
    {
        const char* input;
        std::function<void()> change;
    } steps[] = {
        {"radius", [&] { shape.radius.value = 2.5f; }},
        {"angle", [&] { shape.angle = 40.0f; }},
        {"rotation", [&] { shape.m_Rotation = Vector3f(10.0f, 20.0f, 30.0f); }},
        {"scale", [&] { shape.m_Scale = Vector3f(1.0f, 2.0f, 3.0f); }},
        {"position", [&] { shape.m_Position = Vector3f(1.0f, -2.0f, 3.0f); }},
        {"type", [&] { shape.type = kShapeBox; }},
        {"random direction", [&] { shape.randomDirectionAmount = 0.5f; }},
        {"length", [&] { shape.type = kShapeConeVolume; system.UpdateBounds(); shape.length = 9.0f; }},
        {"donut radius", [&] { shape.type = kShapeDonut; system.UpdateBounds(); shape.donutRadius = 1.5f; }},
        {"mesh bounds", [&] { shape.type = kShapeMesh; system.UpdateBounds(); shape.meshBoundsExtents = Vector3f(4.0f, 5.0f, 6.0f); }},
        {"transform scale", [&] { transform.SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f)); system.UpdateTransformData(); }},
        {"start speed", [&] { system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Constant, 12.0f); }},
        {"start lifetime", [&] { system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 7.0f); }},
        // A legacy type keeps the box it is given, made from the travel.
        {"box given", [&] {
             shape.type = kShapeConeShellLegacy;
             system.UpdateBounds();
             system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Constant, -3.0f);
         }},
    };
    system.UpdateBounds();
    for (const auto& step : steps)
    {
        const Vector3f before[2] = {system.GetState().boundsMin, system.GetState().boundsMax};
        step.change();
        system.UpdateBounds();
        const Vector3f kept[2] = {system.GetState().boundsMin, system.GetState().boundsMax};
        // Guards the test itself: if a change had no effect on the bounds, the comparison with a
        // fresh computation would pass without proving anything.
        EXPECT_NE(0, std::memcmp(before, kept, sizeof(kept))) << step.input << " does not reach the bounds here";
        // An empty cache forces the shape's share to be computed again from the current values.
        system.GetState().shapeBounds = ShapeBoundsCache();
        system.UpdateBounds();
        const Vector3f fresh[2] = {system.GetState().boundsMin, system.GetState().boundsMax};
        EXPECT_EQ(0, std::memcmp(fresh, kept, sizeof(kept)))
            << step.input << ": kept " << kept[0].x << " " << kept[1].z << ", from nothing " << fresh[0].x << " " << fresh[1].z;
    }
}

} // namespace ParticleSystemEmissionTestsFile

namespace ParticleSystemEmissionTestsFile
{

// Physics that reports the same velocity, 7 along z, for whatever component is asked about. The
// test flips unusable between frames to withdraw the body.
class MovingBodies : public IPhysics
{
public:
    void GetRigidbodyVelocity(const Vezoz::Component&, float velocity[3]) override
    {
        velocity[0] = 0.0f;
        velocity[1] = 0.0f;
        velocity[2] = 7.0f;
    }
    bool IsRigidbodyUnusableForVelocity(const Vezoz::Component&) override { return unusable; }
    bool unusable = false;
};

TEST_F(ParticleSystemTest, ARigidBodyAboveTheEmitterSuppliesItsVelocity)
{
    MovingBodies physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    GameObject* body = MakeObject("Body");
    // The body sits on the parent object, so the system has to look above its own object to find
    // it.
    ASSERT_NE(nullptr, AddComponent(*body, ParticleRigidbodyStandIn::GetTypeStatic(), nullptr, nullptr));
    ParticleSystem& system = MakeSystem("Emitter", body);
    system.GetSettings().useRigidbodyForVelocity = true;
    system.Play();
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(system.GetState().rigidbodyValid);
    // Nothing moves the emitter, so the 7 can come from the physics interface alone. For the same
    // reason the velocity is exactly 0 once the body is unusable.
    EXPECT_NEAR(7.0f, system.GetState().emitterVelocity.z, 1e-5f);
    // A body not to be used gives the emitter's own movement back.
    physics.unusable = true;
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(system.GetState().rigidbodyValid);
    EXPECT_EQ(0.0f, system.GetState().emitterVelocity.z);
    // physics lives on this function's stack, so the global pointer must stop referring to it
    // before the function returns.
    SetIPhysics(previous);
}

} // namespace ParticleSystemEmissionTestsFile

namespace ParticleSystemEmissionTestsFile
{

TEST_F(ParticleSystemTest, BoundsReachTheWorldThroughTheSimulationFrame)
{
    ParticleSystem& system = Quiet(MakeSystem());
    Transform& t = *system.GetGameObject().QueryTransform();
    t.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    t.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    system.UpdateTransformData();
    // The box is written straight into the state. Calling UpdateBounds after this would replace it
    // with one computed from the particles.
    system.GetState().boundsMin = Vector3f(-1.0f, 0.0f, 0.0f);
    system.GetState().boundsMax = Vector3f(1.0f, 2.0f, 4.0f);
    Vector3f centre, extents;
    system.GetBoundsCenterExtents(centre, extents);
    // The local box has centre (0, 1, 2) and extents (1, 1, 2). Scaled by 2 and moved by 10 on x,
    // that is centre (10, 2, 4) and extents (2, 2, 4).
    EXPECT_NEAR(10.0f, centre.x, 1e-5f);
    EXPECT_NEAR(2.0f, centre.y, 1e-5f);
    EXPECT_NEAR(4.0f, centre.z, 1e-5f);
    EXPECT_NEAR(2.0f, extents.x, 1e-5f);
    EXPECT_NEAR(4.0f, extents.z, 1e-5f);
    // World space: the box is already there.
    system.GetSettings().moveWithTransform = 1;
    system.GetBoundsCenterExtents(centre, extents);
    EXPECT_NEAR(0.0f, centre.x, 1e-6f);
    EXPECT_NEAR(1.0f, extents.x, 1e-6f);
}

TEST_F(ParticleSystemTest, TheStartDelayIsDrawnFromTheSeed)
{
    ParticleSystem& system = MakeSystem();
    // Keeps the given seed in use, so the draw can be repeated below.
    system.GetSettings().autoRandomSeed = false;
    system.GetSettings().randomSeed = 1234;
    system.GetSettings().startDelay.Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    system.GetSettings().startDelay.SetMinScalar(1.0f);
    system.EvaluateStartDelay();
    ParticleRandom random;
    random.Seed(1234u);
    // The delay must be the first number drawn from a generator seeded with 1234, mapped from 0..1
    // to 1..3. An additional draw before it would change the result.
    EXPECT_FLOAT_EQ(1.0f + 2.0f * random.Get01(), system.GetState().startDelayLeft);
}

} // namespace ParticleSystemEmissionTestsFile
