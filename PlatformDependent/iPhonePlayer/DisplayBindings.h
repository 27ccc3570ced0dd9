#pragma once

// The native side of VezozEngine.Display, declared by its internal-call
// list: sizes of the display manager's surface of a display handle (the
// shell's screen) and the display under a position.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Display.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
