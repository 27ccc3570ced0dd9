#pragma once

// Per-object lighting values of the render loops: light-probe spherical
// harmonics, probe-volume parameters, the reflection-probe pair, probe
// occlusion and the LOD cross-fade, written straight into the device's
// built-in values when draws go one by one, or also onto the batch
// renderer's per-draw sheet when draws are collected, with the keywords
// that go with them. Setters keep the last value and write on change where
// that keeps a batch together.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class SharedSceneRenderData;
struct RenderNode;
class LightProbes;
class PendingPropertySheet;
class ShaderPropertySheet;
struct GlobalShaderState;
struct LightmapRenderingData;
struct ProxyVolumeRenderData;

// Keyword indices the per-object values switch.
enum
{
    kShaderKeywordLightProbeSH = 16,
    kShaderKeywordLODFadeCrossfade = 24,
};

// Built-in numbers of the per-object values.
enum
{
    kBuiltinVecWorldTransformParams = 37,
    kBuiltinVecSpecCube0HDR = 100,
    kBuiltinVecSpecCube0BoxMax = 101,
    kBuiltinVecSpecCube0BoxMin = 102,
    kBuiltinVecSpecCube0ProbePosition = 103,
    kBuiltinVecSpecCube1HDR = 104,
    kBuiltinVecSpecCube1BoxMax = 105,
    kBuiltinVecSpecCube1BoxMin = 106,
    kBuiltinVecSpecCube1ProbePosition = 107,
    kBuiltinVecProbeVolumeMin = 111,
    kBuiltinVecProbeVolumeSizeInv = 112,
    kBuiltinVecProbeVolumeParams = 113,
    kBuiltinMatProbeVolumeWorldToObject = 18,
    kBuiltinTexSpecCube0 = 22,
    kBuiltinTexSpecCube1 = 23,
    kBuiltinTexProbeVolumeSH = 24,
};

// A probe lookup: weights of the cell's probes, the cell (or, not
// interpolated, the probe) index.
struct LightProbeQuery
{
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t index = -1;
    bool interpolated = false;
};

