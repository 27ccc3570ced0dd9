// The native side of VezozEngine.Display: the sizes of a display by its
// native handle (the shell's screen) and the display under a position, as
// the platform answers them.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Display.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include "Runtime/Misc/PlatformServices.h"

// A null display leaves the outputs as the caller set them.
void DisplayBindings::GetSystemExtImpl(void* nativeDisplay, int32_t* w, int32_t* h)
{
    if (nativeDisplay != nullptr)
        GetPlatformServices().displaySystemSize(nativeDisplay, w, h);
}

void DisplayBindings::GetRenderingExtImpl(void* nativeDisplay, int32_t* w, int32_t* h)
{
    if (nativeDisplay != nullptr)
        GetPlatformServices().displayRenderingSize(nativeDisplay, w, h);
}

int32_t DisplayBindings::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    return GetPlatformServices().relativeMouseAt(x, y, rx, ry);
}
