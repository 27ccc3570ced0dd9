#pragma once

// VezozEngine.AnimationCurve: a curve owned by the engine, created with the
// object and released with it.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Keyframe.h"

namespace VezozEngine
{
    class AnimationCurve final : public mrt::Object
    {
        MRT_CLASS(AnimationCurve, mrt::Object)
    public:
        using KeyArray = mrt::Array<Keyframe>;

        AnimationCurve();
        explicit AnimationCurve(mrt::Ref<KeyArray> keys);
        ~AnimationCurve() override;

        float Evaluate(float time);
        mrt::Ref<KeyArray> get_keys() { return GetKeys(); }
        void set_keys(mrt::Ref<KeyArray> keys) { SetKeys(std::move(keys)); }
        mrt::Ref<KeyArray> GetKeys();
        void SetKeys(mrt::Ref<KeyArray> keys);
        Keyframe get_Item(int32_t index) { return GetKey(index); }
        Keyframe GetKey(int32_t index);
        int32_t MoveKey(int32_t index, Keyframe key);
        int32_t get_length();
        void set_preWrapMode(int32_t mode);
        void set_postWrapMode(int32_t mode);

        // A straight line from (start time, start value) to (end time, end
        // value); one flat key when the times are equal.
        static mrt::Ref<AnimationCurve> Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

        bool Equals(const mrt::Object* other) const override;
        bool Equals(const mrt::Ref<AnimationCurve>& other) const;
        int32_t GetHashCode() const override;

        static void Bind(mrt::ClassBuilder<AnimationCurve>& c);

        // Must stay the first field: the engine reads the curve here.
        void* m_Ptr = nullptr;
    };

    void RegisterAnimationCurveClasses(mrt::Assembly& coreModule);
}
