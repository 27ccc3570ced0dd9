#pragma once

// The native search behind managed component and object queries: by
// managed type (an engine type, a script class or an interface), on one
// game object, its children or its parents, one or all.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ComponentSearchRequest
{
    GameObject* gameObject = nullptr;
    mrt::Object* systemType = nullptr;
    // A managed generic list that receives the results, or null.
    mrt::Object* resultList = nullptr;
    bool recursive = false;
    bool single = false;
    bool includeInactive = false;
    // 1 searches the object and its parents, 0 its children.
    int32_t upwards = 0;
    bool typedArray = false;
    bool reserved0 = false;
    bool reserved1 = false;
};

// The wrapper of a single match, a new array, or null (also when the
// results went into the list); the exception is created, not raised.
ScriptingObjectPtr SearchComponents(const ComponentSearchRequest& request, ScriptingExceptionPtr* exception);
// The same, raising the exception.
ScriptingObjectPtr SearchComponentsOrRaise(const ComponentSearchRequest& request);
// Engine types straight from the component list; others through the search.
ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, mrt::Object* systemType, ScriptingExceptionPtr* exception);
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name);
// Mode 1: live scene objects only; mode 2: everything loaded.
ScriptingArrayPtr FindAllObjectsOfType(mrt::Object* systemType, int mode);
