/*
 * Exposes float animation curves to managed code in two layers. The functions in the
 * AnimationCurveBindings namespace work on native curves and plain key pointers and report a bad
 * index through an exception record. The wrappers below them unpack managed objects and arrays,
 * call that layer or the curve itself, and turn a recorded error into a managed exception. Keys
 * cross as raw Keyframe records, so the native layout is part of the contract.
 * RegisterAnimationCurveBindings publishes the wrappers by name and has to run before managed code
 * can reach them.
 */
#include "Runtime/Math/AnimationCurveBindings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationKeyframeArrays.h"

namespace AnimationCurveBindings
{
// Builds the curve by placement new in labelled memory, so it must be released through
// Internal_Destroy and not by delete. Returns null when the allocation fails. The keys are copied,
// filtered and sorted by SetKeys, so the input may be unsorted, and a null array gives an empty
// curve.
AnimationCurve* Internal_Create(const Keyframe* keys, int count)
{
    // The alignment is at least 16 bytes, and more if the type itself asks for more.
    void* memory = AllocateWithLabel(sizeof(AnimationCurve), kMemNewDelete, alignof(AnimationCurve) > 16 ? alignof(AnimationCurve) : 16);
    if (memory == nullptr)
        return nullptr;
    AnimationCurve* curve = new (memory) AnimationCurve(kMemDynamicArray);
    curve->m_PreInfinity = kInternalWrapModeClamp;
    curve->m_PostInfinity = kInternalWrapModeClamp;
    curve->m_RotationOrder = 4;
    SetKeys(*curve, keys, count);
    return curve;
}

// Undoes Internal_Create: the destructor runs first, because it needs the object's memory intact
// to release the key array, and the block then goes back under the label it was allocated with.
// Null is accepted and ignored.
void Internal_Destroy(AnimationCurve* curve)
{
    if (curve == nullptr)
        return;
    curve->~AnimationCurve();
    FreeWithLabel(curve, kMemNewDelete);
}

// The pointer test comes first, so two nulls are equal and a curve equals itself here even when it
// holds a NaN, which the field-by-field comparison would deny.
bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return AnimationCurve::IsEqual(*a, *b);
}

// Replaces all keys of the curve. Keys with a non-finite time or value are dropped and the rest
// are put in time order, so times 2, NaN, 0, 1 end up as 0, 1, 2.
void SetKeys(AnimationCurve& curve, const Keyframe* keys, int count)
{
    // A null array or a negative count means no keys, which clears the curve. It also keeps the
    // range below well formed, since adding 0 to a null pointer is allowed.
    if (keys == nullptr || count < 0)
        count = 0;
    KeyframeArrayAssign(curve.m_Curve, keys, keys + count);
    curve.RemoveInvalidKeys();
    curve.InvalidateCache();
    // Invalid keys have to be gone by now: a NaN time would break the strict ordering that
    // std::sort requires. Keys with equal times are all kept, but their relative order is
    // unspecified because the sort is not stable.
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // A cached segment holds the coefficients and time span of the old keys and would go on
    // answering for times inside that span.
    curve.InvalidateCache();
}

// Lends a view of the curve's own storage, null with size 0 when empty. It is usable only until
// the keys are next changed or the curve is destroyed.
KeyframeArrayView GetKeys(const AnimationCurve& curve)
{
    return KeyframeArrayView{curve.m_Curve.empty() ? nullptr : curve.m_Curve.data(), curve.m_Curve.size()};
}

// An index outside the keys yields a key at time 0 with value 0 and records the error, provided
// the caller passed a record.
Keyframe GetKey(const AnimationCurve& curve, int index, ScriptingBindingException* exception)
{
    if (index >= 0 && index < curve.GetKeyCount())
        return curve.GetKey(index);
    if (exception != nullptr)
        exception->Set(kIndexOutOfRangeBindingException, "GetKey");
    return Keyframe(0.0f, 0.0f);
}

