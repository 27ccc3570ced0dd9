#include "PlatformDependent/iPhonePlayer/DisplayBindings.h"

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"

// The shell builds a display's surface when it has none yet.
void IosPlayerDisplaySystemSize(void* nativeDisplay, int32_t* w, int32_t* h)
{
    IosShellDisplaySystemSize(static_cast<appshell::Screen*>(nativeDisplay), w, h);
}

void IosPlayerDisplayRenderingSize(void* nativeDisplay, int32_t* w, int32_t* h)
{
    IosShellDisplayRenderingSize(static_cast<appshell::Screen*>(nativeDisplay), w, h);
}

int32_t IosPlayerDisplayRelativeMouseAt(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    int32_t display = 0;
    return IosPlayerRelativeMouseAt((float)x, (float)y, &display, rx, ry);
}
