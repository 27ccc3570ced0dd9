#pragma once

// Lets animation curves drive a script component's enabled flag.

#include "Runtime/Transform/AnimationBinding.h"

inline constexpr int kMonoBehaviourBindingKind = 24;

class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    // 1 while enabled, else 0.
    float GetFloatValue(const BoundCurve& bound) const override;
    // Enabled for values beyond ±0.001.
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Only "m_Enabled", and not as an object-reference curve.
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override;
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return core::string(); }
};

// Made and registered when the animation module is present; idempotent.
// Also opens the binding cache's script-field route, which the destroy
// closes again.
void CreateMonoBehaviourAnimationBinding();
void DestroyMonoBehaviourAnimationBinding();
MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding();
