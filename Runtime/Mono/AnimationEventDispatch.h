#pragma once

// Delivers a clip's animation event to the script components of the game
// object that plays it: every behaviour with a method of the event's name is
// called, with the one argument its parameter type asks for. The animation
// area fires events through here, as script components sit above it.

#include "Runtime/Animation/AnimationEvent.h"

struct AnimatorStateInfo;
struct AnimatorClipInfo;
namespace Vezoz
{
class Component;
}

inline constexpr const char* kAnimationEventSignatureError =
    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
    "parameter can only be: string, float, int, enum, Object and AnimationEvent.";

// False only when the component's game object is inactive in the hierarchy
// (nothing is called); true also when no method was found or a call threw
// (the invocation logs it). The senders are set on the event for each call
// and cleared after it.
bool FireEvent(AnimationEvent& event, Vezoz::Component& component, const void* stateSender,
               const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);
