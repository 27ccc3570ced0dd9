// The script component, in this order:
//   render hooks, activity and name
//   destruction and the managed instance's release
//   calling script methods, Awake and Start
//   the update lists: registration and frame messages (Update .. LateUpdate)
//   deactivation, destruction, reset
//   image effects, rendering and GUI messages, audio filters
//   native messages, scripts and Transfer
//   the hooks it lends the object model and the loader, class set-up, creation and registration

#include "Runtime/Mono/MonoBehaviour.h"

#include <atomic>
#include "Runtime/Mono/BehaviourGUIState.h"


#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <cstring>

#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ScriptComponentHooks.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingCallPin.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/ScriptHostHooks.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
    // Two casts are needed: the step down to MonoBehaviour tells the compiler the layout, and the
    // step to the interface then moves the pointer to that base. The object must already be known
    // to be a MonoBehaviour, as nothing is checked here.
    IManagedObjectHost* MonoBehaviourHostAccessor(Object* object)
    {
        return static_cast<IManagedObjectHost*>(static_cast<MonoBehaviour*>(object));
    }

    const RuntimeTypeAttribute kMonoBehaviourAttributes[] = {
        {kManagedObjectHostInterfaceKey, reinterpret_cast<const void*>(&MonoBehaviourHostAccessor)},
    };

    // Null until a table is set. RegisterWithManagers, RegisterImageEffect and
    // UnregisterImageEffect test both the table and the entry they need, so a missing hook just
    // leaves that feature out.
    const MonoBehaviourRenderHooks* s_RenderHooks = nullptr;

    // Liveness through the instance alone: a call that destroyed the behaviour
    // leaves its instance without a native object, and the behaviour itself
    // must not be touched any more.
    bool Alive(const ScriptingObjectPtr& instance) { return instance && ScriptingObjectGetCachedPtr(instance.Get()) != nullptr; }

    // Every index other than Update and FixedUpdate maps to the late pass, so pass in only the
    // three frame messages.
    uint8_t FramePassOf(int index)
    {
        return index == kMethodUpdate ? kBehaviourPassUpdate : index == kMethodFixedUpdate ? kBehaviourPassFixedUpdate : kBehaviourPassLateUpdate;
    }

    // A range test: it relies on the primitive type codes lying together between Boolean and R8,
    // with String and Object outside, since AddConvertedArgument handles those two after the
    // primitives.
    bool IsPrimitiveCode(int32_t code) { return code >= mrt::TypeCode::Boolean && code <= mrt::TypeCode::R8; }

    // Adds the argument for a one-parameter method; false when it does not fit.
    // scratch holds a converted double for as long as the call needs it.
    bool AddConvertedArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameter, const ScriptingObjectPtr& argument,
                              double& scratch)
    {
        // The argument must not be null; CallMethodWithArgument rejects that case before it gets
        // here. The checks run from primitives through string, object and structs to other
        // classes, and a false result leaves the invocation without an argument.
        ScriptingClassPtr argumentClass = argument->GetClass();
        const int32_t code = ScriptingTypeGetTypeCode(parameter);
        if (IsPrimitiveCode(code))
        {
            const int32_t given = argumentClass->TypeCode();
            void* data = ScriptingObjectUnbox(argument.Get());
            // With equal types the boxed data is passed in place, so the argument object has to
            // stay referenced until the call is over.
            if (given == code)
            {
                invocation.AddStruct(data);
                return true;
            }
            double value = 0.0;
            // Only float, double and int are converted here. A long or a bool given to a parameter
            // of another primitive type ends in false, and the caller then tries reflection.
            if (given == mrt::TypeCode::R4)
                value = *static_cast<const float*>(data);
            else if (given == mrt::TypeCode::R8)
                value = *static_cast<const double*>(data);
            else if (given == mrt::TypeCode::I4)
                value = *static_cast<const int32_t*>(data);
            else
                return false;
            if (code == mrt::TypeCode::R8 && (given == mrt::TypeCode::R4 || given == mrt::TypeCode::I4))
            {
                // The invocation gets an address, so the value goes to the caller's variable; a
                // local of this function would be gone before the call reads it.
                scratch = value;
                invocation.AddStruct(&scratch);
                return true;
            }
            if (code == mrt::TypeCode::R4 && (given == mrt::TypeCode::R8 || given == mrt::TypeCode::I4))
            {
                invocation.AddFloat(static_cast<float>(value));
                return true;
            }
            if (code == mrt::TypeCode::I4 && (given == mrt::TypeCode::R8 || given == mrt::TypeCode::R4))
            {
                // The cast cuts off the fraction towards zero: 2.9 arrives as 2 and -2.9 as -2.
                invocation.AddInt(static_cast<int32_t>(value));
                return true;
            }
            // Reached when the source was convertible but the target is not, for example an int
            // given to a Boolean parameter.
            return false;
        }
        if (code == mrt::TypeCode::String)
        {
            if (argumentClass->TypeCode() != mrt::TypeCode::String)
                return false;
            invocation.AddObject(argument);
            return true;
        }
        // An object parameter takes whatever is given, boxed values included, without a class
        // check.
        if (code == mrt::TypeCode::Object)
        {
            invocation.AddObject(argument);
            return true;
        }
        if (parameter->IsValueType())
        {
            // Value types cannot be derived from, so nothing but the very same class fits.
            if (argumentClass != parameter)
                return false;
            invocation.AddStruct(ScriptingObjectUnbox(argument.Get()));
            return true;
        }
        // What is left are reference types, where the argument has to pass the subclass test
        // against the parameter's class.
        if (!ScriptingClassIsSubclassOf(argumentClass, parameter))
            return false;
        invocation.AddObject(argument);
        return true;
    }
}

