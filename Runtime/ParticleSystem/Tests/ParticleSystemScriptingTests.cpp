// What scripts do to a system built in code: reading and writing particles
// with sizes and offsets, emitting a count or one record, and the settings
// they change.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

namespace ParticleSystemScriptingTestsFile
{
// Fixture for what scripts do to a system. Its helpers start from a stopped, empty system, since
// that is where it shows whether a call starts playback.
class ParticleScriptingTest : public ParticleSystemTest
{
protected:
    // A system on a new object, stopped and empty (it plays on awake).
    ParticleSystem& StoppedSystem()
    {
        ParticleSystem& system = MakeSystem();
        // With the shape off, emitted particles are not spread over it, so positions depend only
        // on what a test writes.
        system.GetModules().shape.enabled = false;
        system.StopEmitting(false);
        EXPECT_TRUE(system.IsStopped());
        return system;
    }
    // A stopped system holding n particles emitted by a script, numbered by
    // their x position.
    ParticleSystem& SystemWith(int n)
    {
        ParticleSystem& system = StoppedSystem();
        // Emitting sets the system playing, and writing the records back marks it as modified by a
        // script. Tests that need a stopped system must stop it again afterwards.
        system.EmitCount(n);
        std::vector<Particle> records(n);
        EXPECT_EQ(n, system.GetParticles(records.data(), n, -1, 0));
        for (int i = 0; i < n; ++i)
            records[i].position[0] = float(i);
        // Only the x positions were changed in the records, so the particles keep the lifetimes
        // and sizes they were emitted with.
        system.SetParticles(records.data(), n, -1, 0);
        return system;
    }
};

TEST_F(ParticleScriptingTest, GetParticlesBySizeAndOffset)
{
    ParticleSystem& system = SystemWith(8);
    struct Case
    {
        int arrayLength, size, offset;
        int got;
        int firstX;
    } cases[] = {
        {10, 10, 5, 3, 5},  // particles 5, 6, 7
        {12, -1, 0, 8, 0},  // a negative size means the whole array
        {4, -1, 2, 4, 2},   // never more than the array holds
        {4, 10, -1, 0, -1}, // offsets outside the particles copy nothing
        {4, 10, 9, 0, -1},
        {4, 0, 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        std::vector<Particle> out(c.arrayLength);
        for (Particle& p : out)
            p.position[0] = -7.0f;
        EXPECT_EQ(c.got, system.GetParticles(out.data(), c.arrayLength, c.size, c.offset));
        if (c.got > 0)
        {
            EXPECT_EQ(float(c.firstX), out[0].position[0]);
        }
        // What was not filled keeps its values.
        for (int k = c.got; k < c.arrayLength; ++k)
            EXPECT_EQ(-7.0f, out[k].position[0]);
    }
}

TEST_F(ParticleScriptingTest, SetParticlesCutsLifetimesDropsTheDeadAndStartsNothing)
{
    ParticleSystem& system = SystemWith(4);
    system.StopEmitting(false);
    ParticleSystem& other = SystemWith(4);
    std::vector<Particle> records(6);
    ASSERT_EQ(4, other.GetParticles(records.data(), 6, -1, 0));
    other.StopEmitting(false);
    // Six records from four particles: two repeat the first, one is dead, one has too long a life
    // left, and one asks for 3D rotation. Only the dead one is dropped, which leaves five.
    records[4] = records[5] = records[0];
    records[1].remainingLifetime = 0.0f;
    // Three times the start lifetime is more than a particle can have left. It is cut to the start
    // lifetime when written, so age never becomes negative.
    records[2].remainingLifetime = records[2].startLifetime * 3.0f;
    // This flag on a single record is enough for the storage to gain its 3D rotation channels.
    records[3].flags = 2u;
    system.SetParticles(records.data(), 6, -1, 0);
    EXPECT_EQ(5, system.GetScriptParticleCount());
    EXPECT_TRUE(system.IsStopped());
    EXPECT_TRUE(system.GetState().scriptModified);
    EXPECT_TRUE(system.GetParticles().Has(ParticleStorage::kHas3DRotation));
    std::vector<Particle> back(5);
    ASSERT_EQ(5, system.GetParticles(back.data(), 5, -1, 0));
    for (const Particle& p : back)
        EXPECT_LE(p.remainingLifetime, p.startLifetime);

    // Past the live particles nothing is written.
    system.SetParticles(records.data(), 6, -1, 6);
    EXPECT_EQ(5, system.GetScriptParticleCount());
}

// Records written by a script are drawn: the renderer's switch turns on
// (back into the scene when there is one) and the transform interests with
// it; a system without a renderer takes the records all the same.
TEST_F(ParticleScriptingTest, SetParticlesTurnsTheRendererOn)
{
    ParticleSystem& system = SystemWith(3);
    if (system.FindRenderer() == nullptr)
        AddComponent(*system.GetGameObjectPtr(), ParticleSystemRenderer::GetTypeStatic(), nullptr, nullptr);
    ParticleSystemRenderer* renderer = system.FindRenderer();
    ASSERT_NE(nullptr, renderer);
    // The test may run without a scene. The state before switching off is kept, so that afterwards
    // the renderer is expected back in the scene only if it was there.
    const bool sceneExists = renderer->IsInScene();
    renderer->SetRendering(false);
    EXPECT_EQ(0, renderer->GetOwnerGate());
    EXPECT_FALSE(renderer->IsInScene());
    std::vector<Particle> records(3);
    ASSERT_EQ(3, system.GetParticles(records.data(), 3, -1, 0));
    system.SetParticles(records.data(), 3, -1, 0);
    EXPECT_EQ(1, renderer->GetOwnerGate());
    EXPECT_EQ(sceneExists, renderer->IsInScene());

    DestroyObjectHighLevel(renderer, true);
    ASSERT_EQ(nullptr, system.FindRenderer());
    // Written from offset 0, two records replace the three particles, so the count falls to 2.
    system.SetParticles(records.data(), 2, -1, 0);
    EXPECT_EQ(2, system.GetScriptParticleCount());
}

TEST_F(ParticleScriptingTest, EmitsAndTheirLimits)
{
    ParticleSystem& system = StoppedSystem();
    system.EmitCount(0);
    system.EmitCount(-3);
    EXPECT_EQ(0, system.GetScriptParticleCount());
    EXPECT_TRUE(system.IsStopped());

    system.GetModules().initial.maxNumParticles = 6;
    system.EmitCount(4);
    EXPECT_EQ(4, system.GetScriptParticleCount());
    // A stopped system plays with its emission stopped.
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.GetState().emissionStopped);
    system.EmitCount(5);
    // The maximum of 6 leaves room for two of the five, so 4 + 5 ends at 6. The surplus is
    // dropped.
    EXPECT_EQ(6, system.GetScriptParticleCount());

    Particle record;
    ASSERT_EQ(1, system.GetParticles(&record, 1, 1, 0));
    system.EmitParticleRecord(record);
    EXPECT_EQ(6, system.GetScriptParticleCount());
    // The limit is raised so that it cannot be what rejects the next record: that one fails
    // because it has no life left. The flag cleared below must be set again all the same, since
    // the attempt itself marks the system.
    system.GetModules().initial.maxNumParticles = 100;
    record.remainingLifetime = 0.0f;
    system.GetState().scriptModified = false;
    system.EmitParticleRecord(record);
    EXPECT_EQ(6, system.GetScriptParticleCount());
    EXPECT_TRUE(system.GetState().scriptModified);
    record.remainingLifetime = 1.0f;
    record.startSize[0] = 3.0f;
    system.EmitParticleRecord(record);
    EXPECT_EQ(7, system.GetScriptParticleCount());
    // The system remembers the largest size a script has given it.
    EXPECT_EQ(3.0f, system.GetState().maxScriptSize);
}

TEST_F(ParticleScriptingTest, AScriptEmitOnAStoppedSystemStopsAgainWhenItsParticlesAreGone)
{
    ParticleSystem& system = StoppedSystem();
    system.EmitCount(3);
    ASSERT_TRUE(system.IsPlaying());
    const float lifetime = system.GetModules().initial.startLifetime.FindMinMax().upper;
    // Runs the longest lifetime in steps of 0.1 and five more as a margin: a lifetime of 5 gives
    // 55 frames. Emission is stopped, so nothing replaces the particles that die, and the system
    // stops by itself.
    Frames(int(lifetime / 0.1f) + 5, 0.1f);
    EXPECT_EQ(0, system.GetScriptParticleCount());
    EXPECT_TRUE(system.IsStopped());
}

TEST_F(ParticleScriptingTest, MainSettingsKeepTheirRanges)
{
    ParticleSystem& system = MakeSystem();
    // The scaling mode is held to 0..2 and the simulation speed below to 0..100. Values outside
    // are moved to the nearer end and not refused.
    system.SetScalingMode(5);
    EXPECT_EQ(2, system.GetSettings().scalingMode);
    EXPECT_TRUE(system.GetState().scriptModified);
    system.SetScalingMode(-1);
    EXPECT_EQ(0, system.GetSettings().scalingMode);
    system.SetSimulationSpeed(250.0f);
    EXPECT_EQ(100.0f, system.GetSettings().simulationSpeed);
    system.SetSimulationSpeed(-1.0f);
    EXPECT_EQ(0.0f, system.GetSettings().simulationSpeed);
    system.SetLooping(false);
    EXPECT_FALSE(system.GetLooping());
    system.SetStartDelay(1.5f);
    EXPECT_EQ(1.5f, system.GetStartDelay());
    // Setting the delay also resets the time left to wait, so the new value counts at once.
    EXPECT_EQ(1.5f, system.GetState().startDelayLeft);
}

TEST_F(ParticleScriptingTest, EmitWithParamsKeepsWhatIsGivenAndDrawsTheRest)
{
    ParticleSystem& system = StoppedSystem();
    system.GetModules().initial.maxNumParticles = 5;
    EmitParams params;
    params.particle = Particle{};
    params.particle.position[0] = 7.0f;
    params.particle.velocity[1] = 3.0f;
    params.particle.axis[0] = 1.0f;
    // Only fields whose switch is set are taken from the record. The rest, lifetime included, are
    // drawn by the initial module although the record holds zeros for them.
    params.positionSet = params.velocitySet = params.axisOfRotationSet = true;
    system.EmitWithParams(params, 0);
    system.EmitWithParams(params, -2);
    EXPECT_EQ(0, system.GetScriptParticleCount());
    EXPECT_TRUE(system.IsStopped());

    system.EmitWithParams(params, 3);
    ASSERT_EQ(3, system.GetScriptParticleCount());
    EXPECT_TRUE(system.GetState().scriptModified);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.GetState().emissionStopped);
    std::vector<Particle> out(3);
    ASSERT_EQ(3, system.GetParticles(out.data(), 3, -1, 0));
    const float startLifetime = system.GetModules().initial.startLifetime.FindMinMax().upper;
    for (const Particle& p : out)
    {
        EXPECT_EQ(7.0f, p.position[0]);
        EXPECT_EQ(3.0f, p.velocity[1]) << "the given velocity takes no start speed";
        EXPECT_EQ(1.0f, p.axis[0]);
        // Drawn by the initial module: a whole life not yet begun.
        EXPECT_EQ(startLifetime, p.startLifetime);
        EXPECT_EQ(p.startLifetime, p.remainingLifetime);
    }
    // The maximum holds.
    system.EmitWithParams(params, 4);
    // Three are alive and four are asked for, but the maximum of 5 leaves room for two.
    EXPECT_EQ(5, system.GetScriptParticleCount());
}

