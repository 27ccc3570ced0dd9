/*
 * Takes a snapshot of the scene's light probes, reflection anchors and proxy volumes, then answers
 * per-renderer queries from it. Fill has to run before the queries, because they read the stored
 * pointers and scale without fetching them again. A query whose source is absent falls back to the
 * base class, or to -1 for proxy volumes. Both light-probe queries finish in FillSample, so a
 * sample found by position and one found by index are built the same way.
 */
#include "Runtime/Camera/SceneProbeContext.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Transform/Transform.h"

void SceneProbeContext::Fill()
{
    lightProbes = GetSceneLightProbes();
    anchors = ReflectionProbeAnchorManager::Get();
    proxyVolumes = GetLightProbeProxyVolumeManager();
    LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
    realtimeScale = lightmaps != nullptr ? lightmaps->GetGISettings().m_IndirectOutputScale : 1.0f;
    // Probes count only when they hold at least one tetrahedron; a probe set with none leaves
    // flags at 0, as if there were no probes.
    flags = lightProbes != nullptr && lightProbes->GetTetrahedronCount() > 0 ? 2u : 0u;
}

void SceneProbeContext::GetAnchorData(const Transform* anchor, const AABB& worldBounds, AABB& lookupBounds, int16_t& first,
                                      int16_t& second, Vector3f& samplePosition) const
{
    if (anchors == nullptr)
    {
        RenderNodeProbeContext::GetAnchorData(anchor, worldBounds, lookupBounds, first, second, samplePosition);
        return;
    }
    // Both start at -1 and are narrowed to 16 bits on the way out, so the service's values must
    // fit -32768 to 32767.
    int32_t probe = -1;
    int32_t importance = -1;
    anchors->GetProbeSampleBounds(anchor, worldBounds, lookupBounds, probe, importance);
    first = int16_t(probe);
    second = int16_t(importance);
    // An anchor the service does not follow (the renderer is not in the
    // scene) is read where it stands.
    if (anchor == nullptr)
        samplePosition = worldBounds.m_Center;
    else
        samplePosition = anchors->HasAnchor(*anchor) ? anchors->GetAnchorPosition(*anchor) : anchor->GetPosition();
}

namespace
{
    void FillSample(const LightProbes* probes, const LightProbeQuery& query, float realtimeScale, LightProbeSample& out)
    {
        SphericalHarmonicsL2 sh;
        GetProbeSH(probes, query, 4, realtimeScale, sh);
        // The size comes from the destination, so both arrays must keep the same coefficient
        // layout.
        std::memcpy(out.sh, sh.sh, sizeof(out.sh));
        const Vector4f occlusion = GetProbesOcclusion(probes, query);
        out.occlusion[0] = occlusion.x;
        out.occlusion[1] = occlusion.y;
        out.occlusion[2] = occlusion.z;
        out.occlusion[3] = occlusion.w;
    }
}

void SceneProbeContext::Interpolate(const Vector3f& position, uint32_t& tetrahedron, LightProbeSample& out) const
{
    LightProbeQuery query;
    // The caller's tetrahedron goes into the search and the index found comes back through the
    // same reference, so a caller that keeps the variable feeds its last result to the next
    // lookup.
    if (!FindLightProbe(lightProbes, position, int32_t(tetrahedron), query))
    {
        RenderNodeProbeContext::Interpolate(position, tetrahedron, out);
        return;
    }
    FillSample(lightProbes, query, realtimeScale, out);
    tetrahedron = uint32_t(query.index);
    out.tetrahedron = tetrahedron;
}

void SceneProbeContext::SampleFromIndex(uint32_t index, LightProbeSample& out) const
{
    if (lightProbes == nullptr)
    {
        RenderNodeProbeContext::SampleFromIndex(index, out);
        return;
    }
    LightProbeQuery query;
    // No position search here: the query is built from the index alone.
    InitProbeQuery(int32_t(index), query);
    FillSample(lightProbes, query, realtimeScale, out);
    out.tetrahedron = index;
}

int16_t SceneProbeContext::GetProxyVolumeIndex(int32_t gameObjectID) const
{
    // The first enabled volume on the object wins, and an id of 0 never reaches the scan.
    if (proxyVolumes == nullptr || gameObjectID == 0 || !proxyVolumes->IsEnabledThisFrame())
        return -1;
    for (const LightProbeProxyVolume* volume : proxyVolumes->GetVolumes())
        if (volume->enabled && volume->gameObject != nullptr && volume->gameObject->GetInstanceID() == gameObjectID)
            return volume->volumeIndex;
    return -1;
}
