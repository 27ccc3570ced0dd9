/*
 * Carries game scripts' timed calls, coroutines and scriptable objects to the engine, and
 * registers the core module's classes. A coroutine starts in StartCoroutine, which checks its
 * arguments and passes the script and the routine to an internal call. SetupCoroutine holds the
 * steps in the other direction: InvokeMember calls a method by name and returns its result, and
 * InvokeMoveNext advances an iterator and stores whether it goes on. The Coroutine handle gives
 * its engine record back when it is destroyed. RegisterCoreModuleClasses runs the registration
 * functions of the module in a fixed order.
 */
#include "managed/engine/Scripting/MonoBehaviour.h"

#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/Scripting/SystemClock.h"

#include <cmath>

#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/SystemLanguage.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Logging/StackTraceUtility.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/Scripting/CullingGroup.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/ManagedStreamHelpers.h"
#include "managed/engine/Scripting/VezozSynchronizationContext.h"
#include "managed/engine/Logging/UnhandledExceptionHandler.h"
#include "managed/engine/Logging/VezozLogWriter.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Scripting/MemoryProfiler.h"
#include "managed/engine/Scripting/PropertyName.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/SceneManager.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"
#include "managed/engine/Graphics/QualitySettings.h"
#include "managed/engine/Graphics/ComputeShader.h"
#include "managed/engine/Graphics/Cubemap.h"
#include "managed/engine/Graphics/CubemapArray.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Graphics/GraphicsFormatUtility.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Graphics/Texture2DArray.h"
#include "managed/engine/Graphics/Texture3D.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Assertions/Assert.h"
#include "managed/engine/Math/Keyframe.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Networking/PlayerConnection/PlayerConnection.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Playables/PlayableHandle.h"
#include "managed/engine/RectOffset.h"
#include "managed/engine/SharedInternals/BindingAttributes.h"
#include "managed/engine/iOS/Device.h"

