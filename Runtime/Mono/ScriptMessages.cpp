/*
 * Carries messages, delayed invokes, destroy requests and asset unloads from scripts to engine
 * objects. Script code run on the way can destroy the object at hand, so messages and destroy
 * requests keep its instance id and look it up in the registry again before going on. Delayed
 * invokes are filed with the DelayedCallManager under the behaviour's id, the shared
 * InvokeCallback and an owned copy of the method name. Cancelling and querying go by the same id
 * and callback, and by the name's text where one is wanted.
 */
#include "Runtime/Mono/ScriptMessages.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
    // Returns whether a behaviour had the method. destroyed is set only when a called method took
    // the game object with it, and then the caller must not touch gameObject again.
    bool SendToObject(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument, bool& destroyed)
    {
        destroyed = false;
        if (!gameObject.IsActiveInHierarchy())
            return false;
        // This only warns; the message is still sent.
        if (GetDisallowedCallFlags() & kDisallowSendMessage)
            WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
        const InstanceID self = gameObject.GetInstanceID();
        bool called = false;
        // The count is read again on each pass, since a called method may add or remove
        // components.
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
            if (component == nullptr || component->GetTypeRecord() != MonoBehaviour::GetTypeStatic())
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
            if (!behaviour->IsInstanceAlive())
                continue;
            ScriptingMethodPtr method = behaviour->FindMessageMethod(methodName);
            if (method == nullptr)
                continue;
            behaviour->CallMethodAndStart(method, argument);
            called = true;
            // The id was taken before the first call, and only the address of gameObject is
            // compared, so this test reads nothing from an object that may be gone.
            if (FindObjectInRegistry(self) != &gameObject)
            {
                destroyed = true;
                return true;
            }
        }
        return called;
    }

    // Parent first, then each child's subtree. An inactive object gets no call itself, but its
    // children are still visited and are tested for themselves.
    bool BroadcastRecursive(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument)
    {
        bool destroyed = false;
        bool called = SendToObject(gameObject, methodName, argument, destroyed);
        if (destroyed)
            return called;
        // Gathered after the object's own methods ran, so children they added are included. Ids
        // are kept rather than pointers because a message to one child may destroy a later
        // sibling, which the lookup below then skips. The loop over the ids no longer needs
        // gameObject, so the parent may be destroyed during it too.
        dynamic_array<InstanceID> children(kMemTempAlloc);
        if (Transform* transform = gameObject.QueryTransform())
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild((int)i))
                    if (GameObject* childObject = child->GetGameObjectPtr())
                        children.push_back(childObject->GetInstanceID());
        for (InstanceID id : children)
        {
            Object* object = FindObjectInRegistry(id);
            if (object != nullptr && object->Is<GameObject>())
                called |= BroadcastRecursive(*static_cast<GameObject*>(object), methodName, argument);
        }
        return called;
    }

    // The invoke callback: the user data is the behaviour's copy of the name.
    // Answers 1 so that a one-shot call's name copy is freed after it ran.
    int InvokeCallback(Object* object, void* userData)
    {
        if (object == nullptr || !object->Is<MonoBehaviour>() || userData == nullptr)
            return 1;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->IsInstanceAlive())
            behaviour->InvokeMethodByName(static_cast<const char*>(userData));
        return 1;
    }

    void FreeName(void* userData)
    {
        if (userData != nullptr)
            FreeWithLabel(userData, kMemString);
    }

    // Compares text, not addresses, as the stored name is a private copy. A call filed with a null
    // name never matches, not even against the empty string that CancelInvoke and IsInvoking pass
    // for null; only the functions that go without a name reach it.
    bool MatchName(void* userData, void* matchData)
    {
        return userData != nullptr && std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
    }

    void DisableBehavioursOf(GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && component->Is<Behaviour>())
                component->SetEnabled(false);
        }
    }
}

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument)
{
    bool destroyed = false;
    return SendToObject(gameObject, methodName ? methodName : "", argument, destroyed);
}

bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument)
{
    return BroadcastRecursive(gameObject, methodName ? methodName : "", argument);
}

