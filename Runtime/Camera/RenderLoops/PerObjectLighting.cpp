/*
 * Turns one draw's probe data, LOD fade and reflection probes into built-in shader parameters.
 * Values go into the device's built-in block and, where a property sheet is given, are also queued
 * there under the matching property ids. The Init functions write defaults to the device and
 * record them in a state struct. The per-object setters for volumes, fade and reflections compare
 * with that state, and on a change they flush the batch's pending records before writing. Lookup
 * helpers work out harmonics and occlusion from a probe query, and the node-level selection builds
 * the reflection pair that a setter can then apply.
 */
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ReflectionProbeSelection.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/LightmapRenderingData.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    const int kColorSpaceLinear = 1;

    // Writes straight into the device's built-in block. Setting isDirty marks the block as
    // changed, so code that writes the block without this helper has to raise the flag itself.
    void WriteVector(GfxDevice& device, int32_t index, const Vector4f& value)
    {
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        values.vectors[index] = value;
        values.isDirty = 1;
    }

    // Overwrites just the first two words of the texture slot, id then dimension, and leaves the
    // rest of the slot as it was.
    void WriteTexture(GfxDevice& device, int32_t index, int32_t textureId, int32_t dimension)
    {
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        int32_t head[2] = {textureId, dimension};
        std::memcpy(&values.textures[index].words[0], head, sizeof(head));
        values.isDirty = 1;
    }

    // A null sheet is allowed and means the value goes to the device only. kSheetFlagNoLookup
    // makes SetDrawVector append the value without searching for an existing entry of the same
    // name.
    void WriteSheetVector(PendingPropertySheet* sheet, int32_t index, const Vector4f& value)
    {
        if (sheet != nullptr)
            SetDrawVector(*sheet, BuiltinVectorPropertyId(index), value, kSheetFlagNoLookup);
    }

    void WriteSheetMatrix(PendingPropertySheet* sheet, int32_t index, const Matrix4x4f& value)
    {
        if (sheet == nullptr)
            return;
        // AddPending answers an offset into the sheet's value data, or a negative number when no
        // entry was made; the matrix is then dropped.
        const int32_t offset = sheet->AddPending(BuiltinMatrixPropertyId(index), kShaderPropMatrix, 0);
        if (offset >= 0)
            std::memcpy(sheet->GetValueData() + offset, value.GetPtr(), sizeof(float) * 16);
    }

    void WriteSheetTexture(PendingPropertySheet* sheet, int32_t index, int32_t textureId, int32_t dimension)
    {
        if (sheet != nullptr)
            sheet->SetTextureWithDimension(BuiltinTexturePropertyId(index), textureId, dimension, 0);
    }

    // Must run before the device values change: records already pending were gathered under the
    // old values and would otherwise be drawn with the new ones. Without a batch or pending
    // records nothing is flushed, so no batch break is reported.
    void FlushPending(BatchRenderer* batch, int32_t reason)
    {
        if (batch != nullptr && batch->HasPendingRecords())
            batch->Flush(reason);
    }

    // Zero is a class of its own, so a fade of 0 never counts as the same as a small positive or
    // negative one.
    int SignClass(float value) { return value < 0.0f ? -1 : (value > 0.0f ? 1 : 0); }

    bool SameVector(const Vector4f& a, const Vector4f& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    bool SameVector3(const Vector3f& a, const Vector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // With sign 1 this gives the box's maximum corner, with -1 its minimum. Center 5 and extent 2
    // on an axis give 7 and 3. The w component is free for a value packed alongside.
    Vector4f Corner(const Vector3f& center, const Vector3f& extents, float sign, float w)
    {
        return Vector4f(center.x + sign * extents.x, center.y + sign * extents.y, center.z + sign * extents.z, w);
    }

    // The eight vectors of a reflection pair, in built-in order (100 .. 107).
    void PairVectors(const ReflectionProbePair& pair, Vector4f out[8])
    {
        // The order has to match the consecutive slots starting at kBuiltinVecSpecCube0HDR, since
        // callers write out[i] to slot base + i. The pair's blend factor travels in the w of the
        // first probe's minimum corner, out[2]; the other three corners carry 1 there.
        const ReflectionProbePair::Probe& p0 = pair.probes[0];
        const ReflectionProbePair::Probe& p1 = pair.probes[1];
        out[0] = p0.hdrDecode;
        out[1] = Corner(p0.center, p0.extents, 1.0f, 1.0f);
        out[2] = Corner(p0.center, p0.extents, -1.0f, pair.blend);
        out[3] = p0.position;
        out[4] = p1.hdrDecode;
        out[5] = Corner(p1.center, p1.extents, 1.0f, 1.0f);
        out[6] = Corner(p1.center, p1.extents, -1.0f, 1.0f);
        out[7] = p1.position;
    }

    // Answers null for an index outside the list, which callers take as no contribution from that
    // probe.
    const float* SingleProbeCoefficients(const dynamic_array<SphericalHarmonicsL2>& list, int32_t index)
    {
        return index >= 0 && (size_t)index < list.size() ? list[(size_t)index].sh : nullptr;
    }
}

// Floats are compared exactly, so any difference in box, texture, decode vector, position or blend
// makes the pairs unequal. SetObjectReflectionPair relies on this to skip the flush and the writes
// for a repeated pair.
bool operator==(const ReflectionProbePair& a, const ReflectionProbePair& b)
{
    if (a.blend != b.blend)
        return false;
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbePair::Probe& p = a.probes[i];
        const ReflectionProbePair::Probe& q = b.probes[i];
        if (!SameVector3(p.center, q.center) || !SameVector3(p.extents, q.extents) || p.textureId != q.textureId ||
            !SameVector(p.hdrDecode, q.hdrDecode) || !SameVector(p.position, q.position))
            return false;
    }
    return true;
}

