#pragma once

// The rendering view of the touch tests: a view whose touches go to the
// engine's touch table, as the player's own view hands them on.

#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"

struct EngineTouchView : appshell::View
{
    using appshell::View::View;
    void TouchesBegan(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesBegan(t, e); }
    void TouchesMoved(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesMoved(t, e); }
    void TouchesEnded(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesEnded(t, e); }
    void TouchesCancelled(const appshell::TouchSet& t, const appshell::TouchEvent& e) override { IosPlayerTouchesCancelled(t, e); }
};
