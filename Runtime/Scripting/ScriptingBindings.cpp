#include "Runtime/Scripting/ScriptingBindings.h"

#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

ScriptingObjectPtr ScriptingBindingObjectResult(Object* object)
{
    return object ? ScriptingWrapperForObject(object) : ScriptingObjectPtr();
}

int32_t ObjectBindings_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(GetOffsetOfInstanceIDInCPlusPlusObject());
}

void RegisterObjectOffsetBinding()
{
    RegisterIcall("VezozEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &ObjectBindings_GetOffsetOfInstanceIDInCPlusPlusObject);
}
