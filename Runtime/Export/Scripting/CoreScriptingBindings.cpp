// The native side of VezozEngine.Object, GameObject, Component,
// MonoBehaviour, Coroutine, ScriptableObject, Resources and TextAsset, as
// their internal-call lists declare them.

#include "Runtime/Export/Scripting/CoreScriptingBindings.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"
#include "Runtime/Utilities/StringFormat.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GameObject.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Component.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/MonoBehaviour.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Coroutine.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScriptableObject.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Object.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Resources.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/TextAsset.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    DontDestroyOnLoadFunction s_DontDestroyOnLoad = nullptr;
}

void SetDontDestroyOnLoadFunction(DontDestroyOnLoadFunction function)
{
    s_DontDestroyOnLoad = function;
}

namespace
{
    typedef ScriptingObjectPtr ObjectRef;

    GameObject* SelfGameObject(mrt::Object* self) { return ScriptingBindingSelf<GameObject>(self); }
    Vezoz::Component* SelfComponent(mrt::Object* self) { return ScriptingBindingSelf<Vezoz::Component>(self); }
    MonoBehaviour* SelfBehaviour(mrt::Object* self) { return ScriptingBindingSelf<MonoBehaviour>(self); }

    // The result goes into a typed slot of the caller, never below it.
    void WriteFastPathResult(GameObject& gameObject, mrt::Object* type, ObjectRef* result)
    {
        ScriptingExceptionPtr exception;
        ObjectRef found = GetComponentFastPath(gameObject, type, &exception);
        if (result != nullptr)
            *result = exception ? ObjectRef() : found;
        ScriptingBindingRaiseIfSet(exception);
    }
}

// GameObject ----------------------------------------------------------------

ObjectRef GameObjectBindings::GetComponent(mrt::Object* self, mrt::Object* type)
{
    return SearchComponentsOrRaise({.gameObject = SelfGameObject(self),
                                    .systemType = type,
                                    .single = true,
                                    .includeInactive = true,
                                    .typedArray = true,
                                    .reserved0 = true,
                                    .reserved1 = true});
}

void GameObjectBindings::GetComponentFastPath(mrt::Object* self, mrt::Object* type, ObjectRef* result)
{
    if (result != nullptr)
        *result = nullptr;
    WriteFastPathResult(*SelfGameObject(self), type, result);
}

ObjectRef GameObjectBindings::GetComponentByName(mrt::Object* self, mrt::String* name)
{
    GameObject* gameObject = SelfGameObject(self);
    IcallStringArgument text(name);
    return ::GetComponentByName(*gameObject, text.ToString().c_str());
}

ObjectRef GameObjectBindings::GetComponentInChildren(mrt::Object* self, mrt::Object* type, bool includeInactive)
{
    return SearchComponentsOrRaise({.gameObject = SelfGameObject(self),
                                    .systemType = type,
                                    .recursive = true,
                                    .single = true,
                                    .includeInactive = includeInactive,
                                    .typedArray = true,
                                    .reserved0 = true});
}

ObjectRef GameObjectBindings::GetComponentInParent(mrt::Object* self, mrt::Object* type)
{
    return SearchComponentsOrRaise({.gameObject = SelfGameObject(self),
                                    .systemType = type,
                                    .recursive = true,
                                    .single = true,
                                    .upwards = 1,
                                    .typedArray = true,
                                    .reserved0 = true});
}

ScriptingArrayPtr GameObjectBindings::GetComponentsInternal(mrt::Object* self, mrt::Object* type, bool typed, bool recursive,
                                                   bool includeInactive, bool reverse, mrt::Object* list)
{
    ObjectRef result = SearchComponentsOrRaise({.gameObject = SelfGameObject(self),
                                                .systemType = type,
                                                .resultList = list,
                                                .recursive = recursive,
                                                .includeInactive = includeInactive,
                                                .upwards = reverse ? 1 : 0,
                                                .typedArray = typed,
                                                .reserved0 = true,
                                                .reserved1 = true});
    return ScriptingArrayPtr(static_cast<mrt::ArrayBase*>(result.Get()));
}

ObjectRef GameObjectBindings::Internal_AddComponentWithType(mrt::Object* self, mrt::Object* type)
{
    return AddComponentWithType(*SelfGameObject(self), type);
}

ObjectRef GameObjectBindings::get_transform(mrt::Object* self)
{
    GameObject* gameObject = SelfGameObject(self);
    return gameObject->GetComponentCount() > 0 ? ScriptingWrapperForObject(gameObject->GetComponentAtIndex(0)) : ObjectRef();
}