RUNTIME_TYPE_RECORD(MonoBehaviour, &Behaviour::s_TypeRecord, "MonoBehaviour", "", 114, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

// Stores the pointer, not a copy, so the table has to stay alive for as long as behaviours
// register or unregister. Null turns the render parts off again.
void SetMonoBehaviourRenderHooks(const MonoBehaviourRenderHooks* hooks)
{
    s_RenderHooks = hooks;
}

// Each list node is given this behaviour as its owner, so that a walk over a list can get from the
// node back to the behaviour. The nodes start unlinked; RegisterWithManagers links those whose
// message the script implements.
MonoBehaviour::MonoBehaviour(MemLabelId label)
    : Behaviour(label),
      m_Name(kMemString),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_GUINode(this),
      m_OnRenderObjectNode(this),
      m_GUIState(nullptr),
      m_TargetDisplayMask(1),
      m_DidAwake(false),
      m_DidStart(false),
      m_UseGUILayout(true),
      m_IsDestroying(false),
      m_AudioFilter(0)
{
}

namespace
{
    // Set once by the GUI module as it starts and kept: the blocks it filled
    // may outlive the module's own shut-down.
    std::atomic<BehaviourGUIStateRelease> s_GUIStateRelease{nullptr};
}

void SetBehaviourGUIStateRelease(BehaviourGUIStateRelease release)
{
    // Pairs with the acquire load in the getter: a thread that sees the function also sees what
    // the module wrote before it set the function.
    s_GUIStateRelease.store(release, std::memory_order_release);
}

BehaviourGUIStateRelease GetBehaviourGUIStateRelease()
{
    return s_GUIStateRelease.load(std::memory_order_acquire);
}

MonoBehaviour::~MonoBehaviour()
{
    // CleanupBeforeDestroy unlinks these nodes too. The repeat covers a behaviour deleted without
    // that step, which would otherwise leave list entries pointing into freed memory.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_OnRenderObjectNode.RemoveFromList();
    // The module owns the state's contents; the behaviour only holds the record.
    if (m_GUIState != nullptr)
    {
        if (BehaviourGUIStateRelease release = GetBehaviourGUIStateRelease())
            release(m_GUIState);
        FreeWithLabel(m_GUIState, kMemBaseObject);
    }
}

// False without a game object, as for a scriptable object. That is why AwakeAfterLoad needs a case
// of its own for those. Whether the behaviour is enabled plays no part here.
bool MonoBehaviour::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// A component goes by the name of its game object; m_Name counts only while there is none.
const char* MonoBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // With a game object this renames the object itself, and so every component on it. The
    // conversion of null to an empty name applies to m_Name alone.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name ? name : "";
}

// The order matters. Leaving the lists comes first, so that no further frame, GUI or render call
// arrives. The audio filter and the coroutines, which work with the managed instance, go next,
// then the instance itself, and the base class clean-up comes last.
void MonoBehaviour::CleanupBeforeDestroy()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_OnRenderObjectNode.RemoveFromList();
    ReleaseAudioFilter();
    // Coroutines cannot outlive their owner.
    StopAllCoroutines(*this);
    ReleaseManagedInstance();
    Super::CleanupBeforeDestroy();
}

void MonoBehaviour::ReleaseManagedInstance()
{
    // The marks were decided from the current script and its methods, so they must not outlast the
    // instance.
    ClearCanvasOnlyPasses();
    // The behaviour is going: its instance lets go of what it holds.
    if (const ScriptingObjectPtr instance = GetInstance())
        ReleaseInstanceReferences(instance.Get());
    // Comes after the references are let go, because that step still has to reach the instance
    // through GetInstance.
    m_Reference.ReleaseInstance(*this);
}

// Calls -------------------------------------------------------------------------------

void MonoBehaviour::CallMethod(int index)
{
    // Neither the enabled state nor the game object's activity is tested here; callers that care,
    // such as CallFrameMessage and RegisterWithManagers, check first.
    ScriptingMethodPtr method = GetMethod(index);
    if (method == nullptr)
        return;
    // The per-frame messages take no arguments: the call goes straight to the
    // runtime, without an invocation record. The one counted reference keeps
    // the instance alive should the method destroy its own object.
    const ScriptingObjectPtr instance = GetInstance();
    // Taken first: the method may destroy this behaviour.
    const InstanceID id = GetInstanceID();
    ScriptingExceptionPtr exception;
    mrt::Invoke(method, instance.Get(), nullptr, 0, &exception);
    if (exception)
        LogScriptingException(exception, id, nullptr);
}

// False means that the method threw. An absent method counts as success, so CallAwake disables a
// script whose Awake failed but not one that has no Awake.
bool MonoBehaviour::CallMethodGuarded(int index)
{
    ScriptingMethodPtr method = GetMethod(index);
    if (method == nullptr)
        return true;
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception;
    invocation.InvokeChecked(&exception);
    return !exception;
}

