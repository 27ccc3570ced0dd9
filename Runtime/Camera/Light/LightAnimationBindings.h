#pragma once

// Lets animation curves drive a light's settings by their stored names
// ("m_Color.r", "m_Intensity", "m_Range", "m_Shadows.m_Strength", ...): one
// table binding per process, registered with the animation module for the
// Light type (binding kind 25) when that module is present.

inline constexpr int kLightBindingKind = 25;

class FloatPropertyAnimationBinding;

// Run by the animation module's start; nothing without the module, and a
// second call does nothing.
void RegisterLightAnimationBindings();
// Withdraws and frees the binding.
void UnregisterLightAnimationBindings();
FloatPropertyAnimationBinding* GetLightAnimationBinding();
