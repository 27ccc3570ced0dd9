#pragma once

// The native side of VezozEngine.Object's Instantiate forms. The managed
// wrappers have already refused null sources and parents.

#include "Runtime/Scripting/ScriptingTypes.h"

namespace CloneObjectBindings
{
    ScriptingObjectPtr Internal_CloneSingle(mrt::Object* data);
    ScriptingObjectPtr Internal_CloneSingleWithParent(mrt::Object* data, mrt::Object* parent, bool worldPositionStays);
    // Position and rotation by address (managed Vector3 and Quaternion).
    ScriptingObjectPtr Internal_InstantiateSingle_Injected(mrt::Object* data, void* position, void* rotation);
}

void RegisterCloneObjectBindings();
