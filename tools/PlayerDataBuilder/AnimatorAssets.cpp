#include "tools/PlayerDataBuilder/AnimatorAssets.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild
{
    AnimatorController* PlanController(SceneAuthoring& scene, const AnimatorPlan& plan, std::string& error)
    {
        Build& build = scene.build();
        std::vector<InstanceID> clipIDs;
        for (AnimationClip* clip : plan.clips)
            clipIDs.push_back(clip != nullptr ? clip->GetInstanceID() : InstanceID());
        animator_controllers::ControllerInCode description(plan.parameters, plan.states, plan.transitions, clipIDs);
        AnimatorController* controller = build.Make<AnimatorController>();
        if (controller == nullptr || !description.Fill(*controller, plan.controllerName))
        {
            error = std::string("the animator controller \"") + plan.controllerName + "\" does not make a controller";
            return nullptr;
        }
        for (AnimationClip* clip : plan.clips)
            scene.AddAsset(clip);
        scene.AddAsset(controller);
        return controller;
    }

    Animator* PlanAnimator(SceneAuthoring& scene, GameObject& object, const AnimatorPlan& plan, std::string& error)
    {
        AnimatorController* controller = PlanController(scene, plan, error);
        if (controller == nullptr)
            return nullptr;
        Animator* animator = scene.Native<Animator>(object);
        // The scene's objects are not awake in the builder: this only names the controller.
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }
}
