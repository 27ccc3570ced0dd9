/*
 * Carries script calls on the legacy Animation and its states, the Animator and AnimationClip over
 * to the native objects. A binding usually resolves the managed self first, then converts strings
 * and other references, and forwards the call. Animation states take a separate path through two
 * helpers that wrap and unwrap their record. RegisterAnimationBindings makes the calls known to
 * the script runtime, after it has registered the state machine messages that the Animator's
 * behaviours need.
 */
#include "Runtime/Export/Animation/AnimationBindings.h"
#include "Runtime/Export/Animation/StateMachineBehaviourMessages.h"

#include <atomic>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/AnimationScriptingClasses.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorParameters.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/IcallMarshalling.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// The list is expanded twice: here for the declarations and in RegisterAnimationBindings for the
// registration. Both places must name the same list.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnimationModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // The managed face of a legacy state: the one its handle holds, else a
    // new tracked reference of the table's class.
    ScriptingObjectPtr AnimationStateWrapper(AnimationState* state)
    {
        // A lookup that finds no state ends up here, so the script gets null and no exception.
        if (state == nullptr)
            return nullptr;
        ScriptingClassPtr klass = GetAnimationScriptingClasses().animationState;
        if (klass == nullptr)
            return nullptr;
        // Going through the state's own handle lets repeated lookups of one state return the same
        // managed object for as long as the handle holds it.
        return GetOrCreateRecordWrapper(state->GetScriptingHandle(), state, klass);
    }

    // The native state of a managed AnimationState; a null reference or a
    // state that is gone raises NullReferenceException "GetRef".
    AnimationState& AnimationStateSelf(mrt::Object* self)
    {
        void* record = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
        if (record == nullptr)
            RaiseNullReferenceExceptionFormat("GetRef");
        // The dereference relies on the raise above not returning.
        return *static_cast<AnimationState*>(record);
    }
}

// Animation ---------------------------------------------------------------------

ScriptingObjectPtr AnimationBindings::get_clip(mrt::Object* self)
{
    AnimationClip* clip = ScriptingBindingSelf<Animation>(self)->GetClip();
    return clip != nullptr ? ScriptingWrapperForObject(clip) : nullptr;
}

void AnimationBindings::INTERNAL_CALL_Sample(mrt::Object* animation) { ScriptingBindingSelf<Animation>(animation)->Sample(); }

ScriptingObjectPtr AnimationBindings::GetState(mrt::Object* self, mrt::String* name)
{
    Animation* animation = ScriptingBindingSelf<Animation>(self);
    IcallStringArgument converted(name);
    // The states are built before the search, so that a clip whose state wasn't made yet can be
    // found by name.
    animation->BuildAnimationStates();
    return AnimationStateWrapper(animation->FindStateByName(converted.ToString()));
}

bool AnimationBindings::PlayDefaultAnimation(mrt::Object* self, int32_t mode)
{
    return ScriptingBindingSelf<Animation>(self)->PlayDefaultAnimation(mode);
}

bool AnimationBindings::Play(mrt::Object* self, mrt::String* name, int32_t mode)
{
    Animation* animation = ScriptingBindingSelf<Animation>(self);
    IcallStringArgument converted(name);
    // Mode 1 plays with the name alone, that is with the default mode.
    animation->Play(converted.ToString(), mode == 1 ? 0 : mode);
    // True says that the call went through; what Play made of the name isn't reported.
    return true;
}

void AnimationBindings::AddClip(mrt::Object* self, mrt::Object* clip, mrt::String* newName, int32_t firstFrame, int32_t lastFrame,
                                bool addLoopFrame)
{
    Animation* animation = ScriptingBindingSelf<Animation>(self);
    // The animation is resolved before the clip, so if both references are bad the error is about
    // the animation.
    AnimationClip* nativeClip = UnwrapSelfOrRaise<AnimationClip>(&clip);
    IcallStringArgument converted(newName);
    animation->AddClip(nativeClip, converted.ToString(), firstFrame, lastFrame, addLoopFrame);
}

ScriptingObjectPtr AnimationBindings::GetStateAtIndex(mrt::Object* self, int32_t index)
{
    Animation* animation = ScriptingBindingSelf<Animation>(self);
    return AnimationStateWrapper(animation->GetStateAtIndex(index));
}

