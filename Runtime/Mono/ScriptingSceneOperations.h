#pragma once

// The scene queries behind the managed scene API, on scene handles (0 names
// no scene). Engine operations: exceptions are created for the binding to
// raise, never raised here.

#include <cstddef>
#include <cstdint>

#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

bool SceneIsValid(int32_t handle);
// Null text for a handle that names no scene.
const char* SceneGetName(int32_t handle);
// The scene exists and is loaded.
bool SceneIsLoaded(int32_t handle);
int32_t SceneGetRootCount(int32_t handle);
// Stores the wrappers of the roots' game objects into the managed list's
// item array (which the caller made long enough), sets its count and bumps
// its version.
void SceneGetRootGameObjects(int32_t handle, mrt::Object* list);
int32_t SceneManagerGetActiveScene();
// Refuses, with an ArgumentException, a missing scene, the scene kept across
// loads and a scene that is not loaded.
bool SceneManagerSetActiveScene(int32_t handle, ScriptingExceptionPtr* exception);
// The first scene in list order whose name matches (see SceneNameMatches); 0 when none.
int32_t SceneManagerGetSceneByName(const char* name);
int32_t SceneManagerGetSceneAt(int32_t index, ScriptingExceptionPtr* exception);
// Starts the load of a scene given by name or build index; the operation
// comes back as a new managed AsyncOperation, or null when the request names
// no scene of the build (the scene manager has logged why).
ScriptingObjectPtr SceneManagerLoadSceneAsync(const core::string& name, int32_t buildIndex, const LoadSceneParameters& parameters,
                                              bool mustCompleteNextFrame, ScriptingExceptionPtr* exception);
