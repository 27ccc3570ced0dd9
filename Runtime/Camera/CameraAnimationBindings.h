#pragma once

// Lets animation curves drive a camera's "field of view" and
// "m_FocalLength": one binding per process, registered with the animation
// module for the Camera type (binding kind 37) when that module is present.

inline constexpr int kCameraBindingKind = 37;

class FloatPropertyAnimationBinding;
class LevelGameManager;

// Called by the camera's class initialisation; a second call does nothing.
void RegisterCameraAnimationBindings();
// Called by its clean-up: withdraws and frees the binding.
void UnregisterCameraAnimationBindings();
FloatPropertyAnimationBinding* GetCameraAnimationBinding();

// The scene's occlusion-culling settings (manager slot 20); the second form
// answers null when the scene has none.
LevelGameManager* GetOcclusionCullingSettings();
LevelGameManager* GetOcclusionCullingSettingsOrNull();
