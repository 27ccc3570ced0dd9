#pragma once

// The managed face of the engine's animation ("VezozEngine.AnimationModule.dll"):
// the legacy Animation component with its states, clips made and filled at
// run time, the Animator with its parameters and state information, the
// override controller's dirty notification, state machine behaviours and
// the animation playable value types. Almost every member forwards to its
// internal call; the managed code decides the default arguments, the state
// enumeration and the type checks of the playable handles.

#include <cstdint>

#include "Platform/ManagedRuntime/Enumerator.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Playables/PlayableHandle.h"
#include "managed/engine/Playables/PlayableTypes.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    inline constexpr const char* kAnimationModuleAssembly = "VezozEngine.AnimationModule.dll";

    enum class PlayMode : int32_t
    {
        StopSameLayer = 0,
        StopAll = 4,
    };

    enum class WrapMode : int32_t
    {
        Default = 0,
        Once = 1,
        Clamp = 1,
        Loop = 2,
        PingPong = 4,
        ClampForever = 8,
    };

    enum class StateInfoIndex : int32_t
    {
        CurrentState = 0,
        NextState = 1,
        ExitState = 2,
        InterruptedState = 3,
    };

    class Motion : public Object
    {
        MRT_CLASS(Motion, Object)
    };

    class AnimationClip final : public Motion
    {
        MRT_CLASS(AnimationClip, Motion)
    public:
        // The managed constructor: the peer first, then the engine creates and
        // binds the native clip. (Peers the engine makes for its own clips
        // come without a native clip of their own.)
        static mrt::Ref<AnimationClip> New();

        float get_length();
        void SetCurve(mrt::Ref<mrt::String> relativePath, mrt::Ref<mrt::Type> type, mrt::Ref<mrt::String> propertyName,
                      mrt::Ref<AnimationCurve> curve);
        void set_wrapMode(WrapMode value);
        void set_legacy(bool value);

        static void Bind(mrt::ClassBuilder<AnimationClip>& c);
    };

    class RuntimeAnimatorController : public Object
    {
        MRT_CLASS(RuntimeAnimatorController, Object)
    };

    class AnimatorOverrideController final : public RuntimeAnimatorController
    {
        MRT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    public:
        using OnOverrideControllerDirtyCallback = mrt::Action<>;

        // Raised by the engine by name when the overrides change.
        static void OnInvalidateOverrideController(mrt::Ref<AnimatorOverrideController> controller);

        // No member of this system stores a handler.
        mrt::Ref<OnOverrideControllerDirtyCallback> dirtyHandler;

        static void Bind(mrt::ClassBuilder<AnimatorOverrideController>& c);
    };

    class AnimationState final : public TrackedReference
    {
        MRT_CLASS(AnimationState, TrackedReference)
    public:
        AnimationState() = default;

        void set_enabled(bool value);
        void set_weight(float value);
        void set_time(float value);

        static void Bind(mrt::ClassBuilder<AnimationState>& c);
    };

    class Animation final : public Behaviour
    {
        MRT_CLASS(Animation, Behaviour)
    public:
        // Walks the states by index; the count is read again on every step,
        // so states added or removed meanwhile change what it yields.
        class StateEnumerator final : public mrt::Object, public mrt::IEnumerator
        {
            MRT_CLASS(StateEnumerator, mrt::Object)
        public:
            StateEnumerator() = default;
            explicit StateEnumerator(mrt::Ref<Animation> outer) : outer(std::move(outer)) {}

            mrt::Ref<mrt::Object> get_Current() override;
            bool MoveNext() override;
            void Reset() override { currentIndex = -1; }

            mrt::Ref<Animation> outer;
            int32_t currentIndex = -1;

            static void Bind(mrt::ClassBuilder<StateEnumerator>& c);
        };

        mrt::Ref<AnimationClip> get_clip();
        void Sample();
        mrt::Ref<AnimationState> get_Item(mrt::Ref<mrt::String> name) { return GetState(std::move(name)); }
        mrt::Ref<AnimationState> GetState(mrt::Ref<mrt::String> name);
        bool Play() { return Play(PlayMode::StopSameLayer); }
        bool Play(PlayMode mode);
        bool Play(mrt::Ref<mrt::String> animation, PlayMode mode);
        bool Play(mrt::Ref<mrt::String> animation) { return Play(std::move(animation), PlayMode::StopSameLayer); }
        void AddClip(mrt::Ref<AnimationClip> clip, mrt::Ref<mrt::String> newName, int32_t firstFrame, int32_t lastFrame,
                     bool addLoopFrame);
        void AddClip(mrt::Ref<AnimationClip> clip, mrt::Ref<mrt::String> newName, int32_t firstFrame, int32_t lastFrame)
        {
            AddClip(std::move(clip), std::move(newName), firstFrame, lastFrame, false);
        }
        // The whole clip.
        void AddClip(mrt::Ref<AnimationClip> clip, mrt::Ref<mrt::String> newName)
        {
            AddClip(std::move(clip), std::move(newName), INT32_MIN, INT32_MAX, false);
        }
        mrt::Ref<AnimationState> GetStateAtIndex(int32_t index);
        int32_t GetStateCount();
        // The enumeration entry of the component's states.
        mrt::Ref<StateEnumerator> GetEnumerator();

        static void Bind(mrt::ClassBuilder<Animation>& c);
    };

    // Filled by the engine; of its nine fields only the length is read here.
    struct AnimatorStateInfo
    {
        int32_t m_Name = 0;
        int32_t m_Path = 0;
        int32_t m_FullPath = 0;
        float m_NormalizedTime = 0;
        float m_Length = 0;
        float m_Speed = 0;
        float m_SpeedMultiplier = 0;
        int32_t m_Tag = 0;
        int32_t m_Loop = 0;

        float get_length() const { return m_Length; }

        static void Bind(mrt::ClassBuilder<AnimatorStateInfo>& c);
    };
    static_assert(sizeof(AnimatorStateInfo) == 36, "the engine's layout");

    class Animator final : public Behaviour
    {
        MRT_CLASS(Animator, Behaviour)
    public:
        void SetBool(mrt::Ref<mrt::String> name, bool value);
        void SetBool(int32_t id, bool value);
        void SetTrigger(mrt::Ref<mrt::String> name);
        void SetTrigger(int32_t id);
        void ResetTrigger(mrt::Ref<mrt::String> name);
        AnimatorStateInfo GetCurrentStateInfo(int32_t layerIndex);
        void set_speed(float value);
        void StopPlayback();
        void set_runtimeAnimatorController(mrt::Ref<RuntimeAnimatorController> value);
        bool get_hasBoundPlayables();
        static int32_t StringToHash(mrt::Ref<mrt::String> name);

        static void Bind(mrt::ClassBuilder<Animator>& c);
    };

    struct AnimatorClipInfo
    {
        int32_t m_ClipInstanceID = 0;
        float m_Weight = 0;
    };

    // What the engine hands to a method an animation event names when the
    // method takes one.
    class AnimationEvent final : public mrt::Object
    {
        MRT_CLASS(AnimationEvent, mrt::Object)
    public:
        AnimationEvent();

        float m_Time = 0;
        mrt::Ref<mrt::String> m_FunctionName;
        mrt::Ref<mrt::String> m_StringParameter;
        mrt::Ref<Object> m_ObjectReferenceParameter;
        float m_FloatParameter = 0;
        int32_t m_IntParameter = 0;
        int32_t m_MessageOptions = 0;
        int32_t m_Source = 0;
        mrt::Ref<AnimationState> m_StateSender;
        AnimatorStateInfo m_AnimatorStateInfo;
        AnimatorClipInfo m_AnimatorClipInfo;

        static void Bind(mrt::ClassBuilder<AnimationEvent>& c);
    };

    // Listed by the module's class table; nothing reads their members here.
    struct AnimatorTransitionInfo
    {
        int32_t m_FullPath = 0;
        int32_t m_UserName = 0;
        int32_t m_Name = 0;
        float m_NormalizedTime = 0;
    };
    class AnimatorControllerParameter final : public mrt::Object
    {
        MRT_CLASS(AnimatorControllerParameter, mrt::Object)
    };
    struct HumanBone {};
    struct SkeletonBone {};
    class SharedBetweenAnimatorsAttribute final : public mrt::Attribute
    {
        MRT_CLASS(SharedBetweenAnimatorsAttribute, mrt::Attribute)
    };

}

