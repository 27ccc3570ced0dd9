/*
 * Lets scripts create, edit, compare and evaluate native animation curves. The upper half works on
 * plain curves and reports a bad index through an exception record; the lower half resolves
 * managed receivers and arrays, forwards to it and turns a set record into a managed exception.
 * Keys cross the boundary as raw 28-byte values. Whichever path stores a whole key set goes
 * through SetKeys, which keeps the keys finite and ordered by time.
 */
#include "Runtime/Export/Math/AnimationCurveBindings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationKeyframeArrays.h"

namespace AnimationCurveOperations
{
AnimationCurve* Internal_Create(const Keyframe* keys, int count)
{
    // Alignment is at least 16 bytes: a type needing 8 gets 16, one needing 32 keeps 32.
    void* memory = AllocateWithLabel(sizeof(AnimationCurve), kMemNewDelete, alignof(AnimationCurve) > 16 ? alignof(AnimationCurve) : 16);
    if (memory == nullptr)
        return nullptr;
    // The label given here is for the curve's own key array; the curve object itself sits under
    // kMemNewDelete, and Internal_Destroy must free it with that label.
    AnimationCurve* curve = new (memory) AnimationCurve(kMemDynamicArray);
    // The fields are written directly because the constant is already in the internal numbering.
    // SetPreInfinity and SetPostInfinity expect managed wrap modes and would translate it a second
    // time.
    curve->m_PreInfinity = kInternalWrapModeClamp;
    curve->m_PostInfinity = kInternalWrapModeClamp;
    curve->m_RotationOrder = 4;
    SetKeys(*curve, keys, count);
    return curve;
}

void Internal_Destroy(AnimationCurve* curve)
{
    if (curve == nullptr)
        return;
    curve->~AnimationCurve();
    FreeWithLabel(curve, kMemNewDelete);
}

bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    // Two null curves are equal by this test, so it has to come before the null check.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return AnimationCurve::IsEqual(*a, *b);
}

void SetKeys(AnimationCurve& curve, const Keyframe* keys, int count)
{
    // A null array or a negative count means no keys, so the curve ends up empty rather than
    // unchanged. It also keeps the end pointer below valid.
    if (keys == nullptr || count < 0)
        count = 0;
    KeyframeArrayAssign(curve.m_Curve, keys, keys + count);
    // Invalid keys must go before the sort: a NaN time compares false with everything, which
    // breaks the ordering std::sort requires.
    curve.RemoveInvalidKeys();
    curve.InvalidateCache();
    // std::sort is not stable, so keys with equal times all survive but their relative order is
    // not guaranteed. Times 2, 0, 1 become 0, 1, 2.
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Sorting moves the keys, so nothing cached for an earlier order may remain.
    curve.InvalidateCache();
}

KeyframeArrayView GetKeys(const AnimationCurve& curve)
{
    // The view points into the curve's own storage and is good only until the keys change or the
    // curve is destroyed. An empty curve gives null and size 0.
    return KeyframeArrayView{curve.m_Curve.empty() ? nullptr : curve.m_Curve.data(), curve.m_Curve.size()};
}

Keyframe GetKey(const AnimationCurve& curve, int index, ScriptingBindingException* exception)
{
    if (index >= 0 && index < curve.GetKeyCount())
        return curve.GetKey(index);
    // The record is optional; a caller that passes null sees just the default key and cannot tell
    // it from a real key at time 0.
    if (exception != nullptr)
        exception->Set(kIndexOutOfRangeBindingException, "GetKey");
    return Keyframe(0.0f, 0.0f);
}

int MoveKey(AnimationCurve& curve, int index, const Keyframe& key, ScriptingBindingException* exception)
{
    // With three keys, indices 0 to 2 are accepted. The 0 returned on failure is also a valid
    // index, so callers must look at the exception record.
    if (index < 0 || index >= curve.GetKeyCount())
    {
        if (exception != nullptr)
            exception->Set(kIndexOutOfRangeBindingException, "MoveKey");
        return 0;
    }
    return curve.MoveKey(index, key);
}

int GetKeyCount(const AnimationCurve& curve)
{
    return curve.GetKeyCount();
}

void SetPreInfinity(AnimationCurve& curve, int wrapMode)
{
    curve.SetPreInfinity(wrapMode);
}

void SetPostInfinity(AnimationCurve& curve, int wrapMode)
{
    curve.SetPostInfinity(wrapMode);
}

int GetPreInfinity(const AnimationCurve& curve)
{
    return curve.GetPreInfinity();
}

int GetPostInfinity(const AnimationCurve& curve)
{
    return curve.GetPostInfinity();
}
}

