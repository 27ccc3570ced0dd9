#pragma once

// The rules above a single game object: which components may be added and
// which must come with them, whether a component may be removed, when an
// object may be destroyed and how a hierarchy is torn down, plus helpers built
// on them. Add and remove rules write their refusal into the caller's error
// text (none is built for a null text); destroy rules log it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;

struct ComponentAddEntry
{
    const RuntimeTypeRecord* type;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ComponentAddEntry> ComponentAddPlan;

// Adding.
Vezoz::Component* AddComponent(GameObject& gameObject, const RuntimeTypeRecord* type, ScriptingClassPtr scriptClass,
                               core::string* error);
Vezoz::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error);
// The names end with a null; each failure is logged with its text.
void AddComponentsByNames(GameObject& gameObject, const char* firstClassName, ...);
// Both end their class names with a null.
GameObject* CreateGameObjectWithComponents(const char* name, ...);
GameObject* CreateGameObject(const char* name, bool activate, uint32_t hideFlags, ...);
bool PlanAddComponent(GameObject& gameObject, const RuntimeTypeRecord* type, ScriptingClassPtr scriptClass,
                      ComponentAddPlan& toAdd, ComponentAddPlan& planned, core::string* error);
Vezoz::Component* AddComponentWithScript(GameObject& gameObject, const RuntimeTypeRecord* type,
                                         ScriptingClassPtr scriptClass, core::string* error);
Vezoz::Component* AddComponentUnchecked(GameObject& gameObject, const RuntimeTypeRecord* type,
                                        ScriptingClassPtr scriptClass, Object* scriptAsset, core::string* error);
Vezoz::Component* CreateComponentOfType(const RuntimeTypeRecord* type, core::string* error);
// Without any rule: create, attach, reset and awaken.
Vezoz::Component* CreateAndAttachComponent(GameObject& gameObject, const RuntimeTypeRecord* type);
bool CanAddComponentOfType(GameObject& gameObject, const RuntimeTypeRecord* type);
Vezoz::Component* FindConflictingComponent(GameObject& gameObject, const RuntimeTypeRecord* type);
bool CanAutoAddRequiredType(GameObject& gameObject, const RuntimeTypeRecord* type, core::string* error);
// Script components (through the hooks of ScriptComponentHooks.h).
bool CheckScriptCanBeAdded(Object* scriptAsset, core::string* error);
// True when no component's script class conflicts with the class's
// once-per-object restriction; otherwise the restricted and existing classes.
bool FindDisallowMultipleConflict(GameObject& gameObject, ScriptingClassPtr scriptClass, ScriptingClassPtr& restricted,
                                  ScriptingClassPtr& existing);

// Removing and destroying.
bool CanRemoveComponent(Vezoz::Component& component, core::string* error);
bool CanRemoveComponentIgnoring(Vezoz::Component& component, const RuntimeTypeRecord* replacement,
                                core::string* error);
bool CanDestroyObject(Object* object, bool force);
bool DestroyObjectHighLevel(Object* object, bool force);
void DestroyObjectUnchecked(Object* object);
bool CheckDestroyAllowedByFlags(Object* object);

// Look-ups and text.
Vezoz::Component* FindAncestorComponent(GameObject& gameObject, const RuntimeTypeRecord* type);
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const RuntimeTypeRecord* type,
                             dynamic_array<Vezoz::Component*>& out);
Vezoz::Component* GetComponentByTypeOrScript(GameObject& gameObject, const RuntimeTypeRecord* type,
                                             Object* scriptAsset);
void FindActiveGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out);
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);
void ResetAndAwake(Object& object);
core::string GetObjectDescription(Object* object);
core::string GetHierarchyPath(Object* object);
core::string GetHierarchyPathDescription(Object* object);
int32_t CheckedTagNameToTag(const core::string& tagName, Object* context);

// Object utilities of the component and destroy operations.
// The object's managed class (a script component's script class, else the
// class bound to its native class) is the class or derives from it,
// interfaces included. False for a null class.
bool IsObjectOfManagedClass(Object* object, ScriptingClassPtr klass);
// A component's game object's transform, a game object's own; null for
// anything else and for a component without a game object.
Transform* GetTransformOfObject(Object* object);
// Lists the object for destruction (a stored object first forgets its file
// identity). The list does not deduplicate.
void CollectForDestruction(Object* object, dynamic_array<Object*>& list);
