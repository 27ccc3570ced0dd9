// The native side of VezozEngine.GeometryUtility's plane tests.

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GeometryUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

bool GeometryUtilityBindings::TestPlanesAABB_Injected(mrt::ArrayBase* planes, void* bounds)
{
    AABB box;
    std::memcpy(&box, bounds, sizeof(AABB));
    if (planes == nullptr)
        RaiseScriptingException(CreateArgumentNullException("planes"));
    // The planes the array's bytes hold (16 bytes each).
    const int64_t count = planes->LongLength() * (int64_t)planes->ElementSize() / (int64_t)sizeof(Plane);
    return TestPlanesAABB(static_cast<const Plane*>(planes->Data()), (int32_t)std::min<int64_t>(count, INT32_MAX), box);
}
