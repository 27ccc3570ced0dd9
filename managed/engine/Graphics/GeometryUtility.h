#pragma once

// VezozEngine.GeometryUtility, VezozEngine.Gizmos and VezozEngine.LayerMask:
// frustum planes and plane-box tests, debug lines (the engine draws none of
// them here) and the layer-mask value type.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class Camera;

    class GeometryUtility final : public mrt::Object
    {
        MRT_CLASS(GeometryUtility, mrt::Object)
    public:
        using PlaneArray = mrt::Array<Plane>;

        // A new array of the camera's six frustum planes.
        static mrt::Ref<PlaneArray> CalculateFrustumPlanes(mrt::Ref<Camera> camera);
        // A null camera raises NullReferenceException.
        static void CalculateFrustumPlanes(mrt::Ref<Camera> camera, mrt::Ref<PlaneArray> planes);
        // Null raises ArgumentNullException, a length other than 6
        // ArgumentException; otherwise the planes are written in place.
        static void CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix, mrt::Ref<PlaneArray> planes);
        static bool TestPlanesAABB(mrt::Ref<PlaneArray> planes, Bounds bounds);

        static void Bind(mrt::ClassBuilder<GeometryUtility>& c);
    };

    class Gizmos final : public mrt::Object
    {
        MRT_CLASS(Gizmos, mrt::Object)
    public:
        static void DrawLine(Vector3 from, Vector3 to);
        static void set_color(Color value);

        static void Bind(mrt::ClassBuilder<Gizmos>& c);
    };

    struct LayerMask
    {
        int32_t m_Mask = 0;

        LayerMask() = default;
        // The 32 bits are copied unchanged both ways.
        LayerMask(int32_t value) : m_Mask(value) {}
        operator int32_t() const { return m_Mask; }
        int32_t get_value() const { return m_Mask; }
        void set_value(int32_t value) { m_Mask = value; }
        // The layer's index, or -1 when no layer has the name.
        static int32_t NameToLayer(mrt::Ref<mrt::String> layerName);

        static void Bind(mrt::ClassBuilder<LayerMask>& c);
    };

    void RegisterGeometryUtilityClasses(mrt::Assembly& coreModule);
}
