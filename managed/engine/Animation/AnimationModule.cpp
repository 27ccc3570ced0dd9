/*
 * Implements the managed animation classes as thin wrappers over the engine's internal calls and
 * makes them known to the managed runtime. A script call enters a method here, which turns managed
 * references into raw pointers and enums into int32_t and forwards them under icall. In the other
 * direction, the Bind functions publish methods and fields under their managed names, which is how
 * callbacks such as those of StateMachineBehaviour can be found. The playable structs add a type
 * test on the handle they wrap. RegisterAnimationModuleClasses enters the types in the module's
 * assembly under their managed namespaces.
 */
#include "managed/engine/Animation/AnimationModule.h"

#include "managed/engine/Animation/AnimationTexts.h"

// Names the list for the include that follows, so it has to be defined first.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnimationModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // AnimationClip -------------------------------------------------------------

    mrt::Ref<AnimationClip> AnimationClip::New()
    {
        // Creation takes two steps: the managed object must exist before the engine call, which
        // receives that object as its argument. A clip made with mrt::New alone skips the second
        // step, so code that needs a usable clip should come through here.
        mrt::Ref<AnimationClip> clip = mrt::New<AnimationClip>();
        icall::AnimationClip::Internal_CreateAnimationClip(clip.Get());
        return clip;
    }

    float AnimationClip::get_length() { return icall::AnimationClip::get_length(this); }

    // Nothing is checked on this side; a null reference goes to the engine as a null pointer. The
    // parameters are held by value, so the objects stay referenced until the engine call returns.
    void AnimationClip::SetCurve(mrt::Ref<mrt::String> relativePath, mrt::Ref<mrt::Type> type, mrt::Ref<mrt::String> propertyName,
                                 mrt::Ref<AnimationCurve> curve)
    {
        icall::AnimationClip::SetCurve(this, relativePath.Get(), type.Get(), propertyName.Get(), curve.Get());
    }

    // The enum crosses as a plain int32_t, so its numeric values are part of the contract with the
    // engine.
    void AnimationClip::set_wrapMode(WrapMode value) { icall::AnimationClip::set_wrapMode(this, static_cast<int32_t>(value)); }
    void AnimationClip::set_legacy(bool value) { icall::AnimationClip::set_legacy(this, value); }

    // The strings are the names the managed side sees, and the lists give the parameter names in
    // declaration order. Renaming a C++ method leaves the managed name alone, but changing a
    // string breaks whoever looks it up. Property accessors keep their get_ and set_ prefixes.
    void AnimationClip::Bind(mrt::ClassBuilder<AnimationClip>& c)
    {
        c.Method("get_length", &AnimationClip::get_length);
        c.Method("SetCurve", &AnimationClip::SetCurve, {"relativePath", "type", "propertyName", "curve"});
        c.Method("set_wrapMode", &AnimationClip::set_wrapMode);
        c.Method("set_legacy", &AnimationClip::set_legacy);
    }

    // AnimatorOverrideController ------------------------------------------------

    void AnimatorOverrideController::OnInvalidateOverrideController(mrt::Ref<AnimatorOverrideController> controller)
    {
        // A null controller and a controller without a handler are both ignored. The controller
        // has to be tested first, since the second test reads through it.
        if (controller && controller->dirtyHandler)
            controller->dirtyHandler->Invoke();
    }

    void AnimatorOverrideController::Bind(mrt::ClassBuilder<AnimatorOverrideController>& c)
    {
        // The managed name differs from the C++ member's name: scripts and lookups know the field
        // as OnOverrideControllerDirty.
        c.Field("OnOverrideControllerDirty", &AnimatorOverrideController::dirtyHandler);
        c.Method("OnInvalidateOverrideController", &AnimatorOverrideController::OnInvalidateOverrideController, {"controller"});
    }

    // AnimationState ------------------------------------------------------------

    void AnimationState::set_enabled(bool value) { icall::AnimationState::set_enabled(this, value); }
    // Weight and time are passed on as given, with no clamping here.
    void AnimationState::set_weight(float value) { icall::AnimationState::set_weight(this, value); }
    void AnimationState::set_time(float value) { icall::AnimationState::set_time(this, value); }

    void AnimationState::Bind(mrt::ClassBuilder<AnimationState>& c)
    {
        c.Method("set_enabled", &AnimationState::set_enabled);
        c.Method("set_weight", &AnimationState::set_weight);
        c.Method("set_time", &AnimationState::set_time);
    }

    // Animation -----------------------------------------------------------------

    mrt::Ref<mrt::Object> Animation::StateEnumerator::get_Current()
    {
        // An enumerator without its Animation raises the managed exception here instead of reading
        // through a null reference. The index is not compared with the count, so a caller should
        // read Current only after MoveNext has returned true.
        if (!outer)
            mrt::Throw<mrt::NullReferenceException>();
        return outer->GetStateAtIndex(currentIndex);
    }

    // Steps first and compares afterwards. With two states, a step from index 0 to 1 returns true,
    // and the next step to 2 returns false. The index moves even when the answer is false.
    bool Animation::StateEnumerator::MoveNext()
    {
        if (!outer)
            mrt::Throw<mrt::NullReferenceException>();
        // The count is asked for at each step and not stored, so states added or removed during a
        // loop change where it ends.
        const int32_t count = outer->GetStateCount();
        ++currentIndex;
        return currentIndex < count;
    }

    void Animation::StateEnumerator::Bind(mrt::ClassBuilder<StateEnumerator>& c)
    {
        c.Field("outer", &StateEnumerator::outer);
        c.Field("currentIndex", &StateEnumerator::currentIndex);
        c.Method("get_Current", &StateEnumerator::get_Current);
        c.Method("MoveNext", &StateEnumerator::MoveNext);
        c.Method("Reset", &StateEnumerator::Reset);
    }

    // The engine call returns a more general object, which mrt::As narrows to the clip type. The
    // state getters below do the same.
    mrt::Ref<AnimationClip> Animation::get_clip() { return mrt::As<AnimationClip>(icall::Animation::get_clip(this)); }
    void Animation::Sample() { icall::Animation::INTERNAL_CALL_Sample(this); }

    // Looks a state up by name and returns the engine's answer; the name is not checked here.
    mrt::Ref<AnimationState> Animation::GetState(mrt::Ref<mrt::String> name)
    {
        return mrt::As<AnimationState>(icall::Animation::GetState(this, name.Get()));
    }

    // Without a name the engine picks the default animation, through a call of its own. The
    // overload below names the animation and uses a different engine call. Both return the
    // engine's own answer.
    bool Animation::Play(PlayMode mode) { return icall::Animation::PlayDefaultAnimation(this, static_cast<int32_t>(mode)); }

    bool Animation::Play(mrt::Ref<mrt::String> animation, PlayMode mode)
    {
        return icall::Animation::Play(this, animation.Get(), static_cast<int32_t>(mode));
    }

    // The frame range is forwarded unchecked: whether firstFrame lies before lastFrame is not
    // tested here.
    void Animation::AddClip(mrt::Ref<AnimationClip> clip, mrt::Ref<mrt::String> newName, int32_t firstFrame, int32_t lastFrame,
                            bool addLoopFrame)
    {
        icall::Animation::AddClip(this, clip.Get(), newName.Get(), firstFrame, lastFrame, addLoopFrame);
    }

    // StateEnumerator::get_Current gets its elements from here. Valid indices run from 0 to
    // GetStateCount() - 1, the range in which MoveNext returns true.
    mrt::Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
    {
        return mrt::As<AnimationState>(icall::Animation::GetStateAtIndex(this, index));
    }

    int32_t Animation::GetStateCount() { return icall::Animation::GetStateCount(this); }

    // Each call makes a new enumerator, so nested loops over one Animation keep separate
    // positions. The enumerator holds a counted or tracked reference to the Animation through
    // mrt::Ref, not a bare pointer.
    mrt::Ref<Animation::StateEnumerator> Animation::GetEnumerator() { return mrt::New<StateEnumerator>(mrt::Ref<Animation>(this)); }

    void Animation::Bind(mrt::ClassBuilder<Animation>& c)
    {
        c.Method("get_clip", &Animation::get_clip);
        c.Method("Sample", &Animation::Sample);
        // get_Item is the name .NET gives to an indexer's getter, so a script reaches this method
        // by writing animation["walk"].
        c.Method("get_Item", &Animation::get_Item, {"name"});
        c.Method("GetState", &Animation::GetState, {"name"});
        // The casts choose one overload each, because the address of an overloaded method is
        // ambiguous without them. All four share the managed name "Play" and are told apart by
        // their parameters, so a changed signature needs its cast and its name list changed
        // together.
        c.Method("Play", static_cast<bool (Animation::*)()>(&Animation::Play));
        c.Method("Play", static_cast<bool (Animation::*)(PlayMode)>(&Animation::Play), {"mode"});
        c.Method("Play", static_cast<bool (Animation::*)(mrt::Ref<mrt::String>, PlayMode)>(&Animation::Play), {"animation", "mode"});
        c.Method("Play", static_cast<bool (Animation::*)(mrt::Ref<mrt::String>)>(&Animation::Play), {"animation"});
        // The long form and the short form of AddClip are bound separately, so a managed caller
        // can leave out the frame range.
        c.Method("AddClip",
                 static_cast<void (Animation::*)(mrt::Ref<AnimationClip>, mrt::Ref<mrt::String>, int32_t, int32_t, bool)>(&Animation::AddClip),
                 {"clip", "newName", "firstFrame", "lastFrame", "addLoopFrame"});
        c.Method("AddClip", static_cast<void (Animation::*)(mrt::Ref<AnimationClip>, mrt::Ref<mrt::String>)>(&Animation::AddClip),
                 {"clip", "newName"});
        c.Method("GetStateAtIndex", &Animation::GetStateAtIndex, {"index"});
        c.Method("GetStateCount", &Animation::GetStateCount);
        c.Method("GetEnumerator", &Animation::GetEnumerator);
    }

    // AnimatorStateInfo ---------------------------------------------------------

    void AnimatorStateInfo::Bind(mrt::ClassBuilder<AnimatorStateInfo>& c)
    {
        // The managed names repeat the member names exactly, prefix included. Keep both in step
        // when a field is added, or it will be absent from the managed view of the struct.
        c.Field("m_Name", &AnimatorStateInfo::m_Name);
        c.Field("m_Path", &AnimatorStateInfo::m_Path);
        c.Field("m_FullPath", &AnimatorStateInfo::m_FullPath);
        c.Field("m_NormalizedTime", &AnimatorStateInfo::m_NormalizedTime);
        c.Field("m_Length", &AnimatorStateInfo::m_Length);
        c.Field("m_Speed", &AnimatorStateInfo::m_Speed);
        c.Field("m_SpeedMultiplier", &AnimatorStateInfo::m_SpeedMultiplier);
        c.Field("m_Tag", &AnimatorStateInfo::m_Tag);
        c.Field("m_Loop", &AnimatorStateInfo::m_Loop);
    }

    // Animator ------------------------------------------------------------------

    void Animator::SetBool(mrt::Ref<mrt::String> name, bool value) { icall::Animator::SetBoolString(this, name.Get(), value); }
    // The string and id forms end in different engine calls, so a change in how one behaves has to
    // be repeated in the other.
    void Animator::SetBool(int32_t id, bool value) { icall::Animator::SetBoolID(this, id, value); }
    void Animator::SetTrigger(mrt::Ref<mrt::String> name) { icall::Animator::SetTriggerString(this, name.Get()); }
    void Animator::SetTrigger(int32_t id) { icall::Animator::SetTriggerID(this, id); }
    // Only the form by name exists here, which is why its binding below needs no cast.
    void Animator::ResetTrigger(mrt::Ref<mrt::String> name) { icall::Animator::ResetTriggerString(this, name.Get()); }

    // Asks the engine for the state that is current on the given layer; the layer index is not
    // checked here.
    AnimatorStateInfo Animator::GetCurrentStateInfo(int32_t layerIndex)
    {
        // The struct starts zeroed and the engine call fills it through the pointer, so a field
        // that the call leaves alone reads as zero and not as garbage.
        AnimatorStateInfo info{};
        icall::Animator::GetAnimatorStateInfo(this, layerIndex, static_cast<int32_t>(StateInfoIndex::CurrentState), &info);
        return info;
    }

    void Animator::set_speed(float value) { icall::Animator::set_speed(this, value); }
    void Animator::StopPlayback() { icall::Animator::StopPlayback(this); }

    // A null controller is passed on as a null pointer; there is no special case for it here.
    void Animator::set_runtimeAnimatorController(mrt::Ref<RuntimeAnimatorController> value)
    {
        icall::Animator::set_runtimeAnimatorController(this, value.Get());
    }

    bool Animator::get_hasBoundPlayables() { return icall::Animator::get_hasBoundPlayables(this); }
    // Passes no Animator to the engine, unlike the methods around it, so the hash does not come
    // from one particular animator's data.
    int32_t Animator::StringToHash(mrt::Ref<mrt::String> name) { return icall::Animator::StringToHash(name.Get()); }

    void Animator::Bind(mrt::ClassBuilder<Animator>& c)
    {
        // As with Animation::Play, the casts pick the overload by name or by id, and both are
        // published under one managed name.
        c.Method("SetBool", static_cast<void (Animator::*)(mrt::Ref<mrt::String>, bool)>(&Animator::SetBool), {"name", "value"});
        c.Method("SetBool", static_cast<void (Animator::*)(int32_t, bool)>(&Animator::SetBool), {"id", "value"});
        c.Method("SetTrigger", static_cast<void (Animator::*)(mrt::Ref<mrt::String>)>(&Animator::SetTrigger), {"name"});
        c.Method("SetTrigger", static_cast<void (Animator::*)(int32_t)>(&Animator::SetTrigger), {"id"});
        c.Method("ResetTrigger", &Animator::ResetTrigger, {"name"});
        c.Method("GetCurrentStateInfo", &Animator::GetCurrentStateInfo, {"layerIndex"});
        c.Method("set_speed", &Animator::set_speed);
        c.Method("StopPlayback", &Animator::StopPlayback);
        c.Method("set_runtimeAnimatorController", &Animator::set_runtimeAnimatorController);
        c.Method("get_hasBoundPlayables", &Animator::get_hasBoundPlayables);
        c.Method("StringToHash", &Animator::StringToHash, {"name"});
    }

    // AnimationEvent ------------------------------------------------------------

    AnimationEvent::AnimationEvent() : m_FunctionName(mrt::String::Empty()), m_StringParameter(mrt::String::Empty()) {}

    void AnimationEvent::Bind(mrt::ClassBuilder<AnimationEvent>& c)
    {
        c.Field("m_Time", &AnimationEvent::m_Time);
        // The constructor sets this and m_StringParameter to the empty string, so a new event
        // holds empty text in them and not null.
        c.Field("m_FunctionName", &AnimationEvent::m_FunctionName);
        c.Field("m_StringParameter", &AnimationEvent::m_StringParameter);
        c.Field("m_ObjectReferenceParameter", &AnimationEvent::m_ObjectReferenceParameter);
        c.Field("m_FloatParameter", &AnimationEvent::m_FloatParameter);
        c.Field("m_IntParameter", &AnimationEvent::m_IntParameter);
        c.Field("m_MessageOptions", &AnimationEvent::m_MessageOptions);
        c.Field("m_Source", &AnimationEvent::m_Source);
        c.Field("m_StateSender", &AnimationEvent::m_StateSender);
        c.Field("m_AnimatorStateInfo", &AnimationEvent::m_AnimatorStateInfo);
        c.Field("m_AnimatorClipInfo", &AnimationEvent::m_AnimatorClipInfo);
    }

    // StateMachineBehaviour -----------------------------------------------------

    void StateMachineBehaviour::Bind(mrt::ClassBuilder<StateMachineBehaviour>& c)
    {
        // These names are looked up from outside, so they must stay as they are. The first seven
        // entries take the animator with either the state info and layer or the path hash of a
        // state machine.
        c.Method("OnStateEnter", &StateMachineBehaviour::OnStateEnter, {"animator", "stateInfo", "layerIndex"});
        c.Method("OnStateUpdate", &StateMachineBehaviour::OnStateUpdate, {"animator", "stateInfo", "layerIndex"});
        c.Method("OnStateExit", &StateMachineBehaviour::OnStateExit, {"animator", "stateInfo", "layerIndex"});
        c.Method("OnStateMove", &StateMachineBehaviour::OnStateMove, {"animator", "stateInfo", "layerIndex"});
        c.Method("OnStateIK", &StateMachineBehaviour::OnStateIK, {"animator", "stateInfo", "layerIndex"});
        c.Method("OnStateMachineEnter", &StateMachineBehaviour::OnStateMachineEnter, {"animator", "stateMachinePathHash"});
        c.Method("OnStateMachineExit", &StateMachineBehaviour::OnStateMachineExit, {"animator", "stateMachinePathHash"});
        // The same seven managed names again, now with a controller as last parameter. The C++
        // methods carry the suffix WithPlayable, so no casts are needed, but the managed side sees
        // two overloads of each callback. A new callback needs an entry in both groups.
        c.Method("OnStateEnter", &StateMachineBehaviour::OnStateEnterWithPlayable, {"animator", "stateInfo", "layerIndex", "controller"});
        c.Method("OnStateUpdate", &StateMachineBehaviour::OnStateUpdateWithPlayable, {"animator", "stateInfo", "layerIndex", "controller"});
        c.Method("OnStateExit", &StateMachineBehaviour::OnStateExitWithPlayable, {"animator", "stateInfo", "layerIndex", "controller"});
        c.Method("OnStateMove", &StateMachineBehaviour::OnStateMoveWithPlayable, {"animator", "stateInfo", "layerIndex", "controller"});
        c.Method("OnStateIK", &StateMachineBehaviour::OnStateIKWithPlayable, {"animator", "stateInfo", "layerIndex", "controller"});
        c.Method("OnStateMachineEnter", &StateMachineBehaviour::OnStateMachineEnterWithPlayable,
                 {"animator", "stateMachinePathHash", "controller"});
        c.Method("OnStateMachineExit", &StateMachineBehaviour::OnStateMachineExitWithPlayable,
                 {"animator", "stateMachinePathHash", "controller"});
    }
}