namespace VezozEngine::Animations
{
    using VezozEngine::Playables::PlayableHandle;

    // Each value holds one handle; two values are equal when their handles
    // are. A type-tested constructor refuses a valid handle of another kind.
    template<class Self>
    struct AnimationPlayableValue
    {
        PlayableHandle m_Handle;

        PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const Self& other) const { return PlayableHandle::CompareVersion(m_Handle, other.m_Handle); }
        friend bool operator==(const Self& a, const Self& b) { return a.Equals(b); }
    };

    struct AnimationClipPlayable : AnimationPlayableValue<AnimationClipPlayable>
    {
    };

#define VZ_TYPE_TESTED_ANIMATION_PLAYABLE(Name)                     \
    struct Name : AnimationPlayableValue<Name>                      \
    {                                                               \
        Name() = default;                                           \
        explicit Name(PlayableHandle handle);                       \
        static Name get_Null() { return Name(PlayableHandle{}); }   \
    };
    VZ_TYPE_TESTED_ANIMATION_PLAYABLE(AnimationLayerMixerPlayable)
    VZ_TYPE_TESTED_ANIMATION_PLAYABLE(AnimationMixerPlayable)
    VZ_TYPE_TESTED_ANIMATION_PLAYABLE(AnimationMotionXToDeltaPlayable)
    VZ_TYPE_TESTED_ANIMATION_PLAYABLE(AnimationOffsetPlayable)
    VZ_TYPE_TESTED_ANIMATION_PLAYABLE(AnimationPosePlayable)
    VZ_TYPE_TESTED_ANIMATION_PLAYABLE(AnimationRemoveScalePlayable)
