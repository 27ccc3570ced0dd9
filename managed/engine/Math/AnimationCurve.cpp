/*
 * Wraps a curve that lives in the engine. The constructor creates the native curve, the destructor
 * releases it, and the methods in between forward to engine calls, so no keys are kept on the
 * managed side. Most calls pass the object itself, and the engine finds the curve through m_Ptr;
 * equality and destruction pass that pointer directly.
 */
#include "managed/engine/Math/AnimationCurve.h"

// Has to come before the include below, which takes its list of engine calls from this name.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnimationCurve.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // Passes a null key array on, so the engine's create call receives a null pointer instead of
    // an empty array.
    AnimationCurve::AnimationCurve() : AnimationCurve(nullptr) {}

    AnimationCurve::AnimationCurve(mrt::Ref<KeyArray> keys) : m_Ptr(icall::AnimationCurve::Internal_Create(keys.Get())) {}

    AnimationCurve::~AnimationCurve()
    {
        // Bound code can reach m_Ptr as a field, so it may be null by the time the object is
        // destroyed.
        if (m_Ptr != nullptr)
            icall::AnimationCurve::Internal_Destroy(m_Ptr);
    }

    float AnimationCurve::Evaluate(float time) { return icall::AnimationCurve::Evaluate(this, time); }

    mrt::Ref<AnimationCurve::KeyArray> AnimationCurve::GetKeys()
    {
        // The engine returns an untyped object, which is cast to the key array type before it is
        // handed out.
        return mrt::Cast<KeyArray>(mrt::Ref<mrt::Object>(icall::AnimationCurve::GetKeys(this)));
    }

    void AnimationCurve::SetKeys(mrt::Ref<KeyArray> keys) { icall::AnimationCurve::SetKeys(this, keys.Get()); }

    Keyframe AnimationCurve::GetKey(int32_t index)
    {
        // The engine writes the key through the pointer; starting from a zeroed one means no field
        // is left undefined.
        Keyframe key{};
        icall::AnimationCurve::GetKey_Injected(this, index, &key);
        return key;
    }

    // The key is a by-value copy, so the address given to the engine is valid only during the
    // call.
    int32_t AnimationCurve::MoveKey(int32_t index, Keyframe key) { return icall::AnimationCurve::MoveKey_Injected(this, index, &key); }
    int32_t AnimationCurve::get_length() { return icall::AnimationCurve::get_length(this); }
    void AnimationCurve::set_preWrapMode(int32_t mode) { icall::AnimationCurve::set_preWrapMode(this, mode); }
    void AnimationCurve::set_postWrapMode(int32_t mode) { icall::AnimationCurve::set_postWrapMode(this, mode); }

    mrt::Ref<AnimationCurve> AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
    {
        mrt::Ref<KeyArray> keys;
        // Equal times would make the slope below divide by zero, so they get a single key with
        // flat tangents.
        if (timeStart == timeEnd)
        {
            keys = KeyArray::New(1);
            (*keys)[0] = Keyframe(timeStart, valueStart, 0.0f, 0.0f);
        }
        else
        {
            // The slope goes on the two sides that face each other, which makes the segment
            // straight. From time 0, value 1 to time 2, value 5 it is 4 / 2 = 2.
            const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
            keys = KeyArray::New(2);
            (*keys)[0] = Keyframe(timeStart, valueStart, 0.0f, slope);
            (*keys)[1] = Keyframe(timeEnd, valueEnd, slope, 0.0f);
        }
        return mrt::New<AnimationCurve>(keys);
    }

    bool AnimationCurve::Equals(const mrt::Object* other) const
    {
        if (other == nullptr)
            return false;
        if (other == this)
            return true;
        // The classes must match exactly; this is what makes the static_cast below valid.
        if (other->GetClass() != GetClass())
            return false;
        return Equals(mrt::Ref<AnimationCurve>(const_cast<AnimationCurve*>(static_cast<const AnimationCurve*>(other))));
    }

    bool AnimationCurve::Equals(const mrt::Ref<AnimationCurve>& other) const
    {
        if (!other)
            return false;
        // Two objects on the same engine curve are equal without asking the engine, and so are two
        // with null pointers.
        if (other.Get() == this || other->m_Ptr == m_Ptr)
            return true;
        return icall::AnimationCurve::Internal_Equals(m_Ptr, other->m_Ptr);
    }

    int32_t AnimationCurve::GetHashCode() const
    {
        // Built from the engine curve's address, not from its keys; a 64-bit pointer is cut to its
        // low 32 bits.
        return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_Ptr));
    }

    void AnimationCurve::Bind(mrt::ClassBuilder<AnimationCurve>& c)
    {
        c.Field("m_Ptr", &AnimationCurve::m_Ptr);
        c.Method("Evaluate", &AnimationCurve::Evaluate);
        c.Method("get_keys", &AnimationCurve::get_keys);
        c.Method("set_keys", &AnimationCurve::set_keys);
        c.Method("get_length", &AnimationCurve::get_length);
        c.Method("Linear", &AnimationCurve::Linear);
    }

    void RegisterAnimationCurveClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<AnimationCurve>("VezozEngine", "AnimationCurve");
    }
}
