// The native side of VezozEngine.GeometryUtility's plane tests and of the
// instance limit VezozEngine.Graphics reports.

#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GeometryUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Graphics.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // Instances one draw of a mesh may carry, as scripts are told.
    constexpr int32_t kMaxDrawMeshInstanceCount = 1023;
}

bool GeometryUtilityBindings::TestPlanesAABB_Injected(mrt::ArrayBase* planes, void* bounds)
{
    AABB box;
    std::memcpy(&box, bounds, sizeof(AABB));
    if (planes == nullptr)
        RaiseScriptingException(CreateArgumentNullException("planes"));
    return TestPlanesAABB(static_cast<const Plane*>(planes->Data()), planes->Length(), box);
}

int32_t GraphicsBindings::Internal_GetMaxDrawMeshInstanceCount()
{
    return kMaxDrawMeshInstanceCount;
}
