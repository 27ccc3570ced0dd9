/*
 * Keeps a single table of managed class pointers, found by name in the animation module's
 * assembly, and answers two questions from it: which managed type a playable or output has, and
 * whether a message method's parameters fit. The getter fills the table on first use and registers
 * the fill and release functions for later scripting starts and clean-ups. A refill frees the
 * former table, so a reference to it must not be kept across one. Entries may be null, and the
 * readers here allow for that.
 */
#include "Runtime/Director/Animation/AnimationScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Animation/AnimationClipPlayable.h"
#include "Runtime/Director/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Animation/AnimationMixerPlayable.h"
#include "Runtime/Director/Animation/AnimationPlayableOutput.h"
#include "Runtime/Director/Animation/AnimationPosePlayable.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kAnimationTableAssembly[] = "VezozEngine.AnimationModule.dll";
    const char kAnimationTableEngine[] = "VezozEngine";
    const char kAnimationTableAnimations[] = "VezozEngine.Animations";
    const char kAnimationTableExperimental[] = "VezozEngine.Experimental.Animations";
    // Null until the first fill and again after a release; the getter takes null as the sign to
    // fill.
    AnimationScriptingClasses* s_AnimationClasses = nullptr;

    // For classes whose absence should be reported. The entry may still come back null, so readers
    // have to test it.
    ScriptingClassPtr ReportedAnimationClass(const char* ns, const char* name)
    {
        return FindScriptingClassOrReport(kAnimationTableAssembly, ns, name);
    }
    ScriptingClassPtr OptionalAnimationClass(const char* ns, const char* name)
    {
        return FindScriptingClass(kAnimationTableAssembly, ns, name);
    }

    // Fills the entries in the order the struct declares them; a new entry needs a line here, or
    // it stays null from the clearing of the table.
    void LookUpAnimationClasses(AnimationScriptingClasses& t)
    {
        const char* const e = kAnimationTableEngine;
        const char* const a = kAnimationTableAnimations;
        const char* const x = kAnimationTableExperimental;
        t.animationEvent = ReportedAnimationClass(e, "AnimationEvent");
        t.aimConstraint = OptionalAnimationClass(a, "AimConstraint");
        t.animationClipPlayable = ReportedAnimationClass(a, "AnimationClipPlayable");
        t.animationLayerMixerPlayable = ReportedAnimationClass(a, "AnimationLayerMixerPlayable");
        t.animationMixerPlayable = ReportedAnimationClass(a, "AnimationMixerPlayable");
        t.animationMotionXToDeltaPlayable = ReportedAnimationClass(a, "AnimationMotionXToDeltaPlayable");
        t.animationOffsetPlayable = ReportedAnimationClass(a, "AnimationOffsetPlayable");
        t.animationPlayableOutput = ReportedAnimationClass(a, "AnimationPlayableOutput");
        t.animationPosePlayable = ReportedAnimationClass(a, "AnimationPosePlayable");
        t.animationRemoveScalePlayable = ReportedAnimationClass(a, "AnimationRemoveScalePlayable");
        t.animatorControllerPlayable = ReportedAnimationClass(a, "AnimatorControllerPlayable");
        t.constraintSource = OptionalAnimationClass(a, "ConstraintSource");
        t.lookAtConstraint = OptionalAnimationClass(a, "LookAtConstraint");
        t.parentConstraint = OptionalAnimationClass(a, "ParentConstraint");
        t.positionConstraint = OptionalAnimationClass(a, "PositionConstraint");
        t.rotationConstraint = OptionalAnimationClass(a, "RotationConstraint");
        t.scaleConstraint = OptionalAnimationClass(a, "ScaleConstraint");
        t.animationState = OptionalAnimationClass(e, "AnimationState");
        t.animator = OptionalAnimationClass(e, "Animator");
        t.animatorClipInfo = OptionalAnimationClass(e, "AnimatorClipInfo");
        t.animatorControllerParameter = OptionalAnimationClass(e, "AnimatorControllerParameter");
        t.animatorOverrideController = OptionalAnimationClass(e, "AnimatorOverrideController");
        // The one method in the table. Its lookup reports a failure, although the class that
        // declares it is looked up just above without a report.
        t.animatorOverrideController_OnInvalidateOverrideController =
            FindScriptingMethodOrReport(kAnimationTableAssembly, e, "AnimatorOverrideController", "OnInvalidateOverrideController");
        t.animatorStateInfo = ReportedAnimationClass(e, "AnimatorStateInfo");
        t.animatorTransitionInfo = ReportedAnimationClass(e, "AnimatorTransitionInfo");
        t.avatar = OptionalAnimationClass(e, "Avatar");
        t.avatarMask = OptionalAnimationClass(e, "AvatarMask");
        t.animationHumanStream = ReportedAnimationClass(x, "AnimationHumanStream");
        t.animationScriptPlayable = ReportedAnimationClass(x, "AnimationScriptPlayable");
        t.animationStream = ReportedAnimationClass(x, "AnimationStream");
        t.humanBone = ReportedAnimationClass(e, "HumanBone");
        t.runtimeAnimatorController = OptionalAnimationClass(e, "RuntimeAnimatorController");
        t.sharedBetweenAnimatorsAttribute = ReportedAnimationClass(e, "SharedBetweenAnimatorsAttribute");
        t.skeletonBone = ReportedAnimationClass(e, "SkeletonBone");
        t.stateMachineBehaviour = ReportedAnimationClass(e, "StateMachineBehaviour");
    }

    // The table's entry when it is filled and has it, else the base answer.
    mrt::ClassInfo* AnimationEntryOr(ScriptingClassPtr AnimationScriptingClasses::* entry, mrt::ClassInfo* fallback)
    {
        // The entry is chosen by member pointer, so one helper serves the GetScriptingClass
        // overrides below. It is null when the assembly was not loaded at the fill or the class
        // was not found, and then the fallback is returned.
        mrt::ClassInfo* klass = GetAnimationScriptingClasses().*entry;
        return klass != nullptr ? klass : fallback;
    }

    // Compares for the exact class: a parameter declared as a base type, such as object, does not
    // match. A null class never matches, so a table entry that was not found makes the signatures
    // that need it fail.
    bool MessageParameterIs(ScriptingMethodPtr method, int32_t index, ScriptingClassPtr klass)
    {
        ScriptingTypePtr type = ScriptingMethodGetParameterType(method, index);
        return klass != nullptr && type != nullptr && ScriptingClassFromType(type) == klass;
    }
}

