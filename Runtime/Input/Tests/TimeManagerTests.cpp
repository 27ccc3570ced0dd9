/*
 * Drives a TimeManager with a clock the tests move by hand and checks the game time, deltas and
 * fixed-step counts that come out. A pass steps the clock, calls Update, then calls StepFixedTime
 * until it returns false. The first Update after a reset does not advance game time and the second
 * advances it by 0.02 times the scale, so tests that need ordinary frames run two passes of 0.02
 * first. The settings test instead sends the four stored floats through serialization and the
 * load-time checks.
 */
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Platform/AppShell/Clock.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

namespace
{
    class TimeManagerTest : public ::testing::Test
    {
    protected:
        // The constructor has already called ResetTime, so the first Frame of a test only measures
        // real time.
        void SetUp() override { time = CreateTimeManager(); }
        void TearDown() override { DestroyTimeManager(); }

        // One player-loop pass: the clock moves, then the fixed phase runs.
        int Frame(double realSeconds)
        {
            appshell::StepClock(realSeconds);
            time->Update();
            int steps = 0;
            // This has to run until false: the last call makes the dynamic clock active again, and
            // after an Update that returned early it is also what brings the new unscaled times to
            // the getters.
            while (time->StepFixedTime())
                ++steps;
            return steps;
        }

        TimeManager* time = nullptr;
    };

    // The four settings as a file stores them.
    struct StoredTimeSettings
    {
        float fixedTimestep, maximumTimestep, timeScale, maximumParticleTimestep;
        static const char* GetTypeString() { return "TimeManager"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Names and order match TimeManager::Transfer, so bytes written from this struct can
            // be read into the manager and back.
            transfer.Transfer(fixedTimestep, "Fixed Timestep");
            transfer.Transfer(maximumTimestep, "Maximum Allowed Timestep");
            transfer.Transfer(timeScale, "m_TimeScale");
            transfer.Transfer(maximumParticleTimestep, "Maximum Particle Timestep");
        }
    };
}

TEST_F(TimeManagerTest, FirstFramesAfterResetRecordThenAdvanceByTwoHundredthsTimesScale)
{
    for (float scale : {1.0f, 0.5f, 3.0f})
    {
        time->SetTimeScale(scale);
        time->ResetTime();
        Frame(0.1);
        EXPECT_EQ(time->GetFrameCount(), 1);
        EXPECT_EQ(time->GetCurTime(), 0.0);
        // The first Update leaves the delta that ResetTime stored, so code running in this frame
        // sees 0.02 rather than zero.
        EXPECT_EQ(time->GetDeltaTime(), 0.02f);
        EXPECT_FLOAT_EQ(time->GetUnscaledDeltaTime(), 0.1f) << "real time is measured from the first frame";

        // However long the real frame took, the second advance is 0.02 x scale.
        Frame(0.25);
        EXPECT_EQ(time->GetFrameCount(), 2);
        // Exact, because Update adds the same float product to a current time of 0.0; at scale 3
        // that is 0.06.
        EXPECT_EQ(time->GetCurTime(), (double)(0.02f * scale)) << scale;
        // The weight goes from 0 to 0.2, so the new delta's share is 0.2 / 0.2 = 1 and nothing
        // older is mixed in.
        EXPECT_EQ(time->GetSmoothDeltaTime(), time->GetDeltaTime()) << "the filter starts at the first delta";
    }
}

TEST_F(TimeManagerTest, HitchIsCappedAtTheMaximumTimestepAndTheFixedPhaseCatchesUp)
{
    Frame(0.02);
    Frame(0.02);
    const double before = time->GetCurTime();
    // Game time goes from 0.02 to about 0.353 although two seconds passed. The fixed clock stands
    // at 0.02 and climbs to 0.34 in steps of 0.02, which is 16 steps; the bounds leave one step
    // for rounding.
    const int steps = Frame(2.0);
    EXPECT_EQ(time->GetCurTime(), before + 0.33333334f);
    EXPECT_GE(steps, 16);
    EXPECT_LE(steps, 17);
    // Inside the phase the fixed clock was active; afterwards the frame clock is.
    EXPECT_FALSE(time->IsInsideFixedStep());
    EXPECT_EQ(time->GetCurTime(), time->GetFrameTime());
    EXPECT_LE(time->GetFixedTime(), time->GetFrameTime());
    // Once the phase ends, the fixed clock is behind the frame clock by less than one step.
    EXPECT_GT(time->GetFixedTime() + time->GetFixedDeltaTime(), time->GetFrameTime());

    time->SetTimeScale(2.0f);
    const double scaledBefore = time->GetCurTime();
    Frame(2.0);
    // The cap limits real time before scaling, so at scale 2 a capped frame moves game time by
    // about 0.667.
    EXPECT_EQ(time->GetCurTime(), scaledBefore + 0.33333334f * 2.0f);
}

