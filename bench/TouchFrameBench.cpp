// One frame of touch input as the shell runs it with ten fingers moving:
// the event merged into the touch table, the publish, and the mouse
// emulated from the published touches with its GUI events, in ns per frame.
// The reference copies the same ten script-visible records into an array in
// a plain loop, the least any frame of ten touches must do; the ratio of the
// two is printed at the end.

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <memory>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
    const int kTouches = 10;

    struct Fingers
    {
        appshell::View view{appshell::Rect{{0, 0}, {320, 256}}};
        appshell::TouchSet touches;
        appshell::TouchEvent event;
    };

    Fingers& Setup()
    {
        static Fingers* s_Fingers = [] {
            appshell::UseSteppedClock();
            if (GetInputManagerPtr() == nullptr)
                CreateInputManager();
            IosPlayerInitInput();
            auto* fingers = new Fingers();
            for (int i = 0; i < kTouches; ++i)
            {
                auto touch = std::make_shared<appshell::Touch>();
                touch->view = &fingers->view;
                touch->location = touch->previousLocation = {10.0 + 20.0 * i, 100.0};
                fingers->touches.push_back(touch);
            }
            fingers->event.allTouches = fingers->touches;
            IosPlayerTouchesBegan(fingers->touches, fingers->event);
            IosPlayerUpdateInput();
            return fingers;
        }();
        return *s_Fingers;
    }

    void BM_TouchFrame(benchmark::State& state)
    {
        Fingers& fingers = Setup();
        double step = 1.0;
        for (auto _ : state)
        {
            appshell::StepClock(1.0 / 64.0);
            for (const appshell::TouchPtr& touch : fingers.touches)
            {
                touch->phase = 1;
                touch->previousLocation = touch->location;
                touch->location.y += step;
                touch->timestamp = appshell::GetClockSeconds();
            }
            step = -step;
            IosPlayerTouchesMoved(fingers.touches, fingers.event);
            IosPlayerUpdateInput();
            benchmark::DoNotOptimize(GetInputEventQueue().GetEventCount());
            GetInputEventQueue().Clear();
        }
        if (IosPlayerGetTouchCount() != kTouches)
            state.SkipWithError("the touches were not published");
    }

    void BM_ReferenceCopyTenRecords(benchmark::State& state)
    {
        Setup();
        IosScriptTouch records[kTouches];
        for (int i = 0; i < kTouches; ++i)
            records[i] = IosPlayerGetTouchRecord(i).script;
        IosScriptTouch copies[kTouches];
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(records);
            for (int i = 0; i < kTouches; ++i)
                copies[i] = records[i];
            benchmark::DoNotOptimize(copies);
            benchmark::ClobberMemory();
        }
    }

    BENCHMARK(BM_TouchFrame);
    BENCHMARK(BM_ReferenceCopyTenRecords);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_TouchFrame", "BM_ReferenceCopyTenRecords", "(per frame of ten moving touches)");
    });
}
