#pragma once

// Native operations behind the core scripting API that carry checks of
// their own: game objects and components created from scripts, scriptable
// objects, the engine version and the forced-crash utility.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class MonoBehaviour;

// A game object with a Transform; "New Game Object" for a null name.
GameObject* CreateGameObjectFromScripting(const char* name);
// The new component's wrapper, or null with the refusal logged.
ScriptingObjectPtr AddComponentWithType(GameObject& gameObject, mrt::Object* systemType);

// A scriptable object for an existing managed peer made with new (logs the
// CreateInstance warning); nothing when the peer is already bound.
void CreateScriptableObject(const ScriptingObjectPtr& self);
// A new scriptable object of the type's class; null without a class.
ScriptingObjectPtr CreateScriptableObjectWithType(mrt::Object* systemType);

const char* GetVezozVersion();
// A scene a loaded asset bundle holds whose two files the persistent manager knows.
bool CanLoadSceneFromAssetBundle(const core::string& sceneName);
// Listed in the build settings (by name or path), else held by a loaded bundle.
bool CanStreamedLevelBeLoaded(const core::string& sceneName);
// Categories 0 to 3 end the process; others hand back an ArgumentException.
void ForceCrash(int32_t category, ScriptingExceptionPtr* exception);

// Gives a new script component the script for a class or a script asset.
void SetupScriptComponent(Vezoz::Component& component, ScriptingClassPtr scriptClass, Object* scriptAsset);