// Also serves as the refill on a scripting start, so a table may already be held. The old one is
// remembered here and freed last, once the static pointer no longer refers to it.
void FillAnimationScriptingClasses()
{
    AnimationScriptingClasses* previous = s_AnimationClasses;
    auto* table = static_cast<AnimationScriptingClasses*>(AllocateWithLabel(sizeof(AnimationScriptingClasses), kMemScriptManager, 8));
    // Zeroed memory gives null entries, which is what readers see for the whole table when the
    // assembly is not loaded.
    std::memset(static_cast<void*>(table), 0, sizeof(AnimationScriptingClasses));
    // Installed before the lookups, so a call of the getter during them would find this table
    // instead of starting another fill.
    s_AnimationClasses = table;
    if (ScriptingAssemblyIsLoaded(kAnimationTableAssembly))
        LookUpAnimationClasses(*table);
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseAnimationScriptingClasses()
{
    if (s_AnimationClasses != nullptr)
        FreeWithLabel(s_AnimationClasses, kMemScriptManager);
    // Without this the getter would return freed memory; with it, the next call fills a new table.
    s_AnimationClasses = nullptr;
}

AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    if (s_AnimationClasses == nullptr)
    {
        FillAnimationScriptingClasses();
        // Registered on this path alone: calling the fill function directly does not put it on the
        // lists.
        RegisterScriptingClassesInitCleanup(&FillAnimationScriptingClasses, &ReleaseAnimationScriptingClasses);
    }
    return *s_AnimationClasses;
}

// Refuses a null method, lets unexpected parameter counts through, and otherwise compares the
// parameters by position. For a state message, a method with 1 or 5 parameters is accepted
// unchecked, while one with 3 must match in all three.
bool IsStateMachineMessageSignatureAccepted(ScriptingMethodPtr method, bool stateMessage)
{
    if (method == nullptr)
        return false;
    const AnimationScriptingClasses& t = GetAnimationScriptingClasses();
    ScriptingClassPtr int32 = FindCorlibClass("System", "Int32");
    const int32_t count = ScriptingMethodGetParameterCount(method);
    if (stateMessage)
    {
        if (count != 3 && count != 4)
            return true;
        // The count test comes before the last lookup, so index 3 is asked for only when there are
        // four parameters.
        return MessageParameterIs(method, 0, t.animator) && MessageParameterIs(method, 1, t.animatorStateInfo) && MessageParameterIs(method, 2, int32) &&
               (count == 3 || MessageParameterIs(method, 3, t.animatorControllerPlayable));
    }
    if (count != 2 && count != 3)
        return true;
    // The second parameter is the int here, so a method shaped (Animator, AnimatorStateInfo, int)
    // has an accepted count of 3 but fails at index 1.
    return MessageParameterIs(method, 0, t.animator) && MessageParameterIs(method, 1, int32) &&
           (count == 2 || MessageParameterIs(method, 2, t.animatorControllerPlayable));
}

// Managed types of the animation playables. Blend trees and state machine
// mixers answer the mixer's class through the mixer.

mrt::ClassInfo* AnimationClipPlayable::GetScriptingClass() const
{
    // The qualified call reaches the base answer without dispatching back to this override. It is
    // evaluated before the table is read, whether or not it is needed.
    return AnimationEntryOr(&AnimationScriptingClasses::animationClipPlayable, Playable::GetScriptingClass());
}

mrt::ClassInfo* AnimationLayerMixerPlayable::GetScriptingClass() const
{
    return AnimationEntryOr(&AnimationScriptingClasses::animationLayerMixerPlayable, Playable::GetScriptingClass());
}

mrt::ClassInfo* AnimationMixerPlayable::GetScriptingClass() const
{
    return AnimationEntryOr(&AnimationScriptingClasses::animationMixerPlayable, Playable::GetScriptingClass());
}

mrt::ClassInfo* AnimationPosePlayable::GetScriptingClass() const
{
    return AnimationEntryOr(&AnimationScriptingClasses::animationPosePlayable, Playable::GetScriptingClass());
}

mrt::ClassInfo* AnimatorControllerPlayable::GetScriptingClass() const
{
    return AnimationEntryOr(&AnimationScriptingClasses::animatorControllerPlayable, Playable::GetScriptingClass());
}

mrt::ClassInfo* AnimationPlayableOutput::GetScriptingClass() const
{
    // An output is not a playable, so its fallback comes from PlayableOutput.
    return AnimationEntryOr(&AnimationScriptingClasses::animationPlayableOutput, PlayableOutput::GetScriptingClass());
}
