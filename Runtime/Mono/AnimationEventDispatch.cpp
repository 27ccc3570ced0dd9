/*
 * Calls the script methods that an animation event names, on every script component of one game
 * object. FireEvent walks the components, looks the method up by name and lets AddArgument choose
 * a value from the event by the type of the method's single parameter. A method that takes the
 * whole event gets a managed copy built by ManagedAnimationEvent. The sender pointers are lent to
 * the event just for the span of one call, so they have to be set before the argument is built and
 * cleared on each way out of the loop body.
 */
#include "Runtime/Mono/AnimationEventDispatch.h"

#include <cstring>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/AnimationScriptingClasses.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace animation_event_dispatch
{
// The managed face of the event's object parameter, null when the
// reference is empty or names nothing that can be loaded.
ScriptingObjectPtr ReferencedObject(const AnimationEvent& event)
{
    const InstanceID id = event.objectReferenceParameter.GetInstanceID();
    // An empty reference becomes a null argument or field, which a handler may receive; it does
    // not make the call fail.
    if (id == 0)
        return nullptr;
    // A loaded object that already has a managed peer answers directly. If it is not loaded or has
    // no peer yet, the lookup by id below takes over.
    if (Object* object = event.objectReferenceParameter.Resolve())
        if (mrt::Object* peer = object->GetScriptingHandle().Resolve().Get())
            return ScriptingObjectPtr(peer);
    return ScriptingWrapperForInstanceID(id);
}

// The managed face of the legacy state that sends the event: the one its
// handle holds, else a new one of the module's class.
ScriptingObjectPtr LegacyStateWrapper(AnimationState& state)
{
    // With no managed class for the state there is nothing to wrap, and the sender field ends up
    // null.
    ScriptingClassPtr klass = GetAnimationScriptingClasses().animationState;
    return klass != nullptr ? GetOrCreateRecordWrapper(state.GetScriptingHandle(), &state, klass) : nullptr;
}

// Gives a reference into the managed object's own memory, so assigning to it sets the field. The
// lookup result is used without a test: the name has to exist in the class, and T has to have the
// type and size of the field declared there.
template<class T>
T& EventField(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(object->GetClass(), name);
    return *static_cast<T*>(field->AddressIn(object.Get()));
}

// A new managed AnimationEvent filled from the native one, for a method
// that takes the whole event.
ScriptingObjectPtr ManagedAnimationEvent(ScriptingClassPtr klass, const AnimationEvent& event)
{
    ScriptingObjectPtr managed = ScriptingObjectNew(klass);
    // AddArgument turns this null into false, so the method is not called with a missing event.
    if (!managed)
        return nullptr;
    EventField<float>(managed, "m_Time") = event.time;
    EventField<mrt::Ref<mrt::Object>>(managed, "m_FunctionName") = mrt::Ref<mrt::Object>(ScriptingStringNew(event.functionName.c_str()).Get());
    EventField<mrt::Ref<mrt::Object>>(managed, "m_StringParameter") = mrt::Ref<mrt::Object>(ScriptingStringNew(event.data.c_str()).Get());
    EventField<mrt::Ref<mrt::Object>>(managed, "m_ObjectReferenceParameter") = mrt::Ref<mrt::Object>(ReferencedObject(event).Get());
    EventField<float>(managed, "m_FloatParameter") = event.floatParameter;
    EventField<int32_t>(managed, "m_IntParameter") = event.intParameter;
    EventField<int32_t>(managed, "m_MessageOptions") = event.messageOptions;
    // Where the event comes from: 1 a legacy state, 2 an animator's clip.
    EventField<int32_t>(managed, "m_Source") = event.stateSender != nullptr ? 1 : event.animatorClipInfo != nullptr ? 2 : 0;
    // The state sender is tested first for m_Source, so an event with both a state and clip info
    // reports 1, though both fields are filled. The const is cast away because wrapping the state
    // may store a new handle in it; whatever FireEvent was given as stateSender has to be an
    // AnimationState.
    if (event.stateSender != nullptr)
        EventField<mrt::Ref<mrt::Object>>(managed, "m_StateSender") =
            mrt::Ref<mrt::Object>(LegacyStateWrapper(*static_cast<AnimationState*>(const_cast<void*>(event.stateSender))).Get());
    // A raw copy of the native struct, so the managed field must have the same layout and size as
    // AnimatorStateInfo.
    if (event.animatorStateInfo != nullptr)
        std::memcpy(&EventField<AnimatorStateInfo>(managed, "m_AnimatorStateInfo"), event.animatorStateInfo, sizeof(AnimatorStateInfo));
    if (event.animatorClipInfo != nullptr)
    {
        // Works on a copy, since the caller's clip info is handed to the next behaviour too and
        // must keep its id.
        AnimatorClipInfo info = *static_cast<const AnimatorClipInfo*>(event.animatorClipInfo);
        // A clip that no longer resolves is named by 0.
        if (info.clipInstanceID != 0 && PPtrResolve(info.clipInstanceID) == nullptr)
            info.clipInstanceID = 0;
        std::memcpy(&EventField<AnimatorClipInfo>(managed, "m_AnimatorClipInfo"), &info, sizeof(info));
    }
    return managed;
}

// Puts the one argument the parameter type asks for; false when the event
// cannot give it.
bool AddArgument(ScriptingInvocation& invocation, ScriptingClassPtr parameter, const AnimationEvent& event)
{
    if (parameter == nullptr)
        return false;
    // The parameter type alone picks the value: with floatParameter 0.5 and intParameter 3, a
    // float method gets 0.5 and an int method gets 3. The event's other values are ignored.
    switch (parameter->TypeCode())
    {
        case mrt::TypeCode::R4: invocation.AddFloat(event.floatParameter); return true;
        case mrt::TypeCode::I4: invocation.AddInt(event.intParameter); return true;
        case mrt::TypeCode::String: invocation.AddString(event.data.c_str()); return true;
        default: break;
    }
    // Needs the exact event class. The managed copy is built only here, so methods with simpler
    // parameters do not pay for it.
    if (ScriptingClassPtr eventClass = GetAnimationScriptingClasses().animationEvent; eventClass != nullptr && parameter == eventClass)
    {
        ScriptingObjectPtr managed = ManagedAnimationEvent(eventClass, event);
        if (!managed)
            return false;
        invocation.AddObject(managed);
        return true;
    }
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfFilled();
    // The table may not be filled yet; then no object parameter can be recognised and the tests
    // below decide.
    if (core != nullptr && core->object != nullptr && ScriptingClassIsSubclassOf(parameter, core->object))
    {
        ScriptingObjectPtr referenced = ReferencedObject(event);
        // A null reference is passed on as null, but an object of the wrong class is refused. A
        // method that wants one asset class and is given another therefore ends in the signature
        // error instead of a call with a mistyped argument.
        if (referenced && !ScriptingClassIsSubclassOf(referenced->GetClass(), parameter))
            return false;
        invocation.AddObject(referenced);
        return true;
    }
    if (parameter->IsEnum())
    {
        // An enum parameter shares the event's int value, passed as the enum's number.
        invocation.AddEnum(event.intParameter);
        return true;
    }
    return false;
}

// Stores bare pointers to data the event does not own. Passing three nulls takes them back, so
// none is left in the event after a call.
void SetSenders(AnimationEvent& event, const void* stateSender, const void* stateInfo, const void* clipInfo)
{
    event.stateSender = stateSender;
    event.animatorStateInfo = stateInfo;
    event.animatorClipInfo = clipInfo;
}
} // namespace animation_event_dispatch