namespace VezozEngine::Animations
{
    namespace
    {
        // A valid handle of another kind is refused; an invalid one is kept
        // without a test.
        template<class T>
        PlayableHandle TypeTestedAnimationHandle(PlayableHandle handle, const char* message)
        {
            // Validity is tested first, so an invalid handle is never asked for its type. For
            // example, the null handle passes through unchanged, while a valid mixer handle given
            // to AnimationPosePlayable throws InvalidCastException with that class's message.
            if (handle.IsValid() && !handle.IsPlayableOfType<T>())
                mrt::Throw<mrt::InvalidCastException>(message);
            return handle;
        }
    }

    AnimationLayerMixerPlayable::AnimationLayerMixerPlayable(PlayableHandle handle)
    {
        // The template argument and the text must both belong to the class being built; a mix-up
        // would still compile and would refuse the right handles or report the wrong kind. If the
        // test throws, the constructor ends without storing the handle. The constructors below
        // follow the same pattern.
        m_Handle = TypeTestedAnimationHandle<AnimationLayerMixerPlayable>(handle, AnimationTexts::kNotLayerMixer);
    }
    AnimationMixerPlayable::AnimationMixerPlayable(PlayableHandle handle)
    {
        m_Handle = TypeTestedAnimationHandle<AnimationMixerPlayable>(handle, AnimationTexts::kNotMixer);
    }
    AnimationMotionXToDeltaPlayable::AnimationMotionXToDeltaPlayable(PlayableHandle handle)
    {
        m_Handle = TypeTestedAnimationHandle<AnimationMotionXToDeltaPlayable>(handle, AnimationTexts::kNotMotionXToDelta);
    }
    AnimationOffsetPlayable::AnimationOffsetPlayable(PlayableHandle handle)
    {
        m_Handle = TypeTestedAnimationHandle<AnimationOffsetPlayable>(handle, AnimationTexts::kNotOffset);
    }
    AnimationPosePlayable::AnimationPosePlayable(PlayableHandle handle)
    {
        m_Handle = TypeTestedAnimationHandle<AnimationPosePlayable>(handle, AnimationTexts::kNotPose);
    }
    AnimationRemoveScalePlayable::AnimationRemoveScalePlayable(PlayableHandle handle)
    {
        m_Handle = TypeTestedAnimationHandle<AnimationRemoveScalePlayable>(handle, AnimationTexts::kNotRemoveScale);
    }