// Returns whether a method was found and called, not whether it went well: an exception in the
// method still gives true.
bool MonoBehaviour::InvokeMethodByName(const char* name)
{
    ScriptingClassPtr klass = GetClass();
    ScriptingObjectPtr instance = GetInstance();
    if (klass == nullptr || !instance || name == nullptr)
        return false;
    ScriptingMethodPtr method = nullptr;
    // The walk starts at the script's own class and stops at the first match, so a method declared
    // there hides one of the same name in a base.
    for (ScriptingClassPtr k = klass; k != nullptr && method == nullptr; k = ScriptingClassGetParent(k))
    {
        std::vector<ScriptingMethodPtr> methods;
        ScriptingClassCollectMethods(k, methods);
        // A method of the right name that takes parameters, or that belongs to a generic class, is
        // passed over, and the search goes on to the parent.
        for (ScriptingMethodPtr m : methods)
            if (std::strcmp(ScriptingMethodGetName(m), name) == 0 && ScriptingMethodGetParameterCount(m) == 0 &&
                !ScriptingClassIsGeneric(ScriptingMethodGetClass(m)))
            {
                method = m;
                break;
            }
    }
    if (method == nullptr)
        return false;
    // A static method gets a null instance.
    ScriptingInvocation invocation(ScriptingMethodIsStatic(method) ? ScriptingObjectPtr() : instance, method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception;
    invocation.InvokeChecked(&exception);
    return true;
}

// Tries the cheap ways first: a method without parameters is called directly, a single parameter
// goes through AddConvertedArgument, and only what fails there goes through reflection. Logging is
// switched off on both invocations, so the exception comes back through the out parameter and
// reporting it is up to the caller, as CallMethodAndStart does.
ScriptingObjectPtr MonoBehaviour::CallMethodWithArgument(ScriptingMethodPtr method, const ScriptingObjectPtr& argument,
                                                         ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    // The calls below write through slot whether or not the caller asked for the exception; the
    // clearing makes sure that an early return does not leave an old one behind.
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    *slot = nullptr;
    if (method == nullptr)
        return nullptr;
    const int32_t n = ScriptingMethodGetParameterCount(method);
    ScriptingObjectPtr instance = GetInstance();
    ScriptingInvocation invocation(instance, method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.logException = false;
    // An argument given to a method without parameters is dropped rather than treated as an error.
    if (n == 0)
        return invocation.Invoke(slot);
    // Catches a missing argument as well as a method that wants too many. A method Foo with two
    // parameters, called with an argument, reports "Calling function Foo with 1 parameter but the
    // function requires 2."
    if (!argument || n >= 2)
    {
        const core::string className = GetScriptClassName();
        const char* name = ScriptingMethodGetName(method);
        core::string text = FormatString("Failed to call function %s of class %s\n", name, className.c_str());
        text += argument ? FormatString("Calling function %s with 1 parameter but the function requires %d.", name, n)
                         : FormatString("Calling function %s with no parameters but the function requires %d.", name, n);
        ErrorStringWithInstanceID(text, GetInstanceID());
        return nullptr;
    }
    // Declared out here so that it lives until Invoke returns, as the invocation may hold its
    // address.
    double scratch = 0.0;
    if (AddConvertedArgument(invocation, ScriptingMethodGetParameterType(method, 0), argument, scratch))
        return invocation.Invoke(slot);

    // Conversions the engine does not make itself go through reflection.
    ScriptingClassPtr setup = ReadCoreScriptingClasses().setupCoroutine;
    // The three parameters are the instance, the method name and the argument, in the order they
    // are added below. Without the helper the result is null and no exception is set.
    ScriptingMethodPtr invokeMember = setup ? ScriptingFindMethodByName(setup, "InvokeMember", 3) : nullptr;
    if (invokeMember == nullptr)
        return nullptr;
    ScriptingInvocation reflected(invokeMember);
    reflected.objectInstanceIDContextForException = GetInstanceID();
    reflected.logException = false;
    reflected.AddObject(instance);
    reflected.AddString(ScriptingMethodGetName(method));
    reflected.AddObject(argument);
    return reflected.Invoke(slot);
}

// Gives null in three cases: the method threw, it does not return an enumerator, or it destroyed
// this behaviour. Main and Start are called through here, which is what lets them be coroutines.
Coroutine* MonoBehaviour::CallMethodAndStart(ScriptingMethodPtr method, const ScriptingObjectPtr& argument)
{
    // The instance and the id are fetched before the call, because afterwards this behaviour may
    // be gone. The log then works from the id alone.
    const ScriptingObjectPtr instance = GetInstance();
    const InstanceID contextID = GetInstanceID();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result = CallMethodWithArgument(method, argument, &exception);
    if (exception)
    {
        LogScriptingException(exception, contextID, nullptr);
        return nullptr;
    }
    // The liveness test has to come before *this is used: a Start that destroys its own object can
    // still return an enumerator, and that one must not be started.
    if (result && ScriptingMethodReturnsEnumerator(method) && Alive(instance))
        return StartCoroutineFromReturnedValue(*this, method, result);
    return nullptr;
}

// A lookup by name through the class's lazy cache, for methods that have no index in the script
// cache's table. Null when there is no class or no name.
ScriptingMethodPtr MonoBehaviour::FindMessageMethod(const char* name) const
{
    ScriptingClassPtr klass = GetClass();
    return klass != nullptr && name != nullptr ? FindMethodWithLazyCache(klass, name) : nullptr;
}

// Life cycle -----------------------------------------------------------------------

void MonoBehaviour::CallAwake()
{
    const ScriptingObjectPtr instance = GetInstance();
    // Set before any script code runs. If Awake switches the behaviour off and on again, the
    // nested RegisterWithManagers sees the flag and does not call Awake a second time.
    m_DidAwake = true;
    CallMethodGuarded(kMethodInternalAwake);
    // The internal awake may already have destroyed the behaviour, and the next call would read
    // its method table.
    if (!Alive(instance))
        return;
    // An Awake that threw switches the behaviour off. RegisterWithManagers then stops at its
    // GetEnabled test, so OnEnable is not called on a script that did not finish waking.
    const bool awoke = CallMethodGuarded(kMethodAwake);
    if (!awoke && Alive(instance))
        SetEnabled(false);
}

// Sorts out who calls Awake. For an enabled component on an active game object it is left to
// RegisterWithManagers, which wakes whatever has m_DidAwake still false. The other cases are
// handled here, before the base class gets its turn.
void MonoBehaviour::AwakeAfterLoad(int mode)
{
    // The supported messages come from the script's methods through GetSupportedMessages, so they
    // are worked out again here, even without an instance, when the answer is 0.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
    const ScriptingObjectPtr instance = GetInstance();
    if (!instance)
    {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    const bool stateMachine = IsStateMachine();
    if ((mode & 0x10) != 0 && IsActive() && !stateMachine && GetMethod(kMethodOnDidApplyAnimationProperties) != nullptr)
    {
        if (IsActive())
            CallMethod(kMethodOnDidApplyAnimationProperties);
        if (!Alive(instance))
            return;
    }
    if (!stateMachine && GetEnabled() && IsActive())
    {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    MonoScriptCache* cache = GetScriptCache();
    // Case a is a disabled component on an active game object, as enabled ones returned above.
    // Case b is a scriptable object, which has no game object to activate it. Case c is an enabled
    // state machine that is either shared between animators or not persistent; a persistent one
    // that is not shared stays asleep.
    const bool a = !stateMachine && !m_DidAwake && IsActive();
    const bool b = !stateMachine && !m_DidAwake && m_Reference.IsScriptableObjectKind();
    const bool c = stateMachine && !m_DidAwake && cache != nullptr && (cache->isSharedBetweenAnimators || !IsPersistent()) &&
                   GetEnabled();
    if (a || b || c)
    {
        CallAwake();
        if (!Alive(instance))
            return;
    }
    // Case a is left out on purpose: a disabled component is woken but gets OnEnable only once it
    // is enabled, through RegisterWithManagers.
    if (b || c)
    {
        if (Alive(instance))
            CallMethodGuarded(kMethodOnEnableInternal);
        CallMethodGuarded(kMethodOnEnable);
        if (!Alive(instance))
            return;
    }
    // Comes last because it needs a live behaviour; each path on which script code destroyed it
    // has returned before.
    Behaviour::AwakeAfterLoad(mode);
}

int MonoBehaviourStartStep(Object* object, void*)
{
    // The object may be null or of another type by the time the delayed call is due, and is then
    // ignored.
    if (object != nullptr && object->Is<MonoBehaviour>())
        static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
    return 0;
}

int MonoBehaviour::StartStepCallback(Object* object, void* userData)
{
    // RegisterWithManagers and UnregisterFromManagers both name this static member, so the
    // cancelled call is the same one that was queued.
    return MonoBehaviourStartStep(object, userData);
}

// Whoever comes first runs Start: the delayed call, a frame message, OnRenderObject, OnRenderImage
// or OnGUI. The callers must check afterwards that the instance is still alive, since Main or
// Start may destroy the behaviour.
void MonoBehaviour::CallStartIfNeeded()
{
    if (m_DidStart)
        return;
    // Set before the calls, so that a message arriving while Main or Start is still running does
    // not start the script again.
    m_DidStart = true;
    const ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethodPtr main = GetMethod(kMethodMain))
        CallMethodAndStart(main, ScriptingObjectPtr());
    // Main runs before Start and may have destroyed the behaviour, whose method table is read
    // next.
    if (!Alive(instance))
        return;
    if (ScriptingMethodPtr start = GetMethod(kMethodStart))
        CallMethodAndStart(start, ScriptingObjectPtr());
}

// The nodes are linked before Awake and OnEnable run. If either of them disables the behaviour,
// UnregisterFromManagers can take the nodes out again; linked afterwards, a behaviour disabled in
// Awake would end up in the update lists all the same.
void MonoBehaviour::RegisterWithManagers()
{
    ClearCanvasOnlyPasses();
    const ScriptingObjectPtr instance = GetInstance();
    if (!instance || IsStateMachine())
        return;
    // The order places the nodes within each manager's list; a script without a cache gets 0.
    const int32_t order = GetScriptCache() ? GetScriptCache()->executionOrder : 0;
    // Start is queued rather than called. The queueing also happens when the behaviour is enabled
    // a second time; m_DidStart then turns the delayed call into a no-op.
    if (GetMethod(kMethodStart) != nullptr || GetMethod(kMethodMain) != nullptr)
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&MonoBehaviour::StartStepCallback, GetInstanceID(), nullptr, nullptr, 7, -10.0f, 0.0f);

    // Only messages that the script implements get a list entry, so a script without Update takes
    // no part in the update pass.
    if (GetMethod(kMethodUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kMethodFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kMethodLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kMethodOnRenderObject) != nullptr && s_RenderHooks != nullptr && s_RenderHooks->linkRenderObjectNode)
        s_RenderHooks->linkRenderObjectNode(m_OnRenderObjectNode);
    if (GetMethod(kMethodOnGUI) != nullptr)
    {
        if (IIMGUI* gui = GetIMGUIModule())
        {
            // Stored before the node is linked, so that a walk over the GUI list finds the mask
            // already set.
            const uint32_t mask = gui->GetTargetDisplayMask(GetClass());
            m_TargetDisplayMask = mask;
            gui->LinkBehaviourGUINode(m_GUINode);
        }
        else
            PrintConsole("%s", "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }

    if (!m_DidAwake)
    {
        // Runs on the first registration only; later ones go straight on to OnEnable. A script
        // that was destroyed or switched off in Awake gets no OnEnable and no image effect.
        CallAwake();
        if (!Alive(instance) || !GetEnabled())
            return;
    }
    if (GetMethod(kMethodOnEnableInternal) != nullptr && IsActive())
    {
        CallMethod(kMethodOnEnableInternal);
        if (!Alive(instance))
            return;
    }
    if (GetMethod(kMethodOnEnable) != nullptr)
    {
        if (IsActive())
            CallMethod(kMethodOnEnable);
        // If OnEnable switched the behaviour off again, its image effect and audio filter must not
        // be turned on after the fact.
        if (!Alive(instance) || !GetEnabled())
            return;
    }
    RegisterImageEffect();
    SetAudioFilterBypass(false);
}

// Takes back what RegisterWithManagers set up. The nodes go first, so the lists no longer lead to
// this behaviour while its OnDisable runs. OnDisable comes before its internal counterpart, the
// reverse of the order used when enabling.
void MonoBehaviour::UnregisterFromManagers()
{
    ClearCanvasOnlyPasses();
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_OnRenderObjectNode.RemoveFromList();
    const ScriptingObjectPtr instance = GetInstance();
    if (instance)
        UnregisterImageEffect();
    if (IsStateMachine() || !instance)
        return;
    // A script that never awoke was never enabled from its own point of view, so it gets no
    // OnDisable. Liveness is tested anew before each step because the previous one may have
    // destroyed the behaviour.
    if (Alive(instance) && m_DidAwake && GetMethod(kMethodOnDisable) != nullptr)
        CallMethodGuarded(kMethodOnDisable);
    if (Alive(instance) && m_DidAwake && GetMethod(kMethodOnDisableInternal) != nullptr)
        CallMethodGuarded(kMethodOnDisableInternal);
    // Drops a Start that is still waiting. When the behaviour is enabled again,
    // RegisterWithManagers queues a new one.
    if (Alive(instance) && (GetMethod(kMethodStart) != nullptr || GetMethod(kMethodMain) != nullptr))
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(GetInstanceID(), &MonoBehaviour::StartStepCallback, nullptr, nullptr);
    // The filter is bypassed, not released, so the next enabling can reuse it; ReleaseAudioFilter
    // is what drops it.
    if (Alive(instance))
        SetAudioFilterBypass(true);
}

void MonoBehaviour::CallFrameMessage(int index)
{
    // Once Start has run nothing before the call can drop the instance, and
    // the call itself runs on the host handle's reference under a pin: no
    // counted reference per call. Before Start, or on a handle that caches
    // no object, a counted reference keeps the instance across Start, which
    // may destroy this behaviour.
    const ScriptingGCHandle& handle = GetScriptingHandle();
    if (m_DidStart && handle.GetWeakness() == GCHANDLE_STRONG_CACHED)
    {
        mrt::Object* instance = handle.GetCachedObject();
        // The cached object may be null even on a handle of this kind, in which case there is
        // nothing to call.
        if (IsStateMachine() || instance == nullptr)
            return;
        // A message that only keeps a canvas up to date is not sent while
        // the canvases stand still (Start, above, always runs).
        if (m_Reference.IsCanvasFrameOnly(index) && ArePlayerCanvasUpdatesSkipped())
        {
            // Refused for as long as the canvases stand still and nothing it
            // was decided from changes: the managers need not call again.
            MarkCanvasOnlyPass(FramePassOf(index));
            return;
        }
        ScriptingMethodPtr method = GetMethod(index);
        // A null native pointer means that the behaviour's object is already destroyed on the
        // native side although the managed instance is still there.
        if (ScriptingObjectGetCachedPtr(instance) != nullptr && method != nullptr && IsActive())
            CallOnPinnedInstance(method, instance);
        return;
    }
    // The slow path: a script usually passes here once, runs Start and then gets its first
    // message. With m_DidStart set, the next frame takes the branch above.
    const ScriptingObjectPtr instance = GetInstance();
    if (IsStateMachine() || !instance)
        return;
    CallStartIfNeeded();
    // Asked again after Start, which may have destroyed the behaviour or deactivated its game
    // object.
    if (Alive(instance) && GetMethod(index) != nullptr && IsActive())
        CallMethod(index);
}

// In line in the frame messages' fast path, its one caller.
inline void MonoBehaviour::CallOnPinnedInstance(ScriptingMethodPtr method, mrt::Object* instance)
{
    // Taken first: the method may destroy this behaviour.
    const InstanceID id = GetInstanceID();
    ScriptingExceptionPtr exception;
    {
        // The inner braces end the pin as soon as the method returns; logging the exception needs
        // no instance.
        ScriptingCallPin pin(instance);
        // A frame message takes no parameters (the script cache refuses any
        // that does): the count check of the runtime is made here, in line.
        if (method->ParameterCount() == 0)
            mrt::Invoke(method, instance, nullptr, &exception);
        else
            mrt::Invoke(method, instance, nullptr, 0, &exception);
    }
    if (exception)
        LogScriptingException(exception, id, nullptr);
}

void MonoBehaviour::Update() { CallFrameMessage(kMethodUpdate); }
void MonoBehaviour::FixedUpdate() { CallFrameMessage(kMethodFixedUpdate); }
void MonoBehaviour::LateUpdate() { CallFrameMessage(kMethodLateUpdate); }

void MonoBehaviour::Deactivate(int mode)
{
    // Coroutines stop here and in CleanupBeforeDestroy, but not in UnregisterFromManagers: a
    // behaviour that is only taken out of the lists keeps its coroutines.
    StopAllCoroutines(*this);
    Behaviour::Deactivate(mode);
}

void MonoBehaviour::WillDestroyComponent()
{
    // The script methods called below may ask for the same destruction again. The flag turns that
    // nested request into an error message, where it would otherwise run OnDisable and OnDestroy
    // twice.
    if (m_IsDestroying)
    {
        ErrorStringWithInstanceID("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                                  GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    const ScriptingObjectPtr instance = GetInstance();
    // Without Awake there is no OnDestroy either: the script never saw the start of its life.
    if (!instance || !m_DidAwake)
        return;
    // Components get their OnDisable from UnregisterFromManagers. A scriptable object was enabled
    // directly by AwakeAfterLoad, so its OnDisable has to be called directly as well.
    if (m_Reference.IsScriptableObjectKind())
    {
        CallMethodGuarded(kMethodOnDisable);
        if (Alive(instance))
            CallMethodGuarded(kMethodOnDisableInternal);
    }
    if (Alive(instance) && GetMethod(kMethodOnDestroy) != nullptr)
        CallMethodGuarded(kMethodOnDestroy);
}

// The result tells whether the behaviour may still be used. False means that OnDisable destroyed
// it; without an instance no script code ran, so the answer is true.
bool MonoBehaviour::DisableScriptObject()
{
    const ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return true;
    MonoScriptCache* cache = GetScriptCache();
    if (cache == nullptr)
        return Alive(instance);
    const bool stateMachine = IsStateMachine();
    // The same kinds of object that AwakeAfterLoad enables directly, its cases b and c. For
    // ordinary components nothing is called.
    if ((!stateMachine && m_Reference.IsScriptableObjectKind()) ||
        (stateMachine && (cache->isSharedBetweenAnimators || !IsPersistent())))
    {
        if (GetMethod(kMethodOnDisable) != nullptr)
            CallMethodGuarded(kMethodOnDisable);
        if (Alive(instance) && GetMethod(kMethodOnDisableInternal) != nullptr)
            CallMethodGuarded(kMethodOnDisableInternal);
    }
    return Alive(instance);
}

void MonoBehaviour::ScriptReset()
{
    // The lookup by name also finds a Reset declared in a base class. Nothing happens in play
    // mode.
    if (GetInstance() && !IsPlayMode())
        InvokeMethodByName("Reset");
}

void MonoBehaviour::ResetAndAwakeFromCode(bool awake)
{
    // The native defaults come first, so that values set by the script's own Reset win.
    Reset();
    ScriptReset();
    if (awake)
        AwakeAfterLoad(4);
}

// Rendering, GUI and audio ----------------------------------------------------------

void MonoBehaviour::RegisterImageEffect()
{
    ScriptingMethodPtr method = GetMethod(kMethodOnRenderImage);
    GameObject* gameObject = GetGameObjectPtr();
    if (method == nullptr || gameObject == nullptr || s_RenderHooks == nullptr || s_RenderHooks->findCamera == nullptr)
        return;
    // The effect belongs to the camera on the same game object; without one the script's
    // OnRenderImage is not registered.
    Object* camera = s_RenderHooks->findCamera(*gameObject);
    if (camera == nullptr || s_RenderHooks->addImageFilter == nullptr)
        return;
    const bool toLDR = ScriptingMethodHasAttribute(method, ReadCoreScriptingClasses().imageEffectTransformsToLDR);
    // Placement is 0 for an opaque effect, 1 by default and 2 after scaling. The opaque attribute
    // is tested first, so a method with both attributes gets 0.
    int placement = 1;
    if (ScriptingMethodHasAttribute(method, ReadCoreScriptingClasses().imageEffectOpaque))
        placement = 0;
    else if (ScriptingMethodHasAttribute(method, ReadCoreScriptingClasses().imageEffectAfterScale))
        placement = 2;
    s_RenderHooks->addImageFilter(*camera, *this, toLDR, placement);
}

// Makes the same checks as the registration. It can be asked to remove an effect that was not
// added, for example when OnEnable disabled the behaviour before RegisterImageEffect was reached.
void MonoBehaviour::UnregisterImageEffect()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (GetMethod(kMethodOnRenderImage) == nullptr || gameObject == nullptr || s_RenderHooks == nullptr ||
        s_RenderHooks->findCamera == nullptr || s_RenderHooks->removeImageFilter == nullptr)
        return;
    if (Object* camera = s_RenderHooks->findCamera(*gameObject))
        s_RenderHooks->removeImageFilter(*camera, *this);
}

void MonoBehaviour::CallOnRenderObject()
{
    const ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    // Rendering may reach a script before its delayed Start does; this keeps Start ahead of the
    // first render message.
    CallStartIfNeeded();
    if (!Alive(instance))
        return;
    // Activity is tested after Start, which may have deactivated the game object.
    if (GetMethod(kMethodOnRenderObject) != nullptr && IsActive())
        CallMethod(kMethodOnRenderObject);
}

void MonoBehaviour::CallOnRenderImage(Object* source, Object* destination)
{
    const ScriptingObjectPtr instance = GetInstance();
    if (IsStateMachine() || !instance)
        return;
    CallStartIfNeeded();
    // Looked up after Start, and Alive is tested before the method is used. The reference in
    // instance keeps the managed object there for that test.
    ScriptingMethodPtr method = GetMethod(kMethodOnRenderImage);
    if (method == nullptr || !Alive(instance))
        return;
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // The managed method receives the source first and the destination second, each as the wrapper
    // of its native object.
    invocation.AddObject(ScriptingWrapperForObject(source));
    invocation.AddObject(ScriptingWrapperForObject(destination));
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
}

int32_t MonoBehaviour::CallOnGUI(int32_t firstArgument, int32_t secondArgument, int32_t displayIndex)
{
    // Zero is also the answer when nothing was drawn: no instance, no OnGUI method, a Start that
    // destroyed the behaviour, or no GUI module.
    ScriptingMethodPtr method = GetMethod(kMethodOnGUI);
    const ScriptingObjectPtr instance = GetInstance();
    if (!instance || !m_Reference.HasMethodTable() || method == nullptr)
        return 0;
    CallStartIfNeeded();
    if (!Alive(instance))
        return 0;
    if (m_GUIState == nullptr)
    {
        // Made on the first GUI call, so scripts without OnGUI carry no state. The block starts
        // zeroed and lives until the destructor, which must free it under the same label.
        m_GUIState = AllocateWithLabel(kBehaviourGUIStateSize, kMemBaseObject, 16);
        std::memset(m_GUIState, 0, kBehaviourGUIStateSize);
    }
    IIMGUI* gui = GetIMGUIModule();
    return gui ? gui->DoBehaviourGUI(displayIndex, m_GUIState, firstArgument, secondArgument, method, GetInstanceID()) : 0;
}

void* MonoBehaviour::GetOrCreateAudioFilter()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // Zero stands for no filter. The method and activity tests apply only when one has to be made;
    // an existing filter is returned even if the game object has since become inactive.
    if (m_AudioFilter == 0)
    {
        if (GetMethod(kMethodOnAudioFilterRead) == nullptr || !IsActive())
            return nullptr;
        m_AudioFilter = audio->CreateScriptFilter(*this);
    }
    return m_AudioFilter != 0 ? audio->GetFilterUnit(m_AudioFilter) : nullptr;
}

// This is also where the filter comes into being: the first call on an active script with
// OnAudioFilterRead creates it. For other scripts there is no unit and the call does nothing.
void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    if (void* unit = GetOrCreateAudioFilter())
        audio->SetFilterBypass(unit, bypass);
}

// Unlike GetOrCreateAudioFilter this does not create a filter, so it can be used from const code.
void* MonoBehaviour::PeekAudioFilter() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioFilter != 0 ? audio->PeekFilterUnit(m_AudioFilter) : nullptr;
}

void MonoBehaviour::ReleaseAudioFilter()
{
    if (m_AudioFilter == 0)
        return;
    if (IAudio* audio = GetIAudio())
        audio->ReleaseScriptFilter(m_AudioFilter);
    // Cleared even when the audio module is already gone, so that a second call does nothing.
    m_AudioFilter = 0;
}

// Native messages ------------------------------------------------------------------

uint32_t MonoBehaviour::GetSupportedMessages()
{
    // Without an instance no message is supported, and the game object need not send this
    // component anything.
    if (!GetInstance())
        return 0;
    uint32_t bits = 0;
    for (int32_t i = 0; i < GetSupportedMessageCount(); ++i)
    {
        const MessageIdentifier* message = GetMessageIdentifier(i);
        // SupportedByMask is asked before the shift below, which is defined only for ids under 32.
        if (message == nullptr || (message->options & MessageIdentifier::kSendToScripts) == 0 || !message->SupportedByMask())
            continue;
        // The method table holds the native messages from kFirstNativeMessageMethod on, in id
        // order. A message with id 5 is looked up at that index plus 5 and, if the script has it,
        // sets bit 5, which is 0x20.
        if (GetMethod(kFirstNativeMessageMethod + message->messageID) != nullptr)
            bits |= 1u << message->messageID;
    }
    return bits;
}

void MonoBehaviour::NativeMessageHandler(void* receiver, int messageIndex, MessageData& data)
{
    // The receiver arrives as a Component pointer, so the void pointer has to be turned back into
    // exactly that type before the step down to MonoBehaviour.
    static_cast<MonoBehaviour*>(static_cast<Vezoz::Component*>(receiver))->HandleNativeMessage(messageIndex, data);
}

bool MonoBehaviour::NativeMessageCanHandle(void* receiver, int messageIndex, MessageData&)
{
    MonoBehaviour* self = static_cast<MonoBehaviour*>(static_cast<Vezoz::Component*>(receiver));
    // Looks at the instance and the method only. HandleNativeMessage still refuses state machines
    // and, for some messages, disabled scripts, so true does not promise that the method runs.
    return self->GetInstance() && self->GetMethod(kFirstNativeMessageMethod + messageIndex) != nullptr;
}

void MonoBehaviour::HandleNativeMessage(int messageIndex, MessageData& data)
{
    if (IsStateMachine() || !GetInstance() || !m_Reference.HasMethodTable())
        return;
    ScriptingMethodPtr method = GetMethod(kFirstNativeMessageMethod + messageIndex);
    if (method == nullptr)
        return;
    const MessageIdentifier* message = GetMessageIdentifier(messageIndex);
    if (message == nullptr)
        return;
    // A disabled script still receives messages, except those marked kDontSendToDisabled.
    if (!GetEnabled() && (message->options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    ScriptingInvocation invocation(GetInstance(), method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    const RuntimeTypeRecord* type = message->parameterType;
    // A script may declare a message method without its parameter; the data is then dropped. An
    // OnCollisionEnter() without a parameter thus also saves the conversion of the collision into
    // a managed object.
    const bool hasParameter = ScriptingMethodGetParameterCount(method) > 0;
    // The parameter records serve as tags and are compared by address. A type that matches none of
    // the tags below is taken to be a native object and is passed as its managed wrapper.
    if (hasParameter && type != nullptr && type != &kMessageParameterVoid)
    {
        if (type == &kMessageParameterInt)
            invocation.AddInt(static_cast<int32_t>(data.value.intValue));
        else if (type == &kMessageParameterFloat)
            invocation.AddFloat(data.value.floatValue);
        else if (type == &kMessageParameterBool)
            invocation.AddBoolean(static_cast<int32_t>(data.value.intValue) != 0);
        else if (type == &kMessageParameterCollision)
        {
            // Without the physics module the method is still called, with a null argument.
            IPhysics* physics = GetIPhysics();
            invocation.AddObject(physics ? physics->ConvertCollisionToManaged(data.value.pointerValue) : ScriptingObjectPtr());
        }
        else if (type == &kMessageParameterCollision2D)
        {
            IPhysics2D* physics = GetIPhysics2D();
            invocation.AddObject(physics ? physics->ConvertCollisionToManaged(data.value.pointerValue) : ScriptingObjectPtr());
        }
        else if (type == &kMessageParameterMonoObject)
        {
            // This argument is already a managed object, and nothing before this point has
            // compared it with the parameter. A null argument passes; one of the wrong class is
            // reported and the method is not called.
            ScriptingObjectPtr argument(static_cast<mrt::Object*>(data.managedObject));
            ScriptingClassPtr expected = ScriptingMethodGetParameterType(method, 0);
            if (argument && expected != nullptr && !ScriptingClassIsSubclassOf(argument->GetClass(), expected))
            {
                ErrorStringWithInstanceID(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                                       ScriptingMethodGetName(method), ScriptingTypeGetName(expected).c_str(),
                                                       ScriptingTypeGetName(argument->GetClass()).c_str()),
                                          GetInstanceID());
                return;
            }
            invocation.AddObject(argument);
        }
        else
            invocation.AddObject(ScriptingWrapperForObject(static_cast<Object*>(data.value.pointerValue)));
    }
    // Held across the call, so that liveness can be tested afterwards without touching this
    // behaviour.
    const ScriptingObjectPtr instance = GetInstance();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The same rule as in CallMethodAndStart: an enumerator becomes a coroutine only if the
    // behaviour survived the call.
    if (!exception && result && ScriptingMethodReturnsEnumerator(method) && Alive(instance))
        StartCoroutineFromReturnedValue(*this, method, result);
}

// Scripts --------------------------------------------------------------------------

void MonoBehaviour::SetScript(MonoScript* script, const ScriptingObjectPtr& existing)
{
    // A null script becomes id 0, which stands for no script.
    SetScriptByID(script ? script->GetInstanceID() : 0, existing);
}

void MonoBehaviour::SetScriptByID(InstanceID scriptID, const ScriptingObjectPtr& existing)
{
    m_Reference.SetScript(*this, scriptID, existing);
}

// Serialization --------------------------------------------------------------------

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the data, so moving one of them breaks the reading
    // of existing data. The managed reference is transferred in two parts, with the name between
    // them.
    Super::Transfer(transfer);
    m_Reference.Transfer(*this, transfer, true);
    transfer.Transfer(m_Name, "m_Name", kNameFieldMetaFlags);
    // The name has a variable length; the alignment puts what follows back on a fixed boundary.
    transfer.Align();
    m_Reference.Transfer(*this, transfer, false);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

// Registration ---------------------------------------------------------------------

namespace
{
    // Gives null for other components instead of a wrong cast, so the hooks below can be asked
    // about any component.
    MonoBehaviour* AsScriptHost(Vezoz::Component& component)
    {
        return component.Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(&component) : nullptr;
    }

    MonoScript* AsScript(Object& script) { return script.Is<MonoScript>() ? static_cast<MonoScript*>(&script) : nullptr; }

    // What the component rules ask of script components.
    ScriptComponentHooks MakeScriptComponentHooks()
    {
        // The lambdas capture nothing, so the finished table can be copied and can outlive this
        // function.
        ScriptComponentHooks hooks;
        hooks.scriptComponentType = MonoBehaviour::GetTypeStatic();
        hooks.getComponentClass = [](Vezoz::Component& component) -> ScriptingClassPtr {
            MonoBehaviour* host = AsScriptHost(component);
            return host ? host->GetClass() : nullptr;
        };
        hooks.getNativeTypeClass = [](const RuntimeTypeRecord* type) { return ScriptingClassForNativeType(type); };
        hooks.isBeingDestroyed = [](Vezoz::Component& component) {
            MonoBehaviour* host = AsScriptHost(component);
            return host != nullptr && host->IsDestroying();
        };
        hooks.findScriptForClass = [](ScriptingClassPtr klass) -> Object* { return FindMonoScriptForClass(klass); };
        hooks.findScriptByClassName = [](const char* name) -> Object* { return FindMonoScriptByName(name); };
        hooks.getScriptClass = [](Object& script) -> ScriptingClassPtr {
            MonoScript* s = AsScript(script);
            return s ? s->GetClass() : nullptr;
        };
        hooks.getScriptClassName = [](Object& script) -> const char* {
            MonoScript* s = AsScript(script);
            return s ? s->GetScriptClassName().c_str() : "";
        };
        hooks.getScriptClassStatus = [](Object& script) -> int32_t {
            MonoScript* s = AsScript(script);
            const MonoScriptCache* cache = s ? s->GetScriptCache() : nullptr;
            // No script or no cache gives the same answer as a class that has not been
            // initialized.
            if (cache == nullptr)
                return kScriptClassNotCompiled;
            // A missing class and one that was not found both count as a name mismatch. Valid
            // classes that are no behaviours, such as scriptable objects, end in the default case.
            switch (cache->scriptType)
            {
                case kScriptTypeMonoBehaviourDerived: return kScriptClassUsable;
                case kScriptTypeClassMissing:
                case kScriptTypeClassNotFound: return kScriptClassNameMismatch;
                case kScriptTypeClassIsAbstract: return kScriptClassIsAbstract;
                case kScriptTypeClassIsInterface: return kScriptClassIsInterface;
                case kScriptTypeClassIsGeneric: return kScriptClassIsGeneric;
                case kScriptTypeNotInitialized: return kScriptClassNotCompiled;
                default: return kScriptClassNotBehaviour;
            }
        };
        hooks.setScript = [](Vezoz::Component& component, Object* script, ScriptingClassPtr klass) {
            // Mind the argument order: the hook gets the script before the class, while
            // SetupScriptComponent takes the class first.
            SetupScriptComponent(component, klass, script);
        };
        // The class attributes, as the core module's helper reads them.
        hooks.findDisallowMultipleBaseClass = [](ScriptingClassPtr klass) -> ScriptingClassPtr {
            ManagedAttributeManager* attributes = GetManagedAttributeManager();
            // Without the attribute manager the answer is null, and the rule against several
            // components of one class does not take effect.
            return attributes != nullptr && klass != nullptr ? attributes->GetParentTypeDisallowingMultipleInclusion(klass)
                                                             : nullptr;
        };
        hooks.getRequiredComponentClasses = [](ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) {
            // Without a manager or a class, out is left as the caller passed it.
            if (ManagedAttributeManager* attributes = GetManagedAttributeManager(); attributes != nullptr && klass != nullptr)
                attributes->GetRequiredComponents(klass, out);
        };
        return hooks;
    }
}

namespace
{
    ManagedMonoBehaviourRef* ReferenceOf(const Object& object)
    {
        // The accessor takes a mutable object, hence the cast; the two hooks that come with a
        // const host only read from the reference.
        IManagedObjectHost* host = IManagedObjectHost::GetManagedObjectHost(const_cast<Object*>(&object));
        return host != nullptr ? &host->GetManagedReference() : nullptr;
    }

    // What loading asks of script hosts.
    ScriptHostHooks MakeScriptHostHooks()
    {
        ScriptHostHooks hooks;
        hooks.typeHostsManagedObject = [](const RuntimeTypeRecord& type) {
            return IManagedObjectHost::TypeHostsManagedObject(type);
        };
        // Gives a loaded host its managed instance. The script may be null or not a MonoScript;
        // the class is then null, and CreateInstance is called all the same.
        hooks.createScriptHostInstance = [](Object& host, InstanceID scriptID, Object* script, void* wrapper) {
            ManagedMonoBehaviourRef* reference = ReferenceOf(host);
            if (reference == nullptr)
                return;
            MonoScript* monoScript = script != nullptr ? AsScript(*script) : nullptr;
            ScriptingClassPtr klass = monoScript != nullptr ? monoScript->GetClass() : nullptr;
            // A wrapper made for the host is bound only when it is of the script's class.
            ScriptingObjectPtr existing;
            mrt::Object* made = static_cast<mrt::Object*>(wrapper);
            // The class has to be exactly the same: a wrapper of a base or derived class is
            // ignored, and existing stays null.
            if (made != nullptr && klass != nullptr && ScriptingObjectGetClass(made) == klass)
                existing = ScriptingObjectPtr(made);
            // The id is stored as given even when no script object came with it, so the host keeps
            // naming the script it was saved with. It has to be in place before the instance is
            // created.
            reference->SetLoadedScript(scriptID);
            reference->CreateInstance(host, klass, existing, monoScript);
        };
        hooks.getScriptExecutionOrder = [](const Object& host, int32_t& outOrder) {
            ManagedMonoBehaviourRef* reference = ReferenceOf(host);
            // False leaves outOrder untouched, so the caller must not read it then.
            if (reference == nullptr)
                return false;
            outOrder = reference->GetExecutionOrder();
            return true;
        };
        hooks.getHostedScriptClassName = [](const Object& host) -> const char* {
            ManagedMonoBehaviourRef* reference = ReferenceOf(host);
            const InstanceID id = reference != nullptr ? reference->GetScript() : 0;
            // Null stands for each kind of failure: no host, no script set, or a script that is
            // not in memory.
            if (id == 0)
                return nullptr;
            // Only a script already in memory: the report comes from inside a read.
            Object* script = FindObjectInRegistry(id);
            if (script == nullptr)
                if (PersistentManager* manager = GetPersistentManagerIfExists())
                    script = manager->FindReadyLoadedObject(id);
            MonoScript* monoScript = script != nullptr ? AsScript(*script) : nullptr;
            return monoScript != nullptr ? monoScript->GetScriptClassName().c_str() : nullptr;
        };
        return hooks;
    }
}

ScriptComponentHooks GetMonoBehaviourScriptComponentHooks()
{
    return MakeScriptComponentHooks();
}

ScriptHostHooks GetMonoBehaviourScriptHostHooks()
{
    return MakeScriptHostHooks();
}

void MonoBehaviour::InitializeClass()
{
    CreateMonoBehaviourAnimationBinding();
    // One game object carries any number of scripts.
    RegisterAllowsMultipleComponents(MonoBehaviour::GetTypeStatic());
    // From here on, native messages for scripts go through these two static functions, which
    // expect the receiver as a Component pointer.
    GetMessageHandler().SetScriptHandlers(MonoBehaviour::GetTypeStatic(), &MonoBehaviour::NativeMessageHandler,
                                          &MonoBehaviour::NativeMessageCanHandle);
}

void MonoBehaviour::CleanupClass()
{
    DestroyMonoBehaviourAnimationBinding();
}

bool IsScriptComponent(const Object* object)
{
    // Tests the native type only, so a scriptable object hosted by a MonoBehaviour passes too. An
    // object without an id does not count.
    return object != nullptr && object->GetInstanceID() != 0 && object->Is<MonoBehaviour>();
}

MonoBehaviour* CreateScriptObjectForClass(ScriptingClassPtr klass, const ScriptingObjectPtr& existing)
{
    if (klass == nullptr)
        return nullptr;
    // An existing script for the class is reused, and one is made only if there is none. Should
    // that fail as well, the host is bound directly to the class and has no script to refer to.
    MonoScript* script = FindMonoScriptForClass(klass);
    if (script == nullptr)
        script = CreateMonoScriptForClass(klass);
    MonoBehaviour* behaviour = CreateObjectOfType<MonoBehaviour>(kMemBaseObject);
    if (behaviour == nullptr)
        return nullptr;
    if (script != nullptr)
        behaviour->SetScript(script, existing);
    else
        behaviour->GetManagedReference().SetClass(*behaviour, klass, existing);
    return behaviour;
}

MonoBehaviour* ProduceScriptHostForScript(MonoScript* script, InstanceID id, MemLabelId label, ObjectCreationMode mode)
{
    // Here the caller chooses the id, the memory label and the creation mode, unlike in
    // CreateScriptObjectForClass. With a null script the host is returned without one, for the
    // caller to set later.
    Object* object = ProduceObjectOfType(MonoBehaviour::GetTypeStatic(), MonoBehaviour::GetTypeStatic(), id, label, mode);
    if (object == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (script != nullptr)
        behaviour->SetScript(script);
    return behaviour;
}

void RegisterMonoBehaviourType()
{
    // The attribute table passed here carries the host accessor. Without it GetManagedObjectHost
    // would find no host in a MonoBehaviour, ReferenceOf would give null, and loading could not
    // create the managed instances.
    RegisterTypeWithModule(MonoBehaviour::s_TypeRecord, "Core", ProduceHelper<MonoBehaviour>, MonoBehaviour::InitializeClass,
                           nullptr, MonoBehaviour::CleanupClass, kMonoBehaviourAttributes,
                           sizeof(kMonoBehaviourAttributes) / sizeof(kMonoBehaviourAttributes[0]));
}
