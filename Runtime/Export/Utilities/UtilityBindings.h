#pragma once

// Internal calls of VezozEngine.Random (the engine's global xorshift-128
// generator) and VezozEngine.PropertyNameUtils, declared by their lists.
// PropertyNameUtilsBindings::PropertyNameFromString_Injected: the CRC-32 of
// the name (0 for null), also written to the out-address.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/Random.h"

// The generator steps behind the random bindings, on any state.
namespace ScriptingRandom
{
    // One xorshift-128 step; answers the new w.
    uint32_t Step(RandomState& state);
    // (w & 0x7fffff) times the float with bits 0x34000001: 0 and 1 both reachable.
    float Value(RandomState& state);
    // f * min + (1 - f) * max, so f = 0 gives max.
    float Range(RandomState& state, float min, float max);
    // [min, max) or (max, min]; min == max takes no step. The span is taken
    // on unsigned values, so the widest ranges do not overflow.
    int32_t RangeInt(RandomState& state, int32_t min, int32_t max);
}

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Random.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PropertyNameUtils.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

