#pragma once

// Turning a clip's editable curves into the stores the sampler reads. Each
// curve goes to the streamed store (keys kept), the dense store (sampled at
// every frame of the clip's rate) or the constant store (one value), by
// rules that weigh the bytes of its keys against the frames it spans; float
// curves on Transform are refused. Within a store curves are laid out
// positions, rotations, Euler angles, scales, floats, object curves, each
// taking consecutive value slots.

#include <cstdint>

#include "Runtime/Animation/constants/ClipCurveRecords.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Transform/AnimationBinding.h"
#include "Runtime/Utilities/DynamicArray.h"

enum ClipCurveStore : int
{
    kClipCurveDropped = -1,
    kClipCurveStreamed = 0,
    kClipCurveDense = 1,
    kClipCurveConstant = 2
};

inline constexpr int32_t kTransformPersistentTypeID = 4;
inline constexpr int32_t kAnimatorPersistentTypeID = 95;
// Custom type of a binding whose attribute is one of the animator's own
// curve slots.
inline constexpr uint8_t kAnimatorCurveCustomType = 8;
inline constexpr uint32_t kAnimatorCurveSlotCount = 200;

// The value slots a compiled clip gives a binding's curve: 4 for a
// rotation, 3 for a position, Euler or scale curve, 1 for anything else
// (only Transform curves take more than one).
inline uint32_t GetBindingValueCount(const GenericBinding& binding)
{
    if (binding.typeID != kTransformPersistentTypeID)
        return 1;
    switch (binding.attribute)
    {
        case 2: return 4;
        case 1:
        case 3:
        case 4: return 3;
        default: return 1;
    }
}

inline constexpr const char* kGenericCurveOnTransformMessage =
    "Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.";

// The store a curve belongs in; dropped for a curve without keys or with a
// first or last time that is not finite.
ClipCurveStore ClassifyVector3Curve(const AnimationCurveVector3& curve, float sampleRate, bool forceStreamed);
ClipCurveStore ClassifyQuaternionCurve(const AnimationCurveQuaternion& curve, float sampleRate, bool forceStreamed);
ClipCurveStore ClassifyFloatCurve(const AnimationCurve& curve, float sampleRate, bool forceStreamed);

class ClipBuilder
{
public:
    enum Kind
    {
        kPosition,
        kRotation,
        kEuler,
        kScale,
        kFloat,
        kObject,
        kKindCount
    };

    // forceStreamed keeps every curve's keys (the clip's high-quality
    // setting).
    ClipBuilder(float sampleRate, bool forceStreamed, bool hasEvents);

    // Each returns the store the curve went to.
    ClipCurveStore AddPositionCurve(const AnimationCurveVector3& curve, const GenericBinding& binding);
    ClipCurveStore AddRotationCurve(const AnimationCurveQuaternion& curve, const GenericBinding& binding);
    ClipCurveStore AddEulerCurve(const AnimationCurveVector3& curve, const GenericBinding& binding);
    ClipCurveStore AddScaleCurve(const AnimationCurveVector3& curve, const GenericBinding& binding);
    // Refused with a warning when the binding's component is Transform.
    ClipCurveStore AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding);
    // Always streamed, as list indices; dropped silently without keys or on
    // Transform.
    ClipCurveStore AddObjectCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding);

    // Value slots and key values of one store.
    uint32_t GetCurveCount(ClipCurveStore store) const;
    uint32_t GetValueCount(ClipCurveStore store) const;
    uint64_t GetBindingCount() const;
    bool IsEmpty() const;
    float GetStartTime() const { return m_StartTime; }
    float GetStopTime() const { return m_StopTime; }
    // Per animator curve slot the index of its curve among all of the
    // clip's, -1 when none drives it; filled by Assemble.
    const int32_t* GetAnimatorCurveIndices() const { return m_AnimatorCurveIndices; }

    // Writes the three stores into the clip (from the allocator), the
    // bindings (streamed, dense, constant) and the object references the
    // object curves index. False when the allocator gives nothing.
    bool Assemble(Clip& clip, AnimationClipBindingConstant& bindings, RuntimeBaseAllocator& allocator);

private:
    struct Entry
    {
        const void* curve;
        GenericBinding binding;
        uint32_t keys;
    };
    struct Group
    {
        dynamic_array<Entry> kinds[kKindCount];
    };

    void Accept(ClipCurveStore store, Kind kind, const void* curve, const GenericBinding& binding, uint32_t keys,
                float first, float last);
    template<class T>
    ClipCurveStore AddCurve(ClipCurveStore store, Kind kind, const AnimationCurveTpl<T>& curve,
                            const GenericBinding& binding);
    void ComputeAnimatorCurveIndices();

    Group m_Groups[3];
    int32_t m_AnimatorCurveIndices[kAnimatorCurveSlotCount];
    bool m_HasEvents;
    bool m_ForceStreamed;
    float m_StartTime;
    float m_StopTime;
    float m_SampleRate;
};
