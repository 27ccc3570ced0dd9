#pragma once

// The shell's side of VezozEngine.Display, handed to the engine in the
// platform's table: sizes of the display manager's surface of a display
// handle (the shell's screen, never null here) and the display under a
// position. The bindings themselves are the engine's.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Display.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include <cstdint>

void IosPlayerDisplaySystemSize(void* nativeDisplay, int32_t* width, int32_t* height);
void IosPlayerDisplayRenderingSize(void* nativeDisplay, int32_t* width, int32_t* height);
int32_t IosPlayerDisplayRelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
