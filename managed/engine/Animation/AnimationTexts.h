/*
 * Plain texts with no code behind them. Being inline constexpr, each pointer can be defined in
 * this header and still be one entity in however many source files include it.
 */
#pragma once

// The fixed messages of the animation module's managed checks: one per
// playable type and check.

namespace VezozEngine::AnimationTexts
{
    inline constexpr const char* kNotLayerMixer = "The handle is not of an AnimationLayerMixerPlayable.";
    inline constexpr const char* kNotMixer = "The handle is not of an AnimationMixerPlayable.";
    inline constexpr const char* kNotMotionXToDelta = "The handle is not of an AnimationMotionXToDeltaPlayable.";
    inline constexpr const char* kNotOffset = "The handle is not of an AnimationOffsetPlayable.";
    inline constexpr const char* kNotPose = "The handle is not of an AnimationPosePlayable.";
    inline constexpr const char* kNotRemoveScale = "The handle is not of an AnimationRemoveScalePlayable.";
    inline constexpr const char* kNotScript = "The handle is not of an AnimationScriptPlayable.";
    inline constexpr const char* kNotController = "The handle is not of an AnimatorControllerPlayable.";
    // This text concerns state and not kind: AssignHandle refuses a second handle once the value
    // holds a valid one, even a handle that is itself a controller playable's.
    inline constexpr const char* kControllerAlreadySet =
        "This AnimatorControllerPlayable already holds a playable; a new one cannot be assigned.";
}
