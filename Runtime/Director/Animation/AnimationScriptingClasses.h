#pragma once

// The managed classes of "VezozEngine.AnimationModule.dll" that the animation
// code reads, looked up by name once in this order and read by position: the
// managed types of the playables, the event argument class, the wrapper
// class of legacy states and the types of state machine messages. The
// constraint and other optional classes stay null without a report.

#include "Runtime/Scripting/ScriptingTypes.h"

struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent;
    ScriptingClassPtr aimConstraint;
    ScriptingClassPtr animationClipPlayable;
    ScriptingClassPtr animationLayerMixerPlayable;
    ScriptingClassPtr animationMixerPlayable;
    ScriptingClassPtr animationMotionXToDeltaPlayable;
    ScriptingClassPtr animationOffsetPlayable;
    ScriptingClassPtr animationPlayableOutput;
    ScriptingClassPtr animationPosePlayable;
    ScriptingClassPtr animationRemoveScalePlayable;
    ScriptingClassPtr animatorControllerPlayable;
    ScriptingClassPtr constraintSource;
    ScriptingClassPtr lookAtConstraint;
    ScriptingClassPtr parentConstraint;
    ScriptingClassPtr positionConstraint;
    ScriptingClassPtr rotationConstraint;
    ScriptingClassPtr scaleConstraint;
    ScriptingClassPtr animationState;
    ScriptingClassPtr animator;
    ScriptingClassPtr animatorClipInfo;
    ScriptingClassPtr animatorControllerParameter;
    ScriptingClassPtr animatorOverrideController;
    ScriptingMethodPtr animatorOverrideController_OnInvalidateOverrideController;
    ScriptingClassPtr animatorStateInfo;
    ScriptingClassPtr animatorTransitionInfo;
    ScriptingClassPtr avatar;
    ScriptingClassPtr avatarMask;
    ScriptingClassPtr animationHumanStream;
    ScriptingClassPtr animationScriptPlayable;
    ScriptingClassPtr animationStream;
    ScriptingClassPtr humanBone;
    ScriptingClassPtr runtimeAnimatorController;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute;
    ScriptingClassPtr skeletonBone;
    ScriptingClassPtr stateMachineBehaviour;
};
static_assert(sizeof(AnimationScriptingClasses) == 35 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
AnimationScriptingClasses& GetAnimationScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order. When the module's assembly is not loaded the table stays empty
// without a report.
void FillAnimationScriptingClasses();
void ReleaseAnimationScriptingClasses();

// Whether a state machine behaviour's message method takes what the engine
// passes: a state message (Animator, AnimatorStateInfo, int) with an
// optional AnimatorControllerPlayable, a state machine message (Animator,
// int) with the same optional last argument. Other parameter counts are
// taken without a check.
bool IsStateMachineMessageSignatureAccepted(ScriptingMethodPtr method, bool stateMessage);
