/*
 * Connects state machine behaviours, which are scripts, to the animation system. Registration
 * gives each message a fixed slot with a check that accepts or rejects a class's method, and adds
 * a callback that marks state machine classes. Later the parameter count of a slot's method tells
 * a caller which form the script declared, and InvokeStateMachineBehaviourMethod builds the
 * matching arguments and makes the call. The delivery of clip events is installed by the same
 * registration.
 */
#include "Runtime/Export/Animation/StateMachineBehaviourMessages.h"

#include <atomic>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/StateMachineBehaviourDispatch.h"
#include "Runtime/Director/Animation/AnimationScriptingClasses.h"
#include "Runtime/Mono/AnimationEventDispatch.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// The managed playable handle is the native one, byte for byte.
static_assert(sizeof(HPlayable) == 16, "a managed PlayableHandle is 16 bytes");

namespace
{
    // Slots 21 to 25 take state information and a layer index; 26 and 27 take a path hash instead.
    // The numbers must agree with those used for registration below.
    constexpr int32_t kFirstStateMessageSlot = 21;
    constexpr int32_t kLastStateMessageSlot = 25;
    constexpr int32_t kLastMessageSlot = 27;

    bool IsStateMessageSlot(int32_t slot) { return slot >= kFirstStateMessageSlot && slot <= kLastStateMessageSlot; }

    // A message is a method the behaviour's own class (or a class between it
    // and the base) declares: the base's empty methods are not. Only the
    // message's two forms are kept, with the parameter types they take.
    template<int32_t Slot>
    ScriptingMethodPtr ValidateMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
    {
        if (method == nullptr)
            return nullptr;
        ScriptingClassPtr base = GetAnimationScriptingClasses().stateMachineBehaviour;
        // A method inherited from the base class counts as not declared, so its empty body is
        // never called. If the base class is unknown, this test is skipped.
        if (base != nullptr && ScriptingMethodGetClass(method) == base)
            return nullptr;
        const bool stateMessage = IsStateMessageSlot(Slot);
        const int32_t count = ScriptingMethodGetParameterCount(method);
        // State messages take animator, state information and layer, which makes 3, or 4 with the
        // playable. Machine messages take animator and path hash, which makes 2, or 3 with the
        // playable.
        const bool formCount = stateMessage ? (count == 3 || count == 4) : (count == 2 || count == 3);
        if (!formCount || !IsStateMachineMessageSignatureAccepted(method, stateMessage))
            return nullptr;
        return method;
    }

    void MarkStateMachineClass(MonoScriptCache& cache)
    {
        // Only ever sets marks: for a class that isn't a state machine behaviour the cache is left
        // as it was.
        const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
        if (cache.klass == nullptr || classes.stateMachineBehaviour == nullptr ||
            !ScriptingClassIsSubclassOf(cache.klass, classes.stateMachineBehaviour))
            return;
        cache.isStateMachine = true;
        cache.isSharedBetweenAnimators = classes.sharedBetweenAnimatorsAttribute != nullptr &&
                                         ScriptingClassHasAttribute(cache.klass, classes.sharedBetweenAnimatorsAttribute);
    }

    // Null for an object that isn't a script, which the callers test for.
    MonoBehaviour* ScriptOf(Object& behaviour) { return dynamic_cast<MonoBehaviour*>(&behaviour); }

    // An animator's clip events go to the scripts beside it, with the state
    // and clip information of the range that crossed them.
    bool DispatchAnimatorClipEvent(AnimationEvent& event, Object* target, const AnimationEventRequest& request)
    {
        Vezoz::Component* component = dynamic_cast<Vezoz::Component*>(target);
        if (component == nullptr)
            return false;
        // The request holds both pointers untyped, so whoever fills it must supply exactly these
        // two types.
        return FireEvent(event, *component, nullptr, static_cast<const AnimatorStateInfo*>(request.stateInfo),
                         static_cast<const AnimatorClipInfo*>(request.clipInfo));
    }
} // namespace

void RegisterStateMachineBehaviourMessages()
{
    static std::atomic<bool> s_Done{false};
    if (s_Done.exchange(true))
        return;
    // The slot appears twice in each line, and both must be the same number: the template argument
    // decides which parameter counts are accepted.
    RegisterMonoScriptFixedEntry(21, &ValidateMessageMethod<21>, "OnStateEnter");
    RegisterMonoScriptFixedEntry(22, &ValidateMessageMethod<22>, "OnStateExit");
    RegisterMonoScriptFixedEntry(23, &ValidateMessageMethod<23>, "OnStateUpdate");
    RegisterMonoScriptFixedEntry(24, &ValidateMessageMethod<24>, "OnStateMove");
    RegisterMonoScriptFixedEntry(25, &ValidateMessageMethod<25>, "OnStateIK");
    RegisterMonoScriptFixedEntry(26, &ValidateMessageMethod<26>, "OnStateMachineEnter");
    RegisterMonoScriptFixedEntry(27, &ValidateMessageMethod<27>, "OnStateMachineExit");
    RegisterScriptCacheCreatedCallback(&MarkStateMachineClass);
    SetAnimationEventDispatcher(&DispatchAnimatorClipEvent);
}

int32_t StateMachineBehaviourMethodParameterCount(Object& behaviour, int32_t slot)
{
    MonoBehaviour* script = ScriptOf(behaviour);
    // The slot is checked against the message range and also against the size of this cache's
    // method table, as GetMethod is called with it right after.
    if (script == nullptr || slot < kFirstStateMessageSlot || slot > kLastMessageSlot || script->GetScriptCache() == nullptr ||
        static_cast<size_t>(slot) >= script->GetScriptCache()->methods.size())
        return -1;
    ScriptingMethodPtr method = script->GetMethod(slot);
    return method != nullptr ? ScriptingMethodGetParameterCount(method) : -1;
}

bool IsStateMachineBehaviourEnabled(Object& behaviour)
{
    MonoBehaviour* script = ScriptOf(behaviour);
    return script != nullptr && script->GetEnabled() && script->GetInstance();
}

bool InvokeStateMachineBehaviourMethod(Object& behaviour, int32_t slot, Object* animator,
                                       const StateMachineMessageArguments& arguments, bool appendPlayable,
                                       HPlayable playable)
{
    MonoBehaviour* script = ScriptOf(behaviour);
    // The count also proves that the slot is in range and has a method, so GetMethod below can't
    // give null.
    if (script == nullptr || StateMachineBehaviourMethodParameterCount(behaviour, slot) < 0)
        return false;
    const ScriptingObjectPtr instance = script->GetInstance();
    if (!instance)
        return false;
    ScriptingInvocation invocation(instance, script->GetMethod(slot));
    invocation.objectInstanceIDContextForException = script->GetInstanceID();
    // The order of the Add calls is the parameter order of the script's method.
    invocation.AddObject(animator != nullptr ? ScriptingWrapperForObject(animator) : ScriptingObjectPtr());
    // The values live until the call returns: the record keeps their addresses.
    AnimatorStateInfo stateInfo = arguments.stateInfo;
    HPlayable handle = playable;
    if (arguments.stateMessage)
    {
        invocation.AddStruct(&stateInfo);
        invocation.AddInt(arguments.layerIndex);
    }
    else
        invocation.AddInt(static_cast<int32_t>(arguments.stateMachinePathHash));
    if (appendPlayable)
        invocation.AddStruct(&handle);
    // With appendPlayable a state message carries 4 arguments, so a method declared with 3 is
    // refused here instead of being called with the wrong number.
    if (invocation.argumentCount != ScriptingMethodGetParameterCount(invocation.method))
        return false;
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    return !exception;
}
