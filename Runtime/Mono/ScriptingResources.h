#pragma once

// Resources.Load and LoadAll over the player's resource index: entries of a
// path (or under a folder) whose objects, or whose game objects' components,
// are of the requested managed type.

#include <cstddef>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/ScriptingResourceIndex.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class AsyncOperation;


// Every "\" becomes "/".
core::string NormalizeResourcePath(const char* path);
// Whether an entry path lies in the requested folder (or is the entry itself):
// one trailing "/" ignored on each side, ASCII case ignored, a "/" of the
// entry matching any character, and the match ending at a path boundary.
bool ResourcePathMatchesFolder(const core::string& entryPath, const core::string& requested);

ScriptingObjectPtr LoadResourceFromScripting(const char* path, mrt::Object* systemType, ScriptingExceptionPtr* exception);
void LoadAllResourcesFromScripting(const char* path, mrt::Object* systemType, dynamic_array<InstanceID>& ids,
                                   ScriptingExceptionPtr* exception);

// A new managed object of the class (the core module's AsyncOperation or one
// of its subclasses) whose native pointer is the operation; the operation is
// told its managed object. The managed object takes over the caller's
// reference. Without the class the reference is given back and null returned.
ScriptingObjectPtr ScriptingWrapperForAsyncOperation(AsyncOperation* operation, ScriptingClassPtr klass);
// The resource manager's asynchronous load of the path (null: the empty
// path) as a new managed ResourceRequest.
ScriptingObjectPtr LoadResourceAsyncFromScripting(const char* path);
// The unload of unused assets as a new managed AsyncOperation.
ScriptingObjectPtr UnloadUnusedAssetsFromScripting();
