/*
 * Answers display queries by handle or index, passing sizes to the shell and the rest to the
 * display table.
 */
#include "PlatformDependent/iPhonePlayer/DisplayBindings.h"

#include <algorithm>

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

int32_t IosPlayerDisplayCount()
{
    // Before the table has any entry the main display still counts, so 0 records give 1 and 3 give
    // 3.
    return std::max<int32_t>(1, (int32_t)GetDisplayRecordCount());
}

bool IosPlayerDisplayBackBuffer(int32_t index, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    // The main display's buffers are the device's own back buffer.
    if (index <= 0)
        return false;
    // An index outside the table or an emptied entry yields null here, and the result is false
    // without asking the shell.
    appshell::Screen* connection = GetDisplayConnection(index);
    return connection != nullptr && IosShellDisplayEngineBuffers(connection, color, depth);
}