TEST_F(TimeManagerTest, UpdatesWithinFiveMicrosecondsAdvanceTheMinimumStep)
{
    for (float scale : {1.0f, 0.25f})
    {
        time->SetTimeScale(scale);
        time->ResetTime();
        Frame(0.02);
        Frame(0.02);
        const double before = time->GetCurTime();
        // Four microseconds is below the minimum of 0.00001 s, so the minimum is used in its place
        // and then scaled: 0.00001 at scale 1, 0.0000025 at scale 0.25.
        Frame(0.000004);
        EXPECT_EQ(time->GetCurTime(), before + 0.00001f * scale);
        EXPECT_EQ(time->GetInvDeltaTime(), 1.0f) << "a delta at the minimum gives an inverse of 1";
    }
}

TEST_F(TimeManagerTest, AtScaleOneFramesFollowTheClockWithoutAccumulatingFloatError)
{
    Frame(0.02);
    Frame(0.02);
    const double start = time->GetCurTime();
    for (int i = 0; i < 1000; ++i)
        Frame(0.0166);
    // 1000 float-rounded deltas would be off by far more than this. Each
    // delta is a difference of two clock readings, so what double precision
    // allows grows with the clock's value (the machine's uptime).
    const double clock = appshell::GetClockSeconds();
    // nextafter gives the gap between neighbouring doubles at the clock's value; one such gap is
    // allowed for each of the 1000 frames, and never less than 1e-9 in total.
    const double tolerance = std::max(1e-9, 1000.0 * (std::nextafter(clock, 2.0 * clock + 1.0) - clock));
    EXPECT_NEAR(time->GetCurTime() - start, 16.6, tolerance);
    EXPECT_NEAR(time->GetDeltaTime(), 0.0166f, 1e-6f);
    EXPECT_NEAR(time->GetInvDeltaTime(), 1.0f / 0.0166f, 0.01f);
}

TEST_F(TimeManagerTest, ScaleZeroFreezesGameTimeAndFixedStepsWhileRealTimeRuns)
{
    time->SetTimeScale(0.0f);
    EXPECT_EQ(Frame(0.02), 1) << "the first fixed step after a reset runs without advancing";
    int steps = 0;
    for (int i = 0; i < 10; ++i)
        steps += Frame(0.05);
    // Game time stays at 0, so the next fixed time of 0.02 is never reached.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);
    EXPECT_EQ(time->GetFixedTime(), 0.0);
    // One frame of 0.02 and ten of 0.05 make 0.52 real seconds, untouched by the scale.
    EXPECT_NEAR(time->GetUnscaledTime(), 0.52, 1e-9);
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 0.52, 1e-9);
}

TEST_F(TimeManagerTest, NegativeOrNaNTimeScaleIsRefusedAndTheScaleKept)
{
    time->SetTimeScale(0.5f);
    InputLogCapture log;
    time->SetTimeScale(-1.0f);
    time->SetTimeScale(std::nanf(""));
    EXPECT_EQ(time->GetTimeScale(), 0.5f);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], "Time.timeScale is out of range. The value cannot be less than 0.0");
    // Zero is the lowest accepted scale; it must pass the check that refuses -1 and NaN.
    time->SetTimeScale(0.0f);
    EXPECT_EQ(time->GetTimeScale(), 0.0f);
}

TEST_F(TimeManagerTest, StoredSettingsAreReadInOrderAndBroughtIntoRange)
{
    // Each row holds the stored step, maximum, scale and particle maximum, then the expected step
    // and two maxima. A step of 0 or NaN becomes 0.0001 and 50 becomes 10. In the third row both
    // maxima of 0.01 are below the step and rise to 0.02. The last row's NaN scale reads as 1.
    struct Case
    {
        StoredTimeSettings stored;
        float fixed, maximum, particle;
    } cases[] = {
        {{0.0f, 0.5f, 1.0f, 0.03f}, 0.0001f, 0.5f, 0.03f},
        {{50.0f, 100.0f, 1.0f, 100.0f}, 10.0f, 100.0f, 100.0f},
        {{0.02f, 0.01f, 1.0f, 0.01f}, 0.02f, 0.02f, 0.02f},
        {{std::nanf(""), 0.3f, 1.0f, 0.03f}, 0.0001f, 0.3f, 0.03f},
        {{0.01f, 0.2f, 2.5f, 0.04f}, 0.01f, 0.2f, 0.04f},
        {{0.01f, 0.2f, std::nanf(""), 0.04f}, 0.01f, 0.2f, 0.04f},
    };
    for (const Case& c : cases)
    {
        StoredTimeSettings stored = c.stored;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        ReadObjectFromBuffer(*time, bytes);
        // The check has to come before AwakeAfterLoad, which divides by the fixed step; the first
        // row stores a step of 0.
        time->CheckConsistency();
        time->AwakeAfterLoad(0);
        EXPECT_EQ(time->GetFixedDeltaTime(), c.fixed) << c.stored.fixedTimestep;
        EXPECT_EQ(time->GetMaximumTimestep(), c.maximum);
        EXPECT_EQ(time->GetMaximumParticleTimestep(), c.particle);
        EXPECT_EQ(time->GetTimeScale(), std::isnan(c.stored.timeScale) ? 1.0f : c.stored.timeScale);
        EXPECT_EQ(time->GetFixedTimeHolder().m_InvDeltaTime, 1.0f / c.fixed);
    }
    // The last row left the scale at 1, so settings with a scale of 2.5 are read in to give the
    // round trip a value that differs from the default.
    ReadObjectFromBuffer(*time, [] {
        StoredTimeSettings last{0.01f, 0.2f, 2.5f, 0.04f};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(last, bytes);
        return bytes;
    }());
    // What the manager writes reads back as the same four floats.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*time, written);
    StoredTimeSettings back{};
    ASSERT_TRUE(ReadObjectFromVector(back, written));
    EXPECT_EQ(back.fixedTimestep, 0.01f);
    EXPECT_EQ(back.timeScale, 2.5f);

    time->Reset();
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetMaximumTimestep(), 0.33333334f);
    EXPECT_EQ(time->GetTimeScale(), 1.0f);
    EXPECT_EQ(time->GetMaximumParticleTimestep(), 0.03f);
}

