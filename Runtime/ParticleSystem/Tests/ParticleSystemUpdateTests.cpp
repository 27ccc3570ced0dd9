/*
 * Checks how a particle system's update divides time, orders its modules and spreads work over
 * jobs. Tests drive it through whole frames, through immediate updates on the main thread, or by
 * calling single steps with a hand-made context. Results are read from the system's state and
 * particle channels, or from the fixture's record of module calls, where the number of collision
 * calls stands for the number of passes. Several tests run twin systems with equal seeds down two
 * code paths and compare the particles bit for bit.
 */
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ParticleSystem/ParticleModule.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleSystemUpdateTestsFile
{

using Call = ParticleModuleCall;

// Counts since the last clear, which is SetUp's unless the test clears the list itself.
int CountCalls(Call call)
{
    int n = 0;
    for (Call c : ParticleSystemTest::Calls())
        n += c == call ? 1 : 0;
    return n;
}

// 200 frames of 0.05 s make 10 s, twice the lifetime. From 5 s on, deaths balance births at 10 per
// second times 5 s, or 50. The tolerance of one allows for a particle born or dying right at the
// last frame.
TEST_F(ParticleSystemTest, TenPerSecondWithLifetimeFiveSettlesAtFifty)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    ASSERT_TRUE(system.IsPlaying());
    // The comparison yields a bool, so this expects a list index of zero or more: playing put the
    // system in the update list.
    EXPECT_EQ(0, system.GetListIndex() < 0);
    Frames(200, 0.05f);
    EXPECT_NEAR(50.0, double(system.GetParticleCount()), 1.0);
    EXPECT_FALSE(system.IsJobPending());
}

TEST_F(ParticleSystemTest, LongFramesAreSplitByTheMaximumParticleTimestep)
{
    // 0.1 s becomes four equal passes of 0.025 s, not full-sized passes with a short one at the
    // end. A delta that fits, such as 0.02 s, is returned unchanged, and the fixed-step flag gives
    // 0.02 s even for a delta of 0.1 s.
    EXPECT_FLOAT_EQ(0.025f, ParticleSystem::GetSimulationStep(false, false, 0.1f));
    EXPECT_EQ(0.02f, ParticleSystem::GetSimulationStep(false, false, 0.02f));
    EXPECT_EQ(0.02f, ParticleSystem::GetSimulationStep(true, false, 0.1f));
    ParticleSystem& system = MakeSystem();
    // Collision's late pass runs once per pass.
    system.GetModules().collision.enabled = true;
    system.Play();
    Immediate(system, 0.1f);
    // 0.1 / 0.025 = 4 passes, after which next to no time is left over.
    EXPECT_EQ(4, CountCalls(Call::Collision));
    EXPECT_LT(system.GetState().pendingTime, 0.000001f);
}

TEST_F(ParticleSystemTest, AFixedStepCarriesTimeBelowOneStepOver)
{
    ParticleSystem& system = MakeSystem();
    system.GetModules().collision.enabled = true;
    system.Play();
    // 0.01 s is less than the fixed step of 0.02 s, so no pass runs and the whole delta waits in
    // pendingTime.
    Immediate(system, 0.01f, kParticleUpdateFixedStep);
    EXPECT_EQ(0, CountCalls(Call::Collision));
    EXPECT_FLOAT_EQ(0.01f, system.GetState().pendingTime);
    // 0.01 carried over plus 0.015 gives 0.025 s: one step of 0.02 s runs and 0.005 s stays for
    // the next update.
    Immediate(system, 0.015f, kParticleUpdateFixedStep);
    EXPECT_EQ(1, CountCalls(Call::Collision));
    EXPECT_NEAR(0.005f, system.GetState().pendingTime, 1e-6f);
}

