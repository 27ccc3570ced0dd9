#pragma once

// Internal calls of VezozEngine.LayerMask and VezozEngine.SortingLayer: name
// lookups in the tag manager.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace TagManagerBindings
{
    // -1 when no layer has the name.
    int32_t NameToLayer(mrt::String* layerName);
    // 0 for the empty name or one that no sorting layer has.
    int32_t NameToID(mrt::String* name);
    int32_t GetLayerValueFromID(int32_t id);
    bool IsValid(int32_t id);
}

void RegisterTagManagerBindings();