bool FireEvent(AnimationEvent& event, Vezoz::Component& component, const void* stateSender,
               const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    using namespace animation_event_dispatch;
    // The only way to return false. Activity is that of the whole hierarchy, so an inactive parent
    // also stops the event.
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return false;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Vezoz::Component* candidate = go->GetComponentAtIndex(i);
        // Compares for the exact native type, which makes the cast below valid.
        if (candidate == nullptr || candidate->GetTypeRecord() != MonoBehaviour::GetTypeStatic())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*candidate);
        ScriptingClassPtr klass = behaviour.GetClass();
        ScriptingMethodPtr method = klass != nullptr ? FindMethodWithLazyCache(klass, event.functionName.c_str()) : nullptr;
        const ScriptingObjectPtr instance = behaviour.GetInstance();
        // A behaviour without the method, or without a live managed instance, is passed over
        // silently: an event is offered to all scripts and need not concern each one.
        if (method == nullptr || !instance)
            continue;

        // Must come before AddArgument, because ManagedAnimationEvent copies the senders out of
        // the event.
        SetSenders(event, stateSender, stateInfo, clipInfo);
        ScriptingInvocation invocation(instance, method);
        // Ties an exception thrown by the handler to this behaviour in the log.
        invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
        const int32_t parameters = ScriptingMethodGetParameterCount(method);
        // A method with no parameters is called whatever the event holds. With two or more,
        // AddArgument is not even tried.
        const bool callable = parameters == 0 ||
                              (parameters == 1 && AddArgument(invocation, ScriptingMethodGetParameterType(method, 0), event));
        if (!callable)
        {
            ErrorStringWithInstanceID(FormatString(kAnimationEventSignatureError, event.functionName.c_str(),
                                                   behaviour.GetScriptClassName().c_str()),
                                      behaviour.GetInstanceID());
            // This path skips the clearing at the end of the loop, so it has to clear the senders
            // itself before going on to the next behaviour.
            SetSenders(event, nullptr, nullptr, nullptr);
            continue;
        }
        // Event handlers may not destroy or create what the animation
        // system is walking.
        const uint32_t previous = SetDisallowedCallFlags(1);
        // Receives what the handler throws, so one failing script does not keep the event from the
        // components after it.
        ScriptingExceptionPtr exception;
        ScriptingObjectPtr result = invocation.Invoke(&exception);
        // The old flags return before a coroutine is started, so the ban covers the handler's call
        // and not what follows it.
        SetDisallowedCallFlags(previous);
        // A coroutine needs a call that succeeded, a non-null result and a method declared to
        // return an enumerator. The instance is asked for again because the handler has run in
        // between and may have changed the behaviour.
        if (!exception && result && ScriptingMethodReturnsEnumerator(method) && behaviour.GetInstance())
            StartCoroutineFromReturnedValue(behaviour, method, result);
        SetSenders(event, nullptr, nullptr, nullptr);
    }
    return true;
}
