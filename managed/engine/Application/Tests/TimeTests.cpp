#include "managed/engine/Application/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "managed/engine/Math/Mathf.h"

// This file's own names: its test program compiles as one unit.
namespace TimeTestsFile
{

using VezozEngine::Mathf;
using VezozEngine::Time;

namespace
{
    class ManagedTime : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager = CreateTimeManager();
            RegisterLogCallback(&Capture, this);
            // Past the first two frames, which only measure and then take a fixed step.
            Frame(0.1);
            Frame(0.1);
        }
        void TearDown() override
        {
            UnregisterLogCallback(&Capture, this);
            DestroyTimeManager();
        }

        void Frame(double seconds)
        {
            appshell::StepClock(seconds);
            manager->Update();
        }

        static void Capture(void* self, const LogEntry& entry, LogType, bool)
        {
            static_cast<ManagedTime*>(self)->log.push_back(entry.message ? entry.message : "");
        }

        TimeManager* manager = nullptr;
        std::vector<std::string> log;
    };
}

TEST_F(ManagedTime, ANegativeScaleIsLoggedAndTheOldScaleStays)
{
    Time::set_timeScale(0.5f);
    Time::set_timeScale(-1.0f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Time.timeScale is out of range. The value cannot be less than 0.0"), std::string::npos) << log[0];
    EXPECT_EQ(Time::get_timeScale(), 0.5f);
    Time::set_timeScale(0.0f);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_EQ(log.size(), 1u) << "zero is a valid scale";
}

TEST_F(ManagedTime, AtScaleZeroGameTimeStandsWhileTheUnscaledClocksGoOn)
{
    Time::set_timeScale(0.0f);
    Frame(0.25);
    const float time = Time::get_time();
    const float unscaled = Time::get_unscaledTime();
    const float realtime = Time::get_realtimeSinceStartup();
    const int32_t frames = Time::get_frameCount();
    Frame(0.25);
    EXPECT_EQ(Time::get_time(), time);
    EXPECT_EQ(Time::get_deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::get_unscaledTime(), unscaled + 0.25f);
    EXPECT_FLOAT_EQ(Time::get_unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::get_realtimeSinceStartup(), realtime + 0.25f);
    EXPECT_EQ(Time::get_frameCount(), frames + 1);
}

TEST_F(ManagedTime, FrameValuesHoldThroughAnUpdateWhileRealTimeMoves)
{
    Time::set_timeScale(1.0f);
    Frame(0.1);
    const float time = Time::get_time();
    const float delta = Time::get_deltaTime();
    const float realtime = Time::get_realtimeSinceStartup();
    // Work inside the update takes real time.
    appshell::StepClock(0.05);
    EXPECT_EQ(Time::get_time(), time);
    EXPECT_EQ(Time::get_deltaTime(), delta);
    EXPECT_GT(Time::get_realtimeSinceStartup(), realtime);
    EXPECT_EQ(Time::get_maximumDeltaTime(), manager->GetMaximumTimestep());
}

TEST_F(ManagedTime, SmoothDampWithoutAStepUsesTheFrameDeltaAndNoSpeedLimit)
{
    Time::set_timeScale(1.0f);
    Frame(0.1);
    ASSERT_GT(Time::get_deltaTime(), 0.0f);
    float velocity = 0.0f;
    float expectedVelocity = 0.0f;
    const float value = Mathf::SmoothDamp(0.0f, 1000.0f, velocity, 0.3f);
    const float expected = Mathf::SmoothDamp(0.0f, 1000.0f, expectedVelocity, 0.3f, Mathf::Infinity, Time::get_deltaTime());
    EXPECT_EQ(value, expected);
    EXPECT_EQ(velocity, expectedVelocity);

    velocity = expectedVelocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDampAngle(10.0f, 350.0f, velocity, 0.3f),
              Mathf::SmoothDampAngle(10.0f, 350.0f, expectedVelocity, 0.3f, Mathf::Infinity, Time::get_deltaTime()));
    EXPECT_LT(velocity, 0.0f) << "the short way round";
}

}  // namespace TimeTestsFile
