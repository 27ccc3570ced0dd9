/*
 * Exposes a light's settings to animation as a table of names, each paired with a getter and a
 * setter. Getters read the light's current record; setters go through Light's own methods and
 * never write the record directly, since other holders may share it. Registering fills the table
 * and then hands it to the animation module, which gets a raw pointer. Unregistering therefore
 * withdraws that pointer before the table is destroyed.
 */
#include "Runtime/Camera/Light/LightAnimationBindings.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Transform/AnimationBinding.h"

namespace
{
    // Owned by this file; non-null exactly while the binding exists, which also guards against
    // building it twice.
    FloatPropertyAnimationBinding* s_LightBinding = nullptr;

    // The cast is unchecked. It holds because the binding is registered for the Light type alone,
    // so targets must be lights.
    Light& LightOf(Object& target) { return static_cast<Light&>(target); }
    const LightSharedData& LightDataOf(Object& target) { return LightOf(target).GetLightData(); }

    template<int Channel>
    float GetLightColorChannel(Object& t)
    {
        const ColorRGBAf& c = LightOf(t).GetColor();
        const float channels[4] = {c.r, c.g, c.b, c.a};
        return channels[Channel];
    }
    template<int Channel>
    void SetLightColorChannel(Object& t, float value)
    {
        // Works on a copy of the whole colour, so the other three channels go back unchanged:
        // driving red to 0.5 on (1, 1, 1, 1) stores (0.5, 1, 1, 1).
        ColorRGBAf c = LightOf(t).GetColor();
        float* channels[4] = {&c.r, &c.g, &c.b, &c.a};
        *channels[Channel] = value;
        LightOf(t).SetColor(c);
    }

    float GetLightCookieSize(Object& t) { return LightDataOf(t).m_CookieSize; }
    void SetLightCookieSize(Object& t, float v) { LightOf(t).SetAnimatedSetting(&LightSharedData::m_CookieSize, v, true, true); }
    float GetLightDrawHalo(Object& t) { return LightDataOf(t).m_DrawHalo ? 1.0f : 0.0f; }
    // A curve carries the switch as a float, so anything further than 0.001 from zero counts as
    // on: 1 and -1 draw the halo, 0.0005 does not.
    void SetLightDrawHalo(Object& t, float v) { LightOf(t).SetDrawHalo(std::abs(v) > 0.001f); }
    float GetLightIntensity(Object& t) { return LightOf(t).GetIntensity(); }
    void SetLightIntensity(Object& t, float v) { LightOf(t).SetIntensity(v); }
    // Area lights answer the range their size gives them.
    float GetLightRangeValue(Object& t) { return LightDataOf(t).GetLightRange(); }
    void SetLightRangeValue(Object& t, float v)
    {
        // Validation is not asked for here, so the lower bound is applied by hand: -3 is stored as
        // 0. For area lights the value still lands in m_Range, which the getter does not read for
        // them.
        LightOf(t).SetAnimatedSetting(&LightSharedData::m_Range, std::max(v, 0.0f), false, true);
    }
    // The field is a template argument, so each shadow setting gets a plain function with the same
    // signature as the other getters.
    template<float ShadowSettings::*Field>
    float GetLightShadowValue(Object& t) { return LightDataOf(t).m_Shadows.*Field; }
    template<float ShadowSettings::*Field>
    void SetLightShadowValue(Object& t, float v) { LightOf(t).SetAnimatedShadowSetting(Field, v); }
    float GetLightSpotAngle(Object& t) { return LightDataOf(t).m_SpotAngle; }
    void SetLightSpotAngle(Object& t, float v) { LightOf(t).SetAnimatedSetting(&LightSharedData::m_SpotAngle, v, true, true); }
    float GetLightColorTemperature(Object& t) { return LightDataOf(t).m_ColorTemperature; }
    void SetLightColorTemperature(Object& t, float v)
    {
        LightOf(t).SetAnimatedSetting(&LightSharedData::m_ColorTemperature, v, false, false);
    }
}

void RegisterLightAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_LightBinding != nullptr)
        return;
    // Placement new into labelled memory: the object must later be destroyed by an explicit
    // destructor call and freed with the same label, not with delete.
    s_LightBinding = new (AllocateWithLabel(sizeof(FloatPropertyAnimationBinding), kMemAnimation,
                                            alignof(FloatPropertyAnimationBinding))) FloatPropertyAnimationBinding();
    GenericPropertyBindingT<16>& table = s_LightBinding->GetProperties();
    // Curves find a setting by these exact strings, so renaming one cuts off the curves that use
    // it.
    table.AddProperty("m_Color.r", &kAnimationFloatValue, GetLightColorChannel<0>, SetLightColorChannel<0>);
    table.AddProperty("m_Color.g", &kAnimationFloatValue, GetLightColorChannel<1>, SetLightColorChannel<1>);
    table.AddProperty("m_Color.b", &kAnimationFloatValue, GetLightColorChannel<2>, SetLightColorChannel<2>);
    table.AddProperty("m_Color.a", &kAnimationFloatValue, GetLightColorChannel<3>, SetLightColorChannel<3>);
    table.AddProperty("m_CookieSize", &kAnimationFloatValue, GetLightCookieSize, SetLightCookieSize);
    table.AddProperty("m_DrawHalo", &kAnimationBoolValue, GetLightDrawHalo, SetLightDrawHalo);
    table.AddProperty("m_Intensity", &kAnimationFloatValue, GetLightIntensity, SetLightIntensity);
    table.AddProperty("m_Range", &kAnimationFloatValue, GetLightRangeValue, SetLightRangeValue);
    table.AddProperty("m_Shadows.m_Strength", &kAnimationFloatValue, GetLightShadowValue<&ShadowSettings::m_Strength>,
                      SetLightShadowValue<&ShadowSettings::m_Strength>);
    table.AddProperty("m_Shadows.m_Bias", &kAnimationFloatValue, GetLightShadowValue<&ShadowSettings::m_Bias>,
                      SetLightShadowValue<&ShadowSettings::m_Bias>);
    table.AddProperty("m_Shadows.m_NormalBias", &kAnimationFloatValue, GetLightShadowValue<&ShadowSettings::m_NormalBias>,
                      SetLightShadowValue<&ShadowSettings::m_NormalBias>);
    table.AddProperty("m_Shadows.m_NearPlane", &kAnimationFloatValue, GetLightShadowValue<&ShadowSettings::m_NearPlane>,
                      SetLightShadowValue<&ShadowSettings::m_NearPlane>);
    table.AddProperty("m_SpotAngle", &kAnimationFloatValue, GetLightSpotAngle, SetLightSpotAngle);
    table.AddProperty("m_ColorTemperature", &kAnimationFloatValue, GetLightColorTemperature, SetLightColorTemperature);
    // Handed over last, once every property is in the table.
    animation->RegisterAnimationBinding(Light::GetTypeStatic(), kLightBindingKind, s_LightBinding);
}

void UnregisterLightAnimationBindings()
{
    if (s_LightBinding == nullptr)
        return;
    // Registering null under the same type and kind replaces the pointer before its memory goes.
    // Without the module the binding is still freed.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(Light::GetTypeStatic(), kLightBindingKind, nullptr);
    s_LightBinding->~FloatPropertyAnimationBinding();
    FreeWithLabel(s_LightBinding, kMemAnimation);
    // Back to null, so a later registration can build a new binding.
    s_LightBinding = nullptr;
}

FloatPropertyAnimationBinding* GetLightAnimationBinding() { return s_LightBinding; }