int32_t GameObjectBindings::get_layer(mrt::Object* self) { return (int32_t)SelfGameObject(self)->GetLayer(); }
void GameObjectBindings::set_layer(mrt::Object* self, int32_t layer) { SelfGameObject(self)->SetLayer((uint32_t)layer); }
void GameObjectBindings::SetActive(mrt::Object* self, bool value) { SelfGameObject(self)->SetActive(value); }
bool GameObjectBindings::get_activeSelf(mrt::Object* self) { return SelfGameObject(self)->IsActive(); }
bool GameObjectBindings::get_activeInHierarchy(mrt::Object* self) { return SelfGameObject(self)->IsActiveInHierarchy(); }

bool GameObjectBindings::CompareTag(mrt::Object* self, mrt::String* tag)
{
    GameObject* gameObject = SelfGameObject(self);
    IcallStringArgument text(tag);
    const int32_t value = CheckedTagNameToTag(text.ToString(), gameObject);
    return value != -1 && (uint32_t)value == gameObject->GetTag();
}

void GameObjectBindings::SendMessage(mrt::Object* self, mrt::String* methodName, mrt::Object* value, int32_t)
{
    GameObject* gameObject = SelfGameObject(self);
    IcallStringArgument name(methodName);
    SendMessageToGameObject(*gameObject, name.ToString().c_str(), ObjectRef(value));
}

void GameObjectBindings::BroadcastMessage(mrt::Object* self, mrt::String* methodName, mrt::Object* value, int32_t)
{
    GameObject* gameObject = SelfGameObject(self);
    IcallStringArgument name(methodName);
    BroadcastMessageToGameObject(*gameObject, name.ToString().c_str(), ObjectRef(value));
}

void GameObjectBindings::Internal_CreateGameObject(mrt::Object* self, mrt::String* name)
{
    IcallStringArgument text(name);
    GameObject* gameObject = CreateGameObjectFromScripting(text.ToUTF8OrNull());
    if (gameObject != nullptr && self != nullptr)
        ConnectScriptingWrapperToObject(ObjectRef(self), gameObject);
}

ObjectRef GameObjectBindings::Find(mrt::String* name)
{
    IcallStringArgument text(name);
    Transform* transform = FindGameObjectByPath(text.ToString().c_str());
    return transform ? ScriptingWrapperForObject(transform->GetGameObjectPtr()) : ObjectRef();
}

void GameObjectBindings::get_scene_Injected(mrt::Object* self, void* scene)
{
    GameObject* gameObject = SelfGameObject(self);
    Transform* transform = gameObject->QueryTransform();
    Transform* root = transform;
    while (root != nullptr && root->GetParent() != nullptr)
        root = root->GetParent();
    RuntimeScene* owner = root ? root->GetScene() : nullptr;
    const int32_t handle = owner ? owner->GetHandle() : 0;
    if (scene != nullptr)
        *static_cast<int32_t*>(scene) = handle;
}

// Component -----------------------------------------------------------------

ObjectRef ComponentBindings::get_transform(mrt::Object* self)
{
    Vezoz::Component* component = SelfComponent(self);
    GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseScriptingException(CreateVezozException("The component is not attached to any game object!"));
    return gameObject->GetComponentCount() > 0 ? ScriptingWrapperForObject(gameObject->GetComponentAtIndex(0)) : ObjectRef();
}

ObjectRef ComponentBindings::get_gameObject(mrt::Object* self)
{
    return ScriptingWrapperForObject(SelfComponent(self)->GetGameObjectPtr());
}

