#pragma once

// Small framework helpers: running an action safely, forwarding animation
// events, sampling a legacy clip's first frame, a static text table, a run-once start-up component, a component
// that makes an object's world scale uniform and one that keeps the first of
// its kind across scene loads.

#include <type_traits>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    using Action = mrt::Action<>;

    class CommonUtils final : public mrt::Object
    {
        MRT_CLASS(CommonUtils, mrt::Object)
    public:
        static constexpr const char* kNullActionWarning = "SafeInvoke: the action to invoke is null.";

        // Runs every delegate of the action in order; a null action writes an engine warning.
        static void SafeInvoke(const mrt::Ref<Action>& action);
        // Runs the action when there is one, silently otherwise.
        static void InvokeIfSet(const mrt::Ref<Action>& action);
        // The forms with arguments: the same warning for a null action.
        template<class A>
        static void SafeInvokeWithArg(const mrt::Ref<mrt::Action<A>>& action, std::type_identity_t<A> argument)
        {
            if (!action)
                return WarnNullAction();
            action->Invoke(argument);
        }
        template<class A, class B>
        static void SafeInvokeWithArgs(const mrt::Ref<mrt::Action<A, B>>& action, std::type_identity_t<A> first, std::type_identity_t<B> second)
        {
            if (!action)
                return WarnNullAction();
            action->Invoke(first, second);
        }
        // The quiet forms: a null delegate does nothing (and yields the default result).
        template<class R, class A>
        static R InvokeIfSetWithArg(const mrt::Ref<mrt::Delegate<R(A)>>& action, std::type_identity_t<A> argument)
        {
            if (!action)
                return R();
            return action->Invoke(argument);
        }
        template<class R, class A, class B>
        static R InvokeIfSetWithArgs(const mrt::Ref<mrt::Delegate<R(A, B)>>& action, std::type_identity_t<A> first, std::type_identity_t<B> second)
        {
            if (!action)
                return R();
            return action->Invoke(first, second);
        }
        static void WarnNullAction();
        // The larger of the value and 0; NaN stays NaN.
        static float NonNegative(float value);
    };

    // Sends animation events on to a target, by default the parent object.
    class AnimationEventForwarder final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(AnimationEventForwarder, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kMessageName = "OnAnimationEvent";
        mrt::Ref<VezozEngine::GameObject> target;
        void Awake();
        void Forward(mrt::Ref<mrt::Object> value);
        void Forward(int32_t value);
        static void Bind(mrt::ClassBuilder<AnimationEventForwarder>& c);
    };

    // Poses a legacy animation's object as at the start of one of its clips
    // without leaving the clip playing.
    class AnimationHelpers final : public mrt::Object
    {
        MRT_CLASS(AnimationHelpers, mrt::Object)
    public:
        // Through the state of that name: weight 1, time 0, enabled, one
        // sample, disabled again. A null animation or an unknown name raises
        // the null-reference exception.
        static void SampleFirstFrame(const mrt::Ref<VezozEngine::Animation>& animation, const mrt::Ref<mrt::String>& clipName);
        // The same with the clip's object name.
        static void SampleFirstFrame(const mrt::Ref<VezozEngine::Animation>& animation, const mrt::Ref<VezozEngine::AnimationClip>& clip);
    };

    class StaticTextTable final : public mrt::Object
    {
        MRT_CLASS(StaticTextTable, mrt::Object)
    public:
        using Table = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;
        static inline mrt::Ref<Table> Entries;
        static mrt::Ref<Table> get_Entries() { return Entries; }
        static void set_Entries(mrt::Ref<Table> value) { Entries = std::move(value); }
        // Null for a missing (or null) key.
        static mrt::Ref<mrt::String> Get(const mrt::Ref<mrt::String>& key);
        static void Load() {}
    };

    // Runs once per process: cursor settings and the listed prefabs.
    class StartupBootstrap final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(StartupBootstrap, VezozEngine::MonoBehaviour)
    public:
        bool showCursor = false;
        bool lockCursor = false;
        mrt::Ref<mrt::Array<mrt::Ref<VezozEngine::Object>>> prefabs;
        static inline bool done = false;
        void Awake();
        static void Bind(mrt::ClassBuilder<StartupBootstrap>& c);
    };

    // Compensates the scale of the parents up to a target so that the
    // object's scale relative to the target is uniform; once per enable.
    class UniformScaleCompensator final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(UniformScaleCompensator, VezozEngine::MonoBehaviour)
    public:
        UniformScaleCompensator() = default;
        static inline float Factor = 1.0f;
        mrt::Ref<VezozEngine::GameObject> target;
        bool applied = false;
        bool useHierarchy = true;

        mrt::Ref<VezozEngine::GameObject> get_target() const { return target; }
        bool get_applied() const { return applied; }
        void set_applied(bool value) { applied = value; }
        void OnEnable();
        void LateUpdate();
        void SetUniformScale(float x, float y, float z);
        static void Bind(mrt::ClassBuilder<UniformScaleCompensator>& c);

    private:
        mrt::Ref<VezozEngine::Transform> CachedTransform();
        mrt::Ref<VezozEngine::Transform> transformCache;
    };

    // The first of its kind is renamed and kept across scene loads; later ones stay ordinary.
    class PersistentRoot final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PersistentRoot, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kPersistentName = "PersistentRoot";
        static inline mrt::Ref<PersistentRoot> Instance;
        static mrt::Ref<PersistentRoot> get_Instance() { return Instance; }
        void Awake();
        void MakePersistent(mrt::Ref<PersistentRoot> component);
        static void Bind(mrt::ClassBuilder<PersistentRoot>& c);
    };

    void RegisterCommonUtilsClasses(mrt::Assembly& assembly);
}