// Slots reused by a scripted emission start outside every trigger shape and
// with custom data 0, whatever the particles before them left there.
TEST_F(ParticleScriptingTest, EmitWithParamsClearsTriggerBitsAndCustomData)
{
    ParticleSystem& system = StoppedSystem();
    ParticleSystemModules& modules = system.GetModules();
    // Both modules are turned on before emitting so that the storage has the channels the test
    // spoils below.
    modules.trigger.enabled = true;
    modules.customData.enabled = true;
    modules.customData.mode[1] = 1;
    EmitParams params;
    params.particle = Particle{};
    system.EmitWithParams(params, 3);
    ParticleStorage& storage = system.GetParticles();
    ASSERT_EQ(3u, storage.GetCount());
    ASSERT_TRUE(storage.Has(ParticleStorage::kHasTriggerBits));
    ASSERT_TRUE(storage.Has(ParticleStorage::kHasCustomData1));
    for (size_t i = 0; i < 3; ++i)
    {
        storage.triggerBits.Set(i, true);
        for (int c = 0; c < 4; ++c)
            storage.GetCustomData(1, c)[i] = 9.0f;
    }
    // Shrinking frees slots 1 and 2 but leaves their old values in memory. The next emission
    // reuses them and has to clear them itself.
    storage.SetSize(1);
    system.EmitWithParams(params, 2);
    ASSERT_EQ(3u, storage.GetCount());
    // Slot 0 belongs to a particle that is still alive, so clearing must start at the first new
    // slot and leave this one as it was.
    EXPECT_TRUE(storage.triggerBits.Test(0));
    EXPECT_EQ(9.0f, storage.GetCustomData(1, 0)[0]);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_FALSE(storage.triggerBits.Test(i)) << i;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(0.0f, storage.GetCustomData(1, c)[i]) << i << " " << c;
    }
}