TEST_F(TimeManagerTest, LevelLoadAndPauseRestartTheFirstFramePattern)
{
    Frame(0.02);
    Frame(0.02);
    Frame(0.1);
    // Game time is 0.12 here: 0 after the first frame, 0.02 after the second, then 0.1 from the
    // clock.
    const double loaded = time->GetCurTime();
    time->DidFinishLoadingLevel();
    Frame(3.0);
    EXPECT_EQ(time->GetCurTime(), loaded) << "the frame after a load does not advance";
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    Frame(3.0);
    EXPECT_EQ(time->GetCurTime(), loaded + 0.02f);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
    EXPECT_EQ(time->GetFrameCount(), 5) << "a load does not reset the frame count";

    // Paused for a minute: game time moves by 0.02 only.
    time->SetPause(true);
    const double paused = time->GetCurTime();
    time->SetPause(false);
    Frame(60.0);
    EXPECT_EQ(time->GetCurTime(), paused + 0.02f);
    // The sum of the steps so far: 0.02 + 0.02 + 0.1 + 3 + 3 + 60.
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 66.14, 1e-9) << "real time keeps running";
    Frame(0.05);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6f) << "then frames follow the clock";
    // The frame after the pause zeroed the smoothing weight, so this delta gets a share of 1 and
    // the artificial 0.02 drops out.
    EXPECT_EQ(time->GetSmoothDeltaTime(), time->GetDeltaTime()) << "smoothing restarted after the pause";
}

TEST_F(TimeManagerTest, ResetInvokesTheTimeResetListAndStartsRealTimeAgain)
{
    static int s_Resets = 0;
    // A static keeps its value when the test is repeated in one process, so it is cleared here.
    s_Resets = 0;
    auto onReset = []() { ++s_Resets; };
    // Registered after SetUp, so the reset made by the constructor is not counted.
    GetGlobalCallbacks().Get<kGlobalCallbackTimeReset>().Register(onReset);
    Frame(1.0);
    Frame(1.0);
    time->ResetTime();
    // The callback list is global and outlives this test, so the entry has to be taken out again.
    GetGlobalCallbacks().Get<kGlobalCallbackTimeReset>().Unregister(onReset);
    EXPECT_EQ(s_Resets, 1);
    EXPECT_EQ(time->GetFrameCount(), 0);
    EXPECT_EQ(time->GetRenderFrameCount(), 0);
    EXPECT_EQ(time->GetRealtimeSinceStartup(), 0.0);
    EXPECT_EQ(time->GetFixedTime(), 0.0);
    // The first fixed step after a reset is due even though 0.02 lies ahead of the frame time of
    // 0.
    EXPECT_TRUE(time->IsFixedStepDue());
}

TEST_F(TimeManagerTest, ActiveClockIsTheFixedClockInsideTheFixedPhase)
{
    Frame(0.02);
    Frame(0.02);
    // The pass is written out by hand because Frame would run the fixed phase to its end, and the
    // checks below need to look inside it.
    appshell::StepClock(0.05);
    time->Update();
    const float frameDelta = time->GetDeltaTime();
    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_TRUE(time->IsInsideFixedStep());
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetCurTime(), time->GetFixedTime());
    // The frame clock is at 0.07 and the fixed clock at 0.04. One more step reaches 0.06; the next
    // would be 0.08, so that call returns false and switches the active clock back.
    while (time->StepFixedTime())
    {
    }
    EXPECT_EQ(time->GetDeltaTime(), frameDelta);
    EXPECT_EQ(time->GetCurTime(), time->GetFrameTime());
}