// The reflection probes of one object and their blend.
struct ReflectionProbePair
{
    struct Probe
    {
        Vector3f center{0.0f, 0.0f, 0.0f};
        Vector3f extents{0.0f, 0.0f, 0.0f};
        int32_t textureId = 0;
        Vector4f hdrDecode{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4f position{0.0f, 0.0f, 0.0f, 0.0f};
    };
    Probe probes[2];
    float blend = 0.0f;
};
bool operator==(const ReflectionProbePair& a, const ReflectionProbePair& b);

// A light-probe proxy volume as its draws see it.
struct ProbeVolumeRecord
{
    int32_t textureIds[2] = {0, 0};
    float texelSize = 0.0f;
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f extents{0.0f, 0.0f, 0.0f};
    Matrix4x4f worldToObject = Matrix4x4f::identity;
    bool flag = false;
};

// The seven packed constants that mean "no probe": zero but "vezoz_SHC".w 1.
void GetZeroSHConstants(Vector4f out[7]);

void SetWorldTransformFlip(GfxDevice& device, bool flipped);

// Spherical harmonics of one object.
struct ObjectSHState
{
    BatchRenderer* batch = nullptr;
    GfxDevice* device = nullptr;
    Vector4f last[7];
};
void SetObjectSH(GfxDevice& device, GlobalShaderState& passContext, const Vector4f sh[7], bool enabled);
void SetObjectSHBatched(ObjectSHState& state, GlobalShaderState& passContext, const Vector4f sh[7], bool enabled);
void InitObjectSHState(ObjectSHState& state, BatchRenderer* batch, GfxDevice& device, GlobalShaderState& passContext);

// Probe lookups (probes null: a scene without light probes).
bool FindLightProbe(const LightProbes* probes, const Vector3f& position, int32_t hint, LightProbeQuery& query);
void InitProbeQuery(int32_t hint, LightProbeQuery& query);
// Modes 2 and 4 read the baked coefficients; 3 and 4 add the realtime ones
// times the scene's indirect scale.
void GetProbeSH(const LightProbes* probes, const LightProbeQuery& query, int32_t mode, float realtimeScale,
                SphericalHarmonicsL2& sh);
void GetSingleProbeSH(const LightProbes* probes, int32_t index, int32_t mode, float realtimeScale, SphericalHarmonicsL2& sh);
float GetProbeOcclusion(const LightProbes* probes, const LightProbeQuery& query, int32_t lightIndex);
Vector4f GetProbesOcclusion(const LightProbes* probes, const LightProbeQuery& query);

// Probe-volume parameters of one object.
struct ProbeVolumeState
{
    BatchRenderer* batch = nullptr;
    GfxDevice* device = nullptr;
    PendingPropertySheet* sheet = nullptr;
    int32_t lastVolume = -1;
    int32_t lastMode = 4;
};
void InitProbeVolumeState(ProbeVolumeState& state, BatchRenderer* batch, GfxDevice& device, PendingPropertySheet* sheet,
                          const ProbeVolumeRecord& sceneDefault);
void SetObjectProbeVolume(ProbeVolumeState& state, const ProbeVolumeRecord& volume, int32_t mode, bool enabled);
// Whether a draw's proxy-volume entry (-1: none) or probe mode differs from
// the previous draw's; remembers the new ones.
bool ProbeVolumeChanged(ProbeVolumeState& state, int32_t volumeIndex, int32_t mode);
// The parameters of draws without a proxy volume: the default 3D texture in
// both slots, scale 1, no extents, the identity transform, the flag set.
ProbeVolumeRecord MakeDefaultProbeVolumeRecord(int32_t default3DTextureId);

// A proxy volume's published render record as its draws read it.
ProbeVolumeRecord MakeProbeVolumeRecord(const ProxyVolumeRenderData& data);

// The light-probe values of each draw of the deferred loops: spherical
// harmonics by the object's lighting mode (0 a lightmap, 1 no probes: the
// ambient default; 2 to 4 the node's interpolated probe; 5 its property
// block's), the proxy-volume parameters when the scene has light probes, and
// probe occlusion where the caller asks for it.
class ObjectProbeLighting
{
public:
    // `data` is the render's lighting snapshot; `volumes` the frame's proxy
    // volume records by index (null: none).
    ObjectProbeLighting(BatchRenderer& batch, GfxDevice& device, GlobalShaderState& passContext, PendingPropertySheet& sheet,
                        const LightmapRenderingData& data, const std::vector<ProxyVolumeRenderData>* volumes);
    void ApplySH(const RenderNode& node, int32_t mode, const ShaderPropertySheet* propertyBlock);
    // Written only when the node's volume or the mode differs from the
    // previous draw's.
    void ApplyProbeVolume(const RenderNode& node, int32_t mode);
    void ApplyOcclusion(const RenderNode& node, int32_t mode, const ShaderPropertySheet* propertyBlock);

private:
    SHCache m_SH;
    ProbeOcclusionCache m_Occlusion;
    ProbeVolumeState m_Volumes;
    SHSourceContext m_Source;
    ProbeVolumeRecord m_Default;
    const std::vector<ProxyVolumeRenderData>* m_VolumeRecords;
    bool m_HasProbes;
};

// LOD cross-fade of one object.
struct LODFadeState
{
    BatchRenderer* batch = nullptr;
    GfxDevice* device = nullptr;
    PendingPropertySheet* sheet = nullptr;
    // The batch writes every value (no batch, or its direct-write flag).
    bool directWrite = false;
    float last = 0.0f;
};
void InitLODFadeState(LODFadeState& state, BatchRenderer* batch, GfxDevice& device, PendingPropertySheet* sheet);
void SetObjectLODFade(LODFadeState& state, float fade);
void SetLODFadeKeyword(GlobalShaderState& passContext, bool on);
void SetDeviceLODFade(GfxDevice& device, GlobalShaderState& passContext, float fade);
// (|fade|, its sixteenth step at most 15/16, 0, 0).
Vector4f MakeLODFadeVector(float fade);
// Whether two fades write the same value: same sign class and, negative,
// within 1e-6, positive, in the same sixteenth; zeros always.
bool IsSameLODFade(float a, float b);

// Reflection probes of one object.
struct ReflectionState
{
    BatchRenderer* batch = nullptr;
    GfxDevice* device = nullptr;
    PendingPropertySheet* sheet = nullptr;
    ReflectionProbePair last;
};
void InitReflectionState(ReflectionState& state, BatchRenderer* batch, GfxDevice& device, PendingPropertySheet* sheet);
void ApplyReflectionPairToDevice(GfxDevice& device, const ReflectionProbePair& pair);
// Writes on change only.
void SetObjectReflectionPair(ReflectionState& state, const ReflectionProbePair& pair);
// The two probes a node samples and their blend, chosen from its probe list
// (a node anchored to a visible probe takes that one); without a usable probe
// both are the scene's default reflection.
void SelectNodeReflectionProbes(const SharedSceneRenderData& shared, int32_t nodeIndex, const RenderNode& node,
                                ReflectionProbePair& out);

// Per-draw vector of the sheet: flags bit 0 a colour (linearised in linear
// colour space), bit 1 no lookup (always a new pending entry).
void SetDrawVector(PendingPropertySheet& sheet, int32_t nameId, const Vector4f& value, uint32_t flags);
