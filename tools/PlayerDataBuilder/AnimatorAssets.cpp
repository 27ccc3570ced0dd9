/*
 * Turns animator descriptions into scene assets and attaches them to objects. PlanSelectedLook and
 * PlanCounterBump each fill an AnimatorPlan with scale clips and pass it to PlanAnimator, which
 * has PlanController build the controller before it adds the Animator. States refer to clips by
 * their position in the plan, so the order of the clip list matters throughout.
 */
#include "tools/PlayerDataBuilder/AnimatorAssets.h"

#include <initializer_list>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/ui/widgets/HudCounter.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild
{
    AnimatorController* PlanController(SceneAuthoring& scene, const AnimatorPlan& plan, std::string& error)
    {
        Build& build = scene.build();
        std::vector<InstanceID> clipIDs;
        // A null clip keeps its place as an empty ID, so the indices held by the states still
        // point at the right clips.
        for (AnimationClip* clip : plan.clips)
            clipIDs.push_back(clip != nullptr ? clip->GetInstanceID() : InstanceID());
        animator_controllers::ControllerInCode description(plan.parameters, plan.states, plan.transitions, clipIDs);
        AnimatorController* controller = build.Make<AnimatorController>();
        // Fill fails for a plan with no states, with more than eight states, parameters or
        // transitions, or with a transition to an unknown state. It copies the description through
        // a byte buffer, so the local description may go away afterwards.
        if (controller == nullptr || !description.Fill(*controller, plan.controllerName))
        {
            error = std::string("the animator controller \"") + plan.controllerName + "\" does not make a controller";
            return nullptr;
        }
        // Assets join the scene only after Fill succeeds, so a rejected plan adds none.
        for (AnimationClip* clip : plan.clips)
            scene.AddAsset(clip);
        scene.AddAsset(controller);
        return controller;
    }

    Animator* PlanAnimator(SceneAuthoring& scene, GameObject& object, const AnimatorPlan& plan, std::string& error)
    {
        // The controller comes first, so a failed plan leaves the object without a new Animator.
        AnimatorController* controller = PlanController(scene, plan, error);
        if (controller == nullptr)
            return nullptr;
        Animator* animator = scene.Native<Animator>(object);
        // The scene's objects are not awake in the builder: this only names the controller.
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }

    namespace
    {
        // A clip of the object's own scale (x and y alike) through the keys (time, size).
        AnimationClip* ScaleClip(Build& build, const char* name, std::initializer_list<std::pair<float, float>> keys)
        {
            AnimationClip* clip = build.Make<AnimationClip>();
            clip->SetName(name);
            AnimationCurveVector3 scale;
            for (const auto& [t, size] : keys)
                scale.GetArray().push_back(KeyframeVector3(t, Vector3f(size, size, 1.0f)));
            // The curve is keyed to the animated object itself rather than a child, and z stays at
            // 1.
            clip->AddScaleCurve(scale, "");
            return clip;
        }
    }

    Animator* PlanSelectedLook(SceneAuthoring& scene, GameObject& button, std::string& error)
    {
        Build& build = scene.build();
        const auto scaleClip = [&build](const char* name, std::initializer_list<std::pair<float, float>> keys) { return ScaleClip(build, name, keys); };
        AnimatorPlan plan;
        plan.controllerName = "List Item Selection";
        plan.parameters = {{Game::SelectableListItemBase::kSelectedParameter, kValueBool}};
        plan.states = {{"Plain", 0}, {"Chosen", 1}};
        // One bool drives both directions: true leads to Chosen, and the last argument makes the
        // second transition fire on false.
        plan.transitions = {{Game::SelectableListItemBase::kSelectedParameter, "Chosen"}, {Game::SelectableListItemBase::kSelectedParameter, "Plain", true}};
        // List order matches the state indices, Plain 0 and Chosen 1. Chosen starts at normal
        // size, peaks at 1.04 after 0.12 seconds and ends at 1.02.
        plan.clips = {scaleClip("List Item Plain", {{0.0f, 1.0f}, {0.1f, 1.0f}}),
                      scaleClip("List Item Chosen", {{0.0f, 1.0f}, {0.12f, 1.04f}, {0.2f, 1.02f}})};
        return PlanAnimator(scene, button, plan, error);
    }

    Animator* PlanCounterBump(SceneAuthoring& scene, GameObject& counter, std::string& error, float swell)
    {
        Build& build = scene.build();
        AnimatorPlan plan;
        plan.controllerName = "HUD Counter Bump";
        plan.parameters = {{Game::HudCounter::kBumpTrigger, kValueTrigger}};
        plan.states = {{"Rest", 0}, {"Bump", 1}};
        // The trigger starts Bump; the way back needs no parameter and fires at the default exit
        // time of 1, the end of the 0.25 second clip.
        plan.transitions = {{Game::HudCounter::kBumpTrigger, "Bump"}, animator_controllers::TransitionSpec::AtExit("Bump", "Rest")};
        // Bump begins and ends at size 1, the size Rest holds, so the switches, which have no
        // blend time, cause no jump.
        plan.clips = {ScaleClip(build, "HUD Counter Rest", {{0.0f, 1.0f}, {0.1f, 1.0f}}),
                      ScaleClip(build, "HUD Counter Bump", {{0.0f, 1.0f}, {0.08f, swell}, {0.25f, 1.0f}})};
        return PlanAnimator(scene, counter, plan, error);
    }
}
