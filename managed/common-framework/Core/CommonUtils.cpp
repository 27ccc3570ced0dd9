/*
 * Implements small helpers for delegate calls, text lookup and clip sampling, plus four scripted
 * components that the engine drives through Awake, OnEnable and LateUpdate. The text table, the
 * start-up flag and the persistent instance are static, so they outlive a scene and are shared by
 * all callers. Engine objects are tested with IsNull, which also catches destroyed ones, while
 * plain managed references are tested directly. The scale component works in two steps: enabling
 * it clears a flag, and the next LateUpdate sets the flag and applies the scale.
 */
#include "managed/common-framework/Core/CommonUtils.h"

#include <cmath>
#include <limits>

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Input/Input.h"

namespace TallowinCommonCore
{
    using VezozEngine::Vector3;

    namespace
    {
        const mrt::Ref<Logger>& BootstrapLog()
        {
            // A function-local static asks for the logger on first use, not during the program's
            // static initialisation.
            static const mrt::Ref<Logger> s_Log = Logger::For<StartupBootstrap>();
            return s_Log;
        }
        const mrt::Ref<Logger>& CompensatorLog()
        {
            static const mrt::Ref<Logger> s_Log = Logger::For<UniformScaleCompensator>();
            return s_Log;
        }
        constexpr float kSmallestFloat = std::numeric_limits<float>::denorm_min();
    }

    void CommonUtils::SafeInvoke(const mrt::Ref<Action>& action)
    {
        if (!action)
            return WarnNullAction();
        action->Invoke();
    }

    void CommonUtils::WarnNullAction() { VezozEngine::Debug::LogWarning(mrt::Str(kNullActionWarning)); }

    void CommonUtils::InvokeIfSet(const mrt::Ref<Action>& action)
    {
        if (action)
            action->Invoke();
    }

    // NaN needs its own test: NaN > 0 is false, so the comparison alone would turn it into 0.
    float CommonUtils::NonNegative(float value) { return std::isnan(value) ? value : (value > 0.0f ? value : 0.0f); }

    void AnimationEventForwarder::Awake()
    {
        // A target set beforehand wins over the parent. On a root object without one the target
        // stays null, and Forward then does nothing.
        if (!IsNull(target))
            return;
        mrt::Ref<VezozEngine::Transform> parent = get_transform()->get_parent();
        if (!IsNull(parent))
            target = parent->get_gameObject();
    }

    void AnimationEventForwarder::Forward(mrt::Ref<mrt::Object> value)
    {
        if (!IsNull(target))
            target->SendMessage(mrt::Str(kMessageName), value, VezozEngine::SendMessageOptions::RequireReceiver);
    }

    // Boxes the number and takes the object overload, so both forms deliver the same message under
    // the same null test.
    void AnimationEventForwarder::Forward(int32_t value) { Forward(mrt::BoxValue(value)); }

    void AnimationEventForwarder::Bind(mrt::ClassBuilder<AnimationEventForwarder>& c)
    {
        c.Field("target", &AnimationEventForwarder::target);
        c.Method("Awake", &AnimationEventForwarder::Awake);
        c.Method("Forward", static_cast<void (AnimationEventForwarder::*)(mrt::Ref<mrt::Object>)>(&AnimationEventForwarder::Forward),
                 {"value"});
        // The cast selects the int32_t overload, which is bound under a name of its own so that it
        // stays distinct from the object form.
        c.Method("ForwardInt", static_cast<void (AnimationEventForwarder::*)(int32_t)>(&AnimationEventForwarder::Forward), {"value"});
    }

    mrt::Ref<mrt::String> StaticTextTable::Get(const mrt::Ref<mrt::String>& key)
    {
        // The table is created on demand, so a lookup made before set_Entries, or after it was
        // given null, finds an empty table and yields null.
        if (!Entries)
            Entries = mrt::New<Table>();
        mrt::Ref<mrt::String> value;
        if (!key || !Entries->TryGetValue(key, value))
            return nullptr;
        return value;
    }

    void StartupBootstrap::Awake()
    {
        // The flag is static, so a second component, or the same one in a reloaded scene, returns
        // here without touching the cursor or the prefabs.
        if (done)
            return;
        VezozEngine::Cursor::set_visible(showCursor);
        // The lock state is written only to lock; with lockCursor off, whatever state was set
        // before stays.
        if (lockCursor)
            VezozEngine::Cursor::set_lockState(VezozEngine::CursorLockMode::Locked);
        if (prefabs)
        {
            for (int32_t i = 0; i < prefabs->Length(); ++i)
                VezozEngine::Object::Instantiate((*prefabs)[i]);
        }
        else
        {
            BootstrapLog()->ErrorCategory8(mrt::Str("StartupBootstrap: no prefab list is set."));
        }
        // Reached with or without a prefab list, so a missing list is logged once and not again by
        // later instances.
        done = true;
    }

    void StartupBootstrap::Bind(mrt::ClassBuilder<StartupBootstrap>& c)
    {
        c.Field("showCursor", &StartupBootstrap::showCursor);
        c.Field("lockCursor", &StartupBootstrap::lockCursor);
        c.Field("prefabs", &StartupBootstrap::prefabs);
        c.Method("Awake", &StartupBootstrap::Awake);
    }

    mrt::Ref<VezozEngine::Transform> UniformScaleCompensator::CachedTransform()
    {
        // IsNull also holds for a transform whose native side is gone, so a stale cache is
        // replaced here.
        if (IsNull(transformCache))
            transformCache = get_transform();
        return transformCache;
    }

