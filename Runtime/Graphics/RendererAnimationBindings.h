#pragma once

// Lets animation curves drive renderer properties: the blend-shape weights of
// a skinned mesh renderer ("blendShape." and the channel's name), the sprite
// of a sprite renderer (object-reference curves on "m_Sprite"), the material
// in each slot of any renderer ("m_Materials.Array.data[N]"), material
// property values written into the renderer's own property block
// ("material._Color.a", "material._Glossiness") and the renderer's
// "m_ReceiveShadows" and "m_SortingOrder". One binding of each per process,
// registered with the animation module when it is present.

#include "Runtime/Transform/AnimationBinding.h"

inline constexpr int kBlendShapeBindingKind = 20;
inline constexpr int kRendererBindingKind = 21;
inline constexpr int kRendererMaterialBindingKind = 22;
inline constexpr int kSpriteRendererBindingKind = 23;
inline constexpr int kRendererPropertyBindingKind = 26;

class FloatPropertyAnimationBinding;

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

// Material references by slot: the attribute is the slot index.
class RendererAnimationBinding : public IAnimationBinding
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

// Material property values. The attribute keeps the property in its low 28
// bits (the name's hash in the generic binding, the property id once bound),
// the component in bits 28-29 and the kind in bits 30-31.
enum RendererMaterialPropertyKind : uint32_t
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
    kMaterialPropertyNone = 3,
};
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override;
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return core::string(); }
};

// The value type a sprite binding answers.
extern const AnimationValueType kAnimationSpriteValue;
// The value type of a material slot.
extern const AnimationValueType kAnimationMaterialValue;

// Module start and end: nothing without the animation module; a second
// registration does nothing.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding();
RendererAnimationBinding* GetRendererAnimationBinding();
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding();
FloatPropertyAnimationBinding* GetRendererPropertyAnimationBinding();

// Legacy animation's writer of material curves (kinds 14 float, 15 colour or
// vector component, 16 texture scale and offset): into the renderer's own
// instance of the slot's material, made on the first write. False for a slot
// the renderer does not have.
bool WriteRendererMaterialCurve(const BoundCurve& record, float value);
