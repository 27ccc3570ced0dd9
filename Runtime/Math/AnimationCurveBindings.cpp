#include "Runtime/Math/AnimationCurveBindings.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationKeyframeArrays.h"

namespace AnimationCurveBindings
{
AnimationCurve* Internal_Create(const Keyframe* keys, int count)
{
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

void Internal_Destroy(AnimationCurve* curve)
{
    if (curve == nullptr)
        return;
    curve->~AnimationCurve();
    FreeWithLabel(curve, kMemNewDelete);
}

bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return AnimationCurve::IsEqual(*a, *b);
}

void SetKeys(AnimationCurve& curve, const Keyframe* keys, int count)
{
    if (keys == nullptr || count < 0)
        count = 0;
    KeyframeArrayAssign(curve.m_Curve, keys, keys + count);
    curve.RemoveInvalidKeys();
    curve.InvalidateCache();
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

KeyframeArrayView GetKeys(const AnimationCurve& curve)
{
    return KeyframeArrayView{curve.m_Curve.empty() ? nullptr : curve.m_Curve.data(), curve.m_Curve.size()};
}

Keyframe GetKey(const AnimationCurve& curve, int index, ScriptingBindingException* exception)
{
    if (index >= 0 && index < curve.GetKeyCount())
        return curve.GetKey(index);
    if (exception != nullptr)
        exception->Set(kIndexOutOfRangeBindingException, "GetKey");
    return Keyframe(0.0f, 0.0f);
}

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
