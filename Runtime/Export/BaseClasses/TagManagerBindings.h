#pragma once

// Internal calls of VezozEngine.LayerMask and VezozEngine.SortingLayer: name
// lookups in the tag manager, declared by their list. An unknown layer name
// gives -1; the empty or an unknown sorting-layer name gives id 0.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/LayerMask.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

