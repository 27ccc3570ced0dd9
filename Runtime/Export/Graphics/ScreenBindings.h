#pragma once

// The native side of VezozEngine.Screen and VezozEngine.Cursor, declared by
// their internal-call lists: each forwards to the screen manager (zeros and
// no effect before it exists).

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Screen.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Cursor.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
