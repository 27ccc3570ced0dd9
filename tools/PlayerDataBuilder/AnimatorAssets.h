#pragma once

// Animators of the game's screens: an Animator on a scene object playing a
// controller written from a description in code, with the clips its states
// play. The controller and the clips are the scene's assets, so the player
// loads them with the scene and the game's scripts drive them by their
// parameters. In a prefab they are global assets, loaded with it.

#include <string>
#include <vector>

#include "tools/PlayerDataBuilder/AnimatorControllerWriter.h"

class AnimationClip;
class Animator;
class AnimatorController;
class GameObject;

namespace PlayerDataBuild
{
    class SceneAuthoring;

    struct AnimatorPlan
    {
        const char* controllerName = "";
        std::vector<animator_controllers::ParameterSpec> parameters;
        std::vector<animator_controllers::StateSpec> states;
        std::vector<animator_controllers::TransitionSpec> transitions;
        // The clips the states name by index; made by the caller through the build.
        std::vector<AnimationClip*> clips;
    };

    // The animator on the object, its controller and clips among the scene's
    // (or the prefab's) assets;
    // null, with the error, when the description does not make a
    // controller.
    Animator* PlanAnimator(SceneAuthoring& scene, GameObject& object, const AnimatorPlan& plan, std::string& error);

    // The controller alone, among the scene's assets with its clips, for
    // the animators that get it at run time (the settings hand it over);
    // null, with the error, as above.
    AnimatorController* PlanController(SceneAuthoring& scene, const AnimatorPlan& plan, std::string& error);

    // The selected look of a list item's button: its animator's "Selected"
    // bool swells the button's plate a little and holds it there, and
    // brings it back to size when the bool falls.
    Animator* PlanSelectedLook(SceneAuthoring& scene, GameObject& button, std::string& error);

    // A HUD counter's bump: its animator's "Bump" trigger swells the counter
    // briefly (to `swell` times its size) and lets it settle back to size.
    constexpr float kCounterBumpSwell = 1.18f;
    Animator* PlanCounterBump(SceneAuthoring& scene, GameObject& counter, std::string& error, float swell = kCounterBumpSwell);
}