void ComponentBindings::GetComponentFastPath(mrt::Object* self, mrt::Object* type, ObjectRef* result)
{
    if (result != nullptr)
        *result = nullptr;
    GameObject* gameObject = SelfComponent(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseScriptingException(CreateNullReferenceException());
    WriteFastPathResult(*gameObject, type, result);
}

void ComponentBindings::GetComponentsForListInternal(mrt::Object* self, mrt::Object* type, mrt::Object* list)
{
    GameObject* gameObject = SelfComponent(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseScriptingException(CreateNullReferenceException());
    SearchComponentsOrRaise({.gameObject = gameObject,
                             .systemType = type,
                             .resultList = list,
                             .includeInactive = true,
                             .reserved0 = true,
                             .reserved1 = true});
}

void ComponentBindings::SendMessage(mrt::Object* self, mrt::String* methodName, mrt::Object* value, int32_t)
{
    Vezoz::Component* component = SelfComponent(self);
    IcallStringArgument name(methodName);
    if (GameObject* gameObject = component->GetGameObjectPtr())
        SendMessageToGameObject(*gameObject, name.ToString().c_str(), ObjectRef(value));
}

// MonoBehaviour -------------------------------------------------------------

void MonoBehaviourBindings::StopCoroutine(mrt::Object* self, mrt::String* methodName)
{
    MonoBehaviour* behaviour = SelfBehaviour(self);
    IcallStringArgument name(methodName);
    StopCoroutineByName(*behaviour, name.ToUTF8OrNull());
}
void MonoBehaviourBindings::StopAllCoroutines(mrt::Object* self) { ::StopAllCoroutines(*SelfBehaviour(self)); }
bool MonoBehaviourBindings::get_useGUILayout(mrt::Object* self) { return SelfBehaviour(self)->GetUseGUILayout(); }
void MonoBehaviourBindings::set_useGUILayout(mrt::Object* self, bool value) { SelfBehaviour(self)->SetUseGUILayout(value); }
void MonoBehaviourBindings::Internal_CancelInvokeAll(mrt::Object* self) { ::CancelInvokeAll(*SelfBehaviour(self)); }
bool MonoBehaviourBindings::Internal_IsInvokingAll(mrt::Object* self) { return ::IsInvokingAll(*SelfBehaviour(self)); }

void MonoBehaviourBindings::InvokeDelayed(mrt::Object* self, mrt::String* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = SelfBehaviour(self);
    IcallStringArgument name(methodName);
    ::InvokeDelayed(*behaviour, name.ToUTF8OrNull(), time, repeatRate);
}

void MonoBehaviourBindings::CancelInvoke(mrt::Object* self, mrt::String* methodName)
{
    MonoBehaviour* behaviour = SelfBehaviour(self);
    IcallStringArgument name(methodName);
    ::CancelInvoke(*behaviour, name.ToUTF8OrNull());
}

bool MonoBehaviourBindings::IsInvoking(mrt::Object* self, mrt::String* methodName)
{
    MonoBehaviour* behaviour = SelfBehaviour(self);
    IcallStringArgument name(methodName);
    return ::IsInvoking(*behaviour, name.ToUTF8OrNull());
}

bool MonoBehaviourBindings::IsObjectMonoBehaviour(mrt::Object* object)
{
    return IsScriptComponent(ScriptingBindingSelf<Object>(object));
}

ObjectRef MonoBehaviourBindings::StartCoroutineManaged(mrt::Object* self, mrt::String* methodName, mrt::Object* value)
{
    MonoBehaviour* behaviour = SelfBehaviour(self);
    IcallStringArgument name(methodName);
    return ::StartCoroutineManaged(*behaviour, name.ToUTF8OrNull(), ObjectRef(value));
}

ObjectRef MonoBehaviourBindings::StartCoroutineManaged2(mrt::Object* self, mrt::Object* enumerator)
{
    return ::StartCoroutineManaged2(*SelfBehaviour(self), ObjectRef(enumerator));
}

void MonoBehaviourBindings::StopCoroutineManaged(mrt::Object* self, mrt::Object* routine)
{
    MonoBehaviour* behaviour = SelfBehaviour(self);
    if (routine != nullptr)
        StopCoroutineByRecord(*behaviour, GetCoroutineFromManaged(routine));
}

void MonoBehaviourBindings::StopCoroutineFromEnumeratorManaged(mrt::Object* self, mrt::Object* enumerator)
{
    StopCoroutineByEnumerator(*SelfBehaviour(self), ObjectRef(enumerator));
}

ScriptingStringPtr MonoBehaviourBindings::GetScriptClassName(mrt::Object* self)
{
    return ScriptingBindingStringResult(SelfBehaviour(self)->GetScriptClassName());
}

void CoroutineBindings::ReleaseCoroutine(void* record) { Coroutine::CleanupCoroutineGC(static_cast<Coroutine*>(record)); }

// ScriptableObject ----------------------------------------------------------

void ScriptableObjectBindings::CreateScriptableObject(mrt::Object* self) { ::CreateScriptableObject(ObjectRef(self)); }
ObjectRef ScriptableObjectBindings::CreateScriptableObjectInstanceFromType(mrt::Object* type) { return CreateScriptableObjectWithType(type); }

// Object --------------------------------------------------------------------

void ObjectBindings::Destroy(mrt::Object* object, float t)
{
    DestroyObjectFromScripting(GetInstanceIDFromScriptingWrapper(object), t);
}

void ObjectBindings::DestroyImmediate(mrt::Object* object, bool allowDestroyingAssets)
{
    ScriptingExceptionPtr exception;
    DestroyObjectFromScriptingImmediate(ScriptingBindingArgument<Object>(object), allowDestroyingAssets, &exception);
    ScriptingBindingRaiseIfSet(exception);
}

ScriptingArrayPtr ObjectBindings::FindObjectsOfType(mrt::Object* type) { return FindAllObjectsOfType(type, 1); }

int32_t ObjectBindings::get_hideFlags(mrt::Object* self) { return (int32_t)ScriptingBindingSelf<Object>(self)->GetHideFlags(); }
void ObjectBindings::set_hideFlags(mrt::Object* self, int32_t flags) { ScriptingBindingSelf<Object>(self)->SetHideFlags((uint32_t)flags); }

ScriptingStringPtr ObjectBindings::ToString(mrt::Object* object)
{
    Object* native = ScriptingBindingArgument<Object>(object);
    if (native == nullptr)
        return ScriptingStringNew("null");
    core::string typeName;
    if (native->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(native)->GetClass() != nullptr)
        typeName = static_cast<MonoBehaviour*>(native)->GetScriptClassName();
    else
        typeName = core::string("VezozEngine.") + native->GetTypeRecord()->GetName();
    return ScriptingBindingStringResult(FormatString("%s (%s)", native->GetName(), typeName.c_str()));
}

ScriptingStringPtr ObjectBindings::GetName(mrt::Object* object)
{
    return ScriptingBindingStringResult(ScriptingBindingSelf<Object>(object)->GetName());
}

void ObjectBindings::SetName(mrt::Object* object, mrt::String* name)
{
    Object* native = ScriptingBindingSelf<Object>(object);
    IcallStringArgument text(name);
    native->SetName(text.ToString().c_str());
}

ObjectRef ObjectBindings::FindObjectFromInstanceID(int32_t id) { return ScriptingWrapperForInstanceID(id); }

void ObjectBindings::DontDestroyOnLoad(mrt::Object* target)
{
    Object* native = ScriptingBindingSelf<Object>(target);
    GameObject* gameObject = nullptr;
    if (native->Is<GameObject>())
        gameObject = static_cast<GameObject*>(native);
    else if (native->Is<Vezoz::Component>())
        gameObject = static_cast<Vezoz::Component*>(native)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Transform* transform = gameObject->QueryTransform();
    if (transform != nullptr && transform->GetParent() != nullptr)
    {
        WarningStringWithInstanceID("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                                    gameObject->GetInstanceID());
        return;
    }
    if (s_DontDestroyOnLoad != nullptr)
        s_DontDestroyOnLoad(*gameObject);
}

// Resources -----------------------------------------------------------------

ScriptingArrayPtr ResourcesBindings::FindObjectsOfTypeAll(mrt::Object* type) { return FindAllObjectsOfType(type, 2); }
void ResourcesBindings::UnloadAsset(mrt::Object* asset) { UnloadAssetFromScripting(ScriptingBindingArgument<Object>(asset)); }

ObjectRef ResourcesBindings::Load(mrt::String* path, mrt::Object* type)
{
    if (type == nullptr)
        RaiseScriptingException(CreateArgumentNullException("systemTypeInstance"));
    IcallStringArgument text(path);
    ScriptingExceptionPtr exception;
    ObjectRef result = LoadResourceFromScripting(text.ToUTF8OrNull(), type, &exception);
    ScriptingBindingRaiseIfSet(exception);
    return result;
}

ObjectRef ResourcesBindings::LoadAsyncInternal(mrt::String* path, mrt::Object* type)
{
    // The request carries no type: the managed side stores it for the
    // synchronous load behind the request's asset.
    (void)type;
    IcallStringArgument text(path);
    return LoadResourceAsyncFromScripting(text.ToUTF8OrNull());
}

ObjectRef ResourcesBindings::UnloadUnusedAssets() { return UnloadUnusedAssetsFromScripting(); }

ScriptingArrayPtr ResourcesBindings::LoadAll(mrt::String* path, mrt::Object* type)
{
    if (path == nullptr)
        RaiseScriptingException(CreateArgumentNullException("path"));
    if (type == nullptr)
        RaiseScriptingException(CreateArgumentNullException("systemTypeInstance"));
    ScriptingExceptionPtr exception;
    ScriptingArrayPtr result;
    {
        IcallStringArgument text(path);
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        LoadAllResourcesFromScripting(text.ToString().c_str(), type, ids, &exception);
        if (!exception)
        {
            mrt::ClassInfo* objectClass = mrt::Registry::Get().FindClass("VezozEngine.CoreModule.dll", "VezozEngine", "Object");
            result = ScriptingArrayNew(objectClass, sizeof(void*), (int32_t)ids.size());
            for (size_t i = 0; result && i < ids.size(); ++i)
                ScriptingArraySetReference(result.Get(), (int32_t)i, ScriptingWrapperForInstanceID(ids[i]).Get());
        }
    }
    ScriptingBindingRaiseIfSet(exception);
    return result;
}

// TextAsset -----------------------------------------------------------------

ScriptingStringPtr TextAssetBindings::get_text(mrt::Object* self)
{
    const core::string& text = ScriptingBindingSelf<TextAsset>(self)->GetScriptString();
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

ScriptingArrayPtr TextAssetBindings::get_bytes(mrt::Object* self)
{
    return ScriptingBindingSelf<TextAsset>(self)->GetBytesAsScriptingArray();
}
