#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace GeometryUtilityBindingsTestsFile
{

// The box at the origin lies behind the fifth and sixth planes only: four
// planes pass it, six refuse it.
TEST(GeometryUtilityBindings, OnlyTheGivenPlanesAreTested)
{
    RegisterAllInternalCalls();
    static mrt::InternalCall<bool(mrt::ArrayBase*, void*)> test("VezozEngine.GeometryUtility::TestPlanesAABB_Injected");
    static mrt::InternalCall<int32_t()> maxInstances("VezozEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount");
    const Plane all[6] = {
        Plane(Vector3f(1, 0, 0), 5),  Plane(Vector3f(-1, 0, 0), 5), Plane(Vector3f(0, 1, 0), 5),
        Plane(Vector3f(0, -1, 0), 5), Plane(Vector3f(0, 0, 1), -9), Plane(Vector3f(0, 0, -1), -9),
    };
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    for (int count : {4, 6, 0})
    {
        // Four floats a plane, as the managed planes lie in their array.
        mrt::Ref<mrt::Array<float>> planes = mrt::Array<float>::New(count * 4);
        if (count > 0)
            std::memcpy(planes->Data(), all, sizeof(Plane) * count);
        EXPECT_EQ(test(planes.Get(), &box), count != 6) << count << " planes";
    }
    EXPECT_EQ(maxInstances(), 1023);
}

}
