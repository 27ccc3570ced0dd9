#pragma once

// Internal calls of VezozEngine.Random (the engine's global xorshift-128
// generator) and of VezozEngine.PropertyNameUtils.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/Random.h"

namespace UtilityBindings
{
    // One xorshift-128 step; answers the new w.
    uint32_t RandomStep(RandomState& state);
    // (w & 0x7fffff) times the float with bits 0x34000001: 0 and 1 both reachable.
    float RandomFloat(RandomState& state);
    // f * min + (1 - f) * max, so f = 0 gives max.
    float RandomRange(RandomState& state, float min, float max);
    // [min, max) or (max, min]; min == max takes no step. The span is taken
    // on unsigned values, so the widest ranges do not overflow.
    int32_t RandomRangeInt(RandomState& state, int32_t min, int32_t max);

    float Random_get_value();
    float Random_Range(float min, float max);
    int32_t Random_RandomRangeInt(int32_t min, int32_t max);

    // CRC-32 of the name (0 for null), also written to the out-address.
    int32_t PropertyNameFromString_Injected(mrt::String* name, void* propertyName);
}

void RegisterUtilityBindings();
