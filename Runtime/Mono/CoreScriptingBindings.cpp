// The native side of VezozEngine.Object, GameObject, Component,
// MonoBehaviour, Coroutine, ScriptableObject and TextAsset, registered under
// their internal-call names.

#include "Runtime/Mono/CoreScriptingBindings.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"
#include "Runtime/Utilities/StringFormat.h"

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

    ObjectRef Search(GameObject* gameObject, mrt::Object* type, mrt::Object* list, bool recursive, bool single, bool includeInactive,
                     int32_t upwards, bool typed, bool flag0, bool flag1)
    {
        ComponentSearchRequest request;
        request.gameObject = gameObject;
        request.systemType = type;
        request.resultList = list;
        request.recursive = recursive;
        request.single = single;
        request.includeInactive = includeInactive;
        request.upwards = upwards;
        request.typedArray = typed;
        request.reserved0 = flag0;
        request.reserved1 = flag1;
        return SearchComponentsOrRaise(request);
    }

    // The result goes into a typed slot of the caller, never below it.
    void WriteFastPathResult(GameObject& gameObject, mrt::Object* type, ObjectRef* result)
    {
        ScriptingExceptionPtr exception;
        ObjectRef found = GetComponentFastPath(gameObject, type, &exception);
        if (result != nullptr)
            *result = exception ? ObjectRef() : found;
        ScriptingBindingRaiseIfSet(exception);
    }

    // GameObject ----------------------------------------------------------------

    ObjectRef GameObject_GetComponent(mrt::Object* self, mrt::Object* type)
    {
        return Search(SelfGameObject(self), type, nullptr, false, true, true, 0, true, true, true);
    }

    void GameObject_GetComponentFastPath(mrt::Object* self, mrt::Object* type, ObjectRef* result)
    {
        if (result != nullptr)
            *result = nullptr;
        WriteFastPathResult(*SelfGameObject(self), type, result);
    }

    ObjectRef GameObject_GetComponentByName(mrt::Object* self, mrt::String* name)
    {
        GameObject* gameObject = SelfGameObject(self);
        IcallStringArgument text(name);
        return GetComponentByName(*gameObject, text.ToString().c_str());
    }

    ObjectRef GameObject_GetComponentInChildren(mrt::Object* self, mrt::Object* type, bool includeInactive)
    {
        return Search(SelfGameObject(self), type, nullptr, true, true, includeInactive, 0, true, true, false);
    }

    ObjectRef GameObject_GetComponentInParent(mrt::Object* self, mrt::Object* type)
    {
        return Search(SelfGameObject(self), type, nullptr, true, true, false, 1, true, true, false);
    }

    ScriptingArrayPtr GameObject_GetComponentsInternal(mrt::Object* self, mrt::Object* type, bool typed, bool recursive,
                                                       bool includeInactive, bool reverse, mrt::Object* list)
    {
        ObjectRef result = Search(SelfGameObject(self), type, list, recursive, false, includeInactive, reverse ? 1 : 0, typed, true, true);
        return ScriptingArrayPtr(static_cast<mrt::ArrayBase*>(result.Get()));
    }

    ObjectRef GameObject_AddComponentWithType(mrt::Object* self, mrt::Object* type)
    {
        return AddComponentWithType(*SelfGameObject(self), type);
    }

    ObjectRef GameObject_GetTransform(mrt::Object* self)
    {
        GameObject* gameObject = SelfGameObject(self);
        return gameObject->GetComponentCount() > 0 ? ScriptingWrapperForObject(gameObject->GetComponentAtIndex(0)) : ObjectRef();
    }

    int32_t GameObject_GetLayer(mrt::Object* self) { return (int32_t)SelfGameObject(self)->GetLayer(); }
    void GameObject_SetLayer(mrt::Object* self, int32_t layer) { SelfGameObject(self)->SetLayer((uint32_t)layer); }
    void GameObject_SetActive(mrt::Object* self, bool value) { SelfGameObject(self)->SetActive(value); }
    bool GameObject_GetActiveSelf(mrt::Object* self) { return SelfGameObject(self)->IsActive(); }
    bool GameObject_GetActiveInHierarchy(mrt::Object* self) { return SelfGameObject(self)->IsActiveInHierarchy(); }

    bool GameObject_CompareTag(mrt::Object* self, mrt::String* tag)
    {
        GameObject* gameObject = SelfGameObject(self);
        IcallStringArgument text(tag);
        const int32_t value = CheckedTagNameToTag(text.ToString(), gameObject);
        return value != -1 && (uint32_t)value == gameObject->GetTag();
    }

    void GameObject_SendMessage(mrt::Object* self, mrt::String* methodName, mrt::Object* value, int32_t)
    {
        GameObject* gameObject = SelfGameObject(self);
        IcallStringArgument name(methodName);
        SendMessageToGameObject(*gameObject, name.ToString().c_str(), ObjectRef(value));
    }

    void GameObject_BroadcastMessage(mrt::Object* self, mrt::String* methodName, mrt::Object* value, int32_t)
    {
        GameObject* gameObject = SelfGameObject(self);
        IcallStringArgument name(methodName);
        BroadcastMessageToGameObject(*gameObject, name.ToString().c_str(), ObjectRef(value));
    }

    void GameObject_CreateGameObject(mrt::Object* self, mrt::String* name)
    {
        IcallStringArgument text(name);
        GameObject* gameObject = CreateGameObjectFromScripting(text.ToUTF8OrNull());
        if (gameObject != nullptr && self != nullptr)
            ConnectScriptingWrapperToObject(ObjectRef(self), gameObject);
    }

    ObjectRef GameObject_Find(mrt::String* name)
    {
        IcallStringArgument text(name);
        Transform* transform = FindGameObjectByPath(text.ToString().c_str());
        return transform ? ScriptingWrapperForObject(transform->GetGameObjectPtr()) : ObjectRef();
    }

    void GameObject_GetScene(mrt::Object* self, void* scene)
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

    ObjectRef Component_GetTransform(mrt::Object* self)
    {
        Vezoz::Component* component = SelfComponent(self);
        GameObject* gameObject = component->GetGameObjectPtr();
        if (gameObject == nullptr)
            RaiseScriptingException(CreateVezozException("The component is not attached to any game object!"));
        return gameObject->GetComponentCount() > 0 ? ScriptingWrapperForObject(gameObject->GetComponentAtIndex(0)) : ObjectRef();
    }

    ObjectRef Component_GetGameObject(mrt::Object* self)
    {
        return ScriptingWrapperForObject(SelfComponent(self)->GetGameObjectPtr());
    }

    void Component_GetComponentFastPath(mrt::Object* self, mrt::Object* type, ObjectRef* result)
    {
        if (result != nullptr)
            *result = nullptr;
        GameObject* gameObject = SelfComponent(self)->GetGameObjectPtr();
        if (gameObject == nullptr)
            RaiseScriptingException(CreateNullReferenceException());
        WriteFastPathResult(*gameObject, type, result);
    }

    void Component_GetComponentsForListInternal(mrt::Object* self, mrt::Object* type, mrt::Object* list)
    {
        GameObject* gameObject = SelfComponent(self)->GetGameObjectPtr();
        if (gameObject == nullptr)
            RaiseScriptingException(CreateNullReferenceException());
        Search(gameObject, type, list, false, false, true, 0, false, true, true);
    }

    void Component_SendMessage(mrt::Object* self, mrt::String* methodName, mrt::Object* value, int32_t)
    {
        Vezoz::Component* component = SelfComponent(self);
        IcallStringArgument name(methodName);
        if (GameObject* gameObject = component->GetGameObjectPtr())
            SendMessageToGameObject(*gameObject, name.ToString().c_str(), ObjectRef(value));
    }

    // MonoBehaviour -------------------------------------------------------------

    void MonoBehaviour_StopCoroutine(mrt::Object* self, mrt::String* methodName)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        IcallStringArgument name(methodName);
        StopCoroutineByName(*behaviour, name.ToUTF8OrNull());
    }
    void MonoBehaviour_StopAllCoroutines(mrt::Object* self) { StopAllCoroutines(*SelfBehaviour(self)); }
    bool MonoBehaviour_GetUseGUILayout(mrt::Object* self) { return SelfBehaviour(self)->GetUseGUILayout(); }
    void MonoBehaviour_SetUseGUILayout(mrt::Object* self, bool value) { SelfBehaviour(self)->SetUseGUILayout(value); }
    void MonoBehaviour_CancelInvokeAll(mrt::Object* self) { CancelInvokeAll(*SelfBehaviour(self)); }
    bool MonoBehaviour_IsInvokingAll(mrt::Object* self) { return IsInvokingAll(*SelfBehaviour(self)); }

    void MonoBehaviour_InvokeDelayed(mrt::Object* self, mrt::String* methodName, float time, float repeatRate)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        IcallStringArgument name(methodName);
        InvokeDelayed(*behaviour, name.ToUTF8OrNull(), time, repeatRate);
    }

    void MonoBehaviour_CancelInvoke(mrt::Object* self, mrt::String* methodName)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        IcallStringArgument name(methodName);
        CancelInvoke(*behaviour, name.ToUTF8OrNull());
    }

    bool MonoBehaviour_IsInvoking(mrt::Object* self, mrt::String* methodName)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        IcallStringArgument name(methodName);
        return IsInvoking(*behaviour, name.ToUTF8OrNull());
    }

    bool MonoBehaviour_IsObjectMonoBehaviour(mrt::Object* object)
    {
        return IsScriptComponent(ScriptingBindingSelf<Object>(object));
    }

    ObjectRef MonoBehaviour_StartCoroutineManaged(mrt::Object* self, mrt::String* methodName, mrt::Object* value)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        IcallStringArgument name(methodName);
        return StartCoroutineManaged(*behaviour, name.ToUTF8OrNull(), ObjectRef(value));
    }

    ObjectRef MonoBehaviour_StartCoroutineManaged2(mrt::Object* self, mrt::Object* enumerator)
    {
        return StartCoroutineManaged2(*SelfBehaviour(self), ObjectRef(enumerator));
    }

    void MonoBehaviour_StopCoroutineManaged(mrt::Object* self, mrt::Object* routine)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        if (routine != nullptr)
            StopCoroutineByRecord(*behaviour, GetCoroutineFromManaged(routine));
    }

    void MonoBehaviour_StopCoroutineFromEnumeratorManaged(mrt::Object* self, mrt::Object* enumerator)
    {
        StopCoroutineByEnumerator(*SelfBehaviour(self), ObjectRef(enumerator));
    }

    ScriptingStringPtr MonoBehaviour_GetScriptClassName(mrt::Object* self)
    {
        return ScriptingBindingStringResult(SelfBehaviour(self)->GetScriptClassName());
    }

    void Coroutine_ReleaseCoroutine(void* record) { Coroutine::CleanupCoroutineGC(static_cast<Coroutine*>(record)); }

    // ScriptableObject ----------------------------------------------------------

    void ScriptableObject_CreateScriptableObject(mrt::Object* self) { CreateScriptableObject(ObjectRef(self)); }
    ObjectRef ScriptableObject_CreateFromType(mrt::Object* type) { return CreateScriptableObjectWithType(type); }

    // Object --------------------------------------------------------------------

    void Object_Destroy(mrt::Object* object, float t)
    {
        DestroyObjectFromScripting(GetInstanceIDFromScriptingWrapper(object), t);
    }

    void Object_DestroyImmediate(mrt::Object* object, bool allowDestroyingAssets)
    {
        ScriptingExceptionPtr exception;
        DestroyObjectFromScriptingImmediate(ScriptingBindingArgument<Object>(object), allowDestroyingAssets, &exception);
        ScriptingBindingRaiseIfSet(exception);
    }

    ScriptingArrayPtr Object_FindObjectsOfType(mrt::Object* type) { return FindAllObjectsOfType(type, 1); }

    int32_t Object_GetHideFlags(mrt::Object* self) { return (int32_t)ScriptingBindingSelf<Object>(self)->GetHideFlags(); }
    void Object_SetHideFlags(mrt::Object* self, int32_t flags) { ScriptingBindingSelf<Object>(self)->SetHideFlags((uint32_t)flags); }

    ScriptingStringPtr Object_ToString(mrt::Object* object)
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

    ScriptingStringPtr Object_GetName(mrt::Object* object)
    {
        return ScriptingBindingStringResult(ScriptingBindingSelf<Object>(object)->GetName());
    }

    void Object_SetName(mrt::Object* object, mrt::String* name)
    {
        Object* native = ScriptingBindingSelf<Object>(object);
        IcallStringArgument text(name);
        native->SetName(text.ToString().c_str());
    }

    ObjectRef Object_FindObjectFromInstanceID(int32_t id) { return ScriptingWrapperForInstanceID(id); }

    void Object_DontDestroyOnLoad(mrt::Object* target)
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

    ScriptingArrayPtr Resources_FindObjectsOfTypeAll(mrt::Object* type) { return FindAllObjectsOfType(type, 2); }
    void Resources_UnloadAsset(mrt::Object* asset) { UnloadAssetFromScripting(ScriptingBindingArgument<Object>(asset)); }

    ObjectRef Resources_Load(mrt::String* path, mrt::Object* type)
    {
        if (type == nullptr)
            RaiseScriptingException(CreateArgumentNullException("systemTypeInstance"));
        IcallStringArgument text(path);
        ScriptingExceptionPtr exception;
        ObjectRef result = LoadResourceFromScripting(text.ToUTF8OrNull(), type, &exception);
        ScriptingBindingRaiseIfSet(exception);
        return result;
    }

    ScriptingArrayPtr Resources_LoadAll(mrt::String* path, mrt::Object* type)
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

    ScriptingStringPtr TextAsset_GetText(mrt::Object* self)
    {
        const core::string& text = ScriptingBindingSelf<TextAsset>(self)->GetScriptString();
        return ScriptingStringNewWithLength(text.c_str(), text.size());
    }

    ScriptingArrayPtr TextAsset_GetBytes(mrt::Object* self)
    {
        return ScriptingBindingSelf<TextAsset>(self)->GetBytesAsScriptingArray();
    }
}

