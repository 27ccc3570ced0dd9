#pragma once

// Script services that act on engine objects by name or by instance:
// messages to a game object's behaviours (or a whole subtree), delayed
// invokes of a behaviour's methods, destruction requests and asset unloads.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class MonoBehaviour;

// Whether some behaviour had the method.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument);
bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument);

// A null name schedules a call that invokes nothing; a repeat rate of 0 runs once.
void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
void CancelInvoke(MonoBehaviour& behaviour, const char* methodName);
void CancelInvokeAll(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, const char* methodName);
bool IsInvokingAll(MonoBehaviour& behaviour);

void DestroyObjectFromScripting(InstanceID id, float delay);
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception);
void UnloadAssetFromScripting(Object* object);
