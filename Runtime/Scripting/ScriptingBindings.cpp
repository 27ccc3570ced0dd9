/*
 * Hands native results to managed callers: a null object becomes an empty managed reference
 * without a wrapper lookup, and the instance-id offset is narrowed to 32 bits.
 */
#include "Runtime/Scripting/ScriptingBindings.h"

#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Object.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

ScriptingObjectPtr ScriptingBindingObjectResult(Object* object)
{
    return object ? ScriptingWrapperForObject(object) : ScriptingObjectPtr();
}

// The instance-id offset query behind VezozEngine.Object's GetInstanceID.
int32_t ObjectBindings::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(::GetOffsetOfInstanceIDInCPlusPlusObject());
}