TEST_F(ParticleSystemTest, AStartDelayHoldsTheCycleAndItsLastPassEmitsTheRest)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay.Reset(MinMaxCurveMode::Constant, 0.25f);
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 100.0f);
    system.Play();
    EXPECT_FLOAT_EQ(0.25f, system.GetState().startDelayLeft);
    // Two updates use 0.2 s of the 0.25 s delay. The 0.05 s still to wait keeps the cycle at
    // exactly zero and emission off.
    Immediate(system, 0.1f);
    Immediate(system, 0.1f);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(0.0f, system.GetState().cycleTime);
    // 0.05 s of the third frame remain after the delay: five at 100 per second.
    Immediate(system, 0.1f);
    EXPECT_NEAR(0.05f, system.GetState().cycleTime, 1e-5f);
    EXPECT_NEAR(5.0, double(system.GetParticleCount()), 1.0);
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingInThePassThatEndsItsCycle)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 1.0f;
    ParticleSystemEmissionData& data = system.GetModules().emission.data;
    // With no rate over time, a particle could come from the two bursts alone. One lies inside the
    // last pass and one exactly on the cycle's end.
    data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    data.burstCount = 2;
    data.bursts[0].time = 0.95f;
    data.bursts[1].time = 1.0f;
    // One pass per frame, on exact binary times.
    time.maximumParticleTimestep = 1.0f;
    system.Play();
    Frames(7, 0.125f);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.GetState().emissionStopped);
    EXPECT_EQ(0.875f, system.GetState().cycleTime);
    // The pass [0.875, 1) reaches the end: neither burst fires.
    Frame(0.125f);
    EXPECT_TRUE(system.GetState().emissionStopped);
    EXPECT_EQ(0u, system.GetParticleCount());
    // No particle is alive when emission stops, so the system is over in the same frame and leaves
    // the update list.
    EXPECT_EQ(0u, system.GetState().playState);
    EXPECT_EQ(-1, system.GetListIndex());
}

TEST_F(ParticleSystemTest, EmitterVelocityStartsAtZeroAndKeepsItsValueOverTinySteps)
{
    ParticleSystem& system = MakeSystem();
    Transform& t = *system.GetGameObject().QueryTransform();
    t.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    system.Play();
    Frame(0.1f);
    // The system was placed at x = 5 before its first update. Measured from the origin, that would
    // read as 5 / 0.1 = 50 units per second; zero shows that the first frame has no earlier
    // position to compare with.
    EXPECT_EQ(0.0f, system.GetState().emitterVelocity.x);
    t.SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    Frame(0.1f);
    // One unit in 0.1 s gives 10 units per second.
    EXPECT_NEAR(10.0f, system.GetState().emitterVelocity.x, 1e-3f);
    t.SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    // One unit in 0.00005 s would come out as 20000 units per second. A step this short leaves the
    // last velocity in place.
    Frame(0.00005f);
    EXPECT_NEAR(10.0f, system.GetState().emitterVelocity.x, 1e-3f);
}

TEST_F(ParticleSystemTest, ZeroTimeSchedulesJobsAndAppliesNoResults)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    Frame(0.1f);
    const Vector3f before = system.GetState().previousEmitterPosition;
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Frame(0.0f);
    // The job is still scheduled and counted, but the stored emitter position remains that of the
    // frame before, so the move to x = 3 has not been taken in.
    EXPECT_EQ(1, GetParticleSystemFrameStats().jobs);
    EXPECT_EQ(before.x, system.GetState().previousEmitterPosition.x);
}

TEST_F(ParticleSystemTest, NoSpeedAndTinyStepsLeaveEverythingAsItWas)
{
    struct Case
    {
        const char* what;
        float speed, dt;
    };
    // Each case must be turned away before the delta is added to pendingTime; otherwise the exact
    // comparison of that field below would fail.
    const Case cases[] = {{"speed 0", 0.0f, 0.1f}, {"negative speed", -2.0f, 0.1f}, {"step below 0.00001 s", 1.0f, 0.000009f}};
    for (const Case& c : cases)
    {
        // A fresh system for each case, because the case changes its simulation speed.
        ParticleSystem& system = MakeSystem();
        system.Play();
        // Half a second yields a few particles, so there is an age that could change.
        Immediate(system, 0.5f);
        const size_t count = system.GetParticleCount();
        ASSERT_GT(count, 0u);
        const float age = system.GetParticles().Get(ParticleStorage::kAgePercent)[0];
        const float pending = system.GetState().pendingTime;
        system.GetSettings().simulationSpeed = c.speed;
        Immediate(system, c.dt);
        EXPECT_EQ(count, system.GetParticleCount()) << c.what;
        EXPECT_EQ(age, system.GetParticles().Get(ParticleStorage::kAgePercent)[0]) << c.what;
        EXPECT_EQ(pending, system.GetState().pendingTime) << c.what;
    }
}

