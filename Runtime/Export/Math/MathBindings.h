#pragma once

// Internal calls of the core module's small value and handle classes that
// reach the engine's math: Mathf, Quaternion, Matrix4x4, RectOffset and
// Gradient, declared by their managed classes' lists. Value types travel by
// address in their managed layout, which is the engine's float layout.
//
// MathfBindings::NextPowerOfTwo: 0 for 0, 1 for 1, 8 for 5 and 0 above 2^31.
// QuaternionBindings::Inverse_Injected: the conjugate, no normalisation.
// QuaternionBindings::Internal_ToEulerRad_Injected: normalised first (the
//   identity below a length of 1e-5), rotation order 4.
// QuaternionBindings::LookRotation_Injected: without a look rotation, the
//   turn of +z onto a forward longer than 1e-5, else the log "Look rotation
//   viewing vector is zero" and the identity.
// RectOffsetBindings: a receiver without a record raises
//   ArgumentNullException for "_vezoz_self".

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The rect offset record a managed RectOffset owns or borrows.
struct RectOffsetRecord
{
    int32_t left, right, top, bottom;
};

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Mathf.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Quaternion.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Matrix4x4.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/RectOffset.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Gradient.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