    AnimatorControllerPlayable::AnimatorControllerPlayable(PlayableHandle handle)
    {
        // AssignHandle reads m_Handle before it writes it, so the member has to start out as the
        // null handle.
        m_Handle = PlayableHandle::get_Null();
        AssignHandle(handle);
    }

    // Sets the handle once. A playable built from the null handle can still receive a valid one
    // later, but after that each further call throws InvalidOperationException, even with the same
    // handle.
    void AnimatorControllerPlayable::AssignHandle(PlayableHandle handle)
    {
        // This test comes before the type test, so a second assignment with a handle of the wrong
        // kind reports that the controller is already set. The member is written last, so a
        // refused call leaves the old handle in place.
        if (m_Handle.IsValid())
            mrt::Throw<mrt::InvalidOperationException>(AnimationTexts::kControllerAlreadySet);
        if (handle.IsValid() && !handle.IsPlayableOfType<AnimatorControllerPlayable>())
            mrt::Throw<mrt::InvalidCastException>(AnimationTexts::kNotController);
        m_Handle = handle;
    }
}

namespace VezozEngine::Experimental::Animations
{
    // Lives in the experimental namespace and therefore has to qualify both the handle type and
    // the helper.
    AnimationScriptPlayable::AnimationScriptPlayable(VezozEngine::Playables::PlayableHandle handle)
    {
        // The helper sits in an unnamed namespace inside VezozEngine::Animations. The qualified
        // name finds it from here, but only within this source file, so this constructor cannot be
        // moved to another one without it.
        m_Handle = VezozEngine::Animations::TypeTestedAnimationHandle<AnimationScriptPlayable>(handle, AnimationTexts::kNotScript);
    }
}

