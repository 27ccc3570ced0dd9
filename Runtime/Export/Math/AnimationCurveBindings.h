#pragma once

// Native side of the scripting API's AnimationCurve: the managed object keeps
// the address of a native float curve that it owns.

#include <cstddef>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/ScriptingBindingException.h"

// Keys of a curve as managed code receives them; the view does not own them.
struct KeyframeArrayView
{
    const Keyframe* data;
    size_t size;
};

// The curve operations the internal calls forward to.
namespace AnimationCurveOperations
{
// A new curve under "NewDelete" with Clamp wrap modes and rotation order 4,
// holding the given keys as SetKeys stores them.
AnimationCurve* Internal_Create(const Keyframe* keys, int count);
// Frees the key array, then the curve; a missing curve is ignored.
void Internal_Destroy(AnimationCurve* curve);
bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b);
// Copies the keys, drops those with a non-finite time or value and sorts by
// time; equal times are kept.
void SetKeys(AnimationCurve& curve, const Keyframe* keys, int count);
KeyframeArrayView GetKeys(const AnimationCurve& curve);
// The default key and an IndexOutOfRangeException "GetKey" for a bad index.
Keyframe GetKey(const AnimationCurve& curve, int index, ScriptingBindingException* exception);
// 0 and an IndexOutOfRangeException "MoveKey" for a bad index.
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key, ScriptingBindingException* exception);
int GetKeyCount(const AnimationCurve& curve);
void SetPreInfinity(AnimationCurve& curve, int wrapMode);
void SetPostInfinity(AnimationCurve& curve, int wrapMode);
int GetPreInfinity(const AnimationCurve& curve);
int GetPostInfinity(const AnimationCurve& curve);
}


#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnimationCurve.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
