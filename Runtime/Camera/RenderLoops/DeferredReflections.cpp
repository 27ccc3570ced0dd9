#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <algorithm>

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
