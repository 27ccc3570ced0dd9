#pragma once

// Internal calls of the core module's small value and handle classes that
// reach the engine's math: Gradient, Matrix4x4, Quaternion, Mathf and
// RectOffset. Value types travel by address in their managed layout, which is
// the engine's float layout.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The rect offset record a managed RectOffset owns or borrows.
struct RectOffsetRecord
{
    int32_t left, right, top, bottom;
};

namespace MathBindings
{
    // 0 for 0, 1 for 1, 8 for 5 and 0 above 2^31 (the arithmetic wraps).
    int32_t NextPowerOfTwo(int32_t value);
    // The conjugate; no normalisation.
    void Inverse_Injected(void* rotation, void* result);
    // Normalised first (the identity below a length of 1e-5), order 4.
    void Internal_ToEulerRad_Injected(void* rotation, void* euler);
    void Internal_FromEulerRad_Injected(void* euler, void* rotation);
    void FromToRotation_Injected(void* from, void* to, void* rotation);
    // Without a look rotation: the turn of +z onto a forward longer than
    // 1e-5, else a log "Look rotation viewing vector is zero" and the identity.
    void LookRotation_Injected(void* forward, void* upwards, void* rotation);
    void TRS_Injected(void* position, void* rotation, void* scale, void* matrix);

    void* RectOffset_InternalCreate();
    void RectOffset_InternalDestroy(void* record);
    int32_t RectOffset_get_left(mrt::Object* self);
    int32_t RectOffset_get_right(mrt::Object* self);
    int32_t RectOffset_get_top(mrt::Object* self);
    int32_t RectOffset_get_bottom(mrt::Object* self);
    int32_t RectOffset_get_horizontal(mrt::Object* self);
    int32_t RectOffset_get_vertical(mrt::Object* self);
    void RectOffset_Remove_Injected(mrt::Object* self, void* rect, void* result);

    void* Gradient_Init();
    void Gradient_Cleanup(mrt::Object* self);
    bool Gradient_Internal_Equals(mrt::Object* self, void* other);
}

void RegisterMathBindings();
