// Simulate on systems built in code: the restart with prewarm, the end of a
// system that does not loop, the speed floor of the detail time, the
// precision error and the fast-forward's cycle time and accumulator.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

namespace ParticleSystemSimulateTestsFile
{
class ParticleSimulateTest : public ParticleSystemTest
{
protected:
    ParticleSystem& Looping(bool prewarm)
    {
        ParticleSystem& system = MakeSystem();
        system.GetModules().shape.enabled = false;
        system.GetSettings().looping = true;
        system.GetSettings().prewarm = prewarm;
        return system;
    }
};

TEST_F(ParticleSimulateTest, RestartWithPrewarmRunsTheLongestLifetime)
{
    ParticleSystem& system = Looping(true);
    system.Simulate(ParticleSystem::kSimulateRestart, 0.0f);
    // Five seconds of lifetime from the start of a cycle of five: the cycle
    // ends where it began (the summed steps may stop a hair short).
    const float d = system.GetSettings().lengthInSec;
    const float c = std::fmod(system.GetState().cycleTime, d);
    EXPECT_NEAR(0.0f, std::min(c, d - c), 1e-3f);
    EXPECT_GT(system.GetScriptParticleCount(), 0);
    EXPECT_EQ(2u, system.GetState().playState);
    EXPECT_FALSE(system.GetState().needsRestart);
    EXPECT_EQ(-1, system.GetListIndex());
}

TEST_F(ParticleSimulateTest, ASystemThatWouldBeOverStaysStoppedAndEmpty)
{
    ParticleSystem& system = MakeSystem();
    system.GetModules().shape.enabled = false;
    system.GetSettings().looping = false;
    system.Simulate(ParticleSystem::kSimulateRestart, 100.0f);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0, system.GetScriptParticleCount());
    EXPECT_TRUE(system.GetState().needsRestart);
    float detail = 0.0f;
    EXPECT_FALSE(system.ComputeFastForward(detail, 100.0f));
}

TEST_F(ParticleSimulateTest, FastForwardOfAThousandSeconds)
{
    for (float speed : {1.0f, 0.0f})
    {
        SCOPED_TRACE(speed);
        ParticleSystem& system = Looping(false);
        system.GetSettings().simulationSpeed = speed;
        float detail = 0.0f;
        ASSERT_TRUE(system.ComputeFastForward(detail, 1000.0f));
        // The steps of the fast-forward, evaluated here on their own.
        const float a = 0.02f, L = system.GetModules().initial.startLifetime.FindMinMax().upper, d = system.GetSettings().lengthInSec;
        const float g = std::fmod(1000.0f, a);
        const float h = 1000.0f - L - g;
        EXPECT_FLOAT_EQ((g + L) / std::max(speed, 0.001f), detail);
        EXPECT_FLOAT_EQ(std::fmod(h, d), system.GetState().cycleTime);
        // The skipped span's emission, replayed pass by pass for its
        // remainder alone.
        ParticleSystemEmissionState replay;
        replay.Reset(std::uint32_t(system.GetSettings().randomSeed));
        float m = h;
        const float t = std::fabs(h) + m;
        float n;
        do
        {
            n = m + a;
            std::uint32_t rate = 0;
            EmissionModule::EmitOverDistance(replay, system.GetModules().emission.data, Vector3f(0, 0, 0), std::fmod(m, d), a, d);
            EmissionModule::EmitOverTime(replay, system.GetModules().emission.data, std::fmod(m, d), std::fmod(n, d), d, rate);
            m = n;
        } while (n + 0.0001f < t);
        EXPECT_EQ(replay.remainder + 0.0001f, system.GetState().emissionState.remainder);
    }
}

