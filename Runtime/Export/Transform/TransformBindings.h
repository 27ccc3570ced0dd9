#pragma once

// The native side of VezozEngine.Transform and VezozEngine.RectTransform,
// declared by the managed classes' internal-call lists: each binding unwraps
// its receiver (a destroyed or missing native object raises
// NullReferenceException) and forwards to the transform operation. Value
// types travel by address in their managed layout (Vector2, Vector3,
// Quaternion, Matrix4x4 and Rect share the engine's float layouts).

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Transform.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/RectTransform.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