// The slots header is included once for each list, with the macro naming the list to expand. The
// define must directly precede its include, and a new class with internal calls needs another such
// pair.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Coroutine.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/MonoBehaviour.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScriptableObject.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        using ObjectRef = mrt::Ref<mrt::Object>;

        // The messages shared by the members that raise them.
        const char* const kRepeatRateMessage = "Invoke repeat rate has to be larger than 0.00001F";
        const char* const kMethodNameMessage = "The method name of a coroutine can not be null or empty";
        // Used by the overloads that test IsObjectMonoBehaviour, so that starting and stopping
        // fail with the same text.
        const char* const kNotScriptMessage = "Coroutines can only be started or stopped on a MonoBehaviour that the engine knows as a script";
        const char* const kNullRoutineMessage = "The routine of a coroutine can not be null";

        // Takes a raw object pointer so that iterators and Coroutine handles share one test. The
        // callers run it before the script test, so a null routine is reported first when both are
        // wrong.
        void RequireRoutine(const mrt::Object* routine)
        {
            if (routine == nullptr)
                mrt::Throw<mrt::NullReferenceException>(mrt::Str(kNullRoutineMessage));
        }
    }

    // A handle whose m_Ptr is null has no engine record, and nothing is released. Otherwise the
    // handle owns the record, so m_Ptr must not be copied into a second handle: both would release
    // it.
    Coroutine::~Coroutine()
    {
        // The engine releases its record on the main thread, whichever thread
        // let the handle go.
        if (m_Ptr != nullptr)
            icall::Coroutine::ReleaseCoroutine(m_Ptr);
    }

    // The text is the name under which the field is known to the runtime, independent of the C++
    // identifier; renaming the member does not change it.
    void Coroutine::Bind(mrt::ClassBuilder<Coroutine>& c)
    {
        c.Field("m_Ptr", &Coroutine::m_Ptr).Private();
    }

    void WaitForSeconds::Bind(mrt::ClassBuilder<WaitForSeconds>& c)
    {
        c.Field("m_Seconds", &WaitForSeconds::m_Seconds);
    }

    void SetupCoroutine::InvokeMoveNext(mrt::Ref<mrt::Object> enumerator, void* returnValueAddress)
    {
        // The address is checked before the iterator is touched: a zero one
        // would be written through.
        if (returnValueAddress == nullptr)
            mrt::Throw<mrt::ArgumentException>(mrt::Str("The return value address must not be zero"),
                                               mrt::Str("returnValueAddress"));
        // A null iterator gets its own exception here. Without this test the cast below would
        // yield null as well and report a wrong type instead.
        if (!enumerator)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        // IEnumerator is a separate base next to mrt::Object, as in Transform::Enumerator, so this
        // is a cast across the hierarchy that needs the run-time check and may change the pointer
        // value. The step after it runs the iterator to its next stop; true means it has more to
        // do, false that it has ended. If MoveNext throws, the address is left unwritten.
        mrt::IEnumerator* e = dynamic_cast<mrt::IEnumerator*>(enumerator.Get());
        if (e == nullptr)
            mrt::Throw<mrt::InvalidCastException>(mrt::Str("The object is not an enumerator"));
        *static_cast<bool*>(returnValueAddress) = e->MoveNext();
    }

    // Calls a method of the behaviour by name with at most one argument, and returns what the
    // method returned. For an iterator method that is the enumerator, the kind of object
    // InvokeMoveNext accepts.
    mrt::Ref<mrt::Object> SetupCoroutine::InvokeMember(mrt::Ref<mrt::Object> behaviour, mrt::Ref<mrt::String> name,
                                                       mrt::Ref<mrt::Object> variable)
    {
        if (!behaviour || !name)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        const std::string methodName = name->ToUtf8();
        // The lookup uses the name and the number of arguments. A null variable means none, so a
        // method with one parameter is not found that way: passing null asks for the method
        // without parameters.
        mrt::MethodInfo* method = behaviour->GetClass()->FindMethod(methodName, variable ? 1 : 0);
        if (method == nullptr)
            mrt::Throw<mrt::MissingMethodException>(mrt::Str(methodName.c_str()));
        // One slot is enough for the single possible argument. Without a variable the count given
        // to Invoke is 0 and the slot stays null.
        void* args[1] = {nullptr};
        mrt::Ref<mrt::Object> converted = variable;
        if (variable)
        {
            // The argument is matched to the declared parameter before the call, because Invoke
            // receives bare addresses that no longer tell their type.
            mrt::ClassInfo* parameter = method->Parameter(0).GetType();
            // Value types must match exactly, with no widening: a boxed int is refused for a float
            // parameter, since its bits would be read as a float.
            if (parameter->IsValueType() && variable->GetClass() != parameter)
                mrt::Throw<mrt::ArgumentException>(mrt::Str("The argument can not be converted to the parameter type"));
            // Reference types are looser: an instance of a derived class is accepted for a
            // parameter of its base.
            if (!parameter->IsValueType() && !parameter->IsInstance(variable.Get()))
                mrt::Throw<mrt::ArgumentException>(mrt::Str("The argument can not be converted to the parameter type"));
            // A value type is passed as the address of the data inside its box, a reference type
            // as the object pointer itself. Mixing the two up would make the method read an object
            // header as a value or a value as an object.
            args[0] = parameter->IsValueType() ? mrt::UnboxAddress(converted.Get()) : static_cast<void*>(converted.Get());
        }
        // An exception from the called method is delivered through this reference. It is thrown on
        // from here, so the caller sees the method's own exception and a result is returned only
        // when there was none.
        mrt::Ref<mrt::Exception> error;
        mrt::Ref<mrt::Object> result = mrt::Invoke(method, behaviour.Get(), args, variable ? 1 : 0, &error);
        if (error)
            mrt::Throw(error);
        return result;
    }

    void SetupCoroutine::Bind(mrt::ClassBuilder<SetupCoroutine>& c)
    {
        // The bound texts are the names by which these methods are found at run time, so they have
        // to stay in step with whoever looks them up.
        c.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
        c.Method("InvokeMember", &SetupCoroutine::InvokeMember);
    }

    // Without a name, this test and the cancel below concern every pending call of the script and
    // use the internal calls ending in All; the overloads with a name use separate ones.
    bool MonoBehaviour::IsInvoking() { return icall::MonoBehaviour::Internal_IsInvokingAll(this); }
    void MonoBehaviour::CancelInvoke() { icall::MonoBehaviour::Internal_CancelInvokeAll(this); }

    // Shares InvokeDelayed with InvokeRepeating; the repeat rate of 0 marks a call that happens
    // once.
    void MonoBehaviour::Invoke(mrt::Ref<mrt::String> methodName, float time)
    {
        icall::MonoBehaviour::InvokeDelayed(this, methodName.Get(), time, 0.0f);
    }

    // Accepts a rate above 0.00001 or exactly 0. A rate of 0.5 passes, while 0.00001 itself and
    // negative rates raise the exception. With 0 the engine receives the same arguments as from
    // Invoke, so InvokeRepeating("Tick", 2, 0) equals Invoke("Tick", 2).
    void MonoBehaviour::InvokeRepeating(mrt::Ref<mrt::String> methodName, float time, float repeatRate)
    {
        // NaN fails both tests.
        if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
            mrt::Throw<VezozException>(mrt::Str(kRepeatRateMessage));
        icall::MonoBehaviour::InvokeDelayed(this, methodName.Get(), time, repeatRate);
    }

    void MonoBehaviour::CancelInvoke(mrt::Ref<mrt::String> methodName) { icall::MonoBehaviour::CancelInvoke(this, methodName.Get()); }
    bool MonoBehaviour::IsInvoking(mrt::Ref<mrt::String> methodName) { return icall::MonoBehaviour::IsInvoking(this, methodName.Get()); }

    bool MonoBehaviour::IsObjectMonoBehaviour(Object* object) { return icall::MonoBehaviour::IsObjectMonoBehaviour(object); }
    mrt::Ref<mrt::String> MonoBehaviour::GetScriptClassName() { return icall::MonoBehaviour::GetScriptClassName(this); }

    // The same as the two-argument form with no value, so its checks apply here too.
    mrt::Ref<Coroutine> MonoBehaviour::StartCoroutine(mrt::Ref<mrt::String> methodName)
    {
        return StartCoroutine(methodName, nullptr);
    }

    mrt::Ref<Coroutine> MonoBehaviour::StartCoroutine(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value)
    {
        // The null test must stand first, as Length is a call on the string. Null and empty names
        // raise the same exception, and this happens before the engine is asked about the script.
        if (!methodName || methodName->Length() == 0)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str(kMethodNameMessage));
        // The engine decides whether this object counts as a script; having the C++ type
        // MonoBehaviour is not enough. The test comes before the start call, so a refused start
        // leaves no coroutine behind.
        if (!IsObjectMonoBehaviour(this))
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kNotScriptMessage));
        // The internal call takes raw pointers. The by-value parameters keep holding their
        // references until it has returned.
        return mrt::Cast<Coroutine>(icall::MonoBehaviour::StartCoroutineManaged(this, methodName.Get(), value.Get()));
    }

    mrt::Ref<Coroutine> MonoBehaviour::StartCoroutine(mrt::Ref<mrt::IEnumerator> routine)
    {
        // The routine arrives as an interface, while the engine wants the object that implements
        // it; ObjectOf finds that object. It is evaluated only for a non-null routine, and a null
        // one is reported by the next line.
        mrt::Object* object = routine ? mrt::detail::ObjectOf(routine.Get()) : nullptr;
        RequireRoutine(object);
        if (!IsObjectMonoBehaviour(this))
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kNotScriptMessage));
        // Starts from an existing iterator, so there is no method name to look up and no value to
        // pass, unlike the overloads with a name.
        return mrt::Cast<Coroutine>(icall::MonoBehaviour::StartCoroutineManaged2(this, object));
    }

    // Stops by the iterator object. Pass the same object that was given to StartCoroutine: calling
    // the iterator method again makes a new object, which is not the one that was started.
    void MonoBehaviour::StopCoroutine(mrt::Ref<mrt::IEnumerator> routine)
    {
        mrt::Object* object = routine ? mrt::detail::ObjectOf(routine.Get()) : nullptr;
        RequireRoutine(object);
        if (!IsObjectMonoBehaviour(this))
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kNotScriptMessage));
        icall::MonoBehaviour::StopCoroutineFromEnumeratorManaged(this, object);
    }

    // Stops by the handle that StartCoroutine returned. Coroutine is itself a managed object, so
    // no conversion from an interface is needed before the null test.
    void MonoBehaviour::StopCoroutine(mrt::Ref<Coroutine> routine)
    {
        RequireRoutine(routine.Get());
        if (!IsObjectMonoBehaviour(this))
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kNotScriptMessage));
        icall::MonoBehaviour::StopCoroutineManaged(this, routine.Get());
    }

    // Goes straight to the engine: the name test and the script test of StartCoroutine are not
    // made on this side.
    void MonoBehaviour::StopCoroutine(mrt::Ref<mrt::String> methodName) { icall::MonoBehaviour::StopCoroutine(this, methodName.Get()); }
    void MonoBehaviour::StopAllCoroutines() { icall::MonoBehaviour::StopAllCoroutines(this); }
    bool MonoBehaviour::get_useGUILayout() { return icall::MonoBehaviour::get_useGUILayout(this); }
    void MonoBehaviour::set_useGUILayout(bool value) { icall::MonoBehaviour::set_useGUILayout(this, value); }

    void MonoBehaviour::print(mrt::Ref<mrt::Object> message) { Debug::Log(std::move(message)); }

    void MonoBehaviour::Bind(mrt::ClassBuilder<MonoBehaviour>& c)
    {
        // IsInvoking and CancelInvoke have overloads, so the cast picks the one without
        // parameters. Invoke and the others below can be bound by their plain address.
        c.Method("IsInvoking", static_cast<bool (MonoBehaviour::*)()>(&MonoBehaviour::IsInvoking));
        c.Method("CancelInvoke", static_cast<void (MonoBehaviour::*)()>(&MonoBehaviour::CancelInvoke));
        c.Method("Invoke", &MonoBehaviour::Invoke);
        c.Method("InvokeRepeating", &MonoBehaviour::InvokeRepeating);
        c.Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines);
        c.Method("get_useGUILayout", &MonoBehaviour::get_useGUILayout);
        c.Method("set_useGUILayout", &MonoBehaviour::set_useGUILayout);
    }

    // Serves an object that already exists on the managed side: the engine is handed that object
    // to create its counterpart. CreateInstance goes the other way, where the engine makes the
    // object from a type and returns it.
    void ScriptableObject::Construct(mrt::Ref<ScriptableObject> self)
    {
        icall::ScriptableObject::CreateScriptableObject(self.Get());
    }

    mrt::Ref<ScriptableObject> ScriptableObject::CreateInstance(mrt::Ref<mrt::Type> type)
    {
        // The internal call returns a general object; Cast gives it the static type. A caller
        // wanting a more derived class converts the result further.
        return mrt::Cast<ScriptableObject>(icall::ScriptableObject::CreateScriptableObjectInstanceFromType(type.Get()));
    }

    void ScriptableObject::Bind(mrt::ClassBuilder<ScriptableObject>& c)
    {
        // CreateInstance is static, so the cast names an ordinary function pointer type and not a
        // member pointer as in MonoBehaviour::Bind.
        c.Method("CreateInstance", static_cast<mrt::Ref<ScriptableObject> (*)(mrt::Ref<mrt::Type>)>(&ScriptableObject::CreateInstance));
    }

    // Registers the script and coroutine classes. Component and Behaviour are already known at
    // this point, because the module function below runs RegisterGameObjectClasses immediately
    // before this one.
    void RegisterMonoBehaviourClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<StackTraceUtility>("VezozEngine", "StackTraceUtility");
        // Stands ahead of the coroutine and wait classes; keep a new yield class below it as well.
        coreModule.Register<YieldInstruction>("VezozEngine", "YieldInstruction");
        coreModule.Register<Coroutine>("VezozEngine", "Coroutine");
        coreModule.Register<WaitForSeconds>("VezozEngine", "WaitForSeconds");
        coreModule.Register<WaitForFixedUpdate>("VezozEngine", "WaitForFixedUpdate");
        coreModule.Register<WaitForEndOfFrame>("VezozEngine", "WaitForEndOfFrame");
        coreModule.Register<SetupCoroutine>("VezozEngine", "SetupCoroutine");
        RegisterCustomYieldInstructionClasses(coreModule);
        RegisterSystemClockClasses(coreModule);
        coreModule.Register<MonoBehaviour>("VezozEngine", "MonoBehaviour");
        coreModule.Register<ScriptableObject>("VezozEngine", "ScriptableObject");
    }

    // Central list of the module's registrations. A new group of classes needs a call here, placed
    // after the groups that register its base classes; order matters more than grouping by topic.
    void RegisterCoreModuleClasses(mrt::Assembly& coreModule)
    {
        RegisterSharedInternalsClasses(coreModule);
        RegisterVectorClasses(coreModule);
        RegisterQuaternionClasses(coreModule);
        RegisterRectClasses(coreModule);
        RegisterColorClasses(coreModule);
        RegisterBoundsClasses(coreModule);
        coreModule.Register<Keyframe>("VezozEngine", "Keyframe");
        coreModule.Register<Mathf>("VezozEngine", "Mathf");
        RegisterQualitySettingsClasses(coreModule);
        RegisterEngineTypeClasses(coreModule);
        RegisterRectOffsetClasses(coreModule);
        RegisterTimeClasses(coreModule);
        RegisterScreenClasses(coreModule);
        RegisterInputClasses(coreModule);
        RegisterTouchScreenKeyboardClasses(coreModule);
        RegisterSystemInfoClasses(coreModule);
        RegisterLoggingClasses(coreModule);
        RegisterPlayerPrefsClasses(coreModule);
        // Has to precede RegisterGameObjectClasses, whose classes Component and GameObject derive
        // from Object.
        RegisterObjectClasses(coreModule);
        // The general texture group runs ahead of the specific kinds that follow it, from
        // Texture2D to the render textures.
        RegisterTextureClasses(coreModule);
        RegisterTexture2DClasses(coreModule);
        RegisterCubemapClasses(coreModule);
        RegisterCubemapArrayClasses(coreModule);
        RegisterTexture3DClasses(coreModule);
        RegisterTexture2DArrayClasses(coreModule);
        RegisterRenderTextureClasses(coreModule);
        // This call, and the iOS, Assertions, Events and SceneManagement ones below, are qualified
        // because their functions live in nested namespaces.
        Experimental::Rendering::RegisterGraphicsFormatUtilityClasses(coreModule);
        RegisterShaderClasses(coreModule);
        RegisterMaterialClasses(coreModule);
        RegisterComputeShaderClasses(coreModule);
        RegisterGraphicsClasses(coreModule);
        RegisterGameObjectClasses(coreModule);
        RegisterMonoBehaviourClasses(coreModule);
        RegisterAttributeClasses(coreModule);
        RegisterTextAssetClasses(coreModule);
        RegisterEngineAttributeClasses(coreModule);
        RegisterAsyncOperationClasses(coreModule);
        RegisterAnimationCurveClasses(coreModule);
        RegisterCullingGroupClasses(coreModule);
        RegisterManagedStreamHelpersClasses(coreModule);
        RegisterSynchronizationContextClasses(coreModule);
        RegisterUnhandledExceptionHandlerClasses(coreModule);
        RegisterLogWriterClasses(coreModule);
        RegisterApplicationClasses(coreModule);
        RegisterSystemLanguageClasses(coreModule);
        iOS::RegisterIosClasses(coreModule);
        RegisterPlayableHandleClasses(coreModule);
        Assertions::RegisterAssertionClasses(coreModule);
        RegisterPropertyNameClasses(coreModule);
        RegisterMemoryProfilerClasses(coreModule);
        RegisterCoreModulePeerClasses(coreModule);
        Events::RegisterEventClasses(coreModule);
        RegisterPlayerConnectionClasses(coreModule);
        RegisterResourcesClasses(coreModule);
        SceneManagement::RegisterSceneManagementClasses(coreModule);
    }
}
