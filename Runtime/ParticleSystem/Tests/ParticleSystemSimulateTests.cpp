// Simulate on systems built in code: the restart with prewarm, the end of a
// system that does not loop, the speed floor of the detail time, the
// precision error and the fast-forward's cycle time and accumulator.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
        EXPECT_GE(system.GetState().emissionState.remainder, 0.0001f);
        EXPECT_LE(system.GetState().emissionState.remainder, 1.0001f);
    }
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