// The 0 returned for a bad index is also a valid key index, so only the exception record tells the
// two apart.
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key, ScriptingBindingException* exception)
{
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

namespace
{
    // Seven fields of four bytes each. The wrappers read and write managed keys through this
    // struct directly, so a field added here without its managed twin would shift the data.
    static_assert(sizeof(Keyframe) == 28, "keys cross to managed code in place");

    AnimationCurve& Self(mrt::Object* self) { return *ScriptingBindingHandleSelf<AnimationCurve>(self); }

    // The managed array's keys, read in place.
    const Keyframe* BorrowKeys(mrt::ArrayBase* keys, int& count)
    {
        // A null array counts as empty. The element size is checked before the data is
        // reinterpreted, because the cast below would otherwise read elements of another size as
        // keys. The returned pointer refers to the managed array itself and is for immediate use.
        count = keys != nullptr ? ScriptingArrayLength(keys) : 0;
        if (keys != nullptr && keys->ElementSize() != static_cast<int32_t>(sizeof(Keyframe)))
            RaiseScriptingException(CreateArgumentException("keys are not Keyframe values"));
        return count > 0 ? static_cast<const Keyframe*>(keys->Data()) : nullptr;
    }

    void* Curve_Internal_Create(mrt::ArrayBase* keys)
    {
        int count;
        const Keyframe* data = BorrowKeys(keys, count);
        return AnimationCurveBindings::Internal_Create(data, count);
    }

    void Curve_Internal_Destroy(void* curve) { AnimationCurveBindings::Internal_Destroy(static_cast<AnimationCurve*>(curve)); }

    bool Curve_Internal_Equals(void* a, void* b)
    {
        return AnimationCurveBindings::Internal_Equals(static_cast<const AnimationCurve*>(a), static_cast<const AnimationCurve*>(b));
    }

    // Passes no cache record, so the curve's own cache is used and updated: evaluation writes to
    // the curve object.
    float Curve_Evaluate(mrt::Object* self, float time) { return Self(self).Evaluate(time); }

    int32_t Curve_MoveKey_Injected(mrt::Object* self, int32_t index, void* key)
    {
        // The native layer only records the error; the managed exception is raised here, once that
        // call has returned.
        ScriptingBindingException exception;
        const int result = AnimationCurveBindings::MoveKey(Self(self), index, *static_cast<const Keyframe*>(key), &exception);
        if (exception.IsSet())
            RaiseScriptingException(CreateManagedExceptionWithMessage("System", "IndexOutOfRangeException", exception.message));
        return result;
    }

    int32_t Curve_get_length(mrt::Object* self) { return AnimationCurveBindings::GetKeyCount(Self(self)); }

    void Curve_SetKeys(mrt::Object* self, mrt::ArrayBase* keys)
    {
        AnimationCurve& curve = Self(self);
        int count;
        const Keyframe* data = BorrowKeys(keys, count);
        AnimationCurveBindings::SetKeys(curve, data, count);
    }

    void Curve_GetKey_Injected(mrt::Object* self, int32_t index, void* key)
    {
        ScriptingBindingException exception;
        const Keyframe result = AnimationCurveBindings::GetKey(Self(self), index, &exception);
        // The key is copied out before the error is raised, so the caller's storage is filled even
        // for a bad index, then with the zero key.
        std::memcpy(key, &result, sizeof(Keyframe));
        if (exception.IsSet())
            RaiseScriptingException(CreateManagedExceptionWithMessage("System", "IndexOutOfRangeException", exception.message));
    }

    ScriptingArrayPtr Curve_GetKeys(mrt::Object* self)
    {
        const KeyframeArrayView keys = AnimationCurveBindings::GetKeys(Self(self));
        ScriptingClassPtr keyframeClass = mrt::Registry::Get().FindClass("VezozEngine.CoreModule.dll", "VezozEngine", "Keyframe");
        if (keyframeClass == nullptr)
            RaiseScriptingException(CreateManagedExceptionWithMessage("System", "MissingMemberException", "VezozEngine.Keyframe"));
        // An empty curve gives an array of length 0, not null. The copy is then skipped, because
        // the view's data pointer is null.
        ScriptingArrayPtr array = ScriptingArrayNew(keyframeClass, sizeof(Keyframe), static_cast<int32_t>(keys.size));
        if (keys.size > 0)
            std::memcpy(array->Data(), keys.data, keys.size * sizeof(Keyframe));
        return array;
    }

    // The curve translates the managed wrap mode (0, 1, 2, 3, 4 to 3, 2, 1,
    // 2, 0; anything else 2) and resets its evaluation cache.
    void Curve_set_preWrapMode(mrt::Object* self, int32_t mode) { AnimationCurveBindings::SetPreInfinity(Self(self), mode); }
    void Curve_set_postWrapMode(mrt::Object* self, int32_t mode) { AnimationCurveBindings::SetPostInfinity(Self(self), mode); }
}

// Pairs each managed method name with its wrapper. The names ending in _Injected are those whose
// Keyframe travels through a pointer instead of by value.
void RegisterAnimationCurveBindings()
{
    RegisterIcall("VezozEngine.AnimationCurve::Internal_Create", &Curve_Internal_Create);
    RegisterIcall("VezozEngine.AnimationCurve::Internal_Destroy", &Curve_Internal_Destroy);
    RegisterIcall("VezozEngine.AnimationCurve::Internal_Equals", &Curve_Internal_Equals);
    RegisterIcall("VezozEngine.AnimationCurve::Evaluate", &Curve_Evaluate);
    RegisterIcall("VezozEngine.AnimationCurve::MoveKey_Injected", &Curve_MoveKey_Injected);
    RegisterIcall("VezozEngine.AnimationCurve::get_length", &Curve_get_length);
    RegisterIcall("VezozEngine.AnimationCurve::SetKeys", &Curve_SetKeys);
    RegisterIcall("VezozEngine.AnimationCurve::GetKey_Injected", &Curve_GetKey_Injected);
    RegisterIcall("VezozEngine.AnimationCurve::GetKeys", &Curve_GetKeys);
    RegisterIcall("VezozEngine.AnimationCurve::set_preWrapMode", &Curve_set_preWrapMode);
    RegisterIcall("VezozEngine.AnimationCurve::set_postWrapMode", &Curve_set_postWrapMode);
}
