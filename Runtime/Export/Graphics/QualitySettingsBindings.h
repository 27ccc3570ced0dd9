#pragma once

// The native side of VezozEngine.QualitySettings, declared by its
// internal-call list: the current quality level's vertical-sync count (0 and
// no effect while the quality settings are not loaded) and the player
// settings' colour space.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/QualitySettings.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