TEST_F(ParticleSystemTest, TimesAboveTwoToTheTwentyFourStopWhenAPassMakesNoProgress)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    // Between 2^24 and 2^25 neighbouring floats lie 2 apart, so 3.0e7 - 0.02 rounds back to 3.0e7.
    // A loop that waits for the time to run down would never end; that this test returns at all is
    // part of the check.
    system.GetState().pendingTime = 3.0e7f;
    ParticleSystemUpdateContext context;
    context.system = &system;
    context.settings = &system.GetSettings();
    context.state = &system.GetState();
    ParticleSystem::UpdateStepped(context, system.GetParticles(), 0, 0.02f);
    EXPECT_EQ(3.0e7f, system.GetState().pendingTime);
}

TEST_F(ParticleSystemTest, ModulesRunInTheirFixedOrder)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemModules& m = system.GetModules();
    // The order of this list has no effect, as it just sets flags. The order under test comes from
    // UpdateStep.
    for (ParticleSystemModule* module :
         std::initializer_list<ParticleSystemModule*>{&m.externalForces, &m.rotation, &m.velocity, &m.noise, &m.inheritVelocity, &m.force,
                                                      &m.clampVelocity, &m.rotationBySpeed, &m.customData, &m.collision, &m.trigger,
                                                      &m.lights, &m.trail, &m.sub})
        module->enabled = true;
    system.Play();
    Immediate(system, 0.5f);
    ASSERT_GT(system.GetParticleCount(), 0u);
    // The update above was needed to make particles. Dropping its calls leaves the one direct step
    // below to compare.
    Calls().clear();
    ParticleSystemUpdateContext context;
    context.system = &system;
    context.settings = &system.GetSettings();
    context.state = &system.GetState();
    ParticleSystem::UpdateStep(context, system.GetParticles(), 0, system.GetParticleCount(), 0.01f);
    const std::vector<Call> expected = {Call::Initial, Call::ExternalForces, Call::Rotation, Call::Velocity, Call::Noise,
                                        Call::InheritVelocity, Call::Force, Call::ClampVelocity, Call::RotationBySpeed,
                                        Call::CustomData, Call::Collision, Call::Trigger, Call::Lights, Call::Trail,
                                        Call::Sizes, Call::Sub};
    // Compares the whole sequence, so a module run twice, left out or moved fails. Sizes comes
    // after the trail and before the sub-emitters.
    EXPECT_EQ(expected, Calls());
    // Disabled modules are skipped; the initial module always runs.
    for (ParticleSystemModule* module : std::initializer_list<ParticleSystemModule*>{&m.rotation, &m.collision, &m.trigger, &m.lights})
        module->enabled = false;
    // Trail and sub-emitters are still enabled here, yet no Sizes call is expected: those two do
    // not ask for sizes within the step.
    Calls().clear();
    ParticleSystem::UpdateStep(context, system.GetParticles(), 0, system.GetParticleCount(), 0.01f);
    EXPECT_EQ(0, CountCalls(Call::Rotation));
    EXPECT_EQ(1, CountCalls(Call::Initial));
    // Without a module that needs sizes late, they come after all passes.
    EXPECT_EQ(0, CountCalls(Call::Sizes));
}

TEST_F(ParticleSystemTest, RootsAreScheduledInKicksOfAHundredOncePerFrame)
{
    // 249 roots go out in kicks of 100, 100 and 49, hence three. The job that follows its parent's
    // brings the total back to 250.
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 250; ++i)
    {
        systems.push_back(&MakeSystem());
        systems.back()->Play();
    }
    // A system another spawns into is no root: its job follows its parent's.
    systems[6]->GetModules().sub.enabled = true;
    systems[6]->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(systems[7]), kSubEmitterDeath});
    // Frame would begin and end in one go, so the clock is set by hand to look at the statistics
    // in between.
    time.deltaTime = 0.05f;
    ParticleSystem::BeginUpdateAll();
    EXPECT_EQ(250, GetParticleSystemFrameStats().jobs);
    EXPECT_EQ(3, GetParticleSystemFrameStats().kicks);
    // Beginning again first synchronises: no system runs twice at once.
    ParticleSystem::BeginUpdateAll();
    // The figures belong to the latest begin: 250 again, not 500.
    EXPECT_EQ(250, GetParticleSystemFrameStats().jobs);
    ParticleSystem::EndUpdateAll();
    for (ParticleSystem* system : systems)
        EXPECT_FALSE(system->IsJobPending());
    // System 7 was played like the others, but being named as a sub-emitter ends its own emission.
    // It stays empty because its parent's particles, a tenth of a second old at most, have not
    // died yet. System 8 shows that an ordinary neighbour advances.
    EXPECT_TRUE(systems[7]->GetState().isSubEmitter);
    EXPECT_TRUE(systems[7]->GetState().emissionStopped);
    EXPECT_EQ(0u, systems[7]->GetParticleCount());
    EXPECT_GT(systems[8]->GetState().cycleTime, 0.0f);
}