    void UniformScaleCompensator::OnEnable()
    {
        // Each enable re-arms the component, so the scale is computed afresh in the next
        // LateUpdate.
        applied = false;
        if (IsNull(target))
            CompensatorLog()->Error(mrt::Str("UniformScaleCompensator: no target is set."));
    }

    void UniformScaleCompensator::LateUpdate()
    {
        if (applied)
            return;
        // Set before the work, so a run that ends in the zero-scale error is not repeated every
        // frame; it waits for the next enable or set_applied(false).
        applied = true;
        Vector3 s;
        if (useHierarchy)
        {
            // Multiplies the local scales from the direct parent upwards, starting at one. The
            // component's own scale is left out because it is the value to be replaced.
            s = Vector3::get_one();
            mrt::Ref<VezozEngine::Transform> stop = target->get_transform();
            mrt::Ref<VezozEngine::Transform> t = CachedTransform()->get_parent();
            // The bound limits the walk to 100 levels.
            for (int i = 0; i < 100; ++i)
            {
                // A target that is not an ancestor runs off the top of the
                // hierarchy: the walk stops there instead of failing.
                if (IsNull(t))
                    break;
                // Scaling comes before the comparison with stop, so the target's own local scale
                // is part of the product.
                s.Scale(t->get_localScale());
                if (t == stop)
                    break;
                t = t->get_parent();
            }
        }
        else
        {
            // Without the hierarchy walk the target's local scale alone is compensated, whatever
            // lies between it and this object.
            s = target->get_transform()->get_localScale();
        }
        SetUniformScale(s.x, s.y, s.z);
    }

    void UniformScaleCompensator::SetUniformScale(float x, float y, float z)
    {
        // Guards the divisions below. A NaN component fails the comparison too and ends in the
        // error branch.
        if (std::fabs(x) > kSmallestFloat && std::fabs(y) > kSmallestFloat && std::fabs(z) > kSmallestFloat)
        {
            // The local scale becomes (Factor, d / y, d / z), which makes the product with the
            // input equal d on each axis. With Factor 1 and input (2, 4, 1), d is 2 and the local
            // scale (1, 0.5, 2), so every axis ends at 2.
            const float d = x * Factor;
            CachedTransform()->set_localScale(Vector3(d / x, d / y, d / z));
            return;
        }
        CompensatorLog()->Error(mrt::Str("UniformScaleCompensator: a scale component is zero, the scale is kept."));
    }

    void UniformScaleCompensator::Bind(mrt::ClassBuilder<UniformScaleCompensator>& c)
    {
        c.Field("transformCache", &UniformScaleCompensator::transformCache).Private();
        c.Field("target", &UniformScaleCompensator::target);
        c.Field("applied", &UniformScaleCompensator::applied);
        c.Field("useHierarchy", &UniformScaleCompensator::useHierarchy);
        c.Method("OnEnable", &UniformScaleCompensator::OnEnable);
        c.Method("LateUpdate", &UniformScaleCompensator::LateUpdate);
    }

    void PersistentRoot::Awake()
    {
        // A destroyed instance counts as null as well, so a later component can take over the
        // role.
        if (IsNull(Instance))
            MakePersistent(mrt::RefTo(this));
    }

    // Works on the argument, not on this object, and replaces Instance without testing it; the
    // first-one-wins rule is kept by Awake.
    void PersistentRoot::MakePersistent(mrt::Ref<PersistentRoot> component)
    {
        mrt::Ref<VezozEngine::GameObject> gameObject = component->get_gameObject();
        VezozEngine::Object::DontDestroyOnLoad(gameObject);
        gameObject->set_name(mrt::Str(kPersistentName));
        Instance = component;
    }

    void PersistentRoot::Bind(mrt::ClassBuilder<PersistentRoot>& c) { c.Method("Awake", &PersistentRoot::Awake); }

    void AnimationHelpers::SampleFirstFrame(const mrt::Ref<VezozEngine::Animation>& animation, const mrt::Ref<mrt::String>& clipName)
    {
        if (!animation)
            mrt::Throw<mrt::NullReferenceException>();
        mrt::Ref<VezozEngine::AnimationState> state = animation->get_Item(clipName);
        if (!state)
            mrt::Throw<mrt::NullReferenceException>();
        state->set_weight(1.0f);
        state->set_time(0.0f);
        // Sample poses the object from enabled states according to their weight, so weight, time
        // and the enabled flag must be in place before it runs.
        state->set_enabled(true);
        animation->Sample();
        // Disabling stops the clip from playing on; the state keeps weight 1 and time 0.
        state->set_enabled(false);
    }

    void AnimationHelpers::SampleFirstFrame(const mrt::Ref<VezozEngine::Animation>& animation,
                                            const mrt::Ref<VezozEngine::AnimationClip>& clip)
    {
        // Tested before the animation, since the clip's name is needed for the lookup by name.
        if (!clip)
            mrt::Throw<mrt::NullReferenceException>();
        SampleFirstFrame(animation, clip->get_name());
    }

    void RegisterCommonUtilsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CommonUtils>("TallowinCommonCore", "CommonUtils");
        assembly.Register<AnimationEventForwarder>("TallowinCommonCore", "AnimationEventForwarder");
        assembly.Register<AnimationHelpers>("TallowinCommonCore", "AnimationHelpers");
        assembly.Register<StaticTextTable>("TallowinCommonCore", "StaticTextTable");
        assembly.Register<StartupBootstrap>("TallowinCommonCore", "StartupBootstrap");
        assembly.Register<UniformScaleCompensator>("TallowinCommonCore", "UniformScaleCompensator");
        assembly.Register<PersistentRoot>("TallowinCommonCore", "PersistentRoot");
    }
}
