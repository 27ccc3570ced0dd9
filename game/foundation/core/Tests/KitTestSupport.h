#pragma once

// Frames with a real frame time for the tests of the game's timed routines:
// the stepped process clock moves by dt and the engine's time manager takes
// its frame from it, so Time.deltaTime and Time.time are what a player frame
// would give; the kit's behaviour steps the kit in the frame's updates.

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

namespace GameTest
{
    class TimedFixture : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            Game::CoroutineKitRunner::Install();
            // Past the time manager's first two frames, which only measure
            // and then take a fixed step.
            TimedFrame(0.1);
            TimedFrame(0.1);
        }
        void TimedFrame(double dt)
        {
            appshell::StepClock(dt);
            GetTimeManager().Update();
            Frame(0.0f);
        }
    };
}