TEST_F(ParticleScriptingTest, EmitWithParamsPlacesByTheShapeOnlyWhenAsked)
{
    ParticleSystem& system = StoppedSystem();
    system.GetModules().shape.enabled = true;
    system.GetModules().shape.type = 0;
    system.GetModules().shape.radius.value = 4.0f;
    EmitParams params;
    params.particle = Particle{};
    params.particle.position[0] = 100.0f;
    params.positionSet = true;
    // Three emissions of two: particles 0 and 1 at the given position, 2 and 3 at that position
    // moved by the shape, 4 and 5 placed by the shape alone.
    system.EmitWithParams(params, 2);
    params.applyShapeToPosition = true;
    system.EmitWithParams(params, 2);
    params.positionSet = false;
    params.applyShapeToPosition = false;
    system.EmitWithParams(params, 2);
    std::vector<Particle> out(6);
    ASSERT_EQ(6, system.GetParticles(out.data(), 6, -1, 0));
    EXPECT_EQ(100.0f, out[0].position[0]);
    EXPECT_EQ(100.0f, out[1].position[0]);
    // The shape moves the given position, or places from the emitter.
    for (int i = 2; i < 4; ++i)
        EXPECT_NE(100.0f, out[i].position[0]);
    for (int i = 4; i < 6; ++i)
        EXPECT_LE(std::fabs(out[i].position[0]), 4.0f + 1e-4f);
}