namespace VezozEngine
{
    // Enters the module's enums, structs and classes in the given assembly. Each entry ties a C++
    // type to a namespace and a name, and these two strings are what a lookup from the managed
    // side has to match.
    void RegisterAnimationModuleClasses(mrt::Assembly& animationModule)
    {
        // The dotted strings mirror the nested C++ namespaces. The compiler does not compare the
        // two, so a type moved to another namespace needs its constant changed by hand.
        constexpr const char* kEngine = "VezozEngine";
        constexpr const char* kAnimations = "VezozEngine.Animations";
        constexpr const char* kExperimental = "VezozEngine.Experimental.Animations";
        animationModule.Register<PlayMode>(kEngine, "PlayMode");
        animationModule.Register<WrapMode>(kEngine, "WrapMode");
        animationModule.Register<StateInfoIndex>(kEngine, "StateInfoIndex");
        animationModule.Register<Motion>(kEngine, "Motion");
        animationModule.Register<AnimationClip>(kEngine, "AnimationClip");
        animationModule.Register<RuntimeAnimatorController>(kEngine, "RuntimeAnimatorController");
        animationModule.Register<AnimatorOverrideController>(kEngine, "AnimatorOverrideController");
        animationModule.Register<AnimationState>(kEngine, "AnimationState");
        animationModule.Register<Animation>(kEngine, "Animation");
        // The slash marks a nested type: StateEnumerator inside Animation. The interface is
        // declared here explicitly, so that the object from GetEnumerator can be used as an
        // IEnumerator by managed code.
        animationModule.Register<Animation::StateEnumerator>(kEngine, "Animation/StateEnumerator").Implements<mrt::IEnumerator>();
        animationModule.Register<AnimatorStateInfo>(kEngine, "AnimatorStateInfo");
        animationModule.Register<AnimatorTransitionInfo>(kEngine, "AnimatorTransitionInfo");
        animationModule.Register<AnimatorClipInfo>(kEngine, "AnimatorClipInfo");
        animationModule.Register<AnimatorControllerParameter>(kEngine, "AnimatorControllerParameter");
        animationModule.Register<Animator>(kEngine, "Animator");
        animationModule.Register<AnimationEvent>(kEngine, "AnimationEvent");
        animationModule.Register<HumanBone>(kEngine, "HumanBone");
        animationModule.Register<SkeletonBone>(kEngine, "SkeletonBone");
        animationModule.Register<SharedBetweenAnimatorsAttribute>(kEngine, "SharedBetweenAnimatorsAttribute");
        animationModule.Register<StateMachineBehaviour>(kEngine, "StateMachineBehaviour");
        // From here on the types belong to the Animations namespace; the entry has to use
        // kAnimations, or the type would be registered under the wrong full name.
        animationModule.Register<Animations::AnimationClipPlayable>(kAnimations, "AnimationClipPlayable");
        animationModule.Register<Animations::AnimationLayerMixerPlayable>(kAnimations, "AnimationLayerMixerPlayable");
        animationModule.Register<Animations::AnimationMixerPlayable>(kAnimations, "AnimationMixerPlayable");
        animationModule.Register<Animations::AnimationMotionXToDeltaPlayable>(kAnimations, "AnimationMotionXToDeltaPlayable");
        animationModule.Register<Animations::AnimationOffsetPlayable>(kAnimations, "AnimationOffsetPlayable");
        animationModule.Register<Animations::AnimationPlayableOutput>(kAnimations, "AnimationPlayableOutput");
        animationModule.Register<Animations::AnimationPosePlayable>(kAnimations, "AnimationPosePlayable");
        animationModule.Register<Animations::AnimationRemoveScalePlayable>(kAnimations, "AnimationRemoveScalePlayable");
        animationModule.Register<Animations::AnimatorControllerPlayable>(kAnimations, "AnimatorControllerPlayable");
        // The stream types and the script playable are registered as experimental, in line with
        // the C++ namespace of AnimationScriptPlayable above.
        animationModule.Register<Experimental::Animations::AnimationHumanStream>(kExperimental, "AnimationHumanStream");
        animationModule.Register<Experimental::Animations::AnimationScriptPlayable>(kExperimental, "AnimationScriptPlayable");
        animationModule.Register<Experimental::Animations::AnimationStream>(kExperimental, "AnimationStream");
    }
}
