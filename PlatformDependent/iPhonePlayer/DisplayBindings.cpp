#include "PlatformDependent/iPhonePlayer/DisplayBindings.h"

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"

// A null display leaves the outputs as the caller set them; the shell builds
// a display's surface when it has none yet.
void DisplayBindings::GetSystemExtImpl(void* nativeDisplay, int32_t* w, int32_t* h)
{
    if (nativeDisplay != nullptr)
        IosShellDisplaySystemSize(static_cast<appshell::Screen*>(nativeDisplay), w, h);
}

void DisplayBindings::GetRenderingExtImpl(void* nativeDisplay, int32_t* w, int32_t* h)
{
    if (nativeDisplay != nullptr)
        IosShellDisplayRenderingSize(static_cast<appshell::Screen*>(nativeDisplay), w, h);
}

int32_t DisplayBindings::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    int32_t display = 0;
    return IosPlayerRelativeMouseAt((float)x, (float)y, &display, rx, ry);
}
