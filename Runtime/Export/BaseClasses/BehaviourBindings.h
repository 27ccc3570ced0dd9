#pragma once

// The native side of VezozEngine.Behaviour's enabled state, declared by the
// managed class's internal-call list.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Behaviour.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
