// A scripted input file comes from whoever runs the player or its tests: the
// bytes are read as a feeder script, every entry it keeps is delivered
// through the window back end (without a window system) to a view whose
// touches go to the touch table, and the table is published once for each
// time the script names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Input/GUIEventManager.h"

namespace
{
    struct EngineView : appshell::View
    {
        using appshell::View::View;
        void TouchesBegan(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesBegan(t, e); }
        void TouchesMoved(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesMoved(t, e); }
        void TouchesEnded(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesEnded(t, e); }
        void TouchesCancelled(const appshell::TouchSet& t, const appshell::TouchEvent& e) override
        {
            IosPlayerTouchesCancelled(t, e);
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Parsed here only for its checks and its timetable; the feeder below parses the same text
    // again and does the delivering. A script with errors still runs on with the entries it kept.
    appshell::InputScript script;
    const bool clean = script.Parse(text);
    if (clean != script.GetErrors().empty())
        std::abort();
    double previous = 0;
    for (const appshell::ScriptedInput& entry : script.GetEntries())
    {
        // Times may repeat but never go back or below zero, and line numbers start at 1. The upper
        // bound is written negated so that a NaN time aborts too: it would pass a plain
        // greater-than test.
        if (entry.time < previous || entry.line < 1 || !(entry.time <= 1e6))
            std::abort();
        previous = entry.time;
    }
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    for (const std::string& error : script.GetErrors())
        if (error.rfind("line ", 0) != 0)
            std::abort();

    appshell::UseSteppedClock();
    appshell::GetMainScreen().SetBoundsSize({320, 256});
    auto window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
    EngineView view(appshell::Rect{{0, 0}, {320, 256}});
    window->AddSubview(&view);
    {
        appshell::WindowBackend backend;
        backend.Attach(window.get());
        appshell::InputFeeder feeder;
        feeder.Load(text);
        backend.SetInputFeeder(&feeder);
        IosPlayerSetLegacyInputEnabled(true);
        IosPlayerResetTouches();
        double at = 0;
        for (const appshell::ScriptedInput& entry : script.GetEntries())
        {
            // Entries sharing a time step the clock once: times 0, 0.5, 0.5 give a single step of
            // 0.5 but three deliveries.
            if (entry.time > at)
            {
                appshell::StepClock(entry.time - at);
                at = entry.time;
            }
            backend.DeliverScriptedInput(nullptr);
            IosPlayerUpdateInput();
            if (IosPlayerGetTouchCount() > kIosTouchSlotCount || IosPlayerGetActiveTouchCount() > IosPlayerGetTouchCount())
                std::abort();
        }
        // The clock now stands at the last entry's time, so nothing may be left waiting; an empty
        // script must count as finished at once.
        if (!feeder.IsFinished())
            std::abort();
        backend.Attach(nullptr);
    }
    // The touch records, the legacy switch and the event queue outlive this call, so they are
    // reset before the next input runs.
    IosPlayerClearTouchRecords();
    IosPlayerSetLegacyInputEnabled(false);
    GetInputEventQueue().Clear();
    // The view is a local destroyed before the window, so it leaves the window's tree first.
    view.RemoveFromSuperview();
    return 0;
}
