#pragma once

// The probes a camera's render nodes read: the scene's light probes (from
// its lightmap settings), the reflection-probe anchors and the light-probe
// proxy volumes in use this frame. Filled once per camera render with the
// shared render data; read by the node fillers and the render loops.

#include <cstdint>

#include "Runtime/Graphics/RenderNode.h"

class LightProbes;
class ReflectionProbeAnchorManager;
class LightProbeProxyVolumeManager;

class SceneProbeContext : public RenderNodeProbeContext
{
public:
    // Takes the scene's current probes, anchors and volumes.
    void Fill();

    void GetAnchorData(const Transform* anchor, const AABB& worldBounds, AABB& lookupBounds, int16_t& first,
                       int16_t& second, Vector3f& samplePosition) const override;
    void Interpolate(const Vector3f& position, uint32_t& tetrahedron, LightProbeSample& out) const override;
    void SampleFromIndex(uint32_t index, LightProbeSample& out) const override;
    int16_t GetProxyVolumeIndex(int32_t gameObjectID) const override;

    const LightProbes* lightProbes = nullptr;
    const ReflectionProbeAnchorManager* anchors = nullptr;
    const LightProbeProxyVolumeManager* proxyVolumes = nullptr;
    float realtimeScale = 1.0f;
};