TEST_F(ParticleSystemTest, SystemsThatQueryPhysicsFinishInsideTheBegin)
{
    // Two ways to need physics queries: a trigger module, and a collision module set to type 1.
    ParticleSystem& system = MakeSystem();
    system.GetModules().trigger.enabled = true;
    ParticleSystem& world = MakeSystem();
    world.GetModules().collision.enabled = true;
    world.GetModules().collision.type = 1;
    system.Play();
    world.Play();
    time.deltaTime = 0.1f;
    // Reading the state here is sound for these two systems alone in kind: for others a job could
    // still be writing it until EndUpdateAll.
    ParticleSystem::BeginUpdateAll();
    // Their jobs have run: the cycle moved before any synchronisation.
    EXPECT_NEAR(0.1f, system.GetState().cycleTime, 1e-6f);
    EXPECT_NEAR(0.1f, world.GetState().cycleTime, 1e-6f);
    ParticleSystem::EndUpdateAll();
}

// Twins with one seed, one advanced by frame jobs and one on the main thread. Twenty frames of
// 0.033 s at 300 per second make just under 200 particles, well above the 100 asked for.
TEST_F(ParticleSystemTest, JobsAndTheMainThreadGiveBitIdenticalParticles)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    for (ParticleSystem* s : {&a, &b})
    {
        s->GetSettings().autoRandomSeed = false;
        s->GetSettings().randomSeed = 77;
        s->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 300.0f);
        s->GetModules().initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 0.5f);
        s->Play();
    }
    // Off the list, Frame no longer advances b, which would otherwise be stepped twice per round.
    b.RemoveFromList();
    for (int i = 0; i < 20; ++i)
    {
        Frame(0.033f);
        // Calls the update itself and not Immediate, which would move the shared clock a second
        // time.
        ParticleSystem::UpdateImmediate(b, 0, 0, 0.033f);
    }
    ASSERT_GT(a.GetParticleCount(), 100u);
    ASSERT_EQ(a.GetParticleCount(), b.GetParticleCount());
    // Compares bytes, so even a zero of the other sign counts as a difference.
    for (ParticleStorage::FloatChannel c : {ParticleStorage::kPositionX, ParticleStorage::kPositionY, ParticleStorage::kPositionZ,
                                            ParticleStorage::kVelocityY, ParticleStorage::kAgePercent})
        EXPECT_EQ(0, std::memcmp(a.GetParticles().Get(c), b.GetParticles().Get(c), a.GetParticleCount() * sizeof(float))) << c;
}