TEST_F(ParticleSimulateTest, TheSubEmitterChainIsTheLongestRunOfLifetimes)
{
    ParticleSystem& parent = Looping(false);
    ParticleSystem& child = MakeSystem("Child");
    ParticleSystem& grandchild = MakeSystem("Grandchild");
    child.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 2.0f);
    grandchild.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 3.0f);
    parent.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&child)});
    child.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&grandchild)});
    EXPECT_FLOAT_EQ(6.0f, parent.GetSubEmitterLifetimeChain(1.0f));
    // A system that names an ancestor (or itself) ends the chain there.
    grandchild.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&parent)});
    parent.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&parent)});
    EXPECT_FLOAT_EQ(6.0f, parent.GetSubEmitterLifetimeChain(1.0f));

    // With the module on, the prewarm covers the whole chain: 5 + 2 + 3 s.
    parent.GetModules().sub.enabled = true;
    parent.GetSettings().prewarm = true;
    float detail = 0.0f;
    ASSERT_TRUE(parent.ComputeFastForward(detail, 0.0f));
    EXPECT_FLOAT_EQ(10.0f, detail);
}

TEST_F(ParticleSimulateTest, TheAnalyticModeKeepsTheSteppedCount)
{
    ParticleSystem& analytic = MakeSystem("Analytic");
    ParticleSystem& stepped = MakeSystem("Stepped");
    ASSERT_TRUE(analytic.ProceduralCheck());
    for (ParticleSystem* system : {&analytic, &stepped})
    {
        system->GetSettings().randomSeed = 7;
        system->GetSettings().autoRandomSeed = false;
        system->Play(false);
        ASSERT_TRUE(system->IsPlaying());
    }
    ParticleSystem::UpdateImmediate(analytic, kParticleUpdateAnalytic, 0, 20.0f);
    ParticleSystem::UpdateImmediate(stepped, 0, 0, 20.0f);
    const int a = analytic.GetScriptParticleCount(), b = stepped.GetScriptParticleCount();
    EXPECT_NEAR(a, b, 1);
    EXPECT_GT(a, 40);
    // Every particle made in closed form is alive and on its way out.
    std::vector<Particle> records(static_cast<size_t>(a));
    ASSERT_EQ(a, analytic.GetParticles(records.data(), a, -1, 0));
    for (const Particle& p : records)
    {
        EXPECT_GT(p.remainingLifetime, 0.0f);
        EXPECT_LE(p.remainingLifetime, p.startLifetime);
    }
    EXPECT_GT(analytic.GetPendingEmissionCount(), 0u);
    // A restart clears what the records kept.
    analytic.ClearParticles();
    EXPECT_EQ(0u, analytic.GetPendingEmissionCount());
}

TEST_F(ParticleSimulateTest, PendingEmissionsRespectTheMaximum)
{
    ParticleSystem& system = Looping(false);
    system.GetModules().initial.maxNumParticles = 10;
    system.AddPendingEmission(0, 0, 1.0f, 0.1f);
    EXPECT_EQ(0u, system.GetPendingEmissionCount());
    system.AddPendingEmission(4, 6, 1.0f, 0.1f);
    system.AddPendingEmission(4, 6, 1.1f, 0.1f);
    system.AddPendingEmission(4, 6, 1.2f, 0.1f);
    // 6, then 4 up to the maximum, then nothing.
    EXPECT_EQ(2u, system.GetPendingEmissionCount());
    system.GetSettings().ringBufferMode = 1;
    system.AddPendingEmission(4, 6, 1.3f, 0.1f);
    EXPECT_EQ(3u, system.GetPendingEmissionCount());
}

TEST_F(ParticleSimulateTest, APrecisionLossIsReportedAndStops)
{
    ParticleSystem& system = Looping(true);
    system.GetSettings().lengthInSec = 1e7f;
    GfxLogCapture log;
    system.Simulate(ParticleSystem::kSimulateRestart, 0.0f);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
              log.messages[0]);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0, system.GetScriptParticleCount());
}

TEST_F(ParticleSimulateTest, WithoutRestartTheSystemAdvancesAndPauses)
{
    ParticleSystem& system = Looping(false);
    system.Simulate(0, 0.5f);
    EXPECT_GT(system.GetScriptParticleCount(), 0);
    EXPECT_EQ(2u, system.GetState().playState);
    // Simulating further continues from there.
    const int before = system.GetScriptParticleCount();
    ParticleSystem::SimulateHierarchy(*system.GetGameObject().QueryTransform(), true, 0, 0.5f);
    EXPECT_GT(system.GetScriptParticleCount(), before);
}
}
