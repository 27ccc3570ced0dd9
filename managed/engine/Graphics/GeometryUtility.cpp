/*
 * Computes camera frustum planes and forwards box tests, debug drawing and layer lookups to the
 * engine. The CalculateFrustumPlanes overloads form a chain: the one that returns an array
 * allocates it, the camera one builds a single matrix, and the matrix one checks the array and
 * makes the internal call. Small structs reach the engine by address, taken from by-value
 * parameters that live until the call returns.
 */
#include "managed/engine/Graphics/GeometryUtility.h"

#include "managed/engine/Graphics/Camera.h"

// Each define names the internal-call list for the include right after it, so the two lines must
// stay together and in this order.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GeometryUtility.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/LayerMask.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayableHandle.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // Used both to allocate and to check the array, so the two agree; the exception text below
        // spells out the 6 separately and has to change with it.
        constexpr int32_t kFrustumPlaneCount = 6;
    }

    mrt::Ref<GeometryUtility::PlaneArray> GeometryUtility::CalculateFrustumPlanes(mrt::Ref<Camera> camera)
    {
        mrt::Ref<PlaneArray> planes = PlaneArray::New(kFrustumPlaneCount);
        CalculateFrustumPlanes(camera, planes);
        return planes;
    }

    void GeometryUtility::CalculateFrustumPlanes(mrt::Ref<Camera> camera, mrt::Ref<PlaneArray> planes)
    {
        // Tested before the array, so when both arguments are null the camera's exception is the
        // one raised.
        if (!camera)
            mrt::Throw<mrt::NullReferenceException>();
        const Matrix4x4 projection = camera->get_projectionMatrix();
        const Matrix4x4 worldToCamera = camera->get_worldToCameraMatrix();
        // The order matters: the right-hand matrix applies first, taking a world point into camera
        // space before the projection. The swapped product would describe a different volume.
        CalculateFrustumPlanes(projection * worldToCamera, planes);
    }

    void GeometryUtility::CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix, mrt::Ref<PlaneArray> planes)
    {
        if (!planes)
            mrt::Throw<mrt::ArgumentNullException>("planes");
        // The engine fills the caller's array in place, so a longer array is refused just like a
        // shorter one: 5 and 7 both throw.
        if (planes->Length() != kFrustumPlaneCount)
            mrt::Throw<mrt::ArgumentException>("Planes array must be of length 6.", "planes");
        icall::GeometryUtility::Internal_ExtractPlanes_Injected(planes.Get(), &worldToProjectionMatrix);
    }

    bool GeometryUtility::TestPlanesAABB(mrt::Ref<PlaneArray> planes, Bounds bounds)
    {
        return icall::GeometryUtility::TestPlanesAABB_Injected(planes.Get(), &bounds);
    }

    void GeometryUtility::Bind(mrt::ClassBuilder<GeometryUtility>& c)
    {
        // The three overloads share one script name, and the cast picks which address each line
        // binds.
        c.Method("CalculateFrustumPlanes", static_cast<mrt::Ref<PlaneArray> (*)(mrt::Ref<Camera>)>(&GeometryUtility::CalculateFrustumPlanes));
        c.Method("CalculateFrustumPlanes",
                 static_cast<void (*)(mrt::Ref<Camera>, mrt::Ref<PlaneArray>)>(&GeometryUtility::CalculateFrustumPlanes));
        c.Method("CalculateFrustumPlanes", static_cast<void (*)(Matrix4x4, mrt::Ref<PlaneArray>)>(&GeometryUtility::CalculateFrustumPlanes));
        c.Method("TestPlanesAABB", &GeometryUtility::TestPlanesAABB);
    }

    void Gizmos::DrawLine(Vector3 from, Vector3 to) { icall::Gizmos::DrawLine_Injected(&from, &to); }
    void Gizmos::set_color(Color value) { icall::Gizmos::set_color_Injected(&value); }

    void Gizmos::Bind(mrt::ClassBuilder<Gizmos>& c)
    {
        c.Method("DrawLine", &Gizmos::DrawLine);
        c.Method("set_color", &Gizmos::set_color);
    }

    // Yields a layer index, not a mask, so the result is not interchangeable with m_Mask.
    int32_t LayerMask::NameToLayer(mrt::Ref<mrt::String> layerName) { return icall::LayerMask::NameToLayer(layerName.Get()); }

    void LayerMask::Bind(mrt::ClassBuilder<LayerMask>& c)
    {
        // Private towards script, although the C++ struct leaves the member public; script goes
        // through get_value and set_value.
        c.Field("m_Mask", &LayerMask::m_Mask).Private();
        c.Method("get_value", &LayerMask::get_value);
        c.Method("set_value", &LayerMask::set_value);
        c.Method("NameToLayer", &LayerMask::NameToLayer);
    }

    void RegisterGeometryUtilityClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<GeometryUtility>("VezozEngine", "GeometryUtility");
        coreModule.Register<Gizmos>("VezozEngine", "Gizmos");
        coreModule.Register<LayerMask>("VezozEngine", "LayerMask");
    }
}