// A system with only the initial module before the ageing steps in one pass
// over its particles; a custom data module that writes nothing sends its
// twin through the separate passes. Both must agree to the bit.
TEST_F(ParticleSystemTest, TheOnePassStepGivesWhatTheSeparatePassesGive)
{
    struct Case
    {
        const char* name;
        std::int32_t space;
        float gravity;
        bool speedModifier;
        std::int32_t ringMode;
        std::int32_t maxParticles;
    };
    // Forty frames of 0.021 s at 250 per second emit about 210 particles. A maximum of 53 is thus
    // reached after roughly 0.21 s, while 300 leaves the ring room to the end.
    const Case cases[] = {
        {"local, dying", 0, 0.5f, false, 0, 1000},
        {"world, turned emitter", 1, 1.0f, false, 0, 1000},
        {"no gravity", 0, 0.0f, false, 0, 1000},
        {"speed modifier left by a module", 1, 2.0f, true, 0, 1000},
        {"full, dying", 0, 1.0f, false, 0, 53},
        {"immortal ring", 0, 1.0f, false, 1, 53},
        {"immortal ring with room", 0, 1.0f, false, 1, 300},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& onePass = MakeSystem("OnePass");
        ParticleSystem& separate = MakeSystem("Separate");
        for (ParticleSystem* s : {&onePass, &separate})
        {
            s->GetSettings().autoRandomSeed = false;
            s->GetSettings().randomSeed = 91;
            s->GetSettings().moveWithTransform = c.space;
            s->GetSettings().ringBufferMode = c.ringMode;
            ParticleSystemModules& m = s->GetModules();
            m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 250.0f);
            // Lifetimes lie between 0.2 and 0.6 s, so within the 0.84 s of the run particles die
            // at different times and leave gaps among the living.
            m.initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 0.6f);
            m.initial.startLifetime.SetMinScalar(0.2f);
            m.initial.gravityModifier.Reset(MinMaxCurveMode::Constant, c.gravity);
            m.initial.maxNumParticles = c.maxParticles;
            // Set for every case, but it takes effect just where the next line enables the module.
            m.velocity.speedModifier.Reset(MinMaxCurveMode::Constant, 2.0f);
            m.velocity.enabled = c.speedModifier;
            // Of unit length: 0.04 + 0.09 + 0.01 + 0.86 = 1.
            s->GetGameObjectPtr()->QueryTransform()->SetRotation(Quaternionf(0.2f, 0.3f, 0.1f, 0.9273618f));
            s->Play();
        }
        // The one difference between the twins, and what sends this one through the separate
        // passes.
        separate.GetModules().customData.enabled = true;
        for (int i = 0; i < 40; ++i)
        {
            // The speed modifier's channel stays once its module is off.
            if (i == 10)
            {
                for (ParticleSystem* s : {&onePass, &separate})
                    s->GetModules().velocity.enabled = false;
            }
            for (ParticleSystem* s : {&onePass, &separate})
                s->GetGameObjectPtr()->QueryTransform()->SetPosition(Vector3f(0.05f * float(i), 0.0f, 0.0f));
            Frame(0.021f);
        }
        // Guards against a pass by default, since two empty systems would agree as well.
        ASSERT_GT(onePass.GetParticleCount(), 20u) << c.name;
        ASSERT_EQ(onePass.GetParticleCount(), separate.GetParticleCount()) << c.name;
        const ParticleStorage& a = onePass.GetParticles();
        const ParticleStorage& b = separate.GetParticles();
        for (int channel = 0; channel < ParticleStorage::kFloatChannelCount; ++channel)
        {
            const ParticleStorage::FloatChannel f = ParticleStorage::FloatChannel(channel);
            // Presence is compared first; contents are then compared for channels that both twins
            // hold.
            ASSERT_EQ(a.IsPresent(f), b.IsPresent(f)) << c.name << " " << channel;
            if (a.IsPresent(f))
            {
                EXPECT_EQ(0, std::memcmp(a.Get(f), b.Get(f), a.GetCount() * sizeof(float))) << c.name << " " << channel;
            }
        }
        // After 30 frames with the module off, the channel must still be there in the case that
        // had it and absent in the others.
        EXPECT_EQ(c.speedModifier, a.Has(ParticleStorage::kHasSpeedModifier)) << c.name;
    }
}