#undef VZ_TYPE_TESTED_ANIMATION_PLAYABLE

    struct AnimatorControllerPlayable : AnimationPlayableValue<AnimatorControllerPlayable>
    {
        AnimatorControllerPlayable() = default;
        // Starts from the null handle, then assigns.
        explicit AnimatorControllerPlayable(PlayableHandle handle);
        static AnimatorControllerPlayable get_Null() { return AnimatorControllerPlayable(PlayableHandle{}); }
        // Once: a value that holds a valid handle takes no other.
        void AssignHandle(PlayableHandle handle);
    };

    struct AnimationPlayableOutput
    {
        VezozEngine::Playables::PlayableOutputHandle m_Handle;
        VezozEngine::Playables::PlayableOutputHandle GetHandle() const { return m_Handle; }
    };
}

namespace VezozEngine::Experimental::Animations
{
    struct AnimationScriptPlayable : VezozEngine::Animations::AnimationPlayableValue<AnimationScriptPlayable>
    {
        AnimationScriptPlayable() = default;
        explicit AnimationScriptPlayable(VezozEngine::Playables::PlayableHandle handle);
        static AnimationScriptPlayable get_Null() { return AnimationScriptPlayable(VezozEngine::Playables::PlayableHandle{}); }
    };
    // Listed by the module's class table; no member of this system reads them.
    struct AnimationStream
    {
        uint32_t m_AnimatorBindingsVersion = 0;
        void* constant = nullptr;
    };
    struct AnimationHumanStream
    {
        void* stream = nullptr;
    };
}

namespace VezozEngine
{
    // The base of scripts a controller's states run; every message is empty
    // here. The engine looks the overridden ones up by name.
    class StateMachineBehaviour : public ScriptableObject
    {
        MRT_CLASS(StateMachineBehaviour, ScriptableObject)
    public:
        virtual void OnStateEnter(mrt::Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateUpdate(mrt::Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateExit(mrt::Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateMove(mrt::Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateIK(mrt::Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateMachineEnter(mrt::Ref<Animator>, int32_t) {}
        virtual void OnStateMachineExit(mrt::Ref<Animator>, int32_t) {}
        virtual void OnStateEnterWithPlayable(mrt::Ref<Animator>, AnimatorStateInfo, int32_t, const Animations::AnimatorControllerPlayable&) {}
        virtual void OnStateUpdateWithPlayable(mrt::Ref<Animator>, AnimatorStateInfo, int32_t, const Animations::AnimatorControllerPlayable&) {}
        virtual void OnStateExitWithPlayable(mrt::Ref<Animator>, AnimatorStateInfo, int32_t, const Animations::AnimatorControllerPlayable&) {}
        virtual void OnStateMoveWithPlayable(mrt::Ref<Animator>, AnimatorStateInfo, int32_t, const Animations::AnimatorControllerPlayable&) {}
        virtual void OnStateIKWithPlayable(mrt::Ref<Animator>, AnimatorStateInfo, int32_t, const Animations::AnimatorControllerPlayable&) {}
        virtual void OnStateMachineEnterWithPlayable(mrt::Ref<Animator>, int32_t, const Animations::AnimatorControllerPlayable&) {}
        virtual void OnStateMachineExitWithPlayable(mrt::Ref<Animator>, int32_t, const Animations::AnimatorControllerPlayable&) {}

        static void Bind(mrt::ClassBuilder<StateMachineBehaviour>& c);
    };
}

namespace VezozEngine
{
    void RegisterAnimationModuleClasses(mrt::Assembly& animationModule);
}
