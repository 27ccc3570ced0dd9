#pragma once

// The internal calls of the animation module's managed classes: the legacy
// Animation and its states, the Animator and AnimationClip.

void RegisterAnimationBindings();
