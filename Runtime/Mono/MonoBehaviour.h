#pragma once

// The engine component that carries one instance of a managed script class
// (and, without a game object, a scriptable object). It joins only the update
// lists whose messages its class implements and calls the class's message
// methods, read by index from the shared script cache, at their moments.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Mono/ManagedMonoBehaviourRef.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/SerializeTraits.h"

struct Coroutine;
class MonoScript;

// Indices of the fixed entries of the script method table.
enum MonoScriptMethodIndex : int
{
    kMethodUpdate = 0,
    kMethodLateUpdate = 1,
    kMethodFixedUpdate = 2,
    kMethodAwake = 3,
    kMethodInternalAwake = 4,
    kMethodStartNoCoroutine = 5,
    kMethodMainNoCoroutine = 6,
    kMethodOnRenderObject = 7,
    kMethodOnEnable = 8,
    kMethodOnEnableInternal = 9,
    kMethodOnDisable = 10,
    kMethodOnDisableInternal = 11,
    kMethodStart = 12,
    kMethodMain = 13,
    kMethodOnRenderImage = 14,
    kMethodOnDrawGizmos = 15,
    kMethodOnGUI = 16,
    kMethodOnValidate = 17,
    kMethodOnDestroy = 18,
    kMethodOnAudioFilterRead = 19,
    kMethodOnDidApplyAnimationProperties = 20,
    kFirstNativeMessageMethod = 28,
};

// What the component needs of the camera and render loops; filled by them,
// absent until then (no camera means no image filter).
struct MonoBehaviourRenderHooks
{
    // The camera component of the game object, or null.
    Object* (*findCamera)(GameObject& gameObject);
    void (*addImageFilter)(Object& camera, class MonoBehaviour& behaviour, bool transformsToLDR, int placement);
    void (*removeImageFilter)(Object& camera, class MonoBehaviour& behaviour);
    // Links the node into the render manager's OnRenderObject list.
    void (*linkRenderObjectNode)(ListNode<class MonoBehaviour>& node);
};
void SetMonoBehaviourRenderHooks(const MonoBehaviourRenderHooks* hooks);

class MonoBehaviour : public Behaviour, public IManagedObjectHost
{
    DECLARE_RUNTIME_TYPE(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MonoBehaviour(MemLabelId label);
    ~MonoBehaviour() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    bool HasScriptOwnedManagedPeer() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasVariableSerializedLayout() const override { return true; }
    uint32_t GetSupportedMessages() override;
    // The destroy notification.
    void WillDestroyComponent() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // The behaviour became active and enabled / stopped being so.
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;

    // IManagedObjectHost
    ManagedMonoBehaviourRef& GetManagedReference() override { return m_Reference; }
    void ReleaseManagedInstance() override;

    // Script.
    // Sets the script and builds a new instance of its class (or binds the
    // given managed object), leaving and re-entering the update lists around it.
    void SetScript(MonoScript* script, const ScriptingObjectPtr& existing = ScriptingObjectPtr());
    MonoScript* GetScript() const { return m_Reference.GetScriptObject(); }
    ScriptingClassPtr GetClass() const { return m_Reference.GetClass(); }
    MonoScriptCache* GetScriptCache() const { return m_Reference.GetScriptCache(); }
    ScriptingObjectPtr GetInstance() const { return ManagedMonoBehaviourRef::GetInstanceOf(*this); }
    bool IsInstanceAlive() const { return ManagedMonoBehaviourRef::IsInstanceAlive(*this); }
    // The script asset's class name when loaded, else the managed class's (no namespace).
    core::string GetScriptClassName() const { return m_Reference.GetPlainScriptClassName(); }
    ScriptingMethodPtr GetMethod(int index) const { return m_Reference.GetMethod(index); }

    // Calls.
    // Invokes a parameterless method of that name (instance or static) of the
    // class or its parents; false without a call when there is none.
    bool InvokeMethodByName(const char* name);
    // The method with one optional argument; the exception is not logged.
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethodPtr method, const ScriptingObjectPtr& argument,
                                              ScriptingExceptionPtr* exception);
    // The same, then a returned enumerator runs as a coroutine; exceptions are logged.
    Coroutine* CallMethodAndStart(ScriptingMethodPtr method, const ScriptingObjectPtr& argument);
    ScriptingMethodPtr FindMessageMethod(const char* name) const;
    void CallStartIfNeeded();
    void CallOnRenderObject();
    void CallOnRenderImage(Object* source, Object* destination);
    // From the GUI module: returns its result, 0 when nothing was called.
    int32_t CallOnGUI(int32_t firstArgument, int32_t secondArgument, int32_t displayIndex);
    // False when the instance did not survive the calls.
    bool DisableScriptObject();
    // Object reset and the script's "Reset"; then, with the flag, awakening as
    // an object created from code.
    void ResetAndAwakeFromCode(bool awake);
    void ScriptReset();

