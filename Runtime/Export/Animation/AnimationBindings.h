#pragma once

// The internal calls of the animation module's managed classes: the legacy
// Animation and its states, the Animator and AnimationClip.

#include "Runtime/Utilities/CoreString.h"

class AnimationClip;
template<class T>
class AnimationCurveTpl;
typedef AnimationCurveTpl<float> AnimationCurve;
namespace mrt
{
class Object;
}

void RegisterAnimationBindings();

// A new clip for a script's `new AnimationClip()`: its own instance id,
// reset, bound to the managed object and awoken as made by code.
AnimationClip* CreateClipForScript(mrt::Object* managedClip);

// A script's AnimationClip.SetCurve: the managed type names the curve's
// engine type and, for a script class, the loaded script of that class.
// Without such a script the clip stays as it was ("The script class
// couldn't be found").
void SetClipCurve(AnimationClip& clip, const core::string& relativePath, mrt::Object* type,
                  const core::string& propertyName, const AnimationCurve* curve);