void RegisterGameObjectBindings()
{
    RegisterIcall("VezozEngine.GameObject::GetComponent", &GameObject_GetComponent);
    RegisterIcall("VezozEngine.GameObject::GetComponentFastPath", &GameObject_GetComponentFastPath);
    RegisterIcall("VezozEngine.GameObject::GetComponentByName", &GameObject_GetComponentByName);
    RegisterIcall("VezozEngine.GameObject::GetComponentInChildren", &GameObject_GetComponentInChildren);
    RegisterIcall("VezozEngine.GameObject::GetComponentInParent", &GameObject_GetComponentInParent);
    RegisterIcall("VezozEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal);
    RegisterIcall("VezozEngine.GameObject::Internal_AddComponentWithType", &GameObject_AddComponentWithType);
    RegisterIcall("VezozEngine.GameObject::get_transform", &GameObject_GetTransform);
    RegisterIcall("VezozEngine.GameObject::get_layer", &GameObject_GetLayer);
    RegisterIcall("VezozEngine.GameObject::set_layer", &GameObject_SetLayer);
    RegisterIcall("VezozEngine.GameObject::SetActive", &GameObject_SetActive);
    RegisterIcall("VezozEngine.GameObject::get_activeSelf", &GameObject_GetActiveSelf);
    RegisterIcall("VezozEngine.GameObject::get_activeInHierarchy", &GameObject_GetActiveInHierarchy);
    RegisterIcall("VezozEngine.GameObject::CompareTag", &GameObject_CompareTag);
    RegisterIcall("VezozEngine.GameObject::SendMessage", &GameObject_SendMessage);
    RegisterIcall("VezozEngine.GameObject::BroadcastMessage", &GameObject_BroadcastMessage);
    RegisterIcall("VezozEngine.GameObject::Internal_CreateGameObject", &GameObject_CreateGameObject);
    RegisterIcall("VezozEngine.GameObject::Find", &GameObject_Find);
    RegisterIcall("VezozEngine.GameObject::get_scene_Injected", &GameObject_GetScene);

    RegisterIcall("VezozEngine.Component::get_transform", &Component_GetTransform);
    RegisterIcall("VezozEngine.Component::get_gameObject", &Component_GetGameObject);
    RegisterIcall("VezozEngine.Component::GetComponentFastPath", &Component_GetComponentFastPath);
    RegisterIcall("VezozEngine.Component::GetComponentsForListInternal", &Component_GetComponentsForListInternal);
    RegisterIcall("VezozEngine.Component::SendMessage", &Component_SendMessage);
}

void RegisterMonoBehaviourBindings()
{
    RegisterIcall("VezozEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
    RegisterIcall("VezozEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_StopAllCoroutines);
    RegisterIcall("VezozEngine.MonoBehaviour::get_useGUILayout", &MonoBehaviour_GetUseGUILayout);
    RegisterIcall("VezozEngine.MonoBehaviour::set_useGUILayout", &MonoBehaviour_SetUseGUILayout);
    RegisterIcall("VezozEngine.MonoBehaviour::Internal_CancelInvokeAll", &MonoBehaviour_CancelInvokeAll);
    RegisterIcall("VezozEngine.MonoBehaviour::Internal_IsInvokingAll", &MonoBehaviour_IsInvokingAll);
    RegisterIcall("VezozEngine.MonoBehaviour::InvokeDelayed", &MonoBehaviour_InvokeDelayed);
    RegisterIcall("VezozEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CancelInvoke);
    RegisterIcall("VezozEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_IsInvoking);
    RegisterIcall("VezozEngine.MonoBehaviour::IsObjectMonoBehaviour", &MonoBehaviour_IsObjectMonoBehaviour);
    RegisterIcall("VezozEngine.MonoBehaviour::StartCoroutineManaged", &MonoBehaviour_StartCoroutineManaged);
    RegisterIcall("VezozEngine.MonoBehaviour::StartCoroutineManaged2", &MonoBehaviour_StartCoroutineManaged2);
    RegisterIcall("VezozEngine.MonoBehaviour::StopCoroutineManaged", &MonoBehaviour_StopCoroutineManaged);
    RegisterIcall("VezozEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged", &MonoBehaviour_StopCoroutineFromEnumeratorManaged);
    RegisterIcall("VezozEngine.MonoBehaviour::GetScriptClassName", &MonoBehaviour_GetScriptClassName);
    RegisterIcall("VezozEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);
    RegisterIcall("VezozEngine.ScriptableObject::CreateScriptableObject", &ScriptableObject_CreateScriptableObject);
    RegisterIcall("VezozEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", &ScriptableObject_CreateFromType);
}

void RegisterObjectBindings()
{
    RegisterIcall("VezozEngine.Object::Destroy", &Object_Destroy);
    RegisterIcall("VezozEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
    RegisterIcall("VezozEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
    RegisterIcall("VezozEngine.Object::get_hideFlags", &Object_GetHideFlags);
    RegisterIcall("VezozEngine.Object::set_hideFlags", &Object_SetHideFlags);
    RegisterIcall("VezozEngine.Object::ToString", &Object_ToString);
    RegisterIcall("VezozEngine.Object::GetName", &Object_GetName);
    RegisterIcall("VezozEngine.Object::SetName", &Object_SetName);
    RegisterIcall("VezozEngine.Object::FindObjectFromInstanceID", &Object_FindObjectFromInstanceID);
    RegisterIcall("VezozEngine.Object::DontDestroyOnLoad", &Object_DontDestroyOnLoad);
    RegisterIcall("VezozEngine.Resources::FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll);
    RegisterIcall("VezozEngine.Resources::UnloadAsset", &Resources_UnloadAsset);
    RegisterIcall("VezozEngine.Resources::Load", &Resources_Load);
    RegisterIcall("VezozEngine.Resources::LoadAll", &Resources_LoadAll);
    RegisterIcall("VezozEngine.TextAsset::get_text", &TextAsset_GetText);
    RegisterIcall("VezozEngine.TextAsset::get_bytes", &TextAsset_GetBytes);
}
