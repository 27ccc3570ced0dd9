#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"

namespace
{
    float SquaredExtents(const DeferredReflectionProbe* probe)
    {
        if (probe == nullptr)
            return 0.0f;
        const Vector3f& e = probe->extents;
        return e.x * e.x + e.y * e.y + e.z * e.z;
    }
}

bool CompareReflectionProbes(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int32_t ia = a != nullptr ? a->importance : 1;
    const int32_t ib = b != nullptr ? b->importance : 1;
    if (ia != ib)
        return ia < ib;
    return SquaredExtents(a) > SquaredExtents(b);
}

void SortReflectionProbes(const DeferredReflectionProbe** first, const DeferredReflectionProbe** last)
{
    std::sort(first, last, &CompareReflectionProbes);
}

ReflectionView MakeReflectionView(const Matrix4x4f& cameraToWorld)
{
    ReflectionView view;
    const Vector3f axis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length > 1e-5f)
        view.forward = Vector3f(axis.x / length, axis.y / length, axis.z / length);
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    view.planeDistance = -(position.x * view.forward.x + position.y * view.forward.y + position.z * view.forward.z);
    return view;
}

ProbeBox MakeProbeBox(const DeferredReflectionProbe& probe, const ReflectionView& view)
{
    ProbeBox box;
    const float b = probe.blendDistance;
    const Vector3f grown(probe.extents.x + b, probe.extents.y + b, probe.extents.z + b);
    box.matrix.SetTranslate(probe.center);
    box.matrix.Scale(Vector3f(2.0f * grown.x, 2.0f * grown.y, 2.0f * grown.z));
    box.radius = std::sqrt(grown.x * grown.x + grown.y * grown.y + grown.z * grown.z);
    const Vector3f& c = probe.center;
    box.viewDistance = -(c.x * view.forward.x + c.y * view.forward.y + c.z * view.forward.z) - view.planeDistance;
    return box;
}

ProbeShaderValues MakeProbeShaderValues(const DeferredReflectionProbe& probe)
{
    const Vector3f& c = probe.center;
    const Vector3f& e = probe.extents;
    ProbeShaderValues values;
    values.boxMin = Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f);
    values.boxMax = Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f);
    values.probePosition = Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection ? 1.0f : 0.0f);
    values.blend = Vector4f(0.0f, 0.0f, 0.0f, ProbeBlendValue(probe.blendDistance));
    return values;
}

ProbeBoxDraw ClassifyProbeBox(float d, float radius, float nearPlane, float farPlane)
{
    const bool reachesNear = d - radius <= nearPlane;
    const bool reachesFar = d + radius >= farPlane * 0.999f;
    if (reachesNear && reachesFar)
        return kProbeBoxQuad;
    if (reachesNear)
        return kProbeBoxNearCrossing;
    return reachesFar ? kProbeBoxFarCrossing : kProbeBoxInside;
}

float ProbeBlendValue(float blendDistance)
{
    return std::max(blendDistance, 0.001f);
}

GfxStencilState MakeProbeStencilState(bool prePass, int32_t& stencilRef)
{
    const uint8_t bits = prePass ? kStencilNonBackground | kStencilLightVolume : kStencilNonBackground;
    stencilRef = bits;
    return MakeVolumeTestStencilState(bits, prePass);
}