int32_t AnimationBindings::GetStateCount(mrt::Object* self) { return ScriptingBindingSelf<Animation>(self)->GetStateCount(); }

// AnimationState ----------------------------------------------------------------

void AnimationStateBindings::set_enabled(mrt::Object* self, bool value) { AnimationStateSelf(self).SetEnabled(value); }
// Like the other state setters, it raises for a state that is gone before anything is written.
void AnimationStateBindings::set_weight(mrt::Object* self, float value) { AnimationStateSelf(self).SetWeight(value); }
void AnimationStateBindings::set_time(mrt::Object* self, float value) { AnimationStateSelf(self).SetTime(value); }

// Animator ----------------------------------------------------------------------
// Parameter writes report nothing from here: a failed write (its combined
// code is not 1) changes nothing and names nothing.

int32_t AnimatorBindings::GetAnimatorStateInfo(mrt::Object* self, int32_t layer, int32_t which, void* info)
{
    Animator* animator = ScriptingBindingSelf<Animator>(self);
    // On either of these conditions the caller's memory stays untouched and 0 is returned.
    // Otherwise the animator writes straight into it, so the managed struct must have the layout
    // of AnimatorStateInfo.
    if (info == nullptr || !animator->IsInitialized())
        return 0;
    return animator->GetAnimatorStateInfo(layer, which, *static_cast<AnimatorStateInfo*>(info)) ? 1 : 0;
}

void AnimatorBindings::set_speed(mrt::Object* self, float speed) { ScriptingBindingSelf<Animator>(self)->SetSpeed(speed); }
void AnimatorBindings::StopPlayback(mrt::Object* self) { ScriptingBindingSelf<Animator>(self)->StopPlayback(); }

void AnimatorBindings::set_runtimeAnimatorController(mrt::Object* self, mrt::Object* controller)
{
    Animator* animator = ScriptingBindingSelf<Animator>(self);
    animator->SetRuntimeAnimatorController(ScriptingBindingArgument<RuntimeAnimatorController>(controller));
}

bool AnimatorBindings::get_hasBoundPlayables(mrt::Object* self)
{
    Animator* animator = ScriptingBindingSelf<Animator>(self);
    // The order matters: an animator that isn't initialized answers false without being asked for
    // its playables.
    return animator->IsInitialized() && animator->HasBoundPlayables();
}

int32_t AnimatorBindings::StringToHash(mrt::String* name)
{
    IcallStringArgument converted(name);
    // The leading colons pick the global hash function, not this method. The cast keeps all bits:
    // a hash of 0x80000001 reaches the script as -2147483647, and the ID variants below cast it
    // back to 0x80000001.
    return static_cast<int32_t>(::StringToHash(converted.ToUTF8OrNull()));
}

void AnimatorBindings::SetBoolString(mrt::Object* self, mrt::String* name, bool value)
{
    Animator* animator = ScriptingBindingSelf<Animator>(self);
    IcallStringArgument converted(name);
    // Hashes the name just as the StringToHash binding does, so a write by name and a write by ID
    // reach the same parameter.
    static_cast<void>(animator->SetBool(::StringToHash(converted.ToUTF8OrNull()), value));
}

void AnimatorBindings::SetBoolID(mrt::Object* self, int32_t id, bool value)
{
    // Takes a hash the script already has, which saves the string conversion and the hashing on
    // each call.
    static_cast<void>(ScriptingBindingSelf<Animator>(self)->SetBool(static_cast<uint32_t>(id), value));
}

void AnimatorBindings::SetTriggerString(mrt::Object* self, mrt::String* name)
{
    Animator* animator = ScriptingBindingSelf<Animator>(self);
    IcallStringArgument converted(name);
    static_cast<void>(animator->SetTrigger(::StringToHash(converted.ToUTF8OrNull())));
}

void AnimatorBindings::SetTriggerID(mrt::Object* self, int32_t id)
{
    static_cast<void>(ScriptingBindingSelf<Animator>(self)->SetTrigger(static_cast<uint32_t>(id)));
}

