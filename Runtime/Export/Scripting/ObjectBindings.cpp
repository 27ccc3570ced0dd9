#include "Runtime/BaseClasses/BaseObject.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Object.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// The instance-id offset query behind VezozEngine.Object's GetInstanceID.
int32_t ObjectBindings::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(::GetOffsetOfInstanceIDInCPlusPlusObject());
}
