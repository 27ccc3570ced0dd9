#pragma once

// Drives public fields of a managed object from a clip's float curves: each
// curve's attribute, read as a dotted path of field names, is bound once to
// a field of the object; every evaluation samples the curves and stores
// them. Bindings are not refreshed when the clip or the class changes.

#include <cstdint>

#include "Runtime/Animation/AnimatedPropertyEvaluator.h"
#include "Runtime/Director/Core/ScriptFieldBinding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/DynamicArray.h"

class AnimationClip;
struct FloatCurve;

class AnimatedPropertyEvaluator final : public IAnimatedPropertyEvaluator
{
public:
    AnimatedPropertyEvaluator() = default;
    ~AnimatedPropertyEvaluator() override;
    AnimatedPropertyEvaluator(const AnimatedPropertyEvaluator&) = delete;
    AnimatedPropertyEvaluator& operator=(const AnimatedPropertyEvaluator&) = delete;

    // Binds one curve on the target's class; false (nothing kept) when its
    // path names no boolean, float or double field.
    bool Bind(const FloatCurve& curve, mrt::Object* target);
    // Each value goes through WriteAnimatedFieldValue: floats and booleans
    // are stored, double fields are bound but left as they are. A null
    // object is left alone.
    void Evaluate(void* object, float time) override;
    size_t GetBoundCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        ScriptFieldBinding field;
        AnimationCurve curve{kMemAnimation};
    };
    dynamic_array<Entry*> m_Entries{kMemDynamicArray};
};

// An evaluator holding every float curve of the clip that binds on target.
AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(AnimationClip& clip, mrt::Object* target);
void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator* evaluator);
