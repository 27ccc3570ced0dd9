#pragma once

// Lets animation curves drive two renderer properties: the blend-shape
// weights of a skinned mesh renderer ("blendShape." and the channel's name)
// and the sprite of a sprite renderer (object-reference curves on
// "m_Sprite"). One binding of each per process, registered with the animation
// module when it is present.

#include "Runtime/Transform/AnimationBinding.h"

inline constexpr int kBlendShapeBindingKind = 20;
inline constexpr int kSpriteRendererBindingKind = 23;

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override;
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    core::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override;
};

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override;
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return core::string(); }
};

// The value type a sprite binding answers.
extern const AnimationValueType kAnimationSpriteValue;

// Module start and end: nothing without the animation module; a second
// registration does nothing.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding();
