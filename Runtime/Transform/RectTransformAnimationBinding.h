#pragma once

// Lets animation curves drive a RectTransform's layout values by property
// name ("m_AnchoredPosition.x", "m_SizeDelta.y", ...): one binding per
// process, registered with the animation module for the RectTransform type.

#include "Runtime/Transform/AnimationBinding.h"

class RectTransformPropertyBinding : public FloatPropertyAnimationBinding
{
public:
    RectTransformPropertyBinding();
};

// The class initialisation makes and registers the binding (binding kind 28)
// when the animation module is present; the clean-up withdraws and frees it.
inline constexpr int kRectTransformBindingKind = 28;
void CreateRectTransformAnimationBinding();
void DestroyRectTransformAnimationBinding();
RectTransformPropertyBinding* GetRectTransformAnimationBinding();