void GetZeroSHConstants(Vector4f out[7])
{
    for (int i = 0; i < 7; ++i)
        out[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // All coefficients are zero, yet the last vector keeps 1 in w, so these constants are not
    // seven plain zero vectors.
    out[6].w = 1.0f;
}

void SetWorldTransformFlip(GfxDevice& device, bool flipped)
{
    // Reads the current vector first so that x, y and z survive; w alone carries the sign, -1 for
    // flipped and 1 otherwise.
    Vector4f value = device.GetBuiltinParamValues().vectors[kBuiltinVecWorldTransformParams];
    value.w = flipped ? -1.0f : 1.0f;
    WriteVector(device, kBuiltinVecWorldTransformParams, value);
}

// ---------------------------------------------------------------------------
// Spherical harmonics

namespace
{
    void SetSHKeyword(GlobalShaderState& passContext, bool enabled)
    {
        if (enabled)
            passContext.keywords.Enable(kShaderKeywordLightProbeSH);
        else
            passContext.keywords.Disable(kShaderKeywordLightProbeSH);
    }
}

// Writes the device at once and flushes no batch, so records still pending would see the new
// constants. The loop needs the seven harmonics vectors to sit in consecutive built-in slots from
// kBuiltinVecSHAr on.
void SetObjectSH(GfxDevice& device, GlobalShaderState& passContext, const Vector4f sh[7], bool enabled)
{
    SetSHKeyword(passContext, enabled);
    for (int i = 0; i < 7; ++i)
        WriteVector(device, kBuiltinVecSHAr + i, sh[i]);
}

void SetObjectSHBatched(ObjectSHState& state, GlobalShaderState& passContext, const Vector4f sh[7], bool enabled)
{
    SetSHKeyword(passContext, enabled);
    // Kept as the last constants set, whichever of the two routes below carries them.
    std::memcpy(state.last, sh, sizeof(state.last));
    if (state.batch != nullptr)
    {
        // Room for all seven vectors is reserved up front, on top of the properties the batch's
        // sheet already holds. With a batch the constants travel as per-draw values, so neither a
        // flush nor a device write happens here; the device is written only when there is no
        // batch.
        state.batch->GetPropertySheet().ReserveProperties(state.batch->GetPropertySheet().GetPropertyCount() + 7);
        state.batch->SetDrawBuiltinVectors(kBuiltinVecSHAr, sh, 7);
    }
    else if (state.device != nullptr)
        for (int i = 0; i < 7; ++i)
            WriteVector(*state.device, kBuiltinVecSHAr + i, sh[i]);
}

void InitObjectSHState(ObjectSHState& state, BatchRenderer* batch, GfxDevice& device, GlobalShaderState& passContext)
{
    state.batch = batch;
    state.device = &device;
    // The recorded constants and the device start out equal, with the harmonics keyword off.
    GetZeroSHConstants(state.last);
    SetObjectSH(device, passContext, state.last, false);
}

// ---------------------------------------------------------------------------
// Probe lookups

bool FindLightProbe(const LightProbes* probes, const Vector3f& position, int32_t hint, LightProbeQuery& query)
{
    // The query is reset first, so a failed lookup leaves default values rather than those of an
    // earlier object. False means there are no probes or no tetrahedra to search.
    query = LightProbeQuery();
    if (probes == nullptr || probes->GetTetrahedronCount() == 0)
        return false;
    // The hint is the tetrahedron the search starts from. Once interpolated is set, the index is
    // read as a tetrahedron and the weights belong to that cell's corners.
    query.index = hint;
    probes->m_Data.GetInterpolationWeights(position, query.index, query.weights);
    query.interpolated = true;
    return true;
}

void InitProbeQuery(int32_t hint, LightProbeQuery& query)
{
    // Leaves interpolated at its default and stores the hint as the index. While interpolated is
    // false, the readers below take that index as a single probe, not as a tetrahedron.
    query = LightProbeQuery();
    query.index = hint;
}

// Mode 2 reads the baked coefficients, mode 3 the realtime ones and mode 4 the sum of both; other
// modes leave zero. The scale applies to the realtime part only: in mode 4, baked 0.5 and realtime
// 0.2 with scale 2 give 0.9. An index out of range adds nothing.
void GetSingleProbeSH(const LightProbes* probes, int32_t index, int32_t mode, float realtimeScale, SphericalHarmonicsL2& sh)
{
    sh.SetZero();
    if (probes == nullptr)
        return;
    if (mode == 2 || mode == 4)
        if (const float* baked = SingleProbeCoefficients(probes->m_BakedCoefficients, index))
            std::memcpy(sh.sh, baked, sizeof(sh.sh));
    const dynamic_array<SphericalHarmonicsL2>* realtime = probes->GetRealtimeCoefficients();
    if ((mode == 3 || mode == 4) && realtime != nullptr)
        if (const float* coefficients = SingleProbeCoefficients(*realtime, index))
        {
            // The raw floats are copied into a temporary because AddWeighted takes a whole
            // harmonics object.
            SphericalHarmonicsL2 added;
            std::memcpy(added.sh, coefficients, sizeof(added.sh));
            sh.AddWeighted(added, realtimeScale);
        }
}

void GetProbeSH(const LightProbes* probes, const LightProbeQuery& query, int32_t mode, float realtimeScale,
                SphericalHarmonicsL2& sh)
{
    if (!query.interpolated)
    {
        GetSingleProbeSH(probes, query.index, mode, realtimeScale, sh);
        return;
    }
    sh.SetZero();
    // The cell index is checked against the current tetrahedron count before the array is read; a
    // stale or negative index yields zero harmonics.
    if (probes == nullptr || query.index < 0 || query.index >= probes->GetTetrahedronCount())
        return;
    const int32_t* indices = probes->m_Data.m_Tetrahedralization.m_Tetrahedra[(size_t)query.index].indices;
    // A negative fourth index marks a cell with three probes. The fourth weight is then not used,
    // and -1 is never looked up as a probe.
    const int count = indices[3] < 0 ? 3 : 4;
    SphericalHarmonicsL2 single;
    for (int i = 0; i < count; ++i)
    {
        // GetSingleProbeSH clears its output first, so reusing one temporary does not carry a
        // probe's coefficients into the next.
        GetSingleProbeSH(probes, indices[i], mode, realtimeScale, single);
        sh.AddWeighted(single, query.weights[i]);
    }
}

namespace
{
    // Null stands for a probe without an occlusion record, and both occlusion functions accept it.
    const LightProbeOcclusion* OcclusionOf(const LightProbes* probes, int32_t probe)
    {
        if (probes == nullptr || probe < 0 || (size_t)probe >= probes->m_BakedLightOcclusion.size())
            return nullptr;
        return &probes->m_BakedLightOcclusion[(size_t)probe];
    }

    // A record lists up to four lights by index. A light that is not among them, or a missing
    // record, counts as unoccluded, which is 1 and not 0.
    float ProbeLightOcclusion(const LightProbeOcclusion* record, int32_t lightIndex)
    {
        if (record == nullptr)
            return 1.0f;
        for (int i = 0; i < 4; ++i)
            if (record->m_ProbeOcclusionLightIndex[i] == lightIndex)
                return record->m_Occlusion[i];
        return 1.0f;
    }

    // The probes of a query with their weights: a cell's three or four, or
    // the single probe with weight 1.
    int QueryProbes(const LightProbes* probes, const LightProbeQuery& query, int32_t indices[4], float weights[4])
    {
        // Without interpolation the index is passed on unchecked, even if negative; OcclusionOf
        // does the range check later.
        if (!query.interpolated)
        {
            indices[0] = query.index;
            weights[0] = 1.0f;
            return 1;
        }
        if (probes == nullptr || query.index < 0 || query.index >= probes->GetTetrahedronCount())
            return 0;
        const int32_t* cell = probes->m_Data.m_Tetrahedralization.m_Tetrahedra[(size_t)query.index].indices;
        const int count = cell[3] < 0 ? 3 : 4;
        for (int i = 0; i < count; ++i)
        {
            indices[i] = cell[i];
            weights[i] = query.weights[i];
        }
        return count;
    }
}

float GetProbeOcclusion(const LightProbes* probes, const LightProbeQuery& query, int32_t lightIndex)
{
    // No light index, no probes or no baked records all mean full visibility, decided before any
    // probe is looked up.
    if (lightIndex < 0 || probes == nullptr || probes->m_BakedLightOcclusion.empty())
        return 1.0f;
    int32_t indices[4];
    float weights[4];
    const int count = QueryProbes(probes, query, indices, weights);
    if (!query.interpolated)
        return count == 1 ? ProbeLightOcclusion(OcclusionOf(probes, indices[0]), lightIndex) : 1.0f;
    float sum = 0.0f;
    // Missing records still take part with 1, so they keep their share of the weight. With weights
    // 0.5, 0.25, 0.25 and 0, occlusion 0 at the first probe and no record for this light at the
    // others, the result is 0.5.
    for (int i = 0; i < count; ++i)
        sum += weights[i] * ProbeLightOcclusion(OcclusionOf(probes, indices[i]), lightIndex);
    return sum;
}

Vector4f GetProbesOcclusion(const LightProbes* probes, const LightProbeQuery& query)
{
    float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Records which channels received a value, because an accumulated 0 means fully occluded while
    // an untouched channel has to end up as 1.
    bool set[4] = {false, false, false, false};
    int32_t indices[4];
    float weights[4];
    const int count = QueryProbes(probes, query, indices, weights);
    for (int i = 0; i < count; ++i)
    {
        const LightProbeOcclusion* record = OcclusionOf(probes, indices[i]);
        if (record == nullptr)
            continue;
        for (int e = 0; e < 4; ++e)
        {
            const int c = record->m_OcclusionMaskChannel[e];
            // Entries whose channel lies outside 0 to 3 are unused. Skipping them also keeps the
            // index inside the two four-element arrays.
            if (c < 0 || c > 3)
                continue;
            // Sums by mask channel, not by light. Two probes with weights 0.75 and 0.25 and
            // occlusions 1 and 0 in the same channel give 0.75.
            channels[c] += weights[i] * record->m_Occlusion[e];
            set[c] = true;
        }
    }
    for (int c = 0; c < 4; ++c)
        if (!set[c])
            channels[c] = 1.0f;
    return Vector4f(channels[0], channels[1], channels[2], channels[3]);
}

// ---------------------------------------------------------------------------
// Probe volumes

namespace
{
    // Fills the device and, if there is one, the sheet with the same five values, so both must be
    // kept in step when a value is added. With enabled false the first component of the parameters
    // is 0 and the inverse size stays 1.
    void WriteProbeVolume(GfxDevice& device, PendingPropertySheet* sheet, const ProbeVolumeRecord& volume, int32_t mode,
                          bool enabled, bool sizeFromExtents)
    {
        const Vector4f minimum(volume.center.x - volume.extents.x, volume.center.y - volume.extents.y,
                               volume.center.z - volume.extents.z, 0.0f);
        Vector4f sizeInv(1.0f, 1.0f, 1.0f, 0.0f);
        const Vector3f& e = volume.extents;
        // Extents are half sizes, so 0.5 / extent is one over the full size: an extent of 2 means
        // a size of 4 and gives 0.25. The squared-length test keeps a volume with zero extents
        // from dividing by zero.
        if (sizeFromExtents && enabled && e.x * e.x + e.y * e.y + e.z * e.z > 1e-10f)
            sizeInv = Vector4f(0.5f / e.x, 0.5f / e.y, 0.5f / e.z, 0.0f);
        const Vector4f params(enabled ? 1.0f : 0.0f, volume.flag ? 1.0f : 0.0f, volume.texelSize, 0.0f);
        // Mode 3, realtime only, reads the second texture; the other modes read the first,
        // combined one.
        const int32_t texture = mode == 3 ? volume.textureIds[1] : volume.textureIds[0];

        WriteVector(device, kBuiltinVecProbeVolumeMin, minimum);
        WriteVector(device, kBuiltinVecProbeVolumeSizeInv, sizeInv);
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        // A direct write that does not raise isDirty itself; the WriteVector calls around it do.
        values.matrices[kBuiltinMatProbeVolumeWorldToObject] = volume.worldToObject;
        WriteVector(device, kBuiltinVecProbeVolumeParams, params);
        WriteTexture(device, kBuiltinTexProbeVolumeSH, texture, kTexDim3D);

        WriteSheetVector(sheet, kBuiltinVecProbeVolumeMin, minimum);
        WriteSheetVector(sheet, kBuiltinVecProbeVolumeSizeInv, sizeInv);
        WriteSheetMatrix(sheet, kBuiltinMatProbeVolumeWorldToObject, volume.worldToObject);
        WriteSheetVector(sheet, kBuiltinVecProbeVolumeParams, params);
        WriteSheetTexture(sheet, kBuiltinTexProbeVolumeSH, texture, kTexDim3D);
    }
}

void InitProbeVolumeState(ProbeVolumeState& state, BatchRenderer* batch, GfxDevice& device, PendingPropertySheet* sheet,
                          const ProbeVolumeRecord& sceneDefault)
{
    state.batch = batch;
    state.device = &device;
    state.sheet = sheet;
    // Volume -1 with mode 4 is the key of the defaults written below, so a first object with that
    // same key needs no write. The null sheet keeps these defaults out of the per-draw properties.
    state.lastVolume = -1;
    state.lastMode = 4;
    WriteProbeVolume(device, nullptr, sceneDefault, 4, false, false);
}

void SetObjectProbeVolume(ProbeVolumeState& state, const ProbeVolumeRecord& volume, int32_t mode, bool enabled)
{
    // The flush comes first so that batched records are drawn with the volume they were collected
    // under.
    FlushPending(state.batch, kBatchBreakDrawState);
    if (state.device != nullptr)
        WriteProbeVolume(*state.device, state.sheet, volume, mode, enabled, true);
}

// Compares and records in one step, so it is meant to be called once per object: a second call
// with the same arguments answers false.
bool ProbeVolumeChanged(ProbeVolumeState& state, int32_t volumeIndex, int32_t mode)
{
    const bool changed = volumeIndex != state.lastVolume || mode != state.lastMode;
    state.lastVolume = volumeIndex;
    state.lastMode = mode;
    return changed;
}

ProbeVolumeRecord MakeDefaultProbeVolumeRecord(int32_t default3DTextureId)
{
    ProbeVolumeRecord record;
    // Both slots hold the same texture, so the choice by mode makes no difference for the default
    // record.
    record.textureIds[0] = record.textureIds[1] = default3DTextureId;
    record.texelSize = 1.0f;
    record.flag = true;
    return record;
}

ProbeVolumeRecord MakeProbeVolumeRecord(const ProxyVolumeRenderData& data)
{
    ProbeVolumeRecord record;
    record.textureIds[0] = data.combinedTexture;
    record.textureIds[1] = data.realtimeTexture;
    record.texelSize = float(data.combinedSampling);
    record.center = data.samplingCenter;
    // The source gives the full size and the record wants half of it: a size of 8 is stored as 4,
    // from which WriteProbeVolume gets back 0.5 / 4 = 1/8.
    record.extents = data.samplingSize * 0.5f;
    record.worldToObject = data.worldToVolume;
    record.flag = data.ownFrame;
    return record;
}

// ---------------------------------------------------------------------------
// The light probes of one draw

ObjectProbeLighting::ObjectProbeLighting(BatchRenderer& batch, GfxDevice& device, GlobalShaderState& passContext,
                                         PendingPropertySheet& sheet, const LightmapRenderingData& data,
                                         const std::vector<ProxyVolumeRenderData>* volumes)
    : m_SH(batch, passContext), m_Occlusion(batch),
      m_Default(MakeDefaultProbeVolumeRecord(int32_t(GetDefaultTextureIDForDimension(3).m_ID))), m_VolumeRecords(volumes),
      m_HasProbes((data.flags & kLightmapDataHasProbes) != 0)
{
    // The volume state keeps pointers to the batch, the device and the sheet, and the volume list
    // is held by pointer too, so all of them must outlive this object. The default record has to
    // be built before this body runs, as it is written to the device here.
    m_Source.ambient = data.shConstants;
    InitProbeVolumeState(m_Volumes, &batch, device, &sheet, m_Default);
}

void ObjectProbeLighting::ApplySH(const RenderNode& node, int32_t mode, const ShaderPropertySheet* propertyBlock)
{
    // Mode 1 has no probe to read (the node's sample is only filled from
    // probes): it takes the ambient default, as the forward loop's objects
    // without probes do.
    m_SH.Apply(m_Source, mode == 1 ? 0 : mode, node, propertyBlock);
}

void ObjectProbeLighting::ApplyProbeVolume(const RenderNode& node, int32_t mode)
{
    // Without probes in the lightmap data the defaults from the constructor stay in place for
    // every object.
    if (!m_HasProbes)
        return;
    const int32_t index = node.lightProbeProxyVolumeIndex;
    if (!ProbeVolumeChanged(m_Volumes, index, mode))
        return;
    // A node gets its own volume only if its probe usage is 2 and its index falls inside the list.
    // Everything else goes back to the default record with the volume switched off, so an earlier
    // object's volume does not linger.
    const bool own = node.rendererData.GetLightProbeUsage() == 2 && m_VolumeRecords != nullptr && index >= 0 &&
                     size_t(index) < m_VolumeRecords->size();
    if (own)
        SetObjectProbeVolume(m_Volumes, MakeProbeVolumeRecord((*m_VolumeRecords)[size_t(index)]), mode, true);
    else
        SetObjectProbeVolume(m_Volumes, m_Default, mode, false);
}

void ObjectProbeLighting::ApplyOcclusion(const RenderNode& node, int32_t mode, const ShaderPropertySheet* propertyBlock)
{
    SetupObjectProbeOcclusion(m_Occlusion, true, mode, node, propertyBlock);
}

// ---------------------------------------------------------------------------
// LOD fade

Vector4f MakeLODFadeVector(float fade)
{
    // x is the size of the fade and y the same rounded down to sixteenths, capped at 15/16. A fade
    // of 0.55 gives floor(8.8) / 16 = 0.5, and 1 gives 0.9375. The sign is lost here.
    const float a = std::fabs(fade);
    return Vector4f(a, std::fmin(std::floor(16.0f * a), 15.0f) / 16.0f, 0.0f, 0.0f);
}

bool IsSameLODFade(float a, float b)
{
    const int sign = SignClass(a);
    if (sign != SignClass(b))
        return false;
    if (sign == 0)
        return true;
    // Negative fades must match almost exactly, while positive ones only need to share a
    // sixteenth.
    if (sign < 0)
        return std::fabs(a - b) <= 1e-6f;
    // 0.50 and 0.55 both fall in step 8 and can share a batch; 0.57 falls in step 9 and breaks it.
    return std::floor(a * 16.0f) == std::floor(b * 16.0f);
}

void InitLODFadeState(LODFadeState& state, BatchRenderer* batch, GfxDevice& device, PendingPropertySheet* sheet)
{
    state.batch = batch;
    state.device = &device;
    state.sheet = sheet;
    // Agrees with the zero vector written next, so leading objects without a fade cause neither a
    // flush nor a write.
    state.last = 0.0f;
    WriteVector(device, kBuiltinVecLODFade, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void SetObjectLODFade(LODFadeState& state, float fade)
{
    const Vector4f value = MakeLODFadeVector(fade);
    const float last = state.last;
    // Recorded before the early returns, so the next call compares with the preceding object's
    // fade even if nothing was written for it.
    state.last = fade;
    if (state.device == nullptr)
        return;
    // Direct mode writes the device on every call and leaves out the comparison, the flush and the
    // sheet.
    if (state.directWrite)
    {
        WriteVector(*state.device, kBuiltinVecLODFade, value);
        return;
    }
    if (IsSameLODFade(fade, last))
        return;
    FlushPending(state.batch, kBatchBreakDrawState);
    WriteVector(*state.device, kBuiltinVecLODFade, value);
    WriteSheetVector(state.sheet, kBuiltinVecLODFade, value);
}

void SetLODFadeKeyword(GlobalShaderState& passContext, bool on)
{
    if (on)
        passContext.keywords.Enable(kShaderKeywordLODFadeCrossfade);
    else
        passContext.keywords.Disable(kShaderKeywordLODFadeCrossfade);
}

void SetDeviceLODFade(GfxDevice& device, GlobalShaderState& passContext, float fade)
{
    // The vector is written for any fade, but the keyword is turned on for positive ones only;
    // zero and negative fades turn it off, even if an earlier draw had enabled it.
    WriteVector(device, kBuiltinVecLODFade, MakeLODFadeVector(fade));
    SetLODFadeKeyword(passContext, fade > 0.0f);
}

// ---------------------------------------------------------------------------
// Reflection probes

void ApplyReflectionPairToDevice(GfxDevice& device, const ReflectionProbePair& pair)
{
    // Covers the eight vectors only. The two cube textures are left to the caller, as
    // InitReflectionState does right after this call.
    Vector4f vectors[8];
    PairVectors(pair, vectors);
    for (int i = 0; i < 8; ++i)
        WriteVector(device, kBuiltinVecSpecCube0HDR + i, vectors[i]);
}

void InitReflectionState(ReflectionState& state, BatchRenderer* batch, GfxDevice& device, PendingPropertySheet* sheet)
{
    state.batch = batch;
    state.device = &device;
    state.sheet = sheet;
    state.last = ReflectionProbePair();
    ApplyReflectionPairToDevice(device, state.last);
    WriteTexture(device, kBuiltinTexSpecCube0, state.last.probes[0].textureId, kTexDimCube);
    WriteTexture(device, kBuiltinTexSpecCube1, state.last.probes[1].textureId, kTexDimCube);
}

void SetObjectReflectionPair(ReflectionState& state, const ReflectionProbePair& pair)
{
    // With an unchanged pair the batch can go on growing. Without a device the recorded pair is
    // left alone too, so it keeps describing what was really written.
    if (pair == state.last || state.device == nullptr)
        return;
    state.last = pair;
    // Pending records were collected under the previous pair, so they go out before any vector or
    // texture below changes.
    FlushPending(state.batch, kBatchBreakReflectionProbes);
    Vector4f vectors[8];
    PairVectors(pair, vectors);
    for (int i = 0; i < 8; ++i)
    {
        WriteVector(*state.device, kBuiltinVecSpecCube0HDR + i, vectors[i]);
        WriteSheetVector(state.sheet, kBuiltinVecSpecCube0HDR + i, vectors[i]);
    }
    for (int i = 0; i < 2; ++i)
    {
        WriteTexture(*state.device, kBuiltinTexSpecCube0 + i, pair.probes[i].textureId, kTexDimCube);
        WriteSheetTexture(state.sheet, kBuiltinTexSpecCube0 + i, pair.probes[i].textureId, kTexDimCube);
    }
}

namespace
{
    // A slot holds the box, the texture id (exact as a float: ids are small
    // counters), the decode vector, the probe position and the box-projection
    // flag: the pair's layout.
    ReflectionProbeSampleData MakeSampleData(const Vector3f& center, const Vector3f& extents, int32_t textureId,
                                             const Vector4f& decode, const Vector3f& position)
    {
        ReflectionProbeSampleData probe;
        probe.box = AABB(center, extents);
        // The shaderData member takes the texture id and then the decode vector, whereas the
        // member called decode takes the probe position. The order matters because SlotToProbe
        // reads the id, the decode vector and the position back by number.
        probe.shaderData[0] = float(textureId);
        probe.shaderData[1] = decode.x;
        probe.shaderData[2] = decode.y;
        probe.shaderData[3] = decode.z;
        probe.shaderData[4] = decode.w;
        probe.decode[0] = position.x;
        probe.decode[1] = position.y;
        probe.decode[2] = position.z;
        return probe;
    }

    void SlotToProbe(const float slot[ReflectionProbeSelection::kSlotFloats], ReflectionProbePair::Probe& out)
    {
        out.center = Vector3f(slot[0], slot[1], slot[2]);
        out.extents = Vector3f(slot[3], slot[4], slot[5]);
        // Turns the id back from a float, which holds whole numbers exactly up to 16,777,216.
        out.textureId = int32_t(slot[6]);
        out.hdrDecode = Vector4f(slot[7], slot[8], slot[9], slot[10]);
        // The fourth component is the box-projection flag, not a coordinate.
        out.position = Vector4f(slot[11], slot[12], slot[13], slot[14]);
    }

    ReflectionProbeSampleData SampleDataOf(const VisibleReflectionProbe& visible)
    {
        ReflectionProbeSampleData probe = MakeSampleData(visible.box.center, visible.box.extents, visible.record.textureID,
                                                         visible.record.hdrDecode, visible.record.localToWorld.GetPosition());
        // MakeSampleData leaves these two fields at their defaults, which is what the sky's slot
        // uses; only visible probes fill them in.
        probe.boxProjection = visible.record.boxProjection;
        probe.importance = visible.record.importance;
        return probe;
    }
}

void SelectNodeReflectionProbes(const SharedSceneRenderData& shared, int32_t nodeIndex, const RenderNode& node,
                                ReflectionProbePair& out)
{
    // The sky reflection fills both default slots, so the selection has a complete pair to start
    // from even when the node has no probes.
    const ReflectionProbeDefaultRecord& sky = shared.defaultReflection;
    ReflectionProbeSelection defaults;
    FillReflectionProbeSlot(defaults.slots[0],
                            MakeSampleData(sky.center, sky.extents, sky.textureID, sky.hdrDecode, Vector3f(0.0f, 0.0f, 0.0f)));
    std::memcpy(defaults.slots[1], defaults.slots[0], sizeof(defaults.slots[0]));
    defaults.blend = 1.0f;

    const RendererProbeLists& lists = shared.probeLists;
    const int32_t probeCount = int32_t(shared.visibleReflectionProbes.size());
    int32_t begin = 0, end = 0;
    // offsets holds one more element than there are nodes: with {0, 2, 5}, node 1 owns entries 2
    // to 4. A node outside the table keeps an empty range, and the end is clamped to the entries
    // that exist.
    if (nodeIndex >= 0 && size_t(nodeIndex) + 1 < lists.offsets.size())
    {
        begin = lists.offsets[size_t(nodeIndex)];
        end = std::min<int32_t>(lists.offsets[size_t(nodeIndex) + 1], int32_t(lists.entries.size()));
    }
    const uint32_t usage = (node.rendererData.flags & kRendererReflectionProbeMask) >> kRendererReflectionProbeShift;
    dynamic_array<ReflectionProbeSampleData> probes(kMemTempAlloc);
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    ReflectionProbeRendererInputs inputs;
    inputs.usage = int32_t(usage);
    inputs.bounds = node.probeLookupBounds;
    // Usage 0 stops the loop at once, so such a renderer offers no candidates and only the
    // defaults go into the selection.
    for (int32_t i = begin; usage != 0 && i < end; ++i)
    {
        const int32_t visible = lists.entries[size_t(i)];
        // Entries that do not point at a visible probe are skipped, so positions in the local
        // array can differ from those in the node's list.
        if (visible < 0 || visible >= probeCount)
            continue;
        const VisibleReflectionProbe& probe = shared.visibleReflectionProbes[size_t(visible)];
        if (node.anchorIndex0 != -1 && probe.index == node.anchorIndex0)
        {
            // The anchor is matched by the probe's own index, but what is stored is its position
            // in the local array. It must be taken before the push_back below, while the size
            // still equals the position this probe will get.
            inputs.fixedProbe = int32_t(probes.size());
            inputs.fixedImportance = node.anchorIndex1;
        }
        candidates.push_back(int32_t(probes.size()));
        probes.push_back(SampleDataOf(probe));
    }
    ReflectionProbeSelection selected;
    SelectReflectionProbes(defaults, probes.data(), inputs, candidates.data(), int32_t(candidates.size()), selected);
    SlotToProbe(selected.slots[0], out.probes[0]);
    SlotToProbe(selected.slots[1], out.probes[1]);
    out.blend = selected.blend;
}

// ---------------------------------------------------------------------------
// Per-draw vectors

void SetDrawVector(PendingPropertySheet& sheet, int32_t nameId, const Vector4f& value, uint32_t flags)
{
    uint8_t* destination = nullptr;
    // Gamma treatment can come from the caller's flag or, further down, from the descriptor of an
    // existing property, so a property declared as a colour is converted even if the caller does
    // not ask for it.
    bool color = (flags & kSheetFlagGamma) != 0;
    if ((flags & kSheetFlagNoLookup) == 0)
    {
        // Existing properties are searched first, then entries still pending, and a match is
        // overwritten in place. With kSheetFlagNoLookup both searches are skipped and a new entry
        // is added.
        const int32_t index = sheet.FindVectorIndex(nameId);
        if (index >= 0)
        {
            const uint32_t desc = sheet.GetDescriptor(index);
            color = color || (desc & kSheetDescGamma) != 0;
            destination = sheet.GetValueData() + ShaderPropertySheet::DescOffset(desc);
        }
        else
        {
            const int32_t pending = sheet.FindPending(nameId, kShaderPropVector);
            if (pending >= 0)
                destination = sheet.GetPendingValue(pending);
        }
    }
    if (destination == nullptr)
    {
        // The pointer is formed from the offset only after the entry has been added. A negative
        // offset means there is no room to write to, and the value is dropped.
        const int32_t offset = sheet.AddPending(nameId, kShaderPropVector, color ? kSheetFlagGamma : 0u);
        if (offset < 0)
            return;
        destination = sheet.GetValueData() + offset;
    }
    Vector4f stored = value;
    // Conversion happens only for colours in linear colour space. w is copied unchanged, since
    // alpha is not gamma encoded.
    if (color && GetActiveColorSpace() == kColorSpaceLinear)
    {
        stored.x = GammaToLinearSpace(value.x);
        stored.y = GammaToLinearSpace(value.y);
        stored.z = GammaToLinearSpace(value.z);
    }
    std::memcpy(destination, &stored, sizeof(stored));
}