TEST_F(ParticleScriptingTest, ScriptEmissionStartsAtTheCycleTimeWithoutAdvancing)
{
    ParticleSystem& system = StoppedSystem();
    system.EmitCount(4);
    std::vector<Particle> out(4);
    ASSERT_EQ(4, system.GetParticles(out.data(), 4, -1, 0));
    for (const Particle& p : out)
        EXPECT_EQ(p.startLifetime, p.remainingLifetime);

    // A record in world space carries the emitter's velocity (where the
    // storage keeps it).
    ParticleSystem& world = StoppedSystem();
    world.GetSettings().moveWithTransform = 1;
    // The inherited velocity channel is optional, so it is created before the emission that has to
    // fill it.
    world.GetParticles().EnsureInheritedVelocity();
    world.GetState().emitterVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    Particle record = out[0];
    world.EmitParticleRecord(record);
    Particle back;
    ASSERT_EQ(1, world.GetParticles(&back, 1, -1, 0));
    EXPECT_EQ(2.0f, back.inheritedVelocity[1]);
}

TEST_F(ParticleScriptingTest, AScriptedChangeKeepsTheAnalyticModeOffUntilTheNextRestart)
{
    ParticleSystem& system = SystemWith(2);
    ASSERT_TRUE(system.GetState().scriptModified);
    // Restarted with prewarm, a modified system steps its particles.
    system.GetSettings().prewarm = true;
    // A pending restart would clear the modified flag in the first step, and the test could not
    // show that ordinary steps keep it.
    system.GetState().needsRestart = false;
    system.Simulate(ParticleSystem::kSimulateFixedStep, 0.5f);
    EXPECT_TRUE(system.GetState().scriptModified);
    // Restarting with no time to advance drops the script's changes and their flag. The prewarm
    // can then be computed directly, and the emission it leaves pending shows that it was.
    system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 0.0f);
    EXPECT_FALSE(system.GetState().scriptModified);
    EXPECT_GT(system.GetPendingEmissionCount(), 0u) << "the prewarm ran in closed form";
}
}