void AnimatorBindings::ResetTriggerString(mrt::Object* self, mrt::String* name)
{
    Animator* animator = ScriptingBindingSelf<Animator>(self);
    IcallStringArgument converted(name);
    static_cast<void>(animator->ResetTrigger(::StringToHash(converted.ToUTF8OrNull())));
}

// AnimationClip -----------------------------------------------------------------

AnimationClip* CreateClipForScript(mrt::Object* managedClip)
{
    // The steps run in a fixed order: create, reset, connect to the managed object, awake. By the
    // time the clip awakes it has its defaults and its managed side. Without a managed object the
    // clip is still made, just not connected.
    AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemBaseObject);
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    if (managedClip != nullptr)
        ConnectScriptingWrapperToObject(ScriptingObjectPtr(managedClip), clip);
    // Awoken as an object made by code.
    clip->AwakeAfterLoad(4);
    return clip;
}

// The returned pointer isn't needed, because the managed object is connected to the clip by then.
// If no clip could be made, nothing is raised and the managed object stays unconnected.
void AnimationClipBindings::Internal_CreateAnimationClip(mrt::Object* self) { CreateClipForScript(self); }

float AnimationClipBindings::get_length(mrt::Object* self) { return ScriptingBindingSelf<AnimationClip>(self)->GetLength(); }

void AnimationClipBindings::SetCurve(mrt::Object* self, mrt::String* relativePath, mrt::Object* type, mrt::String* propertyName,
                                     mrt::Object* curve)
{
    // Called for its check alone: a bad self is reported before any missing argument. The clip
    // itself is unwrapped again once the arguments have passed.
    ScriptingBindingSelf<AnimationClip>(self);
    if (relativePath == nullptr)
        RaiseScriptingException(CreateArgumentNullException("relativePath"));
    if (type == nullptr)
        RaiseScriptingException(CreateArgumentNullException("type"));
    if (propertyName == nullptr)
        RaiseScriptingException(CreateArgumentNullException("propertyName"));
    AnimationClip* clip = UnwrapSelfOrRaise<AnimationClip>(&self);
    IcallStringArgument path(relativePath);
    IcallStringArgument property(propertyName);
    // The curve is the one reference that may be null here; it is passed on as a null curve
    // instead of raising.
    const ::AnimationCurve* nativeCurve =
        curve != nullptr ? static_cast<const ::AnimationCurve*>(ScriptingObjectGetCachedPtr(curve)) : nullptr;

    SetClipCurve(*clip, path.ToString(), type, property.ToString(), nativeCurve);
}

void SetClipCurve(AnimationClip& clip, const core::string& relativePath, mrt::Object* type,
                  const core::string& propertyName, const ::AnimationCurve* curve)
{
    // For Transform, engineType is Transform's own type and script stays empty. Script classes all
    // share the MonoBehaviour type, so the script reference is what tells them apart. A type
    // without a class leaves engineType null, and that is handed to the clip as it is.
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    const RuntimeTypeRecord* engineType = klass != nullptr ? NativeTypeForScriptingClass(klass) : nullptr;
    ScriptPPtr script;
    if (engineType == MonoBehaviour::GetTypeStatic())
    {
        MonoScript* found = FindMonoScriptForClass(klass);
        if (found == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        script.SetInstanceID(found->GetInstanceID());
    }
    clip.SetCurve(relativePath, engineType, script, propertyName, curve);
}

void AnimationClipBindings::set_wrapMode(mrt::Object* self, int32_t mode) { ScriptingBindingSelf<AnimationClip>(self)->SetWrapMode(mode); }
void AnimationClipBindings::set_legacy(mrt::Object* self, bool legacy) { ScriptingBindingSelf<AnimationClip>(self)->SetLegacy(legacy); }

void RegisterAnimationBindings()
{
    static std::atomic<bool> s_Done{false};
    // The exchange reads and sets the flag in one step, so of several callers just one registers.
    // The others return at once, possibly before that one has finished.
    if (s_Done.exchange(true))
        return;
    // Comes before the calls are registered, so the message slots are set up by the time scripts
    // can use the bindings.
    RegisterStateMachineBehaviourMessages();
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnimationModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