    // Audio filter (through the audio module, when present).
    void* GetOrCreateAudioFilter();
    void SetAudioFilterBypass(bool bypass);
    void* PeekAudioFilter() const;

    // Coroutines started on this behaviour, oldest first.
    ListNode<Coroutine>& GetActiveCoroutines() { return m_ActiveCoroutines.head; }
    List<Coroutine>& GetActiveCoroutineList() { return m_ActiveCoroutines; }

    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }
    uint32_t GetTargetDisplayMask() const { return m_TargetDisplayMask; }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    bool IsDestroying() const { return m_IsDestroying; }
    ListNode<MonoBehaviour>& GetGUINode() { return m_GUINode; }
    ListNode<MonoBehaviour>& GetRenderObjectNode() { return m_OnRenderObjectNode; }

    // The serialized form: the Behaviour fields, "m_Script", "m_Name", then
    // the script's own fields through the managed-field transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void SetScriptByID(InstanceID scriptID, const ScriptingObjectPtr& existing = ScriptingObjectPtr());

    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsActive() const;
    bool IsStateMachine() const { return m_Reference.IsStateMachine(); }
    void CallMethod(int index);
    // Update, FixedUpdate or LateUpdate.
    void CallFrameMessage(int index);
    void CallOnPinnedInstance(ScriptingMethodPtr method, mrt::Object* instance);
    // No arguments, only parameterless methods; false when it raised.
    bool CallMethodGuarded(int index);
    void CallAwake();
    void RegisterImageEffect();
    void UnregisterImageEffect();
    void HandleNativeMessage(int messageIndex, MessageData& data);
    static void NativeMessageHandler(void* receiver, int messageIndex, MessageData& data);
    static bool NativeMessageCanHandle(void* receiver, int messageIndex, MessageData& data);
    static int StartStepCallback(Object* object, void* userData);
    void ReleaseAudioFilter();

    core::string m_Name;
    List<Coroutine> m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<MonoBehaviour> m_GUINode;
    ListNode<MonoBehaviour> m_OnRenderObjectNode;
    ManagedMonoBehaviourRef m_Reference;
    void* m_GUIState;
    uint32_t m_TargetDisplayMask;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;
    uint64_t m_AudioFilter;
};

// The start step as the delayed-call manager knows it, for cancellation.
int MonoBehaviourStartStep(Object* object, void* userData);

// True when the object has an instance id and is a MonoBehaviour (or derived).
bool IsScriptComponent(const Object* object);

struct ScriptComponentHooks;
struct ScriptHostHooks;
// What the script component answers the object model (adding, checking and
// naming script components) and the loader (script hosts and their classes);
// the start-up table installs both.
ScriptComponentHooks GetMonoBehaviourScriptComponentHooks();
ScriptHostHooks GetMonoBehaviourScriptHostHooks();

// Creates a native script object for a class (a scriptable object when it
// has no game object): a MonoBehaviour whose script is the class's MonoScript
// (made when the build has none), bound to the existing managed object when
// one is given, else to a new instance. Null for a class that is not usable.
MonoBehaviour* CreateScriptObjectForClass(ScriptingClassPtr klass, const ScriptingObjectPtr& existing);

// For the loader: a script component (registered under the given id, or a new
// one for 0) whose instance is already made for the script's class, so that
// the script's fields can be read into it.
MonoBehaviour* ProduceScriptHostForScript(MonoScript* script, InstanceID id, MemLabelId label, ObjectCreationMode mode);

void RegisterMonoBehaviourType();
