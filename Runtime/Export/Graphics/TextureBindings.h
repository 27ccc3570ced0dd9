#pragma once

// The native side of VezozEngine.Texture and VezozEngine.Cubemap, declared by
// their internal-call lists.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Cubemap.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