#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnimationCurve.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // Arrays are read and filled by pointer and byte count, so a change in the size of Keyframe
    // has to be matched on the managed side.
    static_assert(sizeof(Keyframe) == 28, "keys cross to managed code in place");

    AnimationCurve& Self(mrt::Object* self) { return *ScriptingBindingHandleSelf<AnimationCurve>(self); }

    // The managed array's keys, read in place.
    const Keyframe* BorrowKeys(mrt::ArrayBase* keys, int& count)
    {
        count = keys != nullptr ? ScriptingArrayLength(keys) : 0;
        // The element size is checked even for an empty array, so an array of the wrong type
        // raises whatever its length. Without this check the pointer below would step through
        // foreign elements in 28-byte strides.
        if (keys != nullptr && keys->ElementSize() != static_cast<int32_t>(sizeof(Keyframe)))
            RaiseScriptingException(CreateArgumentException("keys are not Keyframe values"));
        return count > 0 ? static_cast<const Keyframe*>(keys->Data()) : nullptr;
    }
}

void* AnimationCurveBindings::Internal_Create(mrt::ArrayBase* keys)
{
    int count;
    const Keyframe* data = BorrowKeys(keys, count);
    return AnimationCurveOperations::Internal_Create(data, count);
}

void AnimationCurveBindings::Internal_Destroy(void* curve) { AnimationCurveOperations::Internal_Destroy(static_cast<AnimationCurve*>(curve)); }

bool AnimationCurveBindings::Internal_Equals(void* a, void* b)
{
    return AnimationCurveOperations::Internal_Equals(static_cast<const AnimationCurve*>(a), static_cast<const AnimationCurve*>(b));
}

float AnimationCurveBindings::Evaluate(mrt::Object* self, float time) { return Self(self).Evaluate(time); }

int32_t AnimationCurveBindings::MoveKey_Injected(mrt::Object* self, int32_t index, void* key)
{
    ScriptingBindingException exception;
    const int result = AnimationCurveOperations::MoveKey(Self(self), index, *static_cast<const Keyframe*>(key), &exception);
    // The exception is raised only after the curve operation has returned, which keeps that layer
    // free of managed exceptions.
    if (exception.IsSet())
        RaiseScriptingException(CreateManagedExceptionWithMessage("System", "IndexOutOfRangeException", exception.message));
    return result;
}

int32_t AnimationCurveBindings::get_length(mrt::Object* self) { return AnimationCurveOperations::GetKeyCount(Self(self)); }

void AnimationCurveBindings::SetKeys(mrt::Object* self, mrt::ArrayBase* keys)
{
    // The receiver is resolved first, so a bad receiver is reported ahead of a bad array.
    AnimationCurve& curve = Self(self);
    int count;
    const Keyframe* data = BorrowKeys(keys, count);
    AnimationCurveOperations::SetKeys(curve, data, count);
}

void AnimationCurveBindings::GetKey_Injected(mrt::Object* self, int32_t index, void* key)
{
    ScriptingBindingException exception;
    const Keyframe result = AnimationCurveOperations::GetKey(Self(self), index, &exception);
    // The key is written before the exception check, so on a bad index the output holds the
    // default key when the exception is raised.
    std::memcpy(key, &result, sizeof(Keyframe));
    if (exception.IsSet())
        RaiseScriptingException(CreateManagedExceptionWithMessage("System", "IndexOutOfRangeException", exception.message));
}

ScriptingArrayPtr AnimationCurveBindings::GetKeys(mrt::Object* self)
{
    const KeyframeArrayView keys = AnimationCurveOperations::GetKeys(Self(self));
    ScriptingClassPtr keyframeClass = mrt::Registry::Get().FindClass("VezozEngine.CoreModule.dll", "VezozEngine", "Keyframe");
    if (keyframeClass == nullptr)
        RaiseScriptingException(CreateManagedExceptionWithMessage("System", "MissingMemberException", "VezozEngine.Keyframe"));
    // The script gets its own copy, so editing the array does not alter the curve until it is
    // passed back to SetKeys. Three keys copy 84 bytes; an empty curve gives an empty array and
    // skips the copy from a null pointer.
    ScriptingArrayPtr array = ScriptingArrayNew(keyframeClass, sizeof(Keyframe), static_cast<int32_t>(keys.size));
    if (keys.size > 0)
        std::memcpy(array->Data(), keys.data, keys.size * sizeof(Keyframe));
    return array;
}

// The curve translates the managed wrap mode (0, 1, 2, 3, 4 to 3, 2, 1,
// 2, 0; anything else 2) and resets its evaluation cache.
void AnimationCurveBindings::set_preWrapMode(mrt::Object* self, int32_t mode) { AnimationCurveOperations::SetPreInfinity(Self(self), mode); }
// The far end uses the same translation as the near one: managed mode 1 is stored as 2, for
// example.
void AnimationCurveBindings::set_postWrapMode(mrt::Object* self, int32_t mode) { AnimationCurveOperations::SetPostInfinity(Self(self), mode); }

