#pragma once

// The native side of VezozEngine.Time, VezozEngine.Input and the input-related
// calls of VezozEngine.GUIUtility and VezozEngine.Application, declared by
// the managed classes' internal-call lists. Value types travel by address in
// their managed layout (Vector2, Vector3 share the engine's float layouts);
// doubles of the clocks are narrowed to float. Key calls take 1..669 (0 is
// false, anything else raises "Invalid KeyCode enum."), mouse calls 0..6
// (else "Invalid mouse button index."). Touches answer from the touch
// table's published copy; no mouse is present.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Time.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Input.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Application.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
