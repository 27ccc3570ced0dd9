#pragma once

// Lets animation curves drive a RectTransform's layout values by property
// name ("m_AnchoredPosition.x", "m_SizeDelta.y", ...): one binding per
// process, registered with the animation module for the RectTransform type.

#include "Runtime/Transform/AnimationBinding.h"

class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    RectTransformPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override { return m_Properties.GetFloatValue(bound); }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        m_Properties.SetFloatValue(bound, value);
    }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override
    {
        return m_Properties.GenerateBinding(propertyName, pptrCurve, binding);
    }
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding,
                                        BoundCurve& bound) const override
    {
        return m_Properties.BindValue(target, binding, bound);
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override
    {
        return core::string(kMemString);
    }
    core::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return core::string(kMemString); }

private:
    GenericPropertyBindingT<16> m_Properties;
};

// The class initialisation makes and registers the binding (binding kind 28)
// when the animation module is present; the clean-up withdraws and frees it.
inline constexpr int kRectTransformBindingKind = 28;
void CreateRectTransformAnimationBinding();
void DestroyRectTransformAnimationBinding();
RectTransformPropertyBinding* GetRectTransformAnimationBinding();