void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    if (delayed == nullptr)
        return;
    // The call can outlive the caller's string, so it gets its own copy, terminator included:
    // "Fire" takes 5 bytes. FreeName, handed over with it, frees it under the same memory label.
    char* copy = nullptr;
    if (methodName != nullptr)
    {
        const size_t length = std::strlen(methodName);
        copy = static_cast<char*>(AllocateWithLabel(length + 1, kMemString, 1));
        std::memcpy(copy, methodName, length + 1);
    }
    delayed->CallDelayed(&InvokeCallback, behaviour.GetInstanceID(), copy, &FreeName,
                         DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate, delay, repeatRate);
}

void CancelInvoke(MonoBehaviour& behaviour, const char* methodName)
{
    // The cast only fits the untyped match parameter; MatchName does not write to the name.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeCallback, &MatchName,
                                   const_cast<char*>(methodName ? methodName : ""));
}

void CancelInvokeAll(MonoBehaviour& behaviour)
{
    // With no matcher and no match data the name plays no part, so calls under different names go
    // together.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, const char* methodName)
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr &&
           delayed->HasDelayedCall(behaviour.GetInstanceID(), &InvokeCallback, &MatchName, const_cast<char*>(methodName ? methodName : ""));
}

bool IsInvokingAll(MonoBehaviour& behaviour)
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr && delayed->HasDelayedCall(behaviour.GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}

void DestroyObjectFromScripting(InstanceID id, float delay)
{
    Object* object = id != 0 ? FindObjectInRegistry(id) : nullptr;
    if (object == nullptr)
        return;
    // Without a delay, behaviours are disabled right away, ahead of the destruction itself. For a
    // game object this covers its own components and those of its direct children, not deeper
    // levels. With a delay of 2 seconds, say, nothing is disabled here and the object keeps
    // running until then.
    if (delay <= 0.0f)
    {
        if (object->Is<Behaviour>())
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->Is<GameObject>())
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehavioursOf(gameObject);
            if (Transform* transform = gameObject.QueryTransform())
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Transform* child = transform->GetChild((int)i))
                        if (GameObject* childObject = child->GetGameObjectPtr())
                            DisableBehavioursOf(*childObject);
        }
        // Disabling runs scripts, which may have destroyed it already.
        object = FindObjectInRegistry(id);
        if (object == nullptr)
            return;
    }
    // Asked after the disabling above, so an object whose destruction is refused here has already
    // been disabled when the delay was zero or less.
    if (!CheckDestroyAllowedByFlags(object))
        return;
    // Even a zero delay goes through the delayed path while the manager exists. Without the
    // manager nothing could run the call later, so the object is destroyed at once whatever the
    // delay.
    if (GetDelayedCallManagerPtr() != nullptr)
        DestroyObjectDelayed(object, delay);
    else
        DestroyObjectHighLevel(object, false);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool, ScriptingExceptionPtr* exception)
{
    // Cleared first so that the caller never reads a stale value; a null object or a refused
    // destruction also leaves it null.
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr || !CheckDestroyAllowedByFlags(object))
        return;
    DestroyObjectHighLevel(object, false);
}

void UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent())
    {
        ErrorStringWithInstanceID("UnloadAsset can only be used on assets;", object->GetInstanceID());
        return;
    }
    // A scriptable object is hosted by a MonoBehaviour, which is itself a Component. Without this
    // exception the component test below would refuse to unload scriptable object assets.
    const bool scriptableHost = object->Is<MonoBehaviour>() &&
                                static_cast<MonoBehaviour*>(object)->GetManagedReference().IsScriptableObjectKind();
    IAssetBundle* bundles = GetIAssetBundle();
    const bool bundle = bundles != nullptr && bundles->IsAssetBundleType(object->GetTypeRecord());
    if (object->Is<GameObject>() || bundle || (object->Is<Vezoz::Component>() && !scriptableHost))
    {
        ErrorStringWithInstanceID(
            "UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles",
            object->GetInstanceID());
        return;
    }
    // The managed side is let go while the host still exists, as the next call destroys it.
    if (IManagedObjectHost* host = IManagedObjectHost::GetManagedObjectHost(object))
        host->ReleaseManagedInstance();
    DestroyObjectNoPersistentCheck(object);
}
