// The native side of VezozEngine.Object's Instantiate forms. The managed
// wrappers have already refused null sources and parents.

#include <cstring>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/Transform.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Object.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

ScriptingObjectPtr ObjectBindings::Internal_CloneSingle(mrt::Object* data)
{
    // The result is dereferenced at once, so the lookup must yield an object or not return.
    Object& source = *ScriptingBindingRequiredArgument<Object>(data, "data");
    return ScriptingBindingObjectResult(CloneObject(source));
}

ScriptingObjectPtr ObjectBindings::Internal_CloneSingleWithParent(mrt::Object* data, mrt::Object* parent, bool worldPositionStays)
{
    // The source is resolved before the parent, so when both are unusable the failure concerns
    // "data". The parent has to be a Transform, as the clone is attached through one.
    Object& source = *ScriptingBindingRequiredArgument<Object>(data, "data");
    Transform& p = *ScriptingBindingRequiredArgument<Transform>(parent, "parent");
    return ScriptingBindingObjectResult(CloneObjectWithParent(source, p, worldPositionStays));
}

ScriptingObjectPtr ObjectBindings::Internal_InstantiateSingle_Injected(mrt::Object* data, void* position, void* rotation)
{
    Object& source = *ScriptingBindingRequiredArgument<Object>(data, "data");
    Vector3f p;
    Quaternionf q;
    // Both structs cross by address and are copied out as bytes, so the managed layouts must match
    // Vector3f and Quaternionf. The clone then works on the locals alone.
    std::memcpy(static_cast<void*>(&p), position, sizeof(p));
    std::memcpy(static_cast<void*>(&q), rotation, sizeof(q));
    return ScriptingBindingObjectResult(InstantiateWithPositionAndRotation(source, p, q));
}