// The one-pass step reads the animated velocity only when something wrote
// it since the step last cleared it: a writer after that step must see its
// velocity used where the passes use it, and cleared by the next one-pass
// step.
TEST_F(ParticleSystemTest, AnimatedVelocityWrittenBetweenOnePassStepsIsCleared)
{
    typedef ParticleStorage S;
    // The moved value is the x velocity the module writes, and it also picks the branch: zero
    // selects the writer that goes through script records.
    const struct
    {
        const char* writer;
        float moved;
    } writers[] = {{"velocity module", 3.0f}, {"script records", 0.0f}};
    for (const auto& w : writers)
    {
        ParticleSystem& system = MakeSystem();
        ParticleSystemModules& m = system.GetModules();
        // Particles without start speed, living 1000 s and coming from one burst of 64 stand still
        // and keep their number, so a shift in x can be put down to the animated velocity.
        m.shape.enabled = false;
        m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 0.0f);
        m.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 1000.0f);
        m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
        m.emission.data.burstCount = 1;
        m.emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, 64.0f);
        system.Play();
        Frame(0.02f);
        Frame(0.02f);
        ParticleStorage& storage = system.GetParticles();
        ASSERT_EQ(64u, storage.GetCount()) << w.writer;
        ASSERT_FALSE(storage.IsAnimatedVelocityWritten()) << w.writer;
        // Particle 37 is a sample from the middle; all 64 are treated alike.
        const float x0 = storage.Get(S::kPositionX)[37];

        if (w.moved != 0.0f)
        {
            m.velocity.enabled = true;
            m.velocity.x.Reset(MinMaxCurveMode::Constant, w.moved);
            // One frame with the module on moves the particle by 3 * 0.02 = 0.06. The module is
            // switched off right after, so the next frame takes the one-pass step with the flag
            // still up.
            Frame(0.02f);
            m.velocity.enabled = false;
        }
        else
        {
            std::vector<Particle> records(storage.GetCount());
            system.GetParticles(records.data(), int(records.size()), -1, 0);
            for (Particle& p : records)
                p.animatedVelocity[2] = 4.0f;
            // No frame runs in this branch. Writing the records back must raise the flag by
            // itself, and x stays where it was.
            system.SetParticles(records.data(), int(records.size()), -1, 0);
        }
        EXPECT_TRUE(storage.IsAnimatedVelocityWritten()) << w.writer;
        const float written = w.moved != 0.0f ? w.moved : 4.0f;
        const S::FloatChannel channel = w.moved != 0.0f ? S::kAnimatedVelocityX : S::kAnimatedVelocityZ;
        EXPECT_EQ(written, storage.Get(channel)[37]) << w.writer;
        EXPECT_NEAR(x0 + w.moved * 0.02f, storage.Get(S::kPositionX)[37], 1e-6f) << w.writer;

        Frame(0.02f);
        EXPECT_FALSE(storage.IsAnimatedVelocityWritten()) << w.writer;
        size_t uncleared = 0;
        // Looks at the bits because -0 equals 0 as a float but has its sign bit set, and would
        // slip through an ordinary comparison.
        for (int a = 0; a < 3; ++a)
            for (size_t i = 0; i < storage.GetCount(); ++i)
                uncleared += std::bit_cast<std::uint32_t>(storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a))[i]) != 0u;
        EXPECT_EQ(0u, uncleared) << w.writer << ": animated velocities left other than +0";
        // The step after moves by the velocity alone.
        EXPECT_NEAR(x0 + w.moved * 0.02f, storage.Get(S::kPositionX)[37], 1e-6f) << w.writer;
    }
}

} // namespace ParticleSystemUpdateTestsFile

namespace ParticleSystemUpdateTestsFile
{

// At one particle per unit, a move of 3.5 units emits 3 and carries 0.5 over. The 0.1 s frame is
// cut into passes, and counting the full move in each would emit far more.
TEST_F(ParticleSystemTest, RateOverDistanceEmitsForTheEmittersMoveOnce)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().moveWithTransform = 1;
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    system.GetModules().emission.data.rateOverDistance.Reset(MinMaxCurveMode::Constant, 1.0f);
    system.Play();
    // The first frame sets the position that the move is measured from, and standing still emits
    // nothing.
    Frame(0.1f);
    EXPECT_EQ(0u, system.GetParticleCount());
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(3.5f, 0.0f, 0.0f));
    Frame(0.1f);
    EXPECT_EQ(3u, system.GetParticleCount());
    EXPECT_NEAR(0.5f, system.GetState().emissionState.remainder, 1e-4f);
}

} // namespace ParticleSystemUpdateTestsFile

namespace ParticleSystemUpdateTestsFile
{

TEST_F(ParticleSystemTest, ALoadedSceneAdvancesItsSystemsByOneFrameAtOnce)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    // Neither Frame nor Immediate is called: the callback alone must advance the system by this
    // delta and have its job finished when it returns.
    time.deltaTime = time.unscaledDeltaTime = 0.1f;
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadScene>().Invoke(0);
    EXPECT_NEAR(0.1f, system.GetState().cycleTime, 1e-6f);
    EXPECT_FALSE(system.IsJobPending());
}

} // namespace ParticleSystemUpdateTestsFile
