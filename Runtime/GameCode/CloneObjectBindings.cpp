/*
 * Connects managed calls to the cloning functions: each binding turns its managed arguments into
 * engine references, runs one cloning function and converts the result, which may be null, back
 * into a managed object. Registration ties the bindings to their managed names and has to happen
 * before managed code calls them.
 */
#include "Runtime/GameCode/CloneObjectBindings.h"

#include <cstring>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/Transform.h"

namespace CloneObjectBindings
{
    ScriptingObjectPtr Internal_CloneSingle(mrt::Object* data)
    {
        Object& source = *ScriptingBindingRequiredArgument<Object>(data, "data");
        return ScriptingBindingObjectResult(CloneObject(source));
    }

    ScriptingObjectPtr Internal_CloneSingleWithParent(mrt::Object* data, mrt::Object* parent, bool worldPositionStays)
    {
        Object& source = *ScriptingBindingRequiredArgument<Object>(data, "data");
        Transform& p = *ScriptingBindingRequiredArgument<Transform>(parent, "parent");
        return ScriptingBindingObjectResult(CloneObjectWithParent(source, p, worldPositionStays));
    }

    ScriptingObjectPtr Internal_InstantiateSingle_Injected(mrt::Object* data, void* position, void* rotation)
    {
        Object& source = *ScriptingBindingRequiredArgument<Object>(data, "data");
        Vector3f p;
        Quaternionf q;
        // Copies the raw bytes, so the managed structs must have the same size and field order as
        // the native ones.
        std::memcpy(static_cast<void*>(&p), position, sizeof(p));
        std::memcpy(static_cast<void*>(&q), rotation, sizeof(q));
        return ScriptingBindingObjectResult(InstantiateWithPositionAndRotation(source, p, q));
    }
}

void RegisterCloneObjectBindings()
{
    // The name must match the managed declaration exactly, and a changed parameter list has to be
    // changed on both sides.
    RegisterIcall("VezozEngine.Object::Internal_CloneSingle", &CloneObjectBindings::Internal_CloneSingle);
    RegisterIcall("VezozEngine.Object::Internal_CloneSingleWithParent",
                  &CloneObjectBindings::Internal_CloneSingleWithParent);
    RegisterIcall("VezozEngine.Object::Internal_InstantiateSingle_Injected",
                  &CloneObjectBindings::Internal_InstantiateSingle_Injected);
}
