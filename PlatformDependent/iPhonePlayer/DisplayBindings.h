#pragma once

// The shell's side of VezozEngine.Display, handed to the engine in the
// platform's table: sizes of the display manager's surface of a display
// handle (the shell's screen, never null here) and the display under a
// position. The bindings themselves are the engine's.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Display.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include <cstdint>

struct RenderSurfaceBase;

void IosPlayerDisplaySystemSize(void* nativeDisplay, int32_t* width, int32_t* height);
void IosPlayerDisplayRenderingSize(void* nativeDisplay, int32_t* width, int32_t* height);
int32_t IosPlayerDisplayRelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
// The display table's size (at least the main display) and the buffers of a
// listed display other than the main one that has its surface.
int32_t IosPlayerDisplayCount();
bool IosPlayerDisplayBackBuffer(int32_t index, RenderSurfaceBase** color, RenderSurfaceBase** depth);
