// The native side of VezozEngine.GeometryUtility's plane tests and frustum
// planes, and of the instance limit VezozEngine.Graphics reports.

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Scripting/IcallMarshalling.h"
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
    // The planes the array's bytes hold (16 bytes each).
    const int64_t count = planes->LongLength() * (int64_t)planes->ElementSize() / (int64_t)sizeof(Plane);
    return TestPlanesAABB(static_cast<const Plane*>(planes->Data()), (int32_t)std::min<int64_t>(count, INT32_MAX), box);
}

void GeometryUtilityBindings::Internal_ExtractPlanes_Injected(mrt::ArrayBase* planes, void* worldToProjectionMatrix)
{
    Matrix4x4f matrix;
    std::memcpy(&matrix, worldToProjectionMatrix, sizeof(Matrix4x4f));
    Plane extracted[6];
    ExtractProjectionPlanes(matrix, extracted);
    IcallArrayMarshaller view(planes, "VezozEngine.CoreModule.dll", "VezozEngine", "Plane", (int32_t)sizeof(Plane));
    // Never more than the managed array holds.
    const size_t count = std::min<size_t>(view.GetElementCount(), 6);
    if (count > 0)
        std::memcpy(view.GetNativeArray().data(), extracted, count * sizeof(Plane));
    view.Finish();
}

int32_t GraphicsBindings::Internal_GetMaxDrawMeshInstanceCount()
{
    return kMaxDrawMeshInstanceCount;
}
