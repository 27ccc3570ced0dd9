#pragma once

// The native side of VezozEngine.RenderTexture, declared by its
// internal-call list: the texture's creation, release and description, and
// the managed temporary-texture calls over the engine's pool.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/RenderTexture.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
