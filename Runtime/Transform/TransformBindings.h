#pragma once

// The native side of VezozEngine.Transform and VezozEngine.RectTransform:
// each binding unwraps its receiver (a destroyed or missing native object
// raises NullReferenceException) and forwards to the transform operation.
// Value types travel by address in their managed layout (Vector2, Vector3,
// Quaternion, Matrix4x4 and Rect share the engine's float layouts).

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace TransformBindings
{
    void get_position_Injected(mrt::Object* self, void* ret);
    void set_position_Injected(mrt::Object* self, void* value);
    void get_localPosition_Injected(mrt::Object* self, void* ret);
    void set_localPosition_Injected(mrt::Object* self, void* value);
    void get_rotation_Injected(mrt::Object* self, void* ret);
    void set_rotation_Injected(mrt::Object* self, void* value);
    void get_localRotation_Injected(mrt::Object* self, void* ret);
    void set_localRotation_Injected(mrt::Object* self, void* value);
    void get_localScale_Injected(mrt::Object* self, void* ret);
    void set_localScale_Injected(mrt::Object* self, void* value);
    void get_lossyScale_Injected(mrt::Object* self, void* ret);
    void get_localToWorldMatrix_Injected(mrt::Object* self, void* ret);
    void get_worldToLocalMatrix_Injected(mrt::Object* self, void* ret);
    void TransformPoint_Injected(mrt::Object* self, void* point, void* ret);
    void InverseTransformPoint_Injected(mrt::Object* self, void* point, void* ret);
    void TransformDirection_Injected(mrt::Object* self, void* direction, void* ret);
    void InverseTransformVector_Injected(mrt::Object* self, void* vector, void* ret);
    void Internal_LookAt_Injected(mrt::Object* self, void* worldPosition, void* worldUp);
    ScriptingObjectPtr GetParent(mrt::Object* self);
    void SetParent(mrt::Object* self, mrt::Object* parent, bool worldPositionStays);
    ScriptingObjectPtr GetRoot(mrt::Object* self);
    int32_t get_childCount(mrt::Object* self);
    // Outside 0..childCount-1: VezozException "Transform child out of bounds".
    ScriptingObjectPtr GetChild(mrt::Object* self, int32_t index);
    void DetachChildren(mrt::Object* self);
    void SetAsFirstSibling(mrt::Object* self);
    void SetAsLastSibling(mrt::Object* self);
    void SetSiblingIndex(mrt::Object* self, int32_t index);
    int32_t GetSiblingIndex(mrt::Object* self);
    // A null parent raises ArgumentNullException for "parent".
    bool IsChildOf(mrt::Object* self, mrt::Object* parent);
    ScriptingObjectPtr FindRelativeTransformWithPath(mrt::Object* transform, mrt::String* path, bool isActiveOnly);
    bool get_hasChanged(mrt::Object* self);
    void set_hasChanged(mrt::Object* self, bool value);
}

namespace RectTransformBindings
{
    void get_rect_Injected(mrt::Object* self, void* ret);
    void get_anchorMin_Injected(mrt::Object* self, void* ret);
    void set_anchorMin_Injected(mrt::Object* self, void* value);
    void get_anchorMax_Injected(mrt::Object* self, void* ret);
    void set_anchorMax_Injected(mrt::Object* self, void* value);
    void get_anchoredPosition_Injected(mrt::Object* self, void* ret);
    void set_anchoredPosition_Injected(mrt::Object* self, void* value);
    void get_sizeDelta_Injected(mrt::Object* self, void* ret);
    void set_sizeDelta_Injected(mrt::Object* self, void* value);
    void get_pivot_Injected(mrt::Object* self, void* ret);
    void set_pivot_Injected(mrt::Object* self, void* value);
}

// Registers the bindings above under "VezozEngine.Transform::<name>" and
// "VezozEngine.RectTransform::<name>".
void RegisterTransformBindings();
